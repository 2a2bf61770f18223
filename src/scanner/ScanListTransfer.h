#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QPointer>
#include <QString>

#include <cstdint>

namespace corvix {

class TDevScannerCfgClass;

// Sent to the notify window (SendWindowMessage, so the counters it reads are those of this
// reply) after each entry reply of an upload or a download, with 0 and the request id. The
// configuration's ReplyCount then says how many entry replies arrived, TransferError whether
// the download failed.
inline constexpr int ScanListUploadProgressMessage = 0x1493;
inline constexpr int ScanListDownloadProgressMessage = 0x1494;

// Request ids of the transfer, sent as the requests' channel tags: the high byte says what the
// request is, the low byte is the entry index for entry requests.
inline constexpr uint32_t UploadSettingsReadTag = 0x0834;
inline constexpr uint32_t DownloadSettingsReadTag = 0x1100;
inline constexpr uint32_t EntryReadTag = 0x2200;   // + entry index 1..64
inline constexpr uint32_t EntryWriteTag = 0x1200;  // + entry index 1..64
inline constexpr uint32_t SettingsWriteTag = 0x1300;
inline constexpr uint32_t CloseDownloadTag = 0x1400;

// Copies the scan list and the scanner-wide settings between a scanner configuration and the
// scanner: entry i is instance i of class 0x91, the settings are class 0x90 instance 1. The scan
// list page owns one per scanner and drives it; its progress window shows what the transfer
// reports and its Cancel calls Stop().
//
// A step machine over the request channel: UploadScanList and DownloadScanList send the first
// request and return; every reply, clock tick or Stop moves the run on, and finished() tells its
// end (true when every request was answered as it should be). One request is under way at a
// time, each with its own time limit, since a driver may drop a request without ever answering.
//
//   Upload:   settings read (0x0834; the four settings and the kept bytes A and B are taken
//             from the reply), then the reads of entries 1..64 (0x2201..0x2240).
//   Download: settings read (0x1100; only kept byte A is taken), the writes of entries 1..64
//             (0x1201..0x1240), the settings write (0x1300) with the configuration's settings
//             and the kept bytes, then the closing request 0x50 to class 0x91 instance 0 (0x1400).
//
// The kept bytes belong to the scanner, not to us: they are sent back as the last settings read
// gave them (0 before any read), so they live as long as this object.
//
// The configuration's bookkeeping is kept up to date for the page: ReplyCount (entry replies of
// this run), NextEntryIndex (the next entry to send, 1..65), TransferError (a download failed)
// and LastRequestPath (the last entry written). NotSynchronized becomes false when a run ends
// complete and true when it ends any other way.
//
// What the user is told, through UserPrompt:
//   - an entry request without reply (the driver's failure or our time limit): "Unknown
//     Download Error!", and the run ends;
//   - an error reply to an entry write while entries remain to be sent: "Unable to download
//     scanlist - Scanner is in Run Mode", once, and the run ends; any other unexpected reply to
//     an entry write: the general status text of its first data byte, and the run ends;
//   - no reply to a settings request or to the closing request: "The requested module was not
//     available on the network", and the run ends; any other reply to a settings read that holds
//     no settings record: its data length, two blanks and its general status text, and the run
//     goes on. A settings write or close answered with an error is not reported.
//
// A run also ends, without a word, on Stop() and when the network goes offline: nothing more is
// sent, and the reply to the request under way is still handled (an entry read is still stored)
// when it comes.
class TScanListTransfer final : public StepMachine {
    Q_OBJECT
public:
    TScanListTransfer(TDevScannerCfgClass& config, RequestChannel* channel,
                      StepClock& clock = SystemStepClock::Instance(), QObject* parent = nullptr);
    ~TScanListTransfer() override;

    // Starts an upload from, or a download to, the scanner at scannerMacId; notifyWindow gets
    // the progress messages. Returns false, and nothing happens, while a run is on, when the
    // channel cannot send (the link has told the user why) and while the network is offline.
    bool UploadScanList(int scannerMacId, QObject* notifyWindow);
    bool DownloadScanList(int scannerMacId, QObject* notifyWindow);

    // How long one reply is waited for before the scanner counts as not answering.
    static inline int ReplyTimeLimitMs = 10000;

protected:
    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    enum class Direction { Upload, Download };
    enum class Step { SettingsRead, Entry, SettingsWrite, Close };

    bool start(Direction direction, int scannerMacId, QObject* notifyWindow);
    ChannelRequest request() const;
    void send(Step step);
    void replied(int number, const ChannelReply& reply);
    void advance();
    // The handlers of one reply each; they answer whether the run may go on.
    bool settingsRead(const ChannelReply& reply);
    bool entryRead(const ChannelReply& reply);
    bool entryWritten(const ChannelReply& reply);
    bool acknowledged(const ChannelReply& reply);
    void notifyProgress(int message);
    void stopSending();
    void endRun(bool completed);
    bool online() const;

    TDevScannerCfgClass& cfg_;
    QPointer<RequestChannel> channel_;
    QPointer<QObject> notifyWindow_;
    Direction direction_ = Direction::Upload;
    Step step_ = Step::SettingsRead;
    int macId_ = 0;
    int entry_ = 0;  // entry index of the request under way
    uint32_t tag_ = 0;
    // Requests are numbered; a reply counts only for the request awaited (0: none).
    int sentNumber_ = 0;
    int awaited_ = 0;
    RequestHandle pending_;
    uint8_t keptByteA_ = 0;
    uint8_t keptByteB_ = 0;
};

}  // namespace corvix
