// How the gateway driver ends when its bridge lets it down: through the real driver library
// against the simulator's bridge, with the fault injected through the simulator's control
// commands. Every case ends with a clear status, transfer status and fault text, in a bounded
// time.
#include "GatewayDriverHost.h"
#include "core/ControlCommand.h"
#include "core/NetworkDescription.h"

#include <CorvixDriverContract.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

using namespace corvix;
using corvix::test::WaitFor;

namespace {

sim::SimNetwork DemoNetwork()
{
    return sim::LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json"))
        .network;
}

const QList<int> DemoNodes{0, 5, 7, 9};

// A loopback port nothing listens on.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(corvix::test::Loopback, 0);
    return server.serverPort();
}

TEST(GatewayFaults, EveryFaultEndsClearlyAndInTime)
{
    struct Case {
        const char* name;
        QStringList faults;     // control commands before going online
        int timeoutMs;          // the message time-out of the settings text
        bool noListener;        // nothing listens at the bridge's address
        uint8_t mac;            // the first request, sent at once, goes here ...
        uint8_t transfer;       // ... and ends with this transfer status
        QList<int> present;     // MAC IDs the browse, started at once, reports as present
        QStringList afterLoss;  // control commands once the connection is lost
        bool askAfterLoss;  // a second request at once after the loss, otherwise once back online
        uint8_t secondTransfer;  // how the second request ends; 0: there is none
        QList<uint32_t> statuses;
        const char* faultText;  // %1: the bridge's port
        int minMs;              // the case ends no sooner ...
        int maxMs;              // ... and no later
    };
    const uint8_t Success = CORVIX_TRANSFER_SUCCESS;
    const uint8_t Offline = CORVIX_TRANSFER_NODE_OFFLINE;
    const uint8_t Lost = CORVIX_TRANSFER_CONNECTION_ERROR;
    const uint32_t Online = CORVIX_NET_ONLINE;
    const uint32_t Unknown = CORVIX_NET_UNKNOWN_ERROR;
    const uint32_t Unreachable = CORVIX_NET_INTERFACE_TIMEOUT;
    // Every answer 200 ms late, and the connection closed once 12 requests were handled: the
    // requests after the first dozen of the browse are still open then.
    const QStringList closeMidBrowse{QStringLiteral("delay all 200"), QStringLiteral("close 12")};
    const Case cases[] = {
        {"connection refused",
         {},
         7000,
         true,
         5,
         Lost,
         {},
         {},
         false,
         0,
         {Unreachable},
         "No bridge answers at 127.0.0.1:%1: connection refused",
         0,
         1000},
        {"connection rejected",
         {"reject on"},
         7000,
         false,
         5,
         Lost,
         {},
         {},
         false,
         0,
         {Unreachable},
         "No bridge answers at 127.0.0.1:%1: the bridge closed the connection",
         0,
         1000},
        {"RegisterSession never answered",
         {"register never"},
         300,
         false,
         5,
         Lost,
         {},
         {},
         false,
         0,
         {Unreachable},
         "No bridge answers at 127.0.0.1:%1: the bridge did not answer RegisterSession within "
         "300 ms",
         300,
         1500},
        {"RegisterSession answered late",
         {"register 200"},
         1000,
         false,
         5,
         Success,
         DemoNodes,
         {},
         false,
         0,
         {Online},
         "",
         200,
         3000},
        {"closed mid-browse, the next request connects again",
         closeMidBrowse,
         7000,
         false,
         5,
         Lost,
         {},
         {},
         true,
         Success,
         {Online, Unknown, Online},
         "The bridge at 127.0.0.1:%1 closed the connection",
         0,
         1500},
        {"closed mid-browse, the driver connects again by itself",
         closeMidBrowse,
         7000,
         false,
         5,
         Lost,
         {},
         {},
         false,
         Success,
         {Online, Unknown, Online},
         "The bridge at 127.0.0.1:%1 closed the connection",
         1500,
         4000},
        {"closed mid-browse, connecting again rejected",
         closeMidBrowse,
         7000,
         false,
         5,
         Lost,
         {},
         {"reject on"},
         true,
         Lost,
         {Online, Unknown},
         "No bridge answers at 127.0.0.1:%1: the bridge closed the connection",
         0,
         1500},
        {"bridge takes one request at a time",
         {"single on", "delay all 2"},
         7000,
         false,
         5,
         Success,
         DemoNodes,
         {},
         false,
         0,
         {Online},
         "",
         0,
         5000},
        // The bridge's verdict on an absent node comes after twice the message time-out: no
        // resend, no lost interface, just the node offline. The browse reads MAC ID 3 after the
        // request, and waits as long again.
        {"absent node reported after the message time-out",
         {"delay 3 2200"},
         1000,
         false,
         3,
         Offline,
         DemoNodes,
         {},
         false,
         0,
         {Online},
         "",
         2 * 2200,
         6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvix::test::GatewayOnline online(DemoNetwork());
        for (const QString& command : c.faults) sim::ApplyControlCommand(online.network, command);
        const quint16 port = c.noListener ? ClosedPort() : online.bridge.port();
        const auto answers = [&](uint32_t tag) {
            return std::count_if(online.host.replies.begin(), online.host.replies.end(),
                                 [tag](const auto& reply) { return reply.tag == tag; });
        };
        QElapsedTimer clock;
        clock.start();
        online.start(corvix::test::GatewaySettingsFor(port, c.timeoutMs));
        ASSERT_NE(online.handle, 0u);
        // Both wait for the connection, or end with it.
        online.send(1, c.mac, "20 01 24 01 30 01", 0x0E);
        online.driver.who(online.handle, online.host.browse.address());
        bool secondSent = false;
        const QList<uint32_t>& statuses = online.host.statuses;
        const bool ended = WaitFor(
            [&] {
                if (c.secondTransfer && !secondSent && statuses.contains(Unknown) &&
                    (c.askAfterLoss || statuses.last() == Online)) {
                    for (const QString& command : c.afterLoss)
                        sim::ApplyControlCommand(online.network, command);
                    online.send(2, 5, "20 01 24 01 30 01", 0x0E);
                    secondSent = true;
                }
                return statuses.size() >= c.statuses.size() &&
                       online.host.records.size() >= CORVIX_MAC_ID_COUNT && answers(1) > 0 &&
                       (!c.secondTransfer || answers(2) > 0);
            },
            c.maxMs + 2000);
        const qint64 elapsed = clock.elapsed();
        ASSERT_TRUE(ended) << "statuses " << statuses.size() << ", records "
                           << online.host.records.size() << ", replies "
                           << online.host.replies.size();
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LE(elapsed, c.maxMs);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(online.faultText(),
                  QByteArray(c.faultText).replace("%1", QByteArray::number(port)));
        EXPECT_EQ(answers(1), 1);
        EXPECT_EQ(online.host.replies.first().transfer, c.transfer);
        if (c.secondTransfer) {
            EXPECT_EQ(answers(2), 1);
            EXPECT_EQ(online.host.replies.last().tag, 2u);
            EXPECT_EQ(online.host.replies.last().transfer, c.secondTransfer);
        }
        QList<int> seen(CORVIX_MAC_ID_COUNT, 0);
        for (const QByteArray& record : online.host.records) {
            const int mac = uint8_t(record[CORVIX_BROWSE_MAC_ID]);
            ++seen[mac];
            EXPECT_EQ(record.size(), c.present.contains(mac) ? CORVIX_BROWSE_RECORD_PRESENT
                                                             : CORVIX_BROWSE_RECORD_ABSENT)
                << mac;
        }
        EXPECT_EQ(seen, QList<int>(CORVIX_MAC_ID_COUNT, 1));
    }
}

}  // namespace
