#pragma once

#include "gateway/BridgeConnection.h"
#include "gateway/GatewaySettings.h"
#include "gateway/TransactionTable.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace corvix::gateway {

// One driver session (one per owner window): the connection to the chosen bridge, the request
// table and the callbacks of the host. Everything runs on the host's thread, driven by socket
// notifications, the 100-ms time-out check and the reconnect timer.
//
// Going online reports 4 once the bridge has registered the session, or 512 at once when it
// cannot be reached. A connection lost later ends every open request with "Connection error",
// reports 256, and is made again on the next request and every two seconds until the bridge
// registers a session again (4).
class GatewaySession : public QObject, private TransactionSink {
public:
    GatewaySession(CorvixDriverHandle handle, void* ownerWindow);

    CorvixDriverHandle handle() const { return handle_; }
    void* ownerWindow() const { return ownerWindow_; }
    void setStatusCallback(CorvixStatusCallback callback) { statusCallback_ = callback; }
    void reportStatus(std::uint32_t code);

    void goOnline(const GatewaySettings& settings);
    const QByteArray& settingsText() const { return settingsText_; }
    // The last fault in one line ("No bridge answers at 10.0.0.7:44818: connection refused"),
    // empty when there was none.
    const QByteArray& faultText() const { return faultText_; }

    void request(Request request);
    void browse(CorvixBrowseCallback callback);

    // Ends the session for the host: no callback follows. Returns whether the object may be
    // deleted now; otherwise it deletes itself later from the event loop.
    bool close();

private:
    void send(const Request& request, const QByteArray& route) override;
    void reply(const Request& request, std::uint8_t transferStatus, std::uint8_t replyService,
               const QByteArray& data) override;
    void browseRecord(const QByteArray& record) override;
    void status(std::uint32_t code) override;

    void registered();
    void attemptFailed(const QByteArray& faultText);
    void lost(const QByteArray& faultText);
    // Connects again after ms unless the connection is up or on its way.
    void reconnectIn(int ms);
    template <typename Work>
    void dispatch(Work work);

    CorvixDriverHandle handle_;
    void* ownerWindow_;
    CorvixStatusCallback statusCallback_ = nullptr;
    CorvixBrowseCallback browseCallback_ = nullptr;
    GatewaySettings settings_;
    QByteArray settingsText_;
    QByteArray faultText_;
    BridgeConnection connection_;
    QTimer checkTimer_;
    QTimer reconnectTimer_;
    QElapsedTimer clock_;
    std::unique_ptr<TransactionTable> table_;
    // The attempt of going online reports its failure; later attempts only fail their requests.
    bool reportFailure_ = false;
    // Lost after being online: keeps trying until the bridge is back.
    bool reconnecting_ = false;
    bool closed_ = false;
    int dispatchDepth_ = 0;
};

}  // namespace corvix::gateway
