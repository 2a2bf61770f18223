#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <cstdint>

namespace corvix {

class TDeviceOwner;

// Sent to the notify window (SendWindowMessage) after every reply of a Quick Connect transfer,
// with 0 and the request id; the transfer's Progress() then counts the reply if it steps the bar.
inline constexpr int QuickConnectProgressMessage = 0x14C3;

// Request ids: the high byte is the kind of request, the low byte the MAC ID it goes to. A
// scanner flag read of node k (1..64) has the kind ScannerFlagReadKind + k - 1.
inline constexpr uint8_t PresenceReadKind = 0x30;
inline constexpr uint8_t DeviceQuickConnectReadKind = 0x31;
inline constexpr uint8_t ScannerFlagReadKind = 0x40;
inline constexpr uint8_t DeviceQuickConnectWriteKind = 0x80;
inline constexpr uint8_t DeviceSaveKind = 0x81;
inline constexpr uint8_t ScannerFlagWriteKind = 0x90;
inline constexpr uint8_t ScannerCloseKind = 0x91;

constexpr uint32_t QuickConnectRequestId(uint8_t kind, int macId)
{
    return uint32_t(kind) << 8 | uint32_t(macId & 0xFF);
}
// Whether the reply to the request moves a progress bar on: presence reads and scanner flag
// reads of an upload; device saves, flag writes and closing requests of a download.
bool QuickConnectStepsProgress(uint32_t requestId);

// Reads or writes the Quick Connect settings of a whole network: the setting of every device
// (DeviceNet object, class 0x03 instance 1 attribute 0x0A) and the per-node flags of every
// scanner with Quick Connect (class 0x91 instance k attribute 0x18 for MAC ID k - 1). The Quick
// Connect window drives one, as does the command line.
//
// A step machine over the network's request channel. One request is under way at a time, each
// with its own time limit, so a driver that drops a request never holds up the run, and a
// driver that takes one request at a time is never handed a second:
//
//   Upload:   for every device of the network in MAC ID order, its presence read (Identity
//             vendor ID) and after its reply its Quick Connect read; then for every scanner
//             with Quick Connect the flag reads of nodes 1..64, each after the previous reply.
//   Download: for every device with Quick Connect its Quick Connect write and then its save
//             (service 0x16 to class 0x03 instance 0); then for every scanner with Quick
//             Connect the 64 flag writes and the closing request (0x50 to class 0x91
//             instance 0).
//
// Replies: a Quick Connect read answered with a value sets the device's QuickConnectEnabled;
// any other answer switches it off and takes the device's QuickConnectSupport away (it has no
// such attribute). A flag read answered with a value sets the scanner's flag. An error reply to
// a flag write means the scanner is scanning: "Unable to enable Quick Connect in scanner -
// Scanner is in Run Mode", and nothing more is sent. A request without reply (the driver's
// failure or our time limit) is reported as "Unknown Download Error!"; that node is asked
// nothing more in this run, so a missing node costs one time limit and one message, and the
// run goes on with the other nodes.
//
// Stop() sends nothing more; the reply under way is awaited (or its time limit) and left
// unused, then the run ends. Going offline ends the run at once. finished(true) means every
// request went out and was answered, with no refusal. A run that changed a setting marks the
// network modified.
class TQuickConnectTransfer final : public StepMachine {
    Q_OBJECT
public:
    explicit TQuickConnectTransfer(TDeviceOwner& network,
                                   StepClock& clock = SystemStepClock::Instance(),
                                   QObject* parent = nullptr);
    ~TQuickConnectTransfer() override;

    // Start a run; notifyWindow (may be nullptr) gets QuickConnectProgressMessage after each
    // reply. False, and nothing happens, while a run is on, when the channel cannot send (the
    // link has told the user why) and while the network is offline. A run with nothing to send
    // ends before these return.
    bool UploadQuickConnect(QObject* notifyWindow);
    bool DownloadQuickConnect(QObject* notifyWindow);

    bool Uploading() const { return upload_; }
    // Replies (or skipped requests) that step the bar, of ProgressMaximum(). An upload counts
    // every device of the network, since every device is asked, plus 64 per scanner with Quick
    // Connect; a download every device with Quick Connect plus 65 per such scanner.
    int Progress() const { return progress_; }
    int ProgressMaximum() const { return maximum_; }
    // Requests sent and not answered yet: 0 or 1.
    int Outstanding() const { return awaited_ != 0 ? 1 : 0; }
    // The run was asked to stop, or a scanner refused.
    bool Stopped() const { return stopped_; }

    // How long one reply is waited for before the node counts as not answering.
    static inline int ReplyTimeLimitMs = 10000;

protected:
    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    struct Planned {
        uint8_t kind;
        int macId;
        int node;  // 1..64 for scanner flag requests
    };

    bool start(bool upload, QObject* notifyWindow);
    void plan();
    ChannelRequest request(const Planned& step) const;
    // Whether the step still has its device or scanner, and its node answered so far.
    bool stillDue(const Planned& step) const;
    void sendNext();
    void replied(int number, const ChannelReply& reply);
    // Handles one reply that came; false when the run has to stop.
    bool apply(const Planned& step, const ChannelReply& reply);
    void endRun(bool completed);
    bool online() const;

    TDeviceOwner& network_;
    QPointer<QObject> notifyWindow_;
    bool upload_ = true;
    QList<Planned> plan_;
    qsizetype next_ = 0;
    Planned current_{};
    int progress_ = 0;
    int maximum_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
    bool changed_ = false;
    QSet<int> silent_;  // MAC IDs that left a request unanswered in this run
    // Requests are numbered; a reply counts only for the request awaited (0: none).
    int sentNumber_ = 0;
    int awaited_ = 0;
    RequestHandle pending_;
};

}  // namespace corvix
