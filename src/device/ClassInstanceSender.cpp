/*
 * Sends class/instance editor requests to one device through a RequestChannel and emits replyShown
 * with the text to display. Send composes the request, drops finished handles, sends with the
 * service as the tag, and keeps the new handle in requests_. The channel later calls handleReply.
 * Outstanding counts the handles still pending.
 */
#include "device/ClassInstanceSender.h"

#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"
#include "link/TransferStatusText.h"

#include <algorithm>

namespace corvix {

TClassInstanceSender::TClassInstanceSender(RequestChannel* channel, TDeviceNetDevice* device,
                                           QObject* parent)
    : QObject(parent), channel_(channel), device_(device)
{
}

TClassInstanceSender::~TClassInstanceSender() = default;

int TClassInstanceSender::Outstanding() const
{
    return int(std::count_if(requests_.begin(), requests_.end(),
                             [](const RequestHandle& request) { return request.Pending(); }));
}

bool TClassInstanceSender::Send(const ClassInstanceFields& fields)
{
    if (!channel_ || !device_ || !channel_->Usable()) {
        return false;
    }
    const auto composed = ComposeClassInstanceRequest(fields);
    if (const QString* refusal = std::get_if<QString>(&composed)) {
        UserPrompt::current().message(*refusal, PromptIcon::Warning);
        return false;
    }
    const ClassInstanceRequest& sent = std::get<ClassInstanceRequest>(composed);
    // Handles already answered are pruned on each send, so requests_ does not grow with finished
    // requests.
    std::erase_if(requests_, [](const RequestHandle& request) { return !request.Pending(); });
    // The tag carries the service, so a reply is judged against the request it answers even
    // when the service field was changed meanwhile.
    QPointer<TClassInstanceSender> alive(this);
    // alive tells whether this sender survived the call, since the channel may handle events while
    // sending.
    RequestHandle request = channel_->Send(
        {sent.service, device_->MacId, sent.pathText.toLatin1(), sent.service, sent.data},
        [this](const ChannelReply& reply) { handleReply(reply); });
    if (!alive) {
        return true;  // the handle goes with this scope: its reply reaches nobody
    }
    // True only while the channel still reports the request as pending.
    const bool pending = request.Pending();
    requests_.push_back(std::move(request));
    return pending;
}

void TClassInstanceSender::handleReply(const ChannelReply& reply)
{
    // A reply arriving after the channel was closed or destroyed is dropped without telling the
    // user.
    if (!channel_ || !channel_->IsOpen()) {
        return;
    }
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        UserPrompt::current().message(TransferFailureText(reply.transferStatus), PromptIcon::Error);
        return;
    }
    // The tag was set to the request's service in Send, so it is narrowed back to one byte to
    // judge the reply.
    Q_EMIT replyShown(ClassInstanceReplyText(uint8_t(reply.tag), reply.service, reply.data));
}

}  // namespace corvix
