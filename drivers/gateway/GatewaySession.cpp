/*
 * Runs one session. The bridge connection's four callbacks (registered, attempt failed, lost,
 * reply) and the check timer all enter through dispatch, which counts nesting so that a close()
 * from inside a host callback leaves deletion to the event loop. goOnline swaps in a fresh
 * TransactionTable and opens the connection; request and browse feed that table and reopen a
 * closed connection at once. The table answers through the TransactionSink methods, which send
 * frames and pass replies, browse records and status codes to the host, each silenced once closed_
 * is set.
 */
#include "gateway/GatewaySession.h"

#include <utility>

namespace corvix::gateway {

namespace {

constexpr int CheckIntervalMs = 100;
constexpr int ReconnectIntervalMs = 2000;

}  // namespace

GatewaySession::GatewaySession(CorvixDriverHandle handle, void* ownerWindow)
    : handle_(handle),
      ownerWindow_(ownerWindow),
      connection_({[this] { dispatch([this] { registered(); }); },
                   [this](const QByteArray& text) { dispatch([&] { attemptFailed(text); }); },
                   [this](const QByteArray& text) { dispatch([&] { lost(text); }); },
                   [this](const EnipEvent& event) {
                       dispatch([&] {
                           if (table_) table_->onReply(clock_.elapsed(), event.context, event.item);
                       });
                   }})
{
    // Every time handed to the table is milliseconds on this clock.
    clock_.start();
    checkTimer_.setInterval(CheckIntervalMs);
    connect(&checkTimer_, &QTimer::timeout, this, [this] {
        dispatch([this] {
            if (table_) table_->check(clock_.elapsed());
        });
    });
    reconnectTimer_.setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, [this] {
        // Only a session that has gone online, is not closed and has no connection open or opening
        // reconnects, using the last settings.
        if (!closed_ && table_ && connection_.isClosed())
            connection_.open(settings_.bridge, settings_.tcpPort, settings_.timeoutMs);
    });
}

// Runs one notification; a CloseDriver from inside one of its callbacks leaves the deletion to
// the event loop, since the socket may still be inside its own signal.
template <typename Work>
void GatewaySession::dispatch(Work work)
{
    ++dispatchDepth_;
    work();
    // Only the outermost dispatch deletes: a nested one lowers the depth from 2 to 1 and leaves
    // it.
    if (--dispatchDepth_ == 0 && closed_) deleteLater();
}

void GatewaySession::reportStatus(std::uint32_t code)
{
    if (!closed_ && statusCallback_) statusCallback_(code);
}

void GatewaySession::goOnline(const GatewaySettings& settings)
{
    settings_ = settings;
    settingsText_ = settings.text();
    // Requests still open with the previous bridge end; what their callbacks start goes to the
    // new one.
    std::unique_ptr<TransactionTable> previous = std::move(table_);
    table_ =
        std::make_unique<TransactionTable>(static_cast<TransactionSink&>(*this), settings.route,
                                           TransactionTable::RequestWaitMs(settings.timeoutMs));
    // The connection closes before the old table's requests end, so requests their callbacks start
    // only queue in the new table; the reconnect they ask for is stopped below and replaced by the
    // open at the end.
    connection_.close();
    if (previous) dispatch([&] { previous->failAll(); });
    // The host may have closed the driver from one of those callbacks; then nothing is opened.
    if (closed_) return;
    reportFailure_ = true;
    // A failing first attempt is reported once and not retried by the timer; the next request or
    // browse tries again.
    reconnecting_ = false;
    reconnectTimer_.stop();
    checkTimer_.start();
    connection_.open(settings.bridge, settings.tcpPort, settings.timeoutMs);
}

void GatewaySession::request(Request request)
{
    if (!table_) {
        // Never set up with a bridge: nothing could carry it.
        reply(request, CORVIX_TRANSFER_CONNECTION_ERROR, 0, {});
        return;
    }
    dispatch([&] { table_->start(clock_.elapsed(), std::move(request)); });
    // Opens the connection at once if it is down; nothing happens while it is up or opening.
    reconnectIn(0);
}

void GatewaySession::browse(CorvixBrowseCallback callback)
{
    browseCallback_ = callback;
    if (table_) {
        dispatch([this] { table_->browse(clock_.elapsed()); });
        reconnectIn(0);
    } else if (callback) {
        // Without a bridge no node answers; the host still gets its 64 records.
        for (int mac = 0; mac < CORVIX_MAC_ID_COUNT && !closed_; ++mac)
            browseRecord(QByteArray(1, char(mac)));
    }
}

bool GatewaySession::close()
{
    closed_ = true;
    checkTimer_.stop();
    reconnectTimer_.stop();
    connection_.close();
    return dispatchDepth_ == 0;
}

void GatewaySession::reconnectIn(int ms)
{
    if (closed_ || !connection_.isClosed()) return;
    // The timer only moves earlier: with 1500 ms left, reconnectIn(0) restarts it at 0, while
    // reconnectIn(2000) leaves it at 1500.
    if (!reconnectTimer_.isActive() || reconnectTimer_.remainingTime() > ms)
        reconnectTimer_.start(ms);
}

void GatewaySession::registered()
{
    reportFailure_ = false;
    reconnecting_ = false;
    reconnectTimer_.stop();
    reportStatus(CORVIX_NET_ONLINE);
    // The host may close the driver from the status callback, hence the check; the table then
    // sends what queued while the link was down.
    if (!closed_ && table_) table_->setLinkUp(clock_.elapsed(), true);
}

void GatewaySession::attemptFailed(const QByteArray& faultText)
{
    faultText_ = faultText;
    // Only the first failure after goOnline reports; exchange clears the flag so that later failed
    // attempts stay silent.
    const bool report = std::exchange(reportFailure_, false);
    // Requests that waited for this connection end now instead of at their time-out.
    if (table_) table_->failAll();
    if (report) reportStatus(CORVIX_NET_INTERFACE_TIMEOUT);
    if (reconnecting_) reconnectIn(ReconnectIntervalMs);
}

void GatewaySession::lost(const QByteArray& faultText)
{
    faultText_ = faultText;
    reconnecting_ = true;
    if (table_) {
        // The link goes down before the requests end, so what their callbacks start waits in the
        // table until the bridge registers again.
        table_->setLinkUp(clock_.elapsed(), false);
        table_->failAll();
    }
    reportStatus(CORVIX_NET_UNKNOWN_ERROR);
    reconnectIn(ReconnectIntervalMs);
}

void GatewaySession::send(const Request& request, const QByteArray& route)
{
    const auto message = UnconnectedSendRequest(request.service, request.path, request.data, route);
    // The sender context carries the tag and MAC ID that onReply matches the answer against; a
    // request that cannot be encoded is not sent and ends by the table's time-out.
    if (message) connection_.sendRequest({request.tag, request.macId}, *message);
}

void GatewaySession::reply(const Request& request, std::uint8_t transferStatus,
                           std::uint8_t replyService, const QByteArray& data)
{
    if (!closed_ && request.replyCallback)
        request.replyCallback(request.tag, transferStatus, replyService, std::uint32_t(data.size()),
                              reinterpret_cast<const std::uint8_t*>(data.constData()));
}

void GatewaySession::browseRecord(const QByteArray& record)
{
    if (!closed_ && browseCallback_)
        browseCallback_(std::int32_t(record.size()),
                        reinterpret_cast<const std::uint8_t*>(record.constData()));
}

void GatewaySession::status(std::uint32_t code)
{
    // Set when the table gives up on a request; with a time-out setting of 3000 the text names
    // 5460 ms, the 4960 ms granted to the route plus 500.
    if (code == CORVIX_NET_INTERFACE_TIMEOUT)
        faultText_ = "The bridge at " + settings_.bridge.toString().toLatin1() + ':' +
                     QByteArray::number(settings_.tcpPort) + " did not answer a request within " +
                     QByteArray::number(TransactionTable::RequestWaitMs(settings_.timeoutMs)) +
                     " ms";
    reportStatus(code);
}

}  // namespace corvix::gateway
