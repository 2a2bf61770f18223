#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QPointer>
#include <QString>

#include <cstdint>

namespace corvix {

class TDevScannerCfgClass;

// Sent to the notify window (SendWindowMessage) while an ADR transfer runs: AdrProgressMessage
// with one of the AdrProgress values as long parameter, once per step of its progress bar (64
// for an upload, 129 for a download); AdrProgressCloseMessage with 0 when the transfer ended
// after an error.
inline constexpr int AdrProgressMessage = 0x1493;
inline constexpr int AdrProgressCloseMessage = 0x1494;
enum AdrProgress : qintptr {
    AdrNodeProcessed = 0,
    AdrSaveDone = 1,  // also: the last node of a download was processed
    AdrAddressNodeProcessed = 2,
};

// What a request of an ADR transfer asks; the request id (the channel tag) is this value in the
// high byte and the ADR node (1..64, or 0) in the low byte.
enum class AdrRequest : uint8_t {
    UploadAutoAddress = 0x51,
    UploadSpaceTotal = 0x52,
    UploadSpaceUsed = 0x53,
    UploadConfigRecovery = 0x54,
    UploadAddressRecovery = 0x55,
    UploadRecordCount = 0x56,
    UploadRecord = 0x57,
    DownloadMode = 0x58,
    DownloadReset = 0x59,
    DownloadRecoveryOn = 0x5A,
    DownloadRecoveryOff = 0x5B,
    DownloadRecord = 0x5C,
    DownloadSave = 0x5D,
    DownloadSpaceTotal = 0x5E,
    DownloadSpaceUsed = 0x5F,
    DownloadAutoAddress = 0x60,
    DownloadAddressRecovery = 0x61,
    DownloadClose = 0x62,
};

// Copies the ADR data of a scanner configuration (AdrData) between the configuration and the
// scanner: ADR node n is instance n of the ADR class 0x8F and of the scan-list class 0x91 and
// describes MAC ID n - 1. The ADR page and the network window own one per scanner and drive it;
// the progress window's Cancel calls StopAdrThreads().
//
// A step machine over the request channel, one request under way at a time, each with its own
// time limit.
//
//   Upload:   auto-address recovery, ADR space total and used; then per node its configuration
//             recovery and, only where that is on, its address recovery, its number of records
//             (member 0x7FFF) and each record (members 1..count). The page hears of every node.
//   Download: the scanner mode (a scanner in run mode is not written to), a reset of the ADR
//             data, per node its configuration recovery (2 where it is on, falling back to 1
//             for a scanner that refuses 2 with general status 0x09; 0 where it is off) and its
//             records as members 1..count, the save, space total and used, auto-address
//             recovery, the address recovery of every node and the scan-list closing request.
//
// What the user is told, through UserPrompt, before the page gets AdrProgressCloseMessage:
//   - no reply (the driver's failure or our time limit): "Unknown Download Error!", and
//     TransferError is set;
//   - an error reply: "Unknown Download Error!"; to the configuration recovery of a download
//     that text followed by the general status as two hex digits;
//   - a reply too short for what it answers: "Unknown Download Error!";
//   - a record the scanner sends or the configuration holds whose lengths do not match its
//     bytes, or whose sequence lies outside 1..count: what is wrong with it;
//   - a download to a scanner in run mode: "Scanner in Run Mode, switch to Idle mode!".
// The data read up to then stays. Stop and the network going offline end a run without a word
// and without any message to the page: nothing more is sent, and the reply to the request
// under way is dropped.
class TAdrTransfer final : public StepMachine {
    Q_OBJECT
public:
    TAdrTransfer(TDevScannerCfgClass& config, RequestChannel* channel,
                 StepClock& clock = SystemStepClock::Instance(), QObject* parent = nullptr);
    ~TAdrTransfer() override;

    // Start a transfer with the scanner at scannerMacId; notifyWindow gets the progress
    // messages. They answer false, and nothing happens, while a transfer runs, when the channel
    // cannot send (the link has told the user why) and while the network is offline.
    bool StartAdrUpload(int scannerMacId, QObject* notifyWindow);
    bool StartAdrDownload(int scannerMacId, QObject* notifyWindow);
    // Ends the running transfer, if any: nothing more is sent.
    void StopAdrThreads() { Stop(); }

    // How long one reply is waited for before the scanner counts as not answering.
    static inline int ReplyTimeLimitMs = 10000;

protected:
    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    bool start(bool upload, int scannerMacId, QObject* notifyWindow);
    void send(AdrRequest kind, uint8_t service, const QByteArray& path,
              const QByteArray& data = {});
    void replied(int number, const ChannelReply& reply);
    void uploadReply(const ChannelReply& reply);
    void downloadReply(const ChannelReply& reply);
    // The steps that move from node to node.
    void nextUploadNode();
    void sendNextRecordRead();
    void nextDownloadNode();
    void sendRecoveryOn(uint8_t value);
    void sendNextRecordWrite();
    void downloadNodeDone();
    void sendAddressRecovery();
    // Tells the page; false when the page stopped the run (or is gone with it) meanwhile.
    bool progress(AdrProgress what);
    // Tells the user, then the page, and ends the run.
    void fail(const QString& text);
    void endRun(bool completed);
    bool online() const;

    TDevScannerCfgClass& cfg_;
    QPointer<RequestChannel> channel_;
    QPointer<QObject> notifyWindow_;
    bool upload_ = true;
    int macId_ = 0;
    AdrRequest kind_ = AdrRequest::UploadAutoAddress;
    int node_ = 1;  // ADR node of the request under way, 1..64
    bool firstNode_ = true;
    int record_ = 0;  // upload: next member to read; download: records written of the node
    uint8_t recoveryValue_ = 0;  // the configuration recovery value sent last
    uint32_t tag_ = 0;
    int sentNumber_ = 0;
    int awaited_ = 0;  // number of the request whose reply counts (0: none)
    RequestHandle pending_;
};

}  // namespace corvix
