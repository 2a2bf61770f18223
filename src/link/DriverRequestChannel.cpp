/*
 * Sends each request to the driver with a reply port, a callback thunk whose address the driver
 * calls back once. The channel owns every port in ports_. Send takes a port from freePort, marks
 * it busy under the current session handle and links it weakly to the shared PendingReply before
 * calling the driver's request export. The thunk passes the reply through answered to Deliver,
 * which queues the handler call. The port then waits in answered_ for its turn to be used again.
 */
#include "link/DriverRequestChannel.h"

namespace corvix {

namespace {

// Answered ports wait in line this long (in requests) before they serve again.
constexpr size_t PortsResting = 8;

}  // namespace

class DriverRequestChannel::ReplyPort {
public:
    explicit ReplyPort(DriverRequestChannel& channel)
        : thunk_([this, &channel](uint32_t tag, uint8_t transferStatus, uint8_t service,
                                  uint32_t length, const uint8_t* data) {
              // busy is set by Send and cleared by the first answer or by freePort, so only one
              // answer per request passes.
              if (!busy) {
                  return;  // nothing is waiting here: a second answer to one request
              }
              busy = false;
              channel.answered(
                  this, {tag, transferStatus, service,
                         data ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(length))
                              : QByteArray()});
          })
    {
    }

    CorvixReplyCallback Address() const { return thunk_.address(); }

    bool busy = false;
    CorvixDriverHandle session = 0;
    // Weak, so a port never keeps a sender's handler alive after the sender's handle is dropped.
    std::weak_ptr<channel_detail::PendingReply> pending;

private:
    CallbackThunk<CorvixReplyCallback> thunk_;
};

DriverRequestChannel::DriverRequestChannel(const DriverSession& session, QObject* parent)
    : RequestChannel(parent), session_(session)
{
}

DriverRequestChannel::~DriverRequestChannel() = default;

DriverRequestChannel::ReplyPort* DriverRequestChannel::freePort()
{
    // A port whose request belongs to a session that has ended can get no answer any more.
    for (const auto& port : ports_) {
        // A busy port tagged with another session handle gets no answer; it joins the resting line
        // like an answered one.
        if (port->busy && port->session != session_.Handle()) {
            port->busy = false;
            answered_.push_back(port.get());
        }
    }
    // Only the oldest port is taken, and only when more than eight rest. With nine resting, one is
    // reused and eight remain; otherwise a new port is made.
    if (answered_.size() > PortsResting) {
        ReplyPort* port = answered_.front();
        answered_.pop_front();
        return port;
    }
    ports_.push_back(std::make_unique<ReplyPort>(*this));
    return ports_.back().get();
}

RequestHandle DriverRequestChannel::Send(const ChannelRequest& request, ReplyHandler handler)
{
    const CorvixNetWorkRequestFn entry = session_.RequestEntry();
    // RequestEntry has already told the user why; the empty handle is not Pending.
    if (!entry) {
        return {};
    }
    auto pending = std::make_shared<channel_detail::PendingReply>();
    pending->handler = std::move(handler);
    ReplyPort* port = freePort();
    // Marked before the driver is called, so an answer given from inside the call is not dropped
    // as unasked.
    port->busy = true;
    port->session = session_.Handle();
    port->pending = pending;
    const QByteArray path = request.pathText;  // NUL-terminated for the driver
    entry(session_.Handle(), request.tag, uint8_t(request.macId), path.constData(), request.service,
          uint32_t(request.data.size()), reinterpret_cast<const uint8_t*>(request.data.constData()),
          port->Address());
    return RequestHandle(std::move(pending));
}

void DriverRequestChannel::answered(ReplyPort* port, const ChannelReply& reply)
{
    // The pending link is cleared and the port queued behind the others resting.
    Deliver(port->pending, reply);
    port->pending.reset();
    answered_.push_back(port);
}

}  // namespace corvix
