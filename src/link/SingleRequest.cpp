#include "link/SingleRequest.h"

#include "base/StatusText.h"

#include <CorvixDriverContract.h>

namespace corvix {

namespace {

// An error reply has both of these bits of the reply service set (0x94).
constexpr uint8_t ErrorReplyBits = 0x14;

const QString NotAvailableText =
    QStringLiteral("The requested module was not available on the network");

}  // namespace

TSingleRequest::TSingleRequest(RequestChannel* channel, StepClock& clock, QObject* parent)
    : StepMachine(clock, parent), channel_(channel)
{
}

TSingleRequest::~TSingleRequest() = default;

bool TSingleRequest::SendRequest(const ChannelRequest& request)
{
    if (Running() || !channel_ || !channel_->Usable() || !channel_->IsOpen()) {
        return false;
    }
    tag_ = request.tag;
    data_.clear();
    error_.clear();
    Start();
    const int number = ++sentNumber_;
    awaited_ = number;
    Await(ReplyTimeLimitMs);
    // The driver may let events run before the request goes out: this object may be gone
    // afterwards, or the wait may have ended meanwhile.
    const QPointer<TSingleRequest> alive(this);
    RequestHandle sent = channel_->Send(
        request, [this, number](const ChannelReply& reply) { replied(number, reply); });
    if (!alive) {
        return true;
    }
    if (awaited_ == number && !sent.Pending()) {
        // Refused before it left: the link has told the user why.
        awaited_ = 0;
        endRun(false);
        return true;
    }
    pending_ = std::move(sent);
    return true;
}

void TSingleRequest::replied(int number, const ChannelReply& reply)
{
    if (number != awaited_ || !Running()) {
        return;
    }
    awaited_ = 0;
    EndWait();
    if (!online()) {
        endRun(false);
        return;
    }
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        error_ = NotAvailableText;
        endRun(false);
        return;
    }
    if ((reply.service & ErrorReplyBits) == ErrorReplyBits) {
        error_ =
            QString::number(reply.data.size()) + QStringLiteral("  ") + ReplyStatusText(reply.data);
        endRun(false);
        return;
    }
    data_ = reply.data;
    Replied(data_);
    endRun(true);
}

void TSingleRequest::endRun(bool completed)
{
    if (Running()) {
        Finish(completed);
    }
}

void TSingleRequest::TimedOut()
{
    // Should the reply still come, nobody takes it.
    pending_.Cancel();
    replied(awaited_, {tag_, CORVIX_TRANSFER_DEVICE_TIMED_OUT, 0, {}});
}

void TSingleRequest::StopRequested()
{
    pending_.Cancel();
    awaited_ = 0;
    endRun(false);
}

void TSingleRequest::Ticked()
{
    if (!online()) {
        pending_.Cancel();
        awaited_ = 0;
        endRun(false);
    }
}

bool TSingleRequest::online() const
{
    return channel_ && channel_->IsOpen();
}

}  // namespace corvix
