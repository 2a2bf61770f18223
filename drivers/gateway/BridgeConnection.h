#pragma once

#include "gateway/EnipReceiver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace corvix::gateway {

// The TCP connection to the bridge with the EtherNet/IP session registered on it. An attempt
// (connect, then RegisterSession) ends either registered or failed, at the latest after the
// message time-out; a registered connection ends when the bridge closes it, the socket fails or
// the stream breaks. Failures come with one line for a technician naming the bridge and the
// cause. Runs on the host's thread from socket notifications and a timer.
class BridgeConnection : public QObject {
public:
    struct Handlers {
        std::function<void()> registered;
        std::function<void(const QByteArray& faultText)> attemptFailed;
        std::function<void(const QByteArray& faultText)> lost;
        std::function<void(const EnipEvent& reply)> reply;
    };

    explicit BridgeConnection(Handlers handlers);
    ~BridgeConnection() override;

    // Starts an attempt; the connection must be closed.
    void open(const QHostAddress& bridge, quint16 port, int timeoutMs);
    // Drops the connection or the attempt; no handler is called for it.
    void close();
    bool isClosed() const { return state_ == State::Closed; }
    bool isRegistered() const { return state_ == State::Registered; }

    // One message router request in the registered session.
    void sendRequest(SenderContext context, const QByteArray& messageRouterRequest);

private:
    enum class State { Closed, Connecting, Registering, Registered };

    void readData();
    void socketFailed();
    void attemptTimedOut();
    // Closes the connection and hands the fault to the handler its state calls for.
    void fail(const QByteArray& attemptCause, const QByteArray& lostText);
    QByteArray address() const;

    Handlers handlers_;
    QTcpSocket socket_;
    QTimer attemptTimer_;
    EnipReceiver receiver_;
    State state_ = State::Closed;
    QHostAddress bridge_;
    quint16 port_ = 0;
    int timeoutMs_ = 0;
    std::uint32_t sessionHandle_ = 0;
};

}  // namespace corvix::gateway
