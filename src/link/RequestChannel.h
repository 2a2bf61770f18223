#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace corvix {

// One explicit request as a sender describes it. The tag travels to the driver (and from the
// EtherNet/IP bridge driver onto the wire) unchanged, so senders keep the tags they always used.
struct ChannelRequest {
    uint32_t tag = 1;
    int macId = 0;
    QByteArray pathText;  // "20 0F 24 05 30 01"
    uint8_t service = 0;
    QByteArray data;
};

// The end of one request: transfer status 1 (CORVIX_TRANSFER_SUCCESS) with the reply service
// and its data, or another transfer status when no reply came.
struct ChannelReply {
    uint32_t tag = 0;
    uint8_t transferStatus = 0;
    uint8_t service = 0;
    QByteArray data;
};

using ReplyHandler = std::function<void(const ChannelReply&)>;

namespace channel_detail {
// What a handle and the channel share about one request: the handler until it has been called
// or the sender gave up.
struct PendingReply {
    ReplyHandler handler;
};
}  // namespace channel_detail

// The sender's hold on one request. Dropping or cancelling it makes the reply harmless: the
// handler is never called afterwards, whenever the driver answers. Move-only.
class RequestHandle {
public:
    RequestHandle() = default;
    explicit RequestHandle(std::shared_ptr<channel_detail::PendingReply> pending)
        : pending_(std::move(pending))
    {
    }
    RequestHandle(RequestHandle&&) noexcept = default;
    RequestHandle& operator=(RequestHandle&& other) noexcept
    {
        if (this != &other) {
            Cancel();
            pending_ = std::move(other.pending_);
        }
        return *this;
    }
    RequestHandle(const RequestHandle&) = delete;
    RequestHandle& operator=(const RequestHandle&) = delete;
    ~RequestHandle() { Cancel(); }

    // The request went out and its handler has not been called yet.
    bool Pending() const { return pending_ && pending_->handler; }
    void Cancel()
    {
        if (pending_) {
            pending_->handler = nullptr;
            pending_.reset();
        }
    }

private:
    std::shared_ptr<channel_detail::PendingReply> pending_;
};

// The one way requests reach the network. Send hands the request to the link and returns the
// handle; the handler is called once, on the main thread from the event loop (never inside
// Send), with the reply or the failure. A link may drop a request without ever answering it:
// senders keep their own time limits.
//
// Send refuses (and returns a handle that is not Pending) when nothing can be sent; the link
// has then told the user why. A driver may let events run while it waits to send, so the
// sender may be gone when Send returns: the handle then simply goes out of scope.
class RequestChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual RequestHandle Send(const ChannelRequest& request, ReplyHandler handler) = 0;
    // Whether Send would find a way to the network now; when not, the user is told why, as
    // Send would. For senders that check this before they check their own input.
    virtual bool Usable() const = 0;
    // The network is online: requests can reach nodes.
    virtual bool IsOpen() const = 0;

protected:
    // Calls the handler of a pending request from the event loop, unless it is cancelled
    // before; every channel delivers through it.
    void Deliver(const std::weak_ptr<channel_detail::PendingReply>& pending,
                 const ChannelReply& reply);
};

}  // namespace corvix
