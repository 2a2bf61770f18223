/*
 * Runs an upload or download of a whole group as a step machine. run counts the requests, reports
 * the first progress and calls nextStep. nextStep walks the parameters from index_ and either
 * waits for a parameter's earlier request to end or sends its request and waits for the reply.
 * Replies arrive as window messages through event and replyArrived, and clock ticks through
 * Ticked; both lead to checkWait, which calls afterReply once the awaited parameter has answered.
 * afterReply chooses from the parameter's result whether to retry, stop, ignore later errors or
 * move on. endRun closes the run and sends Save after a completed download.
 */
#include "device/ParameterGroupTransfer.h"

#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"

namespace corvix {

namespace {

// The Parameter object class (0x0F), instance 0, attribute 0: Save addresses the class.
constexpr char SavePath[] = "20 0F 24 00 30 00";
// Bit of the parameter class descriptor that says values must be saved after they were set.
constexpr int64_t SaveNeededBit = 0x04;

// nodeNotAnswering sets stop_ when it shows this text, and replyArrived only shows it while stop_
// is clear, so a run that loses its node shows it once.
const QString NotAvailableText =
    QStringLiteral("The requested module was not available on the network");

}  // namespace

TParameterGroupTransfer::TParameterGroupTransfer(TDeviceNetDevice* device, RequestChannel* channel,
                                                 StepClock& clock, QObject* parent)
    : StepMachine(clock, parent), device_(device), channel_(channel)
{
}

TParameterGroupTransfer::~TParameterGroupTransfer() = default;

void TParameterGroupTransfer::UploadAll(int groupIndex)
{
    run(Direction::Upload, groupIndex);
}

void TParameterGroupTransfer::DownloadAll(int groupIndex)
{
    run(Direction::Download, groupIndex);
}

// A single transfer never starts a run. Running stays false, so replyArrived only re-emits the
// reply and checkWait returns at once. Clearing stop_ lets replyArrived's not-available message
// appear for this request.
void TParameterGroupTransfer::UploadOne(TDevParameterClass* parameter)
{
    stop_ = false;
    parameter->ReadFromDevice(this, channel_);
}

void TParameterGroupTransfer::DownloadOne(TDevParameterClass* parameter)
{
    if (parameter->IsReadOnly()) {
        return;
    }
    stop_ = false;
    parameter->WriteToDevice(this, channel_);
    // Save is sent as soon as the write has been handed to the parameter, without waiting for the
    // write's reply.
    SaveParameterClass();
}

bool TParameterGroupTransfer::SaveParameterClass()
{
    // Example: a descriptor of 0x06 has bit 0x04 set and sends Save; 0x03 does not. Without a
    // channel nothing is sent.
    if (!(device_->ParamClassDescriptor & SaveNeededBit) || !channel_) {
        return false;
    }
    // The answer is not looked at: the handle goes at once, so a late answer reaches nobody.
    const RequestHandle sent = channel_->Send(
        {1, device_->MacId, SavePath, CORVIX_SERVICE_SAVE, {}}, [](const ChannelReply&) {});
    return sent.Pending();
}

// The run ends at once only while it waits. Otherwise stop_ makes the next nextStep or checkWait
// end it through mayGoOn.
void TParameterGroupTransfer::StopRequested()
{
    stop_ = true;
    if (Running() && wait_ != Wait::Nothing) {
        endRun();
    }
}

// Calls Finish directly instead of endRun, so no Save is sent and the current parameter is not
// touched.
void TParameterGroupTransfer::Abandon()
{
    stop_ = true;
    wait_ = Wait::Nothing;
    Finish(false);
}

// A call while a run is going on is ignored and does not restart it.
void TParameterGroupTransfer::run(Direction direction, int groupIndex)
{
    if (Running()) {
        return;
    }
    Start();
    stop_ = false;
    direction_ = direction;
    group_ = groupIndex;
    index_ = 0;
    ignoreAll_ = false;
    wait_ = Wait::Nothing;
    // total_ counts only the requests that will be made. On download, read-only parameters are
    // left out: 10 parameters with 3 read-only give a total of 7.
    const int count = device_->ParameterCount(groupIndex);
    total_ = 0;
    for (int i = 0; i < count; ++i) {
        if (direction == Direction::Upload || !device_->ParameterAt(groupIndex, i)->IsReadOnly()) {
            ++total_;
        }
    }
    position_ = 0;
    Q_EMIT started(total_);
    // advance reports "1/total" before anything is sent. With a total of 0 nothing is reported,
    // and nextStep finds nothing to send and ends the run.
    advance();
    nextStep();
}

TDevParameterClass* TParameterGroupTransfer::current() const
{
    return device_->ParameterAt(group_, index_);
}

void TParameterGroupTransfer::nextStep()
{
    const int count = device_->ParameterCount(group_);
    // Only read-only parameters on download move the loop along; every other path sets a wait and
    // returns, so at most one request is outstanding.
    while (index_ < count && mayGoOn()) {
        TDevParameterClass* parameter = current();
        if (direction_ == Direction::Download && parameter->IsReadOnly()) {
            ++index_;
            continue;
        }
        if (ignoreAll_) {
            parameter->SetSuppressErrorDialog(true);
        }
        // A request of this parameter left under way (a single transfer, a run stopped before
        // its reply) is answered first: nothing would be sent for the parameter until then.
        if (parameter->RequestUnderWay()) {
            wait_ = Wait::ParameterFree;
            Await(ReplyTimeLimitMs);
            return;
        }
        send(parameter);
        return;
    }
    endRun();
}

void TParameterGroupTransfer::send(TDevParameterClass* parameter)
{
    // The awaited number and replied flag are reset before sending, so replyArrived only accepts a
    // reply for this request.
    awaitedNumber_ = parameter->Number();
    awaitedReplied_ = false;
    wait_ = Wait::Reply;
    Await(ReplyTimeLimitMs);
    if (direction_ == Direction::Upload) {
        parameter->ReadFromDevice(this, channel_);
    } else {
        parameter->WriteToDevice(this, channel_);
    }
}

void TParameterGroupTransfer::checkWait()
{
    if (!Running() || wait_ == Wait::Nothing) {
        return;
    }
    // Going offline or a stop request ends the run at the next tick or reply, whichever wait is
    // active.
    if (!mayGoOn()) {
        stop_ = true;
        endRun();
        return;
    }
    TDevParameterClass* parameter = current();
    if (wait_ == Wait::ParameterFree) {
        if (!parameter->RequestUnderWay()) {
            send(parameter);
        }
        return;
    }
    // The parameter must have left its gray state too: the reply message of a request left
    // under way may still be queued and must not count as the answer to this one.
    if (awaitedReplied_ && awaitedNumber_ == parameter->Number() &&
        parameter->GetStateColour() != StateColour::Gray) {
        afterReply(parameter);
    }
}

void TParameterGroupTransfer::afterReply(TDevParameterClass* parameter)
{
    wait_ = Wait::Nothing;
    EndWait();
    if (ignoreAll_) {
        parameter->SetSuppressErrorDialog(false);
    }
    // A node that did not answer ends the run even when errors are ignored: every further
    // request would only wait for its own time-out.
    const RequestResult result = parameter->GetRequestResult();
    if (result == RequestResult::Stop) {
        stop_ = true;
    } else if (!ignoreAll_ && result == RequestResult::Retry) {
        nextStep();
        return;
    } else if (!ignoreAll_ && result == RequestResult::IgnoreAll) {
        ignoreAll_ = true;
    }
    ++index_;
    nextStep();
}

void TParameterGroupTransfer::endRun()
{
    if (!Running()) {
        return;
    }
    // A run ended during a wait counts as stopped. The suppression set under ignoreAll_ is cleared
    // on the current parameter so its late reply can still show an error. The index check keeps
    // current() in range.
    if (wait_ != Wait::Nothing) {
        stop_ = true;
        if (ignoreAll_ && index_ < device_->ParameterCount(group_)) {
            current()->SetSuppressErrorDialog(false);
        }
    }
    wait_ = Wait::Nothing;
    // A run completes only when it has passed every parameter, was not stopped and the channel is
    // still open; only a completed download sends Save.
    const bool completed =
        index_ >= device_->ParameterCount(group_) && !stop_ && channel_ && channel_->IsOpen();
    if (completed && direction_ == Direction::Download) {
        SaveParameterClass();
    }
    Finish(completed);
}

void TParameterGroupTransfer::Ticked()
{
    checkWait();
}

// Reached when either wait, for a free parameter or for a reply, runs past ReplyTimeLimitMs.
void TParameterGroupTransfer::TimedOut()
{
    nodeNotAnswering();
    endRun();
}

bool TParameterGroupTransfer::mayGoOn() const
{
    return !stop_ && channel_ && channel_->IsOpen();
}

void TParameterGroupTransfer::advance()
{
    if (position_ >= total_) {
        return;
    }
    Q_EMIT progressChanged(
        QStringLiteral("Processing parameter request %1/%2").arg(position_ + 1).arg(total_),
        position_ + 1, total_);
    ++position_;
}

void TParameterGroupTransfer::replyArrived(int parameterNumber)
{
    Q_EMIT replyHandled(parameterNumber);
    // The parameter is found by number among all the device's parameters, not only the group's.
    // advance is skipped when the result is Retry, so the position counts finished requests only.
    if (Running() && parameterNumber == awaitedNumber_) {
        awaitedReplied_ = true;
        const TDevParameterClass* parameter = nullptr;
        for (const auto& candidate : device_->Parameters()) {
            if (candidate->Number() == parameterNumber) {
                parameter = candidate.get();
            }
        }
        if (!stop_ && parameter && parameter->GetRequestResult() != RequestResult::Retry) {
            advance();
        }
    }
    if (device_->NotResponding && !stop_) {
        UserPrompt::current().message(NotAvailableText, PromptIcon::Error);
    }
    checkWait();
}

void TParameterGroupTransfer::nodeNotAnswering()
{
    device_->SetNotResponding(true);
    if (!stop_) {
        stop_ = true;
        UserPrompt::current().message(NotAvailableText, PromptIcon::Error);
    }
}

// Both message ids come from the parameters this object is the notify window of, and lParam
// carries the parameter number. Every other event goes on to QObject.
bool TParameterGroupTransfer::event(QEvent* event)
{
    if (const WindowMessage* message = AsWindowMessage(event)) {
        if (message->id() == ParameterRequestSentMessage) {
            Q_EMIT requestSent(int(message->lParam()));
            return true;
        }
        if (message->id() == ParameterReplyHandledMessage) {
            replyArrived(int(message->lParam()));
            return true;
        }
    }
    return QObject::event(event);
}

}  // namespace corvix
