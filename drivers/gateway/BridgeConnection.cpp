#include "gateway/BridgeConnection.h"

#include <QNetworkProxy>

namespace corvix::gateway {

namespace {

// A peer that closed the connection, with or without an error the socket noticed.
bool ClosedByPeer(const QTcpSocket& socket)
{
    return socket.error() == QAbstractSocket::RemoteHostClosedError ||
           socket.error() == QAbstractSocket::UnknownSocketError;
}

// What went wrong with the socket, as the end of a sentence.
QByteArray SocketCause(const QTcpSocket& socket)
{
    if (ClosedByPeer(socket)) return "the bridge closed the connection";
    switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return "connection refused";
        case QAbstractSocket::HostNotFoundError:
            return "host not found";
        default:
            return socket.errorString().toLatin1();
    }
}

}  // namespace

BridgeConnection::BridgeConnection(Handlers handlers) : handlers_(std::move(handlers))
{
    attemptTimer_.setSingleShot(true);
    // Never before the time-out the fault text names.
    attemptTimer_.setTimerType(Qt::PreciseTimer);
    connect(&attemptTimer_, &QTimer::timeout, this, &BridgeConnection::attemptTimedOut);
    // The bridge sits on the plant network: a proxy the desktop is set up with for the web
    // must not carry EtherNet/IP, and asking the system for one starts a thread of its own.
    socket_.setProxy(QNetworkProxy::NoProxy);
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        state_ = State::Registering;
        socket_.write(RegisterSessionPacket());
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &BridgeConnection::readData);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &BridgeConnection::socketFailed);
    // A peer that closes without an error still ends the connection.
    connect(&socket_, &QTcpSocket::disconnected, this, &BridgeConnection::socketFailed);
}

BridgeConnection::~BridgeConnection()
{
    socket_.disconnect(this);
    close();
}

void BridgeConnection::open(const QHostAddress& bridge, quint16 port, int timeoutMs)
{
    bridge_ = bridge;
    port_ = port;
    timeoutMs_ = timeoutMs;
    receiver_.reset();
    sessionHandle_ = 0;
    state_ = State::Connecting;
    attemptTimer_.start(timeoutMs);
    socket_.connectToHost(bridge, port);
}

void BridgeConnection::close()
{
    // Closed first: the socket's own notifications during the abort find nothing to end.
    state_ = State::Closed;
    attemptTimer_.stop();
    socket_.abort();
}

QByteArray BridgeConnection::address() const
{
    return bridge_.toString().toLatin1() + ':' + QByteArray::number(port_);
}

void BridgeConnection::fail(const QByteArray& attemptCause, const QByteArray& lostText)
{
    const bool wasRegistered = state_ == State::Registered;
    close();
    if (wasRegistered)
        handlers_.lost(lostText);
    else
        handlers_.attemptFailed("No bridge answers at " + address() + ": " + attemptCause);
}

void BridgeConnection::socketFailed()
{
    if (state_ == State::Closed) return;
    const QByteArray cause = SocketCause(socket_);
    fail(cause, ClosedByPeer(socket_)
                    ? "The bridge at " + address() + " closed the connection"
                    : "The connection to the bridge at " + address() + " failed: " + cause);
}

void BridgeConnection::attemptTimedOut()
{
    const QByteArray limit = QByteArray::number(timeoutMs_) + " ms";
    fail(state_ == State::Connecting ? "no connection within " + limit
                                     : "the bridge did not answer RegisterSession within " + limit,
         {});
}

void BridgeConnection::sendRequest(SenderContext context, const QByteArray& messageRouterRequest)
{
    if (state_ == State::Registered)
        socket_.write(SendRRDataPacket(sessionHandle_, context, messageRouterRequest));
}

void BridgeConnection::readData()
{
    while (state_ != State::Closed && socket_.bytesAvailable() > 0 && receiver_.freeSpace() > 0) {
        const QList<EnipEvent> events = receiver_.receive(socket_.read(receiver_.freeSpace()));
        if (receiver_.broken()) {
            fail("the bridge sent data that is not EtherNet/IP",
                 "The bridge at " + address() +
                     " sent data that is not EtherNet/IP; the connection was closed");
            return;
        }
        for (const EnipEvent& event : events) {
            // A handler may have closed the connection.
            if (state_ == State::Closed) return;
            switch (event.kind) {
                case EnipEvent::Kind::Registered:
                    sessionHandle_ = event.sessionHandle;
                    if (state_ == State::Registering) {
                        state_ = State::Registered;
                        attemptTimer_.stop();
                        handlers_.registered();
                    }
                    break;
                case EnipEvent::Kind::Unregistered:
                    sessionHandle_ = 0xFFFFFFFF;
                    break;
                case EnipEvent::Kind::Reply:
                    if (state_ == State::Registered) handlers_.reply(event);
                    break;
            }
        }
    }
}

}  // namespace corvix::gateway
