#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QPointer>
#include <QString>

namespace corvix {

class TDevParameterClass;
class TDeviceNetDevice;

// Reads or writes every parameter of one group of a device, one request at a time, for the
// parameter page's "upload all" and "download all". A step machine: UploadAll and DownloadAll
// start a run and return; each reply, clock tick or Stop moves it on, and finished() tells
// the end. The page shows what it reports.
//
// The object is the notify window of the parameters it sends, so it receives their 0x1492
// (request sent) and 0x1491 (reply handled) messages and passes them on as signals.
//
// A run ends when every parameter is done, on Stop (the progress window's Cancel, the page
// hidden or closed, a Cancel answer to a parameter's error question), when the network goes
// offline, or when the node stops answering. Every wait has a time limit, since a driver may
// drop a request without ever calling back.
class TParameterGroupTransfer : public StepMachine {
    Q_OBJECT
public:
    TParameterGroupTransfer(TDeviceNetDevice* device, RequestChannel* channel,
                            StepClock& clock = SystemStepClock::Instance(),
                            QObject* parent = nullptr);
    ~TParameterGroupTransfer() override;

    // Starts reading all parameters of the group from the device.
    void UploadAll(int groupIndex);
    // Starts writing all writable parameters of the group; a run that reaches its end sends the
    // save request when the device's parameter class asks for one.
    void DownloadAll(int groupIndex);
    // One parameter read or written; a write is followed by the save request as above.
    void UploadOne(TDevParameterClass* parameter);
    void DownloadOne(TDevParameterClass* parameter);
    // Sends Save (0x16) to the Parameter object class when bit 2 of the device's parameter
    // class descriptor asks for it; the reply is ignored. Returns whether it was sent.
    bool SaveParameterClass();

    // Stop() ends the current run after the request under way; its late reply is still shown.
    // Ends the run at once without touching the device again: the device is gone.
    void Abandon();

    // How long one reply is waited for before the node counts as not answering.
    static inline int ReplyTimeLimitMs = 10000;

Q_SIGNALS:
    // The run started with total requests to make.
    void started(int total);
    // "Processing parameter request k/total", once at the start and after every reply that
    // is not retried; position is the number of requests finished plus one.
    void progressChanged(const QString& text, int position, int total);
    void requestSent(int parameterNumber);
    void replyHandled(int parameterNumber);

protected:
    bool event(QEvent* event) override;
    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    enum class Direction { Upload, Download };
    // What the run waits for: a parameter's earlier request to end, or the reply to ours.
    enum class Wait { Nothing, ParameterFree, Reply };

    void run(Direction direction, int groupIndex);
    // Sends the next request, or ends the run when none is left or it may not go on.
    void nextStep();
    void send(TDevParameterClass* parameter);
    void afterReply(TDevParameterClass* parameter);
    void checkWait();
    void endRun();
    TDevParameterClass* current() const;
    bool mayGoOn() const;
    void advance();
    void replyArrived(int parameterNumber);
    void nodeNotAnswering();

    TDeviceNetDevice* device_;
    QPointer<RequestChannel> channel_;
    Direction direction_ = Direction::Upload;
    Wait wait_ = Wait::Nothing;
    int group_ = 0;
    int index_ = 0;
    bool ignoreAll_ = false;
    bool stop_ = false;
    int total_ = 0;
    int position_ = 0;
    int awaitedNumber_ = 0;
    bool awaitedReplied_ = false;
};

}  // namespace corvix
