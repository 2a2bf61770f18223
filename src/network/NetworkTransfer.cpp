/*
 * Runs a whole-network upload or download as a chain of asynchronous steps: for each device in
 * document order its parameters, then for a scanner its scan list and ADR settings, and finally
 * one Quick Connect transfer for the network. Each step is a StepMachine started through runStep,
 * whose queued single-shot finished connection calls the next continuation only while the run
 * counter and phase still match. Cancel, RequestClose and a closed channel stop the active step;
 * its continuation then finds stillGoing false and ends the run. After a complete run endRun waits
 * EndPauseMs before closeRun emits progressClosed and calls Finish. progress_ holds an upper bar
 * over devices and a lower bar within the current step.
 */
#include "network/NetworkTransfer.h"

#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"
#include "device/DeviceOwner.h"
#include "device/ParameterGroupTransfer.h"
#include "network/DeviceNetWork.h"
#include "scanner/AdrTransfer.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/QuickConnectTransfer.h"
#include "scanner/ScanListTransfer.h"

#include <algorithm>

namespace corvix {

namespace {

// The group every parameter of a device belongs to.
constexpr int AllParameters = 0;
// Entries of a scan list and ADR nodes of an upload; an ADR download has one step more per
// node, the save and the address recoveries.
constexpr int ScannerSteps = 64;
constexpr int AdrDownloadSteps = 129;

const QString NotAvailableText =
    QStringLiteral("The requested module was not available on the network");

}  // namespace

// The Quick Connect transfer asks a device owner for the devices and the way to them: here the
// devices of the document and the channel given, which may belong to another network.
struct TNetworkTransfer::QuickConnectOwner final : TDeviceOwner {
    // The owner holds references, so the document and channel must outlive the transfer that owns
    // it.
    QuickConnectOwner(TDeviceNetWork& document, RequestChannel& way)
        : network(document), channel(way)
    {
    }
    RequestChannel& Channel() override { return channel; }
    // Online here means the given channel is open, whatever network it belongs to.
    bool IsOnline() const override { return channel.IsOpen(); }
    TDeviceNetDevice* DeviceAt(int macId) const override { return network.DeviceAt(macId); }
    void DeviceMoved() override { network.DeviceMoved(); }
    void MarkModified() override { network.MarkModified(); }
    void DeviceEdited() override { network.DeviceEdited(); }

    TDeviceNetWork& network;
    RequestChannel& channel;
};

TNetworkTransfer::TNetworkTransfer(TDeviceNetWork& network, RequestChannel& channel,
                                   StepClock& clock, QObject* parent)
    : StepMachine(clock, parent),
      network_(network),
      channel_(&channel),
      clock_(clock),
      quickConnectOwner_(std::make_unique<QuickConnectOwner>(network, channel))
{
}

TNetworkTransfer::~TNetworkTransfer() = default;

bool TNetworkTransfer::UploadNetwork()
{
    return start(true);
}

bool TNetworkTransfer::DownloadNetwork()
{
    return start(false);
}

bool TNetworkTransfer::start(bool upload)
{
    // A start while a run is going, or without an open channel, returns false and changes no
    // state.
    if (Running() || !channel_ || !channel_->IsOpen()) {
        return false;
    }
    // Bumping run_ makes the lambdas in runStep drop any queued finished signal left over from an
    // earlier run.
    ++run_;
    upload_ = upload;
    idle_ = false;
    cancelled_ = false;
    closeRequested_ = false;
    reachedEnd_ = false;
    deviceIndex_ = 0;
    // Cached scan-list and ADR transfers whose scanner configuration no longer belongs to any
    // device of the network are dropped before the run begins.
    forgetGoneScanners();
    Start();
    progress_ = {};
    Q_EMIT progressOpened();
    setUpperMaximum(int(network_.Devices().size()));
    nextDevice();
    return true;
}

bool TNetworkTransfer::stillGoing() const
{
    return !closeRequested_ && !cancelled_ && channel_ && channel_->IsOpen();
}

TDeviceNetDevice* TNetworkTransfer::currentDevice() const
{
    const auto& devices = network_.Devices();
    return deviceIndex_ < int(devices.size()) ? devices[size_t(deviceIndex_)].get() : nullptr;
}

void TNetworkTransfer::nextDevice()
{
    if (!stillGoing()) {
        endRun(false);
        return;
    }
    TDeviceNetDevice* device = currentDevice();
    // Past the last device, or at once when the network has no devices, the run goes on to the
    // Quick Connect step.
    if (!device) {
        startQuickConnect();
        return;
    }
    setUpperText(QStringLiteral("Processing node: ") + QString::number(device->MacId));
    setLowerMaximum(device->ParameterCount(AllParameters));
    setLowerPrefix(upload_ ? QStringLiteral("Reading parameter: ")
                           : QStringLiteral("Writing parameter: "));
    // This first lower step counts the device itself; the parameter transfer's later reports add
    // the rest.
    stepLower();
    // A node that did not answer before is not asked again; the rest of the network is.
    if (device->NotResponding) {
        // The message is shown for each such node, and the node still counts as done on the upper
        // bar.
        UserPrompt::current().message(NotAvailableText, PromptIcon::Error);
        deviceDone();
        return;
    }
    startParameters(*device);
}

void TNetworkTransfer::startParameters(TDeviceNetDevice& device)
{
    // Each device gets a fresh parameter transfer; assigning here destroys the previous device's
    // one, whose finished signal has already been delivered.
    parameters_ = std::make_unique<TParameterGroupTransfer>(&device, channel_, clock_);
    // The bar was stepped once for the device; each parameter done steps it again.
    connect(parameters_.get(), &TParameterGroupTransfer::progressChanged, this,
            [this](const QString&, int position, int) {
                // Position 1 is skipped because the device already stepped the bar once, so
                // reports at positions 2, 3, and so on each add one step.
                if (position > 1) {
                    stepLower();
                }
            });
    TParameterGroupTransfer& transfer = *parameters_;
    runStep(
        Phase::Parameters, transfer,
        [this, &transfer] {
            // The start always counts as successful; the end of the step arrives only through
            // finished.
            upload_ ? transfer.UploadAll(AllParameters) : transfer.DownloadAll(AllParameters);
            return true;
        },
        &TNetworkTransfer::parametersEnded);
}

void TNetworkTransfer::parametersEnded(bool completed)
{
    // Skipped read-only parameters count as done.
    if (completed) {
        // For example, a maximum of 10 at position 7 steps 3 more, leaving the bar full.
        stepLower(progress_.LowerMaximum - progress_.LowerPosition);
    }
    // A parameter run that stopped by itself was cancelled in an error question, or its node
    // did not answer: either ends the whole run.
    if (!completed && stillGoing()) {
        // With cancelled_ set, stillGoing is false below, so the device's scanner steps are
        // skipped and the run ends.
        cancelled_ = true;
    }
    TDeviceNetDevice* device = currentDevice();
    if (!stillGoing()) {
        endRun(false);
    } else if (device && device->ScannerConfig) {
        startScanList(*device);
    } else {
        deviceDone();
    }
}

void TNetworkTransfer::startScanList(TDeviceNetDevice& device)
{
    TDevScannerCfgClass& config = *device.ScannerConfig;
    const int macId = device.MacId;
    setLowerMaximum(ScannerSteps);
    setLowerPrefix(upload_ ? QStringLiteral("Uploading scanlist: ")
                           : QStringLiteral("Downloading scanlist: "));
    TScanListTransfer& transfer = scanListTransfer(config);
    // A transfer that does not start is handled as an ended step; scanListEnded ignores its
    // argument and relies on TransferError instead.
    if (!runStep(
            Phase::ScanList, transfer,
            [&] {
                return upload_ ? transfer.UploadScanList(macId, this)
                               : transfer.DownloadScanList(macId, this);
            },
            &TNetworkTransfer::scanListEnded)) {
        scanListEnded(false);
    }
}

void TNetworkTransfer::scanListEnded(bool)
{
    TDeviceNetDevice* device = currentDevice();
    TDevScannerCfgClass* config = device ? device->ScannerConfig.get() : nullptr;
    // ADR settings go to a scanner only after its scan list did.
    if (!stillGoing() || !config || (!upload_ && config->TransferError)) {
        // Going through adrEnded keeps a single path: the next device while the run is still
        // going, else the end of the run.
        adrEnded(false);
        return;
    }
    const int macId = device->MacId;
    // An upload uses the same 64 steps as the scan list; a download uses AdrDownloadSteps.
    setLowerMaximum(upload_ ? ScannerSteps : AdrDownloadSteps);
    setLowerPrefix(upload_ ? QStringLiteral("Uploading ADR Settings: ")
                           : QStringLiteral("Downloading ADR Settings: "));
    TAdrTransfer& transfer = adrTransfer(*config);
    if (!runStep(
            Phase::Adr, transfer,
            [&] {
                return upload_ ? transfer.StartAdrUpload(macId, this)
                               : transfer.StartAdrDownload(macId, this);
            },
            &TNetworkTransfer::adrEnded)) {
        adrEnded(false);
    }
}

void TNetworkTransfer::adrEnded(bool)
{
    // The ADR result is not checked: as long as the run is still going, the next device follows
    // whether or not the ADR step completed.
    if (stillGoing()) {
        deviceDone();
    } else {
        endRun(false);
    }
}

void TNetworkTransfer::deviceDone()
{
    stepUpper();
    ++deviceIndex_;
    nextDevice();
}

void TNetworkTransfer::startQuickConnect()
{
    const QString text = upload_ ? QStringLiteral("Upload Quick Connect Settings: ")
                                 : QStringLiteral("Downloading Quick Connect Settings: ");
    setUpperText(text);
    setLowerPrefix(text);
    // The Quick Connect transfer is made once and kept across runs, unlike the per-device
    // parameter transfer.
    if (!quickConnect_) {
        quickConnect_ = std::make_unique<TQuickConnectTransfer>(*quickConnectOwner_, clock_);
    }
    TQuickConnectTransfer& transfer = *quickConnect_;
    const bool started = runStep(
        Phase::QuickConnect, transfer,
        [&] {
            return upload_ ? transfer.UploadQuickConnect(this)
                           : transfer.DownloadQuickConnect(this);
        },
        &TNetworkTransfer::quickConnectEnded);
    // The bar counts the replies the transfer counts, so it is full when the transfer is done.
    setLowerMaximum(transfer.ProgressMaximum());
    if (!started) {
        quickConnectEnded(false);
    }
}

void TNetworkTransfer::quickConnectEnded(bool)
{
    // The run has reached its end only when nothing cancelled or closed it and the channel is
    // still open after the last step.
    endRun(stillGoing());
}

bool TNetworkTransfer::runStep(Phase phase, StepMachine& transfer,
                               const std::function<bool()>& start,
                               void (TNetworkTransfer::*continuation)(bool))
{
    phase_ = phase;
    const int run = run_;
    // run and phase are captured at connect time, so a finished signal arriving after the run
    // moved to another phase or a new run began is ignored. Queuing lets the continuation run from
    // the event loop, outside the emitting step, so it may replace or reset that step.
    const QMetaObject::Connection ended = connect(
        &transfer, &StepMachine::finished, this,
        [this, run, phase, continuation](bool completed) {
            if (run == run_ && phase_ == phase) {
                (this->*continuation)(completed);
            }
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Removing the connection on a refused start keeps a later finished from this transfer from
    // calling the continuation; the caller then continues by itself.
    if (!start()) {
        disconnect(ended);
        return false;
    }
    return true;
}

StepMachine* TNetworkTransfer::activeStep() const
{
    const TDeviceNetDevice* device = currentDevice();
    const TDevScannerCfgClass* config = device ? device->ScannerConfig.get() : nullptr;
    switch (phase_) {
        case Phase::Parameters:
            return parameters_.get();
        case Phase::ScanList:
            // Transfers are looked up by the current device's scanner configuration; the contains
            // check keeps at() from throwing when none is cached.
            return scanLists_.contains(config) ? scanLists_.at(config).get() : nullptr;
        case Phase::Adr:
            return adrs_.contains(config) ? adrs_.at(config).get() : nullptr;
        case Phase::QuickConnect:
            return quickConnect_.get();
        default:
            return nullptr;
    }
}

void TNetworkTransfer::Cancel()
{
    if (!Running()) {
        return;
    }
    // Every step is done already: only the closing pause is cut short.
    if (phase_ == Phase::Ending) {
        closeRun();
        return;
    }
    // cancelled_ is set before Stop so that the step's continuation finds stillGoing false and
    // ends the run.
    cancelled_ = true;
    if (StepMachine* step = activeStep()) {
        step->Stop();
    }
}

void TNetworkTransfer::RequestClose()
{
    if (!Running()) {
        return;
    }
    // Remembered so that closeRun emits closeReissued once the run is closed.
    closeRequested_ = true;
    if (phase_ == Phase::Ending) {
        closeRun();
        return;
    }
    if (StepMachine* step = activeStep()) {
        step->Stop();
    }
}

void TNetworkTransfer::StopRequested()
{
    Cancel();
}

void TNetworkTransfer::Ticked()
{
    // The steps notice a closed channel themselves; this only makes sure they are told.
    if (phase_ != Phase::Ending && (!channel_ || !channel_->IsOpen())) {
        // Only a running step is stopped, so later ticks with the channel still closed do not stop
        // it again.
        if (StepMachine* step = activeStep(); step && step->Running()) {
            step->Stop();
        }
    }
}

void TNetworkTransfer::endRun(bool reachedEnd)
{
    // endRun is reached along several paths; this guard makes a second call, or one after the run
    // closed, do nothing.
    if (phase_ == Phase::Ending || phase_ == Phase::Idle) {
        return;
    }
    reachedEnd_ = reachedEnd;
    phase_ = Phase::Ending;
    // Only a complete run pauses; the pause ends in TimedOut, or early through Cancel or
    // RequestClose.
    if (reachedEnd && EndPauseMs > 0) {
        Await(EndPauseMs);
    } else {
        closeRun();
    }
}

void TNetworkTransfer::TimedOut()
{
    if (phase_ == Phase::Ending) {
        closeRun();
    }
}

void TNetworkTransfer::closeRun()
{
    // Ends a pending end pause, whether it ran out or was cut short.
    EndWait();
    phase_ = Phase::Idle;
    // Only the parameter transfer is released; scan-list, ADR and Quick Connect transfers stay
    // cached for later runs.
    parameters_.reset();
    idle_ = true;
    const bool completed = reachedEnd_;
    const bool reissueClose = closeRequested_;
    closeRequested_ = false;
    // Only a complete upload marks the document as uploaded in this session; loading a file clears
    // the flag again.
    if (completed && upload_) {
        network_.UploadedInSession = true;
    }
    Q_EMIT progressClosed();
    Finish(completed);
    if (reissueClose) {
        Q_EMIT closeReissued();
    }
}

bool TNetworkTransfer::event(QEvent* event)
{
    if (const WindowMessage* message = AsWindowMessage(event)) {
        switch (message->id()) {
            case ScanListUploadProgressMessage:  // also the ADR steps' progress
            case ScanListDownloadProgressMessage:
                stepLower();
                return true;
            case QuickConnectProgressMessage:
                // Only some replies count; the bar follows the transfer's own count.
                if (quickConnect_ && quickConnect_->Progress() > progress_.LowerPosition) {
                    stepLower(quickConnect_->Progress() - progress_.LowerPosition);
                }
                return true;
            default:
                break;
        }
    }
    return StepMachine::event(event);
}

void TNetworkTransfer::setUpperMaximum(int maximum)
{
    progress_.UpperMaximum = maximum;
    progress_.UpperPosition = 0;
    Q_EMIT progressChanged();
}

void TNetworkTransfer::stepUpper()
{
    // The upper bar stops at its maximum even when more devices are counted.
    progress_.UpperPosition = std::min(progress_.UpperPosition + 1, progress_.UpperMaximum);
    Q_EMIT progressChanged();
}

void TNetworkTransfer::setUpperText(const QString& text)
{
    progress_.UpperText = text;
    Q_EMIT progressChanged();
}

void TNetworkTransfer::setLowerMaximum(int maximum)
{
    progress_.LowerMaximum = maximum;
    progress_.LowerPosition = 0;
    Q_EMIT progressChanged();
}

void TNetworkTransfer::stepLower(int steps)
{
    // A negative step is ignored rather than moving the bar back.
    if (steps < 0) {
        return;
    }
    // A bar never runs past its end: a step too many leaves it full.
    progress_.LowerPosition =
        std::clamp(progress_.LowerPosition + steps, 0, std::max(progress_.LowerMaximum, 0));
    progress_.LowerText = progress_.LowerPrefix + QString::number(progress_.LowerPosition) + u'/' +
                          QString::number(progress_.LowerMaximum);
    Q_EMIT progressChanged();
}

void TNetworkTransfer::setLowerPrefix(const QString& prefix)
{
    progress_.LowerPrefix = prefix;
    Q_EMIT progressChanged();
}

TScanListTransfer& TNetworkTransfer::scanListTransfer(TDevScannerCfgClass& config)
{
    // operator[] inserts an empty entry on first use, so the transfer is created once per scanner
    // configuration and reused by later runs.
    auto& transfer = scanLists_[&config];
    if (!transfer) {
        transfer = std::make_unique<TScanListTransfer>(config, channel_, clock_);
    }
    return *transfer;
}

TAdrTransfer& TNetworkTransfer::adrTransfer(TDevScannerCfgClass& config)
{
    auto& transfer = adrs_[&config];
    if (!transfer) {
        transfer = std::make_unique<TAdrTransfer>(config, channel_, clock_);
    }
    return *transfer;
}

void TNetworkTransfer::forgetGoneScanners()
{
    // An entry counts as gone when no device's ScannerConfig pointer equals its key.
    const auto gone = [this](const auto& entry) {
        return std::none_of(
            network_.Devices().begin(), network_.Devices().end(),
            [&entry](const auto& device) { return device->ScannerConfig.get() == entry.first; });
    };
    std::erase_if(scanLists_, gone);
    std::erase_if(adrs_, gone);
}

}  // namespace corvix
