#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace corvix {

class TAdrTransfer;
class TDevScannerCfgClass;
class TDeviceNetDevice;
class TDeviceNetWork;
class TParameterGroupTransfer;
class TQuickConnectTransfer;
class TScanListTransfer;

// What the transfer progress window shows: the upper bar counts the devices, the lower bar the
// steps of the current one. Label2 (LowerText) changes only when the lower bar is stepped: the
// lower prefix followed by "position/maximum".
struct TNetworkProgress {
    int UpperMaximum = 100;
    int UpperPosition = 0;
    QString UpperText;
    int LowerMaximum = 100;
    int LowerPosition = 0;
    QString LowerPrefix;
    QString LowerText;

    bool operator==(const TNetworkProgress&) const = default;
};

// Reads or writes a whole network: every parameter of every device, the scan list and ADR
// settings of every scanner, then the Quick Connect settings. Each step is done by the object
// that owns it (the parameter group transfer, the scan-list, ADR and Quick Connect transfers);
// this step machine starts them one after the other, moves on when each reports its end, and
// keeps the progress the window shows.
//
// The document it fills or writes and the channel it talks through are separate, so an upload
// can fill a detached copy of a network (to compare it with the user's) through the channel of
// the network that is online, and it runs without any window (the command line).
//
// A run goes on while nobody cancelled it (Cancel), nobody asked to close the window that shows
// it (RequestClose) and the channel is open; otherwise it ends after the step under way. No
// step waits forever: every request of the steps has the time limit of its transfer (10 s by
// default), and a node that leaves a parameter unanswered ends the whole run, as a Cancel in
// its error question does.
class TNetworkTransfer : public StepMachine {
    Q_OBJECT
public:
    TNetworkTransfer(TDeviceNetWork& network, RequestChannel& channel,
                     StepClock& clock = SystemStepClock::Instance(), QObject* parent = nullptr);
    ~TNetworkTransfer() override;

    // Start a run and return at once; false, and nothing happens, while a run is on or the
    // channel is closed.
    bool UploadNetwork();
    bool DownloadNetwork();

    // True when no run is on (and before the first).
    bool TransferIdle() const { return idle_; }
    bool TransferCancelled() const { return cancelled_; }
    bool CloseRequested() const { return closeRequested_; }
    bool Uploading() const { return upload_; }

    // The progress window's Cancel, or the window closed: the run ends after the step under way.
    void Cancel();
    // The window showing the network was asked to close: the run ends after the step under way,
    // and closeReissued() asks for that close again once it has.
    void RequestClose();

    const TNetworkProgress& Progress() const { return progress_; }

    // The pause after the last step, so the full bars can be seen before the window goes.
    static inline int EndPauseMs = 100;

Q_SIGNALS:
    // A run began: the progress window opens.
    void progressOpened();
    void progressChanged();
    // The run is over (TransferIdle holds again): the progress window closes. finished() follows.
    void progressClosed();
    // The run stopped because a close was asked for while it ran; the close is due now.
    void closeReissued();

protected:
    bool event(QEvent* event) override;
    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    enum class Phase { Idle, Parameters, ScanList, Adr, QuickConnect, Ending };

    bool start(bool upload);
    bool stillGoing() const;
    // The steps, in their order; each continues with the next when its transfer has ended.
    void nextDevice();
    void startParameters(TDeviceNetDevice& device);
    void parametersEnded(bool completed);
    void startScanList(TDeviceNetDevice& device);
    void scanListEnded(bool completed);
    void adrEnded(bool completed);
    void deviceDone();
    void startQuickConnect();
    void quickConnectEnded(bool completed);
    // Ends the run: at once when it was stopped, after EndPauseMs when every step was done.
    void endRun(bool reachedEnd);
    void closeRun();
    // Starts a step's transfer with start(); its finished() reaches continuation from the event
    // loop, never from inside the call that started it. False when the transfer did not start.
    bool runStep(Phase phase, StepMachine& transfer, const std::function<bool()>& start,
                 void (TNetworkTransfer::*continuation)(bool));
    StepMachine* activeStep() const;
    TDeviceNetDevice* currentDevice() const;

    void setUpperMaximum(int maximum);
    void stepUpper();
    void setUpperText(const QString& text);
    void setLowerMaximum(int maximum);
    void stepLower(int steps = 1);
    void setLowerPrefix(const QString& prefix);

    TScanListTransfer& scanListTransfer(TDevScannerCfgClass& config);
    TAdrTransfer& adrTransfer(TDevScannerCfgClass& config);
    // Drops the transfers of scanner configurations the network no longer has.
    void forgetGoneScanners();

    TDeviceNetWork& network_;
    QPointer<RequestChannel> channel_;
    StepClock& clock_;
    Phase phase_ = Phase::Idle;
    bool upload_ = true;
    bool idle_ = true;
    bool cancelled_ = false;
    bool closeRequested_ = false;
    bool reachedEnd_ = false;
    int run_ = 0;  // numbers the runs, so a late continuation of an earlier one is ignored
    int deviceIndex_ = 0;
    TNetworkProgress progress_;
    std::unique_ptr<TParameterGroupTransfer> parameters_;
    // Per scanner, kept between runs: the scan-list transfer keeps bytes of the scanner's
    // settings that a later download sends back.
    std::map<const TDevScannerCfgClass*, std::unique_ptr<TScanListTransfer>> scanLists_;
    std::map<const TDevScannerCfgClass*, std::unique_ptr<TAdrTransfer>> adrs_;
    struct QuickConnectOwner;
    std::unique_ptr<QuickConnectOwner> quickConnectOwner_;
    std::unique_ptr<TQuickConnectTransfer> quickConnect_;
};

}  // namespace corvix
