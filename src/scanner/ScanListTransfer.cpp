#include "scanner/ScanListTransfer.h"

#include "base/StatusText.h"
#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListRecords.h"

#include <CorvixDriverContract.h>

namespace corvix {

namespace {

constexpr char SettingsPath[] = "20 90 24 01";
constexpr char ClosePath[] = "20 91 24 00";
// What the scanner takes as the end of a scan-list download.
constexpr uint8_t CloseScanListService = 0x50;
// ReplyCount and NextEntryIndex of a run that has stopped: past every entry.
constexpr uint32_t PastLastEntry = TDevScannerCfgClass::EntryCount + 1;

constexpr uint8_t GetAllReply = CORVIX_SERVICE_GET_ATTRIBUTES_ALL | CORVIX_SERVICE_REPLY_FLAG;
constexpr uint8_t SetAllReply = CORVIX_SERVICE_SET_ATTRIBUTES_ALL | CORVIX_SERVICE_REPLY_FLAG;

const QString UnknownErrorText = QStringLiteral("Unknown Download Error!");
const QString RunModeText = QStringLiteral("Unable to download scanlist - Scanner is in Run Mode");
const QString NotAvailableText =
    QStringLiteral("The requested module was not available on the network");

QByteArray entryPath(int entry)
{
    return QStringLiteral("20 91 24 %1").arg(entry, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
}

void tell(const QString& text)
{
    UserPrompt::current().message(text, PromptIcon::Error);
}

}  // namespace

TScanListTransfer::TScanListTransfer(TDevScannerCfgClass& config, RequestChannel* channel,
                                     StepClock& clock, QObject* parent)
    : StepMachine(clock, parent), cfg_(config), channel_(channel)
{
}

TScanListTransfer::~TScanListTransfer() = default;

bool TScanListTransfer::UploadScanList(int scannerMacId, QObject* notifyWindow)
{
    return start(Direction::Upload, scannerMacId, notifyWindow);
}

bool TScanListTransfer::DownloadScanList(int scannerMacId, QObject* notifyWindow)
{
    return start(Direction::Download, scannerMacId, notifyWindow);
}

bool TScanListTransfer::start(Direction direction, int scannerMacId, QObject* notifyWindow)
{
    if (Running() || !channel_ || !channel_->Usable() || !channel_->IsOpen()) {
        return false;
    }
    direction_ = direction;
    macId_ = scannerMacId;
    notifyWindow_ = notifyWindow;
    cfg_.ReplyCount = 0;
    cfg_.NextEntryIndex = 1;
    cfg_.TransferError = false;
    Start();
    send(Step::SettingsRead);
    return true;
}

ChannelRequest TScanListTransfer::request() const
{
    const bool upload = direction_ == Direction::Upload;
    switch (step_) {
        case Step::SettingsRead:
            return {upload ? UploadSettingsReadTag : DownloadSettingsReadTag,
                    macId_,
                    SettingsPath,
                    CORVIX_SERVICE_GET_ATTRIBUTES_ALL,
                    {}};
        case Step::Entry:
            if (upload) {
                return {EntryReadTag + uint32_t(entry_),
                        macId_,
                        entryPath(entry_),
                        CORVIX_SERVICE_GET_ATTRIBUTES_ALL,
                        {}};
            }
            return {EntryWriteTag + uint32_t(entry_), macId_, entryPath(entry_),
                    CORVIX_SERVICE_SET_ATTRIBUTES_ALL,
                    EncodeScanListRecord(cfg_.ScanList[entry_ - 1])};
        case Step::SettingsWrite: {
            const TScannerSettings settings{
                cfg_.ExpectedPacketRate,  cfg_.InterscanDelay, keptByteA_,
                cfg_.BackgroundPollRatio, keptByteB_,          cfg_.TransmitRetries};
            return {SettingsWriteTag, macId_, SettingsPath, CORVIX_SERVICE_SET_ATTRIBUTES_ALL,
                    EncodeScannerSettings(settings)};
        }
        case Step::Close:
            break;
    }
    return {CloseDownloadTag, macId_, ClosePath, CloseScanListService, {}};
}

void TScanListTransfer::send(Step step)
{
    step_ = step;
    if (step == Step::Entry) {
        entry_ = int(cfg_.NextEntryIndex++);
    }
    const ChannelRequest next = request();
    if (step == Step::Entry && direction_ == Direction::Download) {
        cfg_.LastRequestPath = QString::fromLatin1(next.pathText);
    }
    tag_ = next.tag;
    const int number = ++sentNumber_;
    awaited_ = number;
    Await(ReplyTimeLimitMs);
    // The driver may let events run before the request goes out: this object may be gone
    // afterwards, or the wait may have timed out or been answered meanwhile.
    const QPointer<TScanListTransfer> alive(this);
    RequestHandle sent =
        channel_->Send(next, [this, number](const ChannelReply& reply) { replied(number, reply); });
    if (!alive || awaited_ != number) {
        return;
    }
    if (!sent.Pending()) {
        // Refused before it left: the link has told the user why.
        awaited_ = 0;
        endRun(false);
        return;
    }
    pending_ = std::move(sent);
}

void TScanListTransfer::replied(int number, const ChannelReply& reply)
{
    if (number != awaited_) {
        return;
    }
    awaited_ = 0;
    EndWait();
    bool goOn = false;
    switch (step_) {
        case Step::SettingsRead:
            goOn = settingsRead(reply);
            break;
        case Step::Entry:
            goOn = direction_ == Direction::Upload ? entryRead(reply) : entryWritten(reply);
            break;
        case Step::SettingsWrite:
        case Step::Close:
            goOn = acknowledged(reply);
            break;
    }
    // A reply that arrives after the run stopped is handled above, and nothing follows it.
    if (!Running()) {
        return;
    }
    if (!goOn) {
        endRun(false);
        return;
    }
    advance();
}

void TScanListTransfer::advance()
{
    if (!online()) {
        stopSending();
        return;
    }
    const bool entriesLeft = cfg_.NextEntryIndex <= uint32_t(TDevScannerCfgClass::EntryCount);
    switch (step_) {
        case Step::SettingsRead:
            send(Step::Entry);
            return;
        case Step::Entry:
            if (entriesLeft) {
                send(Step::Entry);
            } else if (direction_ == Direction::Download) {
                send(Step::SettingsWrite);
            } else {
                endRun(true);
            }
            return;
        case Step::SettingsWrite:
            send(Step::Close);
            return;
        case Step::Close:
            endRun(true);
            return;
    }
}

bool TScanListTransfer::settingsRead(const ChannelReply& reply)
{
    if (!online()) {
        return false;
    }
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        tell(NotAvailableText);
        return false;
    }
    const std::optional<TScannerSettings> settings =
        reply.service == GetAllReply ? DecodeScannerSettings(reply.data) : std::nullopt;
    if (!settings) {
        // The scanner answered, only not with its settings: say what came and go on with the
        // scan list, which lives in another class.
        tell(QString::number(reply.data.size()) + QStringLiteral("  ") +
             ReplyStatusText(reply.data));
        return true;
    }
    keptByteA_ = settings->SettingsByteA;
    // A download sends the settings as the page shows them; only an upload takes the
    // scanner's.
    if (direction_ == Direction::Upload) {
        keptByteB_ = settings->SettingsByteB;
        cfg_.ExpectedPacketRate = settings->ExpectedPacketRate;
        cfg_.InterscanDelay = settings->InterscanDelay;
        cfg_.BackgroundPollRatio = settings->BackgroundPollRatio;
        cfg_.TransmitRetries = settings->TransmitRetries;
    }
    return true;
}

bool TScanListTransfer::entryRead(const ChannelReply& reply)
{
    ++cfg_.ReplyCount;
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        cfg_.ReplyCount = PastLastEntry;
        tell(UnknownErrorText);
        return false;
    }
    // An error reply leaves the entry as it was; the scanner simply has no record for it.
    if (reply.service == GetAllReply) {
        DecodeScanListRecord(cfg_.ScanList[entry_ - 1], reply.data);
    }
    notifyProgress(ScanListUploadProgressMessage);
    return true;
}

bool TScanListTransfer::entryWritten(const ChannelReply& reply)
{
    ++cfg_.ReplyCount;
    QString error;
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        error = UnknownErrorText;
    } else if (reply.service == CORVIX_SERVICE_ERROR_REPLY && cfg_.NextEntryIndex < PastLastEntry) {
        // Scanners refuse scan-list writes while they scan; this is by far the most common
        // reason for an error reply while entries are still being sent.
        error = RunModeText;
    } else if (reply.service != SetAllReply) {
        error = ReplyStatusText(reply.data);
        if (error.isEmpty()) {
            error = UnknownErrorText;  // a reply without a status byte says nothing more
        }
    }
    if (!error.isEmpty()) {
        cfg_.NextEntryIndex = PastLastEntry;
        cfg_.TransferError = true;
        tell(error);
    }
    // Also after an error, so that the page sees TransferError and closes its progress window.
    notifyProgress(ScanListDownloadProgressMessage);
    return error.isEmpty();
}

bool TScanListTransfer::acknowledged(const ChannelReply& reply)
{
    if (reply.transferStatus == CORVIX_TRANSFER_SUCCESS) {
        return true;
    }
    if (online()) {
        tell(NotAvailableText);
    }
    return false;
}

void TScanListTransfer::notifyProgress(int message)
{
    if (cfg_.ReplyCount < PastLastEntry) {
        SendWindowMessage(notifyWindow_, message, 0, qintptr(tag_));
    }
}

void TScanListTransfer::stopSending()
{
    cfg_.ReplyCount = PastLastEntry;
    cfg_.NextEntryIndex = PastLastEntry;
    endRun(false);
}

void TScanListTransfer::endRun(bool completed)
{
    if (!Running()) {
        return;
    }
    cfg_.NotSynchronized = !completed;
    Finish(completed);
}

void TScanListTransfer::StopRequested()
{
    // The reply to the request under way still reaches replied(): it is handled, and nothing
    // more is sent.
    if (Running()) {
        stopSending();
    }
}

void TScanListTransfer::Ticked()
{
    if (!online()) {
        stopSending();
    }
}

void TScanListTransfer::TimedOut()
{
    // The request counts as unanswered; should its reply still come, nobody takes it.
    pending_.Cancel();
    const int number = awaited_;
    replied(number, {tag_, CORVIX_TRANSFER_DEVICE_TIMED_OUT, 0, {}});
}

bool TScanListTransfer::online() const
{
    return channel_ && channel_->IsOpen();
}

}  // namespace corvix
