#pragma once

#include "link/SingleRequest.h"

#include <QList>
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

// Reads the scanner's status once (TSingleRequest says how it ends); Status() holds it after
// finished(true).
class TScannerStatusRead final : public TSingleRequest {
    Q_OBJECT
public:
    using TSingleRequest::TSingleRequest;

    // Sends the request; false (and nothing sent) while a read is on, when the channel cannot
    // send (the link has told the user why) or the network is offline.
    bool Read(int scannerMacId);

    const TScannerStatus& Status() const { return status_; }

protected:
    void Replied(const QByteArray& data) override;

private:
    int macId_ = 0;
    TScannerStatus status_;
};

}  // namespace corvix
