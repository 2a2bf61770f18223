// The gateway driver library end to end: loaded like the host loads it, talking to the
// simulator's bridge on a loopback address.
#include "GatewayDriverHost.h"
#include "sim/SimFixtures.h"

#include <CorvixDriverContract.h>

#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace corvix;
using corvix::sim::test::Hex;
using corvix::test::Loopback;
using corvix::test::WaitFor;

namespace {

// The message time-out written into every settings text here. The routed-request wait below does
// not depend on it.
constexpr int TimeoutMs = 300;
// What the driver waits for a routed request whatever the message time-out: the 4960 ms the
// Unconnected Send grants the bridge and 500 ms for the way back.
constexpr int RequestWaitMs = 5460;

using Driver = corvix::test::GatewayDriverLibrary;
using Host = corvix::test::RecordingHost;

QByteArray SettingsFor(quint16 port, const char* route = "02 00")
{
    return corvix::test::GatewaySettingsFor(port, TimeoutMs, route);
}

// Only MAC IDs 2 and 5 hold nodes. A browse reports every other MAC ID as absent, and a request to
// 7 finds no node.
sim::SimNetwork NodesAt2And5()
{
    sim::SimNetwork network;
    network.addNode(sim::test::SmallNode(2));
    network.addNode(sim::test::SmallNode(5));
    return network;
}

// The simulated network with nodes at MAC IDs 2 and 5 behind a bridge, and the driver online
// through it.
struct Online : corvix::test::GatewayOnline {
    // The bridge listens on loopback port 0, so the system picks a free port, and each test reads
    // it back through bridge.port().
    Online() : GatewayOnline(NodesAt2And5()) {}
};

TEST(GatewayDriver, GoesOnlineFromSettingsTextAndBrowses)
{
    Online online;
    ASSERT_TRUE(online.driver.library.isLoaded())
        << online.driver.library.errorString().toStdString();
    ASSERT_TRUE(online.connect(SettingsFor(online.bridge.port())));
    EXPECT_EQ(online.host.statuses, QList<uint32_t>{CORVIX_NET_ONLINE});
    // setUp may hand back a different text through its length and pointer arguments, and start()
    // copies that back into settings. Here it must come back unchanged.
    EXPECT_EQ(online.settings, SettingsFor(online.bridge.port()));

    online.driver.who(online.handle, online.host.browse.address());
    // Waits for at least one record per MAC ID. The seen count below then checks that none is
    // repeated or missing.
    ASSERT_TRUE(WaitFor([&] { return online.host.records.size() >= CORVIX_MAC_ID_COUNT; }));
    QList<int> seen(CORVIX_MAC_ID_COUNT, 0);
    for (const QByteArray& record : online.host.records) {
        const int mac = uint8_t(record[CORVIX_BROWSE_MAC_ID]);
        ++seen[mac];
        EXPECT_EQ(record.size(), mac == 2 || mac == 5 ? CORVIX_BROWSE_RECORD_PRESENT
                                                      : CORVIX_BROWSE_RECORD_ABSENT);
        if (mac == 5) {
            EXPECT_EQ(record, Hex("05 01 00 02 00 11 00 02 03 78 56 34 12"));
        }
    }
    // Every MAC ID is reported exactly once. The status check after it shows that browsing adds no
    // status.
    EXPECT_EQ(seen, QList<int>(CORVIX_MAC_ID_COUNT, 1));
    EXPECT_EQ(online.host.statuses.size(), 1);
}

// Each case sends one request and checks the one reply it gets. A successful reply carries the
// request service with the top bit set, so 0x0E comes back as 0x8E and 0x10 as 0x90. Where
// replyData is null, the reply data is not checked.
TEST(GatewayDriver, RequestsAndTheirReplies)
{
    Online online;
    ASSERT_TRUE(online.connect(SettingsFor(online.bridge.port())));
    struct Case {
        uint8_t mac;
        const char* path;
        uint8_t service;
        const char* data;
        uint8_t transfer;
        uint8_t replyService;
        const char* replyData;
    };
    const Case cases[] = {
        {5, "20 01 24 01 30 01", 0x0E, "", 1, 0x8E, "01 00"},
        {5, "20 0F 25 01 00 30 01", 0x0E, "", 1, 0x8E, "0A 00"},  // 16-bit instance, padded
        {5, "20 0F 24 01 30 01", 0x10, "05 00", 1, 0x90, ""},
        {5, "20 0F 24 02 30 01", 0x10, "01", 1, 0x94, "0E"},   // read-only parameter
        {5, "20 01 24 01 30 63", 0x0E, "", 1, 0x94, "14"},     // unsupported attribute
        {7, "20 01 24 01 30 01", 0x0E, "", 4, 0xD2, nullptr},  // no node at 7
        {5, "20 01 24", 0x0E, "", 1, 0x94, "04"},              // never sent: bad path
    };
    // Pre-incremented in send, so the first case uses tag 101 and each reply must echo its own
    // tag.
    uint32_t tag = 100;
    for (const Case& c : cases) {
        // Cleared before each request, so first() is always the reply to this case.
        online.host.replies.clear();
        online.send(++tag, c.mac, c.path, c.service, Hex(c.data));
        ASSERT_TRUE(WaitFor([&] { return !online.host.replies.isEmpty(); })) << c.path;
        const Host::Reply& reply = online.host.replies.first();
        EXPECT_EQ(reply.tag, tag);
        EXPECT_EQ(reply.transfer, c.transfer) << c.path;
        EXPECT_EQ(reply.service, c.replyService) << c.path;
        if (c.replyData) {
            EXPECT_EQ(reply.data, Hex(c.replyData)) << c.path;
        }
    }
}

TEST(GatewayDriver, SecondRequestToOneMacIdFollowsTheFirst)
{
    Online online;
    // A 50 ms delay on node 5 keeps the first request open while the second is queued.
    online.network.nodeFaults[5].delayMs = 50;
    ASSERT_TRUE(online.connect(SettingsFor(online.bridge.port())));
    online.send(1, 5, "20 0F 24 01 30 01", 0x10, Hex("07 00"));
    online.send(2, 5, "20 0F 24 01 30 01", 0x0E);
    ASSERT_TRUE(WaitFor([&] { return online.host.replies.size() == 2; }));
    EXPECT_EQ(online.host.replies[0].tag, 1u);
    EXPECT_EQ(online.host.replies[1].tag, 2u);
    // The read returns the value just written, 07 00, so the second request went out only after
    // the first was answered.
    EXPECT_EQ(online.host.replies[1].data, Hex("07 00"));  // read after the write
}

TEST(GatewayDriver, BusyBridgeIsAskedAgainUntilItAnswersOrTimesOut)
{
    Online online;
    ASSERT_TRUE(online.connect(SettingsFor(online.bridge.port())));
    online.network.bridgeResourceUnavailable = true;
    // The bridge reports busy for about 150 ms, and the driver keeps asking until the flag clears.
    QTimer::singleShot(150, [&] { online.network.bridgeResourceUnavailable = false; });
    online.send(1, 5, "20 01 24 01 30 01", 0x0E);
    ASSERT_TRUE(WaitFor([&] { return !online.host.replies.isEmpty(); }));
    EXPECT_EQ(online.host.replies[0].service, 0x8E);

    online.network.bridgeResourceUnavailable = true;
    online.send(2, 5, "20 01 24 01 30 01", 0x0E);
    // With the flag left set, the driver gives up after RequestWaitMs. This shows as a second
    // status rather than a reply, so the wait allows 5460 + 2000 ms.
    ASSERT_TRUE(WaitFor([&] { return online.host.statuses.size() == 2; }, RequestWaitMs + 2000));
    EXPECT_EQ(online.host.statuses.last(), uint32_t(CORVIX_NET_INTERFACE_TIMEOUT));
    EXPECT_EQ(online.host.replies.size(), 1);
}

TEST(GatewayDriver, SilentNodeEndsInInterfaceTimeout)
{
    Online online;
    online.network.nodeFaults[5].dropReplies = true;
    ASSERT_TRUE(online.connect(SettingsFor(online.bridge.port())));
    QElapsedTimer clock;
    clock.start();
    online.send(1, 5, "20 01 24 01 30 01", 0x0E);
    ASSERT_TRUE(
        WaitFor([&] { return online.host.statuses.size() == 2; }, 2 * RequestWaitMs + 2000));
    EXPECT_EQ(online.host.statuses.last(), uint32_t(CORVIX_NET_INTERFACE_TIMEOUT));
    // 2 × 5460 = 10920 ms at least: the first wait, one resend, then a second full wait.
    EXPECT_GE(clock.elapsed(), 2 * RequestWaitMs);  // one resend before giving up
    EXPECT_TRUE(online.host.replies.isEmpty());
    EXPECT_EQ(online.faultText(),
              "The bridge at 127.0.0.1:" + QByteArray::number(online.bridge.port()) +
                  " did not answer a request within 5460 ms");
}

TEST(GatewayDriver, UnknownAndClosedHandlesDoNothing)
{
    Online online;
    ASSERT_TRUE(online.connect(SettingsFor(online.bridge.port())));
    Driver& driver = online.driver;
    Host& host = online.host;
    driver.request(online.handle, 1, 5, "20 01 24 01 30 01", 0x0E, 0, nullptr,
                   host.reply.address());
    // Closing succeeds with 0 while a request is still open. Its reply must then never reach the
    // host.
    EXPECT_EQ(driver.close(online.handle), 0);  // before the reply arrived
    driver.who(online.handle, host.browse.address());
    driver.who(0, host.browse.address());
    driver.request(0xBAD, 1, 5, "20 01 24 01 30 01", 0x0E, 0, nullptr, host.reply.address());
    EXPECT_EQ(driver.close(0xBAD), 0);
    EXPECT_EQ(driver.close(online.handle), 0);
    // For 200 ms, none of the calls on the closed handle, handle 0 or handle 0xBAD may deliver a
    // reply or a browse record.
    EXPECT_FALSE(WaitFor([&] { return !host.replies.isEmpty() || !host.records.isEmpty(); }, 200));
    // Cleared so that the GatewayOnline destructor does not close the handle a second time.
    online.handle = 0;
}

// A peer that answers the registration and then sends whatever a test hands it.
struct HostileBridge {
    QTcpServer server;
    // Set only when the driver connects. Tests write to it only after the first status, by which
    // time the connection exists.
    QTcpSocket* peer = nullptr;

    HostileBridge()
    {
        // Without a proxy, the loopback listener is not routed through any application-wide proxy
        // setting.
        server.setProxy(QNetworkProxy::NoProxy);
        server.listen(Loopback, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] {
                // Only a chunk whose first byte is 0x65 gets the fixed answer. Every request is
                // read and dropped, so all replies come from the test itself.
                const QByteArray request = peer->readAll();
                if (request.startsWith('\x65'))
                    peer->write(
                        Hex("65 00 04 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                            "00 01 00 00 00"));
            });
        });
    }
};

// Builds a 0x6F packet with a 24-byte header: the data length goes at byte 2, the tag at byte 12
// and the MAC ID at byte 16. The data is 14 fixed bytes, an item length byte, a zero and the item.
// For a 6-byte item, the data is 14 + 2 + 6 = 22 bytes, header[2] is 22, and the packet is 46
// bytes long.
QByteArray ReplyPacket(uint32_t tag, uint8_t mac, const QByteArray& item)
{
    QByteArray data = Hex("00 00 00 00 00 00 02 00 00 00 00 00 B2 00");
    data.append(char(item.size()));
    data.append('\0');
    data.append(item);
    QByteArray header =
        Hex("6F 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    header[2] = char(data.size());
    // Only the low byte of the tag and MAC ID is stored, so values above 255 would wrap. The tests
    // use small values.
    header[12] = char(tag);
    header[16] = char(mac);
    return header + data;
}

TEST(GatewayDriver, HostileRepliesAreDroppedWithoutHarm)
{
    struct Case {
        const char* name;
        QByteArray garbage;
        bool connectionSurvives;
    };
    QByteArray shortItem = ReplyPacket(1, 5, Hex("8E 00 00 00 01 00"));
    // Byte 38 is the item length byte (24 + 14). A value of 0x7F claims 127 bytes where only 6
    // follow.
    shortItem[38] = char(0x7F);
    // Unknown command: 24 header bytes plus the 2 it declares. Short SendRRData: 2 data bytes,
    // fewer than the 14 fixed ones. Longer than the buffer: F0 FF little-endian declares 65520
    // bytes, and 33000 follow.
    const Case cases[] = {
        {"unknown command", Hex("70 00 02 00") + QByteArray(22, '\x01'), true},
        {"short SendRRData", Hex("6F 00 02 00") + QByteArray(22, '\0'), true},
        {"item beyond the packet", shortItem, true},
        {"reply for MAC ID 200", ReplyPacket(1, 200, Hex("8E 00 00 00")), true},
        {"longer than the buffer", Hex("6F 00 F0 FF") + QByteArray(33000, '\x6F'), false},
    };
    for (const Case& c : cases) {
        HostileBridge bridge;
        Driver driver;
        Host host;
        int owner = 0;
        QByteArray settings = SettingsFor(bridge.server.serverPort());
        int32_t length = int32_t(settings.size());
        const char* text = settings.constData();
        const CorvixDriverHandle handle =
            driver.setUp(&owner, host.status.address(), &length, &text);
        // The first status means the registration was answered, so peer is set from here on.
        ASSERT_TRUE(WaitFor([&] { return !host.statuses.isEmpty(); })) << c.name;
        driver.request(handle, 1, 5, "20 01 24 01 30 01", 0x0E, 0, nullptr, host.reply.address());
        // The garbage goes ahead of a valid reply on the same stream. The driver must get past it
        // to match the reply to tag 1.
        bridge.peer->write(c.garbage);
        bridge.peer->write(ReplyPacket(1, 5, Hex("8E 00 00 00 01 00")));
        ASSERT_TRUE(WaitFor([&] { return host.replies.size() == 1; })) << c.name;
        if (c.connectionSurvives) {
            // The item "8E 00 00 00 01 00" yields the reply data 01 00 after its four leading
            // bytes.
            EXPECT_EQ(host.replies[0].data, Hex("01 00")) << c.name;
            EXPECT_EQ(host.statuses.size(), 1) << c.name;
        } else {
            // The stream cannot be trusted past that: the request ends with the connection.
            EXPECT_EQ(host.replies[0].transfer, CORVIX_TRANSFER_CONNECTION_ERROR) << c.name;
            ASSERT_TRUE(WaitFor([&] { return host.statuses.size() == 2; })) << c.name;
            EXPECT_EQ(host.statuses.last(), uint32_t(CORVIX_NET_UNKNOWN_ERROR)) << c.name;
            EXPECT_EQ(QByteArray(driver.lastFaultText(handle)),
                      "The bridge at 127.0.0.1:" + QByteArray::number(bridge.server.serverPort()) +
                          " sent data that is not EtherNet/IP; the connection was closed");
        }
        // Closed before the loop ends, since each iteration destroys its own driver, host and
        // bridge.
        driver.close(handle);
    }

    // The bridge drops the connection in the middle of a packet.
    HostileBridge bridge;
    Driver driver;
    Host host;
    int owner = 0;
    QByteArray settings = SettingsFor(bridge.server.serverPort());
    int32_t length = int32_t(settings.size());
    const char* text = settings.constData();
    const CorvixDriverHandle handle = driver.setUp(&owner, host.status.address(), &length, &text);
    ASSERT_TRUE(WaitFor([&] { return !host.statuses.isEmpty(); }));
    driver.request(handle, 1, 5, "20 01 24 01 30 01", 0x0E, 0, nullptr, host.reply.address());
    // The 30 bytes are the 24-byte header and 6 of the 14 fixed bytes. flush sends them first,
    // because abort discards whatever is still in the socket's write buffer.
    bridge.peer->write(ReplyPacket(1, 5, Hex("8E 00 00 00 01 00")).left(30));
    bridge.peer->flush();
    bridge.peer->abort();
    // The connection loss must both fail the open request and add a second status.
    ASSERT_TRUE(WaitFor([&] { return host.statuses.size() == 2 && host.replies.size() == 1; }));
    EXPECT_EQ(host.statuses.last(), uint32_t(CORVIX_NET_UNKNOWN_ERROR));
    EXPECT_EQ(host.replies[0].transfer, CORVIX_TRANSFER_CONNECTION_ERROR);
    EXPECT_EQ(QByteArray(driver.lastFaultText(handle)),
              "The bridge at 127.0.0.1:" + QByteArray::number(bridge.server.serverPort()) +
                  " closed the connection");
    driver.close(handle);
}

}  // namespace
