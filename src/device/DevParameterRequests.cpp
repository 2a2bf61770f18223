// A parameter's requests to its device and the handling of their replies.
#include "base/StatusText.h"
#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"

namespace corvix {

namespace {

// Each reply code is the request code with the reply flag added. readReply and writeReply compare
// against these codes to tell a normal answer from an error reply.
constexpr uint8_t GetAttributeSingleReply =
    CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE | CORVIX_SERVICE_REPLY_FLAG;
constexpr uint8_t SetAttributeSingleReply =
    CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE | CORVIX_SERVICE_REPLY_FLAG;
// Some devices answer a single-attribute service with this code instead; it counts as success.
constexpr uint8_t AlternativeSuccessReply = 0xD2;

}  // namespace

// Used by successful read and write replies. It marks the value as matching the device and drops
// the pending-write flag in one step.
void TDevParameterClass::setSynchronized()
{
    synchronized_ = true;
    changedNotWritten_ = false;
}

// A gray state alone is not enough. Once RequestTimeLimitMs has passed since the clock started,
// the parameter may send again, so a reply that never arrives does not block it for good.
bool TDevParameterClass::RequestUnderWay() const
{
    return stateColour_ == StateColour::Gray && requestClock_.isValid() &&
           !requestClock_.hasExpired(RequestTimeLimitMs);
}

// A read carries no data, and its answer is handled by readReply.
void TDevParameterClass::ReadFromDevice(QObject* notifyWindow, RequestChannel* channel)
{
    sendRequest(notifyWindow, channel, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, {},
                &TDevParameterClass::readReply);
}

void TDevParameterClass::WriteToDevice(QObject* notifyWindow, RequestChannel* channel)
{
    // The value is converted to network bytes before sending. If sendRequest refuses or the send
    // fails, synchronized_ keeps its old value.
    if (sendRequest(notifyWindow, channel, CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
                    dataType_->ConvertValueToNetWorkFormat(), &TDevParameterClass::writeReply)) {
        // Counted as the device's value from here, but shown as not written until the device
        // confirms it.
        synchronized_ = true;
    }
}

// On refusal (a request under way, no channel, or no device) it returns false and changes nothing.
// On success it keeps the handle in request_ and posts ParameterRequestSentMessage to the notify
// window.
bool TDevParameterClass::sendRequest(QObject* notifyWindow, RequestChannel* channel,
                                     uint8_t service, const QByteArray& data,
                                     void (TDevParameterClass::*reply)(const ChannelReply&))
{
    if (RequestUnderWay() || !channel || !device_) {
        return false;
    }
    notifyWindow_ = notifyWindow;
    // The state turns gray before the request goes out: the driver may let events run while it
    // sends, and the page must not start a second request of this parameter meanwhile.
    const StateColour before = stateColour_;
    stateColour_ = StateColour::Gray;
    requestClock_.start();
    RequestHandle sent =
        channel->Send({1, device_->MacId, requestPath_.toLatin1(), service, data},
                      [this, reply](const ChannelReply& answer) { (this->*reply)(answer); });
    // If the channel left nothing pending, the colour goes back to its earlier value and the clock
    // is cleared. RequestUnderWay is then false at once and a new try is possible.
    if (!sent.Pending()) {
        stateColour_ = before;
        requestClock_.invalidate();
        return false;
    }
    request_ = std::move(sent);
    notify(ParameterRequestSentMessage);
    return true;
}

// A transfer failure marks the device not responding, shows red and gives Stop. A normal or
// alternative reply takes the value and shows the valid colour. Any other service goes to
// askAboutErrorReply. Every path ends by posting ParameterReplyHandledMessage.
void TDevParameterClass::readReply(const ChannelReply& reply)
{
    const uint8_t transferStatus = reply.transferStatus;
    const uint8_t service = reply.service;
    if (transferStatus != CORVIX_TRANSFER_SUCCESS) {
        markDevice(false);
        stateColour_ = StateColour::Red;
        requestResult_ = RequestResult::Stop;
    } else if (service == GetAttributeSingleReply || service == AlternativeSuccessReply) {
        markDevice(true);
        requestResult_ = RequestResult::Done;
        SetFromNetworkBytes(reply.data);
        // A value read from the device counts as not yet saved, so AllSaved reports the device
        // unsaved.
        saved_ = false;
        setSynchronized();
        // The colour is chosen only after the new value and the synchronized flag are in place.
        stateColour_ = validColour();
    } else {
        markDevice(true);
        askAboutErrorReply(QStringLiteral("Error reading parameter:"), reply.data);
    }
    notify(ParameterReplyHandledMessage);
}

void TDevParameterClass::writeReply(const ChannelReply& reply)
{
    const uint8_t transferStatus = reply.transferStatus;
    const uint8_t service = reply.service;
    if (transferStatus != CORVIX_TRANSFER_SUCCESS) {
        // Red in both cases: a gray value would stay locked against every further request.
        stateColour_ = StateColour::Red;
        // While a question about an earlier error is open, the failure counts as Done and the
        // device's responding flag is left alone.
        if (suppressErrorDialog_) {
            requestResult_ = RequestResult::Done;
        } else {
            markDevice(false);
            requestResult_ = RequestResult::Stop;
        }
    } else if (service == SetAttributeSingleReply || service == AlternativeSuccessReply) {
        // A confirmed write shows navy, whereas a successful read uses validColour.
        stateColour_ = StateColour::Navy;
        setSynchronized();
        requestResult_ = RequestResult::Done;
        markDevice(true);
    } else {
        // Unlike readReply, the device is not marked before asking. askAboutErrorReply marks it
        // responding unless the answer is Stop.
        askAboutErrorReply(QStringLiteral("Error during write of parameter:"), reply.data);
    }
    notify(ParameterReplyHandledMessage);
}

// Retry leaves navy so the caller may send again. Ignore and IgnoreAll show red and mark the
// device responding. Stop shows red and leaves the flag as it was. For example, IgnoreAll gives
// requestResult_ IgnoreAll, red, and the device responding.
void TDevParameterClass::askAboutErrorReply(const QString& text, const QByteArray& data)
{
    if (suppressErrorDialog_) {
        requestResult_ = RequestResult::Done;
        stateColour_ = StateColour::Red;
        return;
    }
    // Further failures while the question is open ask nothing.
    suppressErrorDialog_ = true;
    // The text reads, for parameter 7, "Error reading parameter: 7", a line break, then the status
    // text decoded from the reply bytes.
    const PromptButton answer = UserPrompt::current().retryIgnoreAllCancel(
        text + u' ' + QString::number(number_) + QStringLiteral("\r\n") + ReplyStatusText(data));
    suppressErrorDialog_ = false;
    switch (answer) {
        case PromptButton::Retry:
            requestResult_ = RequestResult::Retry;
            break;
        case PromptButton::Ignore:
            requestResult_ = RequestResult::Ignore;
            break;
        case PromptButton::IgnoreAll:
            requestResult_ = RequestResult::IgnoreAll;
            break;
        // Cancel and any button not listed above give Stop.
        default:
            requestResult_ = RequestResult::Stop;
            break;
    }
    if (requestResult_ == RequestResult::Retry) {
        stateColour_ = StateColour::Navy;
        return;
    }
    stateColour_ = StateColour::Red;
    if (requestResult_ != RequestResult::Stop) {
        markDevice(true);
    }
}

void TDevParameterClass::markDevice(bool responding)
{
    if (device_) {
        device_->SetNotResponding(!responding);
    }
}

// The parameter number goes in the last argument so the window knows which parameter answered.
// Nothing is posted until a request has stored a window.
void TDevParameterClass::notify(int message)
{
    if (notifyWindow_) {
        PostWindowMessage(notifyWindow_, message, 0, number_);
    }
}

}  // namespace corvix
