/*
 * Runs the Quick Connect upload or download as a chain of single requests over the network's
 * channel. start checks the channel, resets the run's state and calls plan. plan lists per-device
 * steps first, then for each scanner one flag step per node, plus a close on download. sendNext
 * walks the plan, skips steps that are no longer due, sends one request and waits. replied takes
 * only the awaited reply, applies it, counts progress, notifies the window and sends the next
 * step. Stop, tick, timeout and the plan's end all finish through endRun.
 */
#include "scanner/QuickConnectTransfer.h"

#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "device/DeviceOwner.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/QuickConnectView.h"

#include <CorvixDriverContract.h>

namespace corvix {

namespace {

constexpr char PresencePath[] = "20 01 24 01 30 01";  // Identity: vendor ID
constexpr char DeviceQuickConnectPath[] = "20 03 24 01 30 0A";
constexpr char DeviceSavePath[] = "20 03 24 00";
constexpr char ScannerClosePath[] = "20 91 24 00";
// What the scanner takes as the end of a download to its scan-list object.
constexpr uint8_t CloseScanListService = 0x50;
// A Get_Attribute_Single reply carries the request's service with the reply flag set; ReadValue
// accepts only that service.
constexpr uint8_t GetSingleReply = CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE | CORVIX_SERVICE_REPLY_FLAG;
// Flag reads use one kind per node, from ScannerFlagReadKind to ScannerFlagReadKind + NodeCount -
// 1.
constexpr int NodeCount = TDevScannerCfgClass::EntryCount;

const QString UnknownErrorText = QStringLiteral("Unknown Download Error!");
const QString RunModeText =
    QStringLiteral("Unable to enable Quick Connect in scanner - Scanner is in Run Mode");

// The node goes in as two upper-case hexadecimal digits, so node 26 gives "1A". Nodes run from 1
// to NodeCount.
QByteArray FlagPath(int node)
{
    return QStringLiteral("20 91 24 %1 30 18")
        .arg(node, 2, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

bool IsFlagRead(uint8_t kind)
{
    return kind >= ScannerFlagReadKind && kind < ScannerFlagReadKind + NodeCount;
}

bool IsScannerKind(uint8_t kind)
{
    return IsFlagRead(kind) || kind == ScannerFlagWriteKind || kind == ScannerCloseKind;
}

// The value of a Get_Attribute_Single reply, if it is one.
std::optional<bool> ReadValue(const ChannelReply& reply)
{
    if (reply.service != GetSingleReply || reply.data.isEmpty()) {
        return std::nullopt;
    }
    // The first data byte decides: any nonzero value is true. Another service or empty data gives
    // no value.
    return reply.data[0] != 0;
}

QByteArray OneByte(bool on)
{
    // A single byte of 1 or 0 for Set_Attribute_Single.
    return QByteArray(1, on ? '\1' : '\0');
}

}  // namespace

// The kind sits in bits 8 to 15 of the id. One step per device pair counts (the presence read or
// the save), plus every scanner step, so progress_ ends equal to maximum_.
bool QuickConnectStepsProgress(uint32_t requestId)
{
    const uint8_t kind = uint8_t(requestId >> 8);
    return kind == PresenceReadKind || IsFlagRead(kind) || kind == DeviceSaveKind ||
           kind == ScannerFlagWriteKind || kind == ScannerCloseKind;
}

TQuickConnectTransfer::TQuickConnectTransfer(TDeviceOwner& network, StepClock& clock,
                                             QObject* parent)
    : StepMachine(clock, parent), network_(network)
{
}

TQuickConnectTransfer::~TQuickConnectTransfer() = default;

bool TQuickConnectTransfer::UploadQuickConnect(QObject* notifyWindow)
{
    return start(true, notifyWindow);
}

bool TQuickConnectTransfer::DownloadQuickConnect(QObject* notifyWindow)
{
    return start(false, notifyWindow);
}

bool TQuickConnectTransfer::start(bool upload, QObject* notifyWindow)
{
    RequestChannel& channel = network_.Channel();
    // A run already under way, or a channel not usable or not open, refuses the start and leaves
    // all state as it was.
    if (Running() || !channel.Usable() || !channel.IsOpen()) {
        return false;
    }
    upload_ = upload;
    notifyWindow_ = notifyWindow;
    stopped_ = false;
    failed_ = false;
    changed_ = false;
    // MAC IDs whose request failed during this run; their later steps are skipped.
    silent_.clear();
    progress_ = 0;
    // The plan must exist before Start; sendNext then sends its first step.
    plan();
    Start();
    sendNext();
    return true;
}

void TQuickConnectTransfer::plan()
{
    plan_.clear();
    next_ = 0;
    maximum_ = 0;
    QList<int> scanners;
    for (int macId = 0; macId < NodeCount; ++macId) {
        const TDeviceNetDevice* device = network_.DeviceAt(macId);
        if (!device) {
            continue;
        }
        // Scanners are collected in this pass so that all their flag steps come after every device
        // step.
        if (QuickConnectScannerOf(*device)) {
            scanners.append(macId);
        }
        if (upload_) {
            plan_.append({PresenceReadKind, macId, 0});
            plan_.append({DeviceQuickConnectReadKind, macId, 0});
            ++maximum_;
        } else if (SupportsQuickConnect(*device)) {
            plan_.append({DeviceQuickConnectWriteKind, macId, 0});
            plan_.append({DeviceSaveKind, macId, 0});
            ++maximum_;
        }
    }
    for (const int macId : scanners) {
        // On upload each node has its own read kind, so a reply's kind tells which node it belongs
        // to. On download every node shares the write kind.
        for (int node = 1; node <= NodeCount; ++node) {
            plan_.append({upload_ ? uint8_t(ScannerFlagReadKind + node - 1) : ScannerFlagWriteKind,
                          macId, node});
        }
        if (!upload_) {
            plan_.append({ScannerCloseKind, macId, 0});
        }
        // This counts one progress unit per node, plus one for the close on download.
        maximum_ += upload_ ? NodeCount : NodeCount + 1;
    }
}

ChannelRequest TQuickConnectTransfer::request(const Planned& step) const
{
    const uint32_t id = QuickConnectRequestId(step.kind, step.macId);
    const TDeviceNetDevice* device = network_.DeviceAt(step.macId);
    switch (step.kind) {
        case PresenceReadKind:
            return {id, step.macId, PresencePath, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, {}};
        case DeviceQuickConnectReadKind:
            return {
                id, step.macId, DeviceQuickConnectPath, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, {}};
        case DeviceQuickConnectWriteKind:
            return {id, step.macId, DeviceQuickConnectPath, CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
                    OneByte(device->QuickConnectEnabled)};
        case DeviceSaveKind:
            return {id, step.macId, DeviceSavePath, CORVIX_SERVICE_SAVE, {}};
        case ScannerFlagWriteKind:
            return {id, step.macId, FlagPath(step.node), CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
                    OneByte(device->ScannerConfig->QuickConnectInScanner[step.node - 1])};
        case ScannerCloseKind:
            return {id, step.macId, ScannerClosePath, CloseScanListService, {}};
        // Every other kind is listed above, so only flag reads reach this branch.
        default:  // a flag read
            return {id, step.macId, FlagPath(step.node), CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, {}};
    }
}

bool TQuickConnectTransfer::stillDue(const Planned& step) const
{
    // The network may have changed since the run was planned.
    const TDeviceNetDevice* device = network_.DeviceAt(step.macId);
    // A device that failed earlier in the run, or that has left the network, gets no more
    // requests.
    if (!device || silent_.contains(step.macId)) {
        return false;
    }
    if (IsScannerKind(step.kind)) {
        return QuickConnectScannerOf(*device) != nullptr;
    }
    return upload_ || SupportsQuickConnect(*device);
}

void TQuickConnectTransfer::sendNext()
{
    while (next_ < plan_.size()) {
        if (!online()) {
            endRun(false);
            return;
        }
        // next_ moves past this step before sending, so the step after a reply resumes from the
        // right place.
        const Planned step = plan_[next_++];
        if (!stillDue(step)) {
            // Left out, yet counted, so that the bar still ends full.
            if (QuickConnectStepsProgress(QuickConnectRequestId(step.kind, step.macId))) {
                ++progress_;
            }
            continue;
        }
        current_ = step;
        // The number tags this send. replied ignores any reply carrying another number, such as a
        // late reply to a timed-out request.
        const int number = ++sentNumber_;
        awaited_ = number;
        // Any earlier wait is cleared so no time limit runs while Send is in progress.
        EndWait();
        // The driver may let events run until it can take the request: the run may be stopped
        // or this object gone when Send returns. The time limit starts once it is sent.
        const QPointer<TQuickConnectTransfer> alive(this);
        RequestHandle sent = network_.Channel().Send(
            request(step), [this, number](const ChannelReply& reply) { replied(number, reply); });
        // If the reply came, or a stop ended the run, while Send ran, awaited_ no longer matches
        // and this call must not go on.
        if (!alive || awaited_ != number) {
            return;
        }
        if (!sent.Pending()) {
            // Refused before it left: the link has told the user why.
            endRun(false);
            return;
        }
        // The handle is kept so endRun and TimedOut can cancel the request.
        pending_ = std::move(sent);
        Await(ReplyTimeLimitMs);
        return;
    }
    // The plan is used up. The run counts as complete only when no request failed and no stop was
    // asked.
    endRun(!failed_ && !stopped_);
}

void TQuickConnectTransfer::replied(int number, const ChannelReply& reply)
{
    if (number != awaited_ || !Running()) {
        return;
    }
    // awaited_ is cleared before apply, so a stop asked while a message box is open ends the run
    // at once.
    awaited_ = 0;
    EndWait();
    pending_ = RequestHandle();
    if (stopped_) {
        // Asked to stop: the reply under way is not used and nothing more is sent.
        endRun(false);
        return;
    }
    const QPointer<TQuickConnectTransfer> alive(this);
    const bool goOn = apply(current_, reply);
    // A message box lets events run: the run may have been stopped or this object freed.
    if (!alive || !Running()) {
        return;
    }
    const uint32_t id = QuickConnectRequestId(current_.kind, current_.macId);
    if (QuickConnectStepsProgress(id)) {
        ++progress_;
    }
    // The window is told after every reply, failed ones included, with the request id as the
    // message's last argument.
    SendWindowMessage(notifyWindow_, QuickConnectProgressMessage, 0, qintptr(id));
    if (!alive || !Running()) {
        return;
    }
    // apply returns false only on an error reply to a scanner flag write.
    if (!goOn || stopped_) {
        endRun(false);
        return;
    }
    sendNext();
}

bool TQuickConnectTransfer::apply(const Planned& step, const ChannelReply& reply)
{
    // A failed transfer marks the run as failed and silences the device's other steps. It still
    // returns true, so steps for other devices go on.
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        failed_ = true;
        silent_.insert(step.macId);
        UserPrompt::current().message(UnknownErrorText, PromptIcon::Error);
        return true;
    }
    TDeviceNetDevice* device = network_.DeviceAt(step.macId);
    if (!device) {
        return true;  // removed from the network meanwhile
    }
    const std::optional<bool> value = ReadValue(reply);
    switch (step.kind) {
        case DeviceQuickConnectReadKind: {
            // Without a readable value the device counts as Quick Connect off, and its support is
            // cleared.
            const bool enabled = value.value_or(false);
            changed_ = changed_ || device->QuickConnectEnabled != enabled;
            device->QuickConnectEnabled = enabled;
            if (!value) {
                device->QuickConnectSupport = 0;
            }
            return true;
        }
        case ScannerFlagWriteKind:
            // An error reply to a flag write ends the whole run with the run-mode message.
            if (reply.service == CORVIX_SERVICE_ERROR_REPLY) {
                stopped_ = true;
                UserPrompt::current().message(RunModeText, PromptIcon::Error);
                return false;
            }
            return true;
        default:
            break;
    }
    // Presence reads, saves and closes also reach here and change nothing; only flag reads with a
    // value and a scanner update the configuration.
    TDevScannerCfgClass* scanner = QuickConnectScannerOf(*device);
    if (IsFlagRead(step.kind) && value && scanner) {
        bool& flag = scanner->QuickConnectInScanner[step.node - 1];
        // Only a changed flag marks the scanner unsaved and the run as changed.
        if (flag != *value) {
            flag = *value;
            scanner->Saved = false;
            changed_ = true;
        }
    }
    return true;
}

void TQuickConnectTransfer::endRun(bool completed)
{
    // A second call after the run has ended does nothing, so several paths may call it.
    if (!Running()) {
        return;
    }
    awaited_ = 0;
    pending_.Cancel();
    // Values changed by the run mark the network modified, even when the run stopped or failed.
    if (changed_) {
        network_.MarkModified();
    }
    Finish(completed);
}

void TQuickConnectTransfer::StopRequested()
{
    if (!Running()) {
        return;
    }
    stopped_ = true;
    // Offline no reply can come any more; otherwise the request under way is awaited.
    if (awaited_ == 0 || !online()) {
        endRun(false);
    }
}

void TQuickConnectTransfer::Ticked()
{
    // A channel that closes while the run waits ends it, because no reply can come.
    if (!online()) {
        endRun(false);
    }
}

void TQuickConnectTransfer::TimedOut()
{
    // The request counts as unanswered; should its reply still come, nobody takes it.
    pending_.Cancel();
    // A reply with a timed-out status is made up and passed through replied, so the timeout is
    // handled like a failed transfer: the device is silenced, an error is shown and the run moves
    // on.
    replied(awaited_, {QuickConnectRequestId(current_.kind, current_.macId),
                       CORVIX_TRANSFER_DEVICE_TIMED_OUT,
                       0,
                       {}});
}

bool TQuickConnectTransfer::online() const
{
    return network_.Channel().IsOpen();
}

}  // namespace corvix
