#include "link/RequestChannel.h"

namespace corvix {

void RequestChannel::Deliver(const std::weak_ptr<channel_detail::PendingReply>& pending,
                             const ChannelReply& reply)
{
    // Queued, so that a handler never runs inside the driver's own code or inside Send: it
    // may ask the user, send again or close what sent the request.
    QMetaObject::invokeMethod(
        this,
        [pending, reply] {
            const std::shared_ptr<channel_detail::PendingReply> held = pending.lock();
            if (!held || !held->handler) {
                return;
            }
            const ReplyHandler handler = std::move(held->handler);
            held->handler = nullptr;
            handler(reply);
        },
        Qt::QueuedConnection);
}

}  // namespace corvix
