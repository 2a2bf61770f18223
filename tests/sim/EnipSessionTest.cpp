/*
 * Drives an EnipSession directly, without sockets. Packets are passed to receive with a time in
 * microseconds, and whatever replies are due at a given time are collected with takeDue. Helpers
 * build encapsulation packets, SendRRData requests and Unconnected Sends with a route. The fixture
 * adds node 5, a module reached through a backplane port, and a registered session. The tests
 * cover routed and local requests, encapsulation errors, stream splitting, node and bridge faults,
 * and bridge faults set by control commands, whose timing the tests check through the due times.
 */
#include "SimFixtures.h"
#include "base/CorvixError.h"
#include "core/ControlCommand.h"
#include "core/EnipSession.h"

#include <gtest/gtest.h>

using namespace corvix::sim;
using namespace corvix::sim::test;

namespace {

// Encapsulation header with the given command, session and data; context 11 22 33 44 05 00 00 00.
QByteArray Packet(std::uint16_t command, std::uint32_t session, const QByteArray& data)
{
    // Header layout: command, data length, session handle, status, 8-byte sender context, options,
    // then the data.
    QByteArray p;
    AppendUint16(p, command);
    AppendUint16(p, static_cast<std::uint16_t>(data.size()));
    AppendUint32(p, session);
    AppendUint32(p, 0);
    p.append(Hex("11 22 33 44 05 00 00 00"));
    AppendUint32(p, 0);
    return p + data;
}

// SendRRData with one message router request in its unconnected data item.
QByteArray RRData(std::uint32_t session, const QByteArray& mr)
{
    // Interface handle 0, timeout 0x000E, two items: a null address item, then an unconnected data
    // item (0xB2) whose length is appended next.
    QByteArray d = Hex("00 00 00 00 0E 00 02 00 00 00 00 00 B2 00");
    AppendUint16(d, static_cast<std::uint16_t>(mr.size()));
    return Packet(0x6F, session, d + mr);
}

// Unconnected Send of the embedded message through the given route.
QByteArray Routed(const char* embedded, const char* route)
{
    const QByteArray message = Hex(embedded);
    const QByteArray path = Hex(route);
    // Unconnected Send (0x52) to the Connection Manager (class 6, instance 1), followed by the
    // priority/tick byte and timeout ticks.
    QByteArray mr = Hex("52 02 20 06 24 01 05 9B");
    AppendUint16(mr, static_cast<std::uint16_t>(message.size()));
    mr.append(message);
    // The embedded message is padded to an even length. A 9-byte set request gets one pad byte; an
    // 8-byte get gets none.
    if (message.size() % 2) mr.append('\0');
    // The route size counts 16-bit words and is followed by a reserved byte. For example, "02 05"
    // (port 2, MAC ID 5) is one word, and "01 03 02 05" is two.
    mr.append(static_cast<char>(path.size() / 2));
    mr.append('\0');
    return mr + path;
}

class EnipSessionTest : public ::testing::Test {
protected:
    // The module is reached by route 01 03 (port 1, slot 3), and 01 04 finds an empty slot. The
    // backplane port's object path is 20 66 24 01.
    EnipSessionTest()
    {
        network.addNode(SmallNode(5));
        config.modules = {
            BridgeModule{3, {1, 0x0C, 0x0200, 2, 1, 0, 7, QStringLiteral("Module")}, 2}};
        config.ports.append(BridgePort{1, QStringLiteral("Backplane"), QStringLiteral("Backplane"),
                                       Hex("20 66 24 01")});
        config.ports[0].number = 3;  // move the TCP port out of the way of the backplane
    }

    // Sends a packet and returns the message router reply of the SendRRData answer.
    QByteArray Ask(const QByteArray& mr)
    {
        // The request is due at time 0, so takeDue(0) returns its reply, if any, at once.
        session.receive(RRData(Handle, mr), 0);
        const QByteArray out = session.takeDue(0);
        // "none" means no reply at all. A short non-empty answer is an encapsulation-only reply,
        // returned whole so the status can be compared.
        if (out.size() < 40) return out.isEmpty() ? QByteArray("none") : out;
        // The sender context from Packet must come back unchanged in bytes 12–19 of the reply.
        EXPECT_EQ(out.mid(12, 8), Hex("11 22 33 44 05 00 00 00")) << "context returned";
        return out.mid(40);
    }

    void Register()
    {
        session.receive(Packet(0x65, 0, Hex("01 00 00 00")), 0);
        // Bytes 4–11 are the assigned handle 0x00010101, stored low byte first, followed by a zero
        // status.
        ASSERT_EQ(session.takeDue(0).mid(4, 8), Hex("01 01 01 00 00 00 00 00"));
    }

    // The handle this session hands out on registration, which the tests' requests then carry.
    static constexpr std::uint32_t Handle = 0x00010101;
    SimNetwork network;
    BridgeConfig config = BridgeConfig::standard();
    EnipSession session{config, network, Handle};
};

TEST_F(EnipSessionTest, RoutedAndLocalRequests)
{
    Register();
    struct Case {
        const char* name;
        QByteArray request;
        const char* reply;
    };
    // Routed replies from the node carry the embedded reply, such as 0x8E for a get or 0x90 for a
    // set. Failures of the route itself come back as 0xD2, the Unconnected Send reply, with an
    // extended status. 0x0204 means no node answered, and 0x0311 means the port is unknown.
    // Requests without 0x52 go to the bridge's own objects.
    const Case cases[] = {
        {"get vendor of node 5", Routed("0E 03 20 01 24 01 30 01", "02 05"), "8E 00 00 00 01 00"},
        {"set read-only parameter", Routed("10 03 20 0F 24 02 30 01 01", "02 05"), "90 00 0E 00"},
        {"padded 16-bit instance", Routed("0E 04 20 0F 25 00 01 00 30 01", "02 05"),
         "8E 00 00 00 0A 00"},
        {"absent node", Routed("0E 03 20 01 24 01 30 01", "02 09"), "D2 00 01 01 04 02"},
        {"unknown port", Routed("0E 03 20 01 24 01 30 01", "07 05"), "D2 00 01 01 11 03"},
        {"through the module", Routed("0E 03 20 01 24 01 30 01", "01 03 02 05"),
         "8E 00 00 00 01 00"},
        {"module identity", Routed("0E 03 20 01 24 01 30 03", "01 03"), "8E 00 00 00 00 02"},
        {"empty slot", Routed("0E 03 20 01 24 01 30 03", "01 04"), "D2 00 01 01 04 02"},
        {"bad embedded path", Routed("0E 02 20 01 30 01", "02 05"), "8E 00 04 00"},
        {"backplane port object", Hex("01 02 20 66 24 01"),
         "81 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 00 00"},
        {"bridge identity", Hex("0E 03 20 01 24 01 30 01"), "8E 00 00 00 01 00"},
        {"no such object", Hex("01 02 20 42 24 01"), "81 00 05 00"},
        {"short unconnected send", Hex("52 02 20 06 24 01 05"), "D2 00 13 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.request).toHex(' '), Hex(c.reply).toHex(' ')) << c.name;
}

TEST_F(EnipSessionTest, EncapsulationErrors)
{
    struct Case {
        const char* name;
        QByteArray packet;
        const char* status;
    };
    // Encapsulation status codes in bytes 8–11: 0x64 for no registered session, 0x65 for a bad
    // length, 0x69 for an unsupported protocol version and 0x01 for an unknown command.
    const Case cases[] = {
        {"before registering", RRData(Handle, Hex("0E 03 20 01 24 01 30 01")), "64 00 00 00"},
        {"register bad length", Packet(0x65, 0, Hex("01 00")), "65 00 00 00"},
        {"register version 2", Packet(0x65, 0, Hex("02 00 00 00")), "69 00 00 00"},
        {"unknown command", Packet(0x99, 0, {}), "01 00 00 00"},
    };
    for (const Case& c : cases) {
        session.receive(c.packet, 0);
        const QByteArray out = session.takeDue(0);
        ASSERT_GE(out.size(), 24) << c.name;
        EXPECT_EQ(out.mid(8, 4), Hex(c.status)) << c.name;
    }
    Register();
    // The session is registered, but the packet carries a different handle, so it is refused as if
    // no session existed.
    session.receive(RRData(0x1234, Hex("0E 03 20 01 24 01 30 01")), 0);
    EXPECT_EQ(session.takeDue(0).mid(8, 4), Hex("64 00 00 00")) << "wrong session handle";
    // Only one item is declared where SendRRData needs an address item and a data item, so the
    // data is refused with status 0x03.
    session.receive(Packet(0x6F, Handle, Hex("00 00 00 00 0E 00 01 00")), 0);
    EXPECT_EQ(session.takeDue(0).mid(8, 4), Hex("03 00 00 00")) << "one item only";
    EXPECT_FALSE(session.wantsClose());
    // A length no request has: answered, then the connection closes.
    session.receive(Hex("6F 00 FF FF 01 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
                    0);
    // A length of 0xFFFF cannot be a request. The session reports status 0x65 and then asks for
    // the connection to be closed, because the rest of the stream can no longer be framed.
    EXPECT_EQ(session.takeDue(0).mid(8, 4), Hex("65 00 00 00"));
    EXPECT_TRUE(session.wantsClose());
}

TEST_F(EnipSessionTest, StreamSplitsAndFaults)
{
    Register();
    // Two requests in one read, the second split over two reads.
    const QByteArray a = RRData(Handle, Routed("0E 03 20 01 24 01 30 01", "02 05"));
    // One full request plus its first 10 bytes: only the complete one is answered, and the 10
    // bytes wait for the rest.
    session.receive(a + a.left(10), 0);
    EXPECT_EQ(session.takeDue(0).size(), 24 + 16 + 6);  // one reply, the vendor ID
    session.receive(a.mid(10), 0);
    EXPECT_FALSE(session.takeDue(0).isEmpty());

    // With the bridge out of resources, the Unconnected Send fails with general status 0x02 before
    // reaching the node.
    network.bridgeResourceUnavailable = true;
    EXPECT_EQ(Ask(Routed("0E 03 20 01 24 01 30 01", "02 05")), Hex("D2 00 02 00"));
    network.bridgeResourceUnavailable = false;
    network.nodeFaults[5].dropReplies = true;
    EXPECT_EQ(Ask(Routed("0E 03 20 01 24 01 30 01", "02 05")), QByteArray("none"));
    // A reply delay of 30 ms holds the answer until 30'000 µs, one microsecond after the empty
    // check.
    network.nodeFaults[5] = NodeFaults{false, 30, std::nullopt};
    session.receive(RRData(Handle, Routed("0E 03 20 01 24 01 30 01", "02 05")), 0);
    EXPECT_TRUE(session.takeDue(29'999).isEmpty());
    EXPECT_FALSE(session.takeDue(30'000).isEmpty());
}

TEST_F(EnipSessionTest, BridgeFaultsFromControlCommands)
{
    // Each line goes through ApplyControlCommand, which changes network.bridgeFaults; malformed
    // lines throw ConversionError.
    const auto command = [&](const char* line) {
        ApplyControlCommand(network, QString::fromLatin1(line));
    };
    // RegisterSession answered late, then not at all.
    command("register 40");
    session.receive(Packet(0x65, 0, Hex("01 00 00 00")), 0);
    EXPECT_TRUE(session.takeDue(39'999).isEmpty());
    EXPECT_EQ(session.takeDue(40'000).left(8), Hex("65 00 04 00 01 01 01 00"));
    command("register never");
    session.receive(Packet(0x65, 0, Hex("01 00 00 00")), 50'000);
    // With the reply never coming, nothing is scheduled, so the session has no wake-up time.
    EXPECT_FALSE(session.nextWakeUs().has_value());

    // One request at a time: while the bridge still looks for MAC ID 9 (25 ms), a second request
    // is turned away; once it answered, the next is served.
    const QByteArray vendor = RRData(Handle, Routed("0E 03 20 01 24 01 30 01", "02 05"));
    const QByteArray absent = RRData(Handle, Routed("0E 03 20 01 24 01 30 01", "02 09"));
    command("single on");
    command("delay 9 25");
    // Both requests arrive in one read at 100'000 µs. The second is refused at once because the
    // first still waits on MAC ID 9.
    session.receive(absent + vendor, 100'000);
    EXPECT_EQ(session.takeDue(100'000).mid(40), Hex("D2 00 02 00"));
    EXPECT_TRUE(session.takeDue(124'999).isEmpty());
    // The absent node's timeout reply comes 25 ms later, at 125'000 µs. A request after that is
    // served.
    EXPECT_EQ(session.takeDue(125'000).mid(40), Hex("D2 00 01 01 04 02"));
    session.receive(vendor, 125'000);
    EXPECT_EQ(session.takeDue(125'000).mid(40), Hex("8E 00 00 00 01 00"));

    // Closed once two more requests were handled; what arrived after them stays unanswered.
    command("single off");
    command("close 2");
    // Three requests arrive together, but only the first two get a 46-byte reply before the
    // session asks to close.
    session.receive(vendor + vendor + vendor, 200'000);
    EXPECT_EQ(session.takeDue(200'000).size(), 2 * 46);
    EXPECT_TRUE(session.wantsClose());
    // The close count is used up by that closing and does not stay set.
    EXPECT_FALSE(network.bridgeFaults.closeAfterRequests.has_value()) << "spent";

    // Each line has a missing, zero or non-numeric argument, or an extra word, and must throw.
    for (const char* refused :
         {"close 0", "close soon", "register later", "single maybe", "reject", "reject on now"})
        EXPECT_THROW(command(refused), corvix::ConversionError) << refused;
    command("reject on");
    // clear resets both the rejectConnections set just now and the register delay set earlier.
    command("clear");
    EXPECT_FALSE(network.bridgeFaults.rejectConnections);
    EXPECT_EQ(network.bridgeFaults.registerDelayMs, 0);
}

// Checks ListIdentity field offsets. After the 24-byte header, item count (2), item type (2),
// length (2), version (2) and a 16-byte socket address come to offset 48. There follow vendor,
// device type, product code and revision, 8 bytes in all, then status (2), the serial at 58, the
// name length at 62 and the name at 63.
TEST(EnipListIdentity, FieldsAtTheOffsetsDriversRead)
{
    BridgeConfig config = BridgeConfig::standard();
    config.ipAddress = 0x7F000002;
    const QByteArray reply = ListIdentityReply(config, Hex("63 00 00 00 00 00 00 00 00 00 00 00 "
                                                           "00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(reply.left(2), Hex("63 00"));
    // The configured address 0x7F000002 appears in network byte order, unlike the little-endian
    // fields around it.
    EXPECT_EQ(reply.mid(36, 4), Hex("7F 00 00 02"));
    EXPECT_EQ(reply.mid(48, 8), Hex("01 00 0C 00 00 01 01 01"));
    EXPECT_EQ(reply.mid(58, 4), Hex("EE FF C0 00"));
    EXPECT_EQ(static_cast<int>(reply[62]), 26);
    EXPECT_EQ(reply.mid(63, 26), QByteArray("Simulated DeviceNet bridge"));
    // Bytes 2–3 are the little-endian data length, so the whole reply must be the 24-byte header
    // plus that length.
    const int length = static_cast<std::uint8_t>(reply[2]) | static_cast<std::uint8_t>(reply[3])
                                                                 << 8;
    EXPECT_EQ(reply.size(), 24 + length);
}

}  // namespace
