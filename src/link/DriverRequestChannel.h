#pragma once

#include "link/DriverSession.h"
#include "link/RequestChannel.h"

#include <deque>
#include <memory>
#include <vector>

namespace corvix {

// The request channel over a driver session: every request goes out through the driver's
// NetWorkRequest export with a reply port of its own, a callback thunk the driver calls back.
//
// A driver keeps a port's address until it answers, drops the request or its session ends, and
// the sender may be gone long before that. So the ports belong to the channel, not to senders:
// a port serves one request at a time and is used again only once its request was answered or
// its session has ended; the sender's handle decides whether the answer still reaches anyone.
class DriverRequestChannel final : public RequestChannel {
    Q_OBJECT
public:
    explicit DriverRequestChannel(const DriverSession& session, QObject* parent = nullptr);
    ~DriverRequestChannel() override;

    RequestHandle Send(const ChannelRequest& request, ReplyHandler handler) override;
    bool Usable() const override { return session_.RequestEntry() != nullptr; }
    bool IsOpen() const override { return session_.IsOnline(); }

    // Ports alive, for tests that prove that none leak or pile up.
    int PortCount() const { return int(ports_.size()); }

private:
    class ReplyPort;
    ReplyPort* freePort();
    void answered(ReplyPort* port, const ChannelReply& reply);

    const DriverSession& session_;
    std::vector<std::unique_ptr<ReplyPort>> ports_;
    // Answered ports, oldest first: a driver that wrongly answered one request twice would
    // only reach a port that has since been given to another request if many were sent
    // in between.
    std::deque<ReplyPort*> answered_;
};

}  // namespace corvix
