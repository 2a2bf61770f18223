/*
 * Runs an EnipFrontEnd on an ephemeral loopback port in front of a one-node SimNetwork and talks
 * to it with real Qt sockets. A ListIdentity datagram is sent over UDP. Over TCP, a session is
 * registered and a routed Get_Attribute_Single is sent. A second test checks that the front end
 * refuses to bind any address other than the IPv4 loopback one.
 */
#include "SimFixtures.h"
#include "base/CorvixError.h"
#include "core/EnipFrontEnd.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUdpSocket>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::sim::test;

namespace {

const QHostAddress Loopback(QStringLiteral("127.0.0.1"));

TEST(EnipFrontEnd, AnswersOverLoopbackSockets)
{
    SimNetwork network;
    network.addNode(SmallNode(5));
    // Port 0 lets the system pick a free port, and bridge.port() reports the port actually bound,
    // for both the UDP and TCP sockets.
    EnipFrontEnd bridge(network, BridgeConfig::standard(), Loopback, 0);

    QUdpSocket udp;
    // NoProxy keeps any application proxy setting out of the way of these loopback sockets.
    udp.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(udp.bind(Loopback, 0));
    udp.writeDatagram(
        Hex("63 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), Loopback,
        bridge.port());
    ASSERT_TRUE(corvix::test::WaitFor([&] { return udp.hasPendingDatagrams(); }));
    const QByteArray identity = udp.receiveDatagram().data();
    ASSERT_GT(identity.size(), 63);
    EXPECT_EQ(identity.mid(36, 4), Hex("7F 00 00 01"));

    QTcpSocket tcp;
    tcp.setProxy(QNetworkProxy::NoProxy);
    tcp.connectToHost(Loopback, bridge.port());
    ASSERT_TRUE(
        corvix::test::WaitFor([&] { return tcp.state() == QAbstractSocket::ConnectedState; }));
    QByteArray received;
    const auto readUntil = [&](qsizetype size) {
        return corvix::test::WaitFor([&] {
            received += tcp.readAll();
            return received.size() >= size;
        });
    };
    // RegisterSession (0x65) with four data bytes: protocol version 1 and options 0. The reply is
    // 24 header bytes plus those four, 28 in all, and bytes 4–7 are the session handle the bridge
    // assigns.
    tcp.write(
        Hex("65 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00"));
    ASSERT_TRUE(readUntil(28));
    const QByteArray handle = received.mid(4, 4);
    received.clear();
    // Get_Attribute_Single of node 5's vendor ID through DeviceNet port 2.
    QByteArray request = Hex("6F 00 26 00") + handle +
                         Hex("00 00 00 00 01 00 00 00 05 00 00 00 00 00 00 00"
                             "00 00 00 00 0E 00 02 00 00 00 00 00 B2 00 16 00"
                             "52 02 20 06 24 01 05 9B 08 00 0E 03 20 01 24 01 30 01 01 00 02 05");
    // The length field 0x26 = 38 covers 16 bytes of interface handle, timeout, item count and item
    // headers plus the 22-byte Unconnected Send.
    tcp.write(request);
    // 24 header bytes, 16 bytes of SendRRData framing and a 6-byte reply make 46. The reply from
    // offset 40 is 0x8E (the reply to 0x0E), status 0 and vendor ID 1.
    ASSERT_TRUE(readUntil(46));
    EXPECT_EQ(received.mid(40), Hex("8E 00 00 00 01 00"));
}

TEST(EnipFrontEnd, RefusesAddressesOffTheLoopback)
{
    SimNetwork network;
    // Each of these addresses is refused, the IPv6 loopback included.
    for (const char* address : {"0.0.0.0", "203.0.113.10", "::1"})
        EXPECT_THROW(EnipFrontEnd(network, BridgeConfig::standard(),
                                  QHostAddress(QString::fromLatin1(address)), 0),
                     CorvixError)
            << address;
}

}  // namespace
