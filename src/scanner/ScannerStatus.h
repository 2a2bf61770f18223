#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvix {

// One slave the scanner reports as faulted: its MAC ID and the text of its fault code.
struct TFaultedNode {
    int macId = 0;
    int code = 0;
    QString text;

    bool operator==(const TFaultedNode&) const = default;
};

// What one status reply says: the faulted slaves in MAC ID order and the scanner's own mode
// text, absent when the reply does not reach the scanner's MAC ID.
struct TScannerStatus {
    QList<TFaultedNode> faulted;
    std::optional<QString> modeText;
};

// The scanner's status attribute (class 0x90 instance 1 attribute 0x0C) holds one byte per MAC
// ID: 0 for a slave without fault, else its fault code. The byte at the scanner's own MAC ID is
// its mode: 0 "Run Mode", 0x50 "Programming Mode", anything else a fault code. Bytes past MAC
// ID 63 name no node and are ignored.
TScannerStatus DecodeScannerStatus(const QByteArray& data, int scannerMacId);

// The request's channel tag and its path.
inline constexpr uint32_t ScannerStatusTag = 1;
inline constexpr char ScannerStatusPath[] = "20 90 24 01 30 0C";

// Reads the scanner's status once: a step machine of one request with its own time limit, so
// a silent scanner ends the read instead of hanging it. finished(true) when the status came;
// Status() then holds it. finished(false) otherwise, with ErrorText() saying why:
//   - no reply (the driver's failure or our time limit): "The requested module was not
//     available on the network";
//   - an error reply: its data length in decimal, two blanks and the status text of its first
//     data byte.
// Stop() and the network going offline end a read without a word (empty ErrorText); a reply
// that comes afterwards is ignored.
class TScannerStatusRead final : public StepMachine {
    Q_OBJECT
public:
    explicit TScannerStatusRead(RequestChannel* channel,
                                StepClock& clock = SystemStepClock::Instance(),
                                QObject* parent = nullptr);
    ~TScannerStatusRead() override;

    // Sends the request; false (and nothing sent) while a read is on, when the channel cannot
    // send (the link has told the user why) or the network is offline.
    bool Read(int scannerMacId);

    const TScannerStatus& Status() const { return status_; }
    const QString& ErrorText() const { return error_; }

    static inline int ReplyTimeLimitMs = 10000;

protected:
    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    void replied(int number, const ChannelReply& reply);
    void endRun(bool completed);
    bool online() const;

    QPointer<RequestChannel> channel_;
    int macId_ = 0;
    int sentNumber_ = 0;
    int awaited_ = 0;
    RequestHandle pending_;
    TScannerStatus status_;
    QString error_;
};

}  // namespace corvix
