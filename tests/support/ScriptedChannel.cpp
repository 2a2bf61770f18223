/*
 * Drives the scripted request channel from a manual clock. Advance moves time in steps of at most
 * 10 ms and signals each step. The channel listens to that signal and delivers held replies whose
 * delay has run out. Send records each request, keeps a weak link to its pending reply and asks
 * respond what to do. Answer and Forget let a test reply by index or start counting again.
 */
#include "support/ScriptedChannel.h"

#include "link/StepClock.h"

#include <algorithm>

namespace corvix::test {

void ManualStepClock::Advance(qint64 ms)
{
    // Advancing 25 ms emits moved three times (after 10, 10 and 5 ms). It emits ticked on those
    // steps only while Hold calls outnumber Release calls.
    constexpr qint64 TickMs = 10;
    while (ms > 0) {
        const qint64 step = std::min(ms, TickMs);
        now_ += step;
        ms -= step;
        Q_EMIT moved();
        if (holders_ > 0) {
            Q_EMIT ticked();
        }
    }
}

ChannelReply SuccessReply(uint8_t requestService, const QByteArray& data)
{
    return {1, CORVIX_TRANSFER_SUCCESS, uint8_t(requestService | CORVIX_SERVICE_REPLY_FLAG), data};
}

ChannelReply ErrorReply(uint8_t generalStatus)
{
    return {1, CORVIX_TRANSFER_SUCCESS, CORVIX_SERVICE_ERROR_REPLY,
            QByteArray(1, char(generalStatus))};
}

ChannelReply NoReply(uint8_t transferStatus)
{
    return {1, transferStatus, 0, {}};
}

QList<uint32_t> Tags(const QList<ChannelRequest>& requests)
{
    QList<uint32_t> tags;
    for (const ChannelRequest& request : requests) {
        tags.append(request.tag);
    }
    return tags;
}

ScriptedChannel::ScriptedChannel(ManualStepClock& clock) : clock_(clock)
{
    connect(&clock_, &ManualStepClock::moved, this, &ScriptedChannel::deliverDue);
}

RequestHandle ScriptedChannel::Send(const ChannelRequest& request, ReplyHandler handler)
{
    if (!usable) {
        return {};
    }
    auto pending = std::make_shared<channel_detail::PendingReply>();
    pending->handler = std::move(handler);
    sent.append(QStringLiteral("%1 %2 @%3")
                    .arg(request.service, 2, 16, QLatin1Char('0'))
                    .toUpper()
                    .arg(QString::fromLatin1(request.pathText))
                    .arg(request.macId));
    pending_.append(pending);
    if (respond) {
        const ScriptedAnswer answer = respond(request);
        if (answer.reply) {
            ChannelReply reply = *answer.reply;
            // The scripted reply takes the request's tag so that it can be matched to the request
            // it answers.
            reply.tag = request.tag;
            if (answer.delayMs <= 0) {
                Deliver(pending, reply);
            } else {
                // A held reply falls due at now plus the delay and goes out on the first moved
                // signal at or after that time.
                held_.append({clock_.NowMs() + answer.delayMs, reply, pending});
            }
        }
    }
    return RequestHandle(std::move(pending));
}

void ScriptedChannel::Answer(int index, const ChannelReply& reply)
{
    Deliver(pending_.value(index), reply);
}

void ScriptedChannel::Forget()
{
    sent.clear();
    // Held replies are not cleared here, so delayed answers to forgotten requests still fall due.
    pending_.clear();
}

void ScriptedChannel::deliverDue()
{
    // takeAt removes the entry before delivering it, so i stays put and the next entry slides into
    // its place.
    for (qsizetype i = 0; i < held_.size();) {
        if (held_[i].due <= clock_.NowMs()) {
            const Held due = held_.takeAt(i);
            Deliver(due.pending, due.reply);
        } else {
            ++i;
        }
    }
}

}  // namespace corvix::test
