// The scanner status read: the decoding of the status bytes into faulted slaves and the
// scanner's mode, and the read as a step machine against a scripted channel and a hand-moved
// clock (the request, errors, a silent scanner, stopping and going offline).
#include "base/StatusText.h"
#include "scanner/ScannerStatus.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>

using namespace corvix;
using corvix::test::ErrorReply;
using corvix::test::ManualStepClock;
using corvix::test::NoReply;
using corvix::test::ScriptedAnswer;
using corvix::test::ScriptedChannel;
using corvix::test::SuccessReply;
using corvix::test::WaitFor;

namespace {

// The error text both for a driver failure and for a scanner that never answers.
const QString NotAvailable =
    QStringLiteral("The requested module was not available on the network");
const QString Stopped = QStringLiteral("Device stopped communicating.");

// A zero-filled buffer of size bytes with the listed index/value pairs set; each index must be
// below size.
QByteArray bytes(int size, std::initializer_list<std::pair<int, int>> set = {})
{
    QByteArray data(size, '\0');
    for (const auto& [index, value] : set) data[index] = char(value);
    return data;
}

}  // namespace

TEST(ScannerStatusDecodeTest, FaultedSlavesAndTheScannersMode)
{
    // One byte per MAC ID. A nonzero byte at a slave's index is its fault code, listed in MAC ID
    // order with its status text. The byte at the scanner's own MAC ID gives the mode instead: 0
    // is Run Mode, 0x50 Programming Mode, any other code its status text. Without that byte the
    // mode is empty, and bytes past index 63 are ignored.
    struct Case {
        const char* name;
        QByteArray data;
        int scannerMac;
        QList<TFaultedNode> faulted;
        std::optional<QString> mode;
    } const cases[] = {
        {"all zero, scanner at 0", bytes(64), 0, {}, QStringLiteral("Run Mode")},
        {"slave 5 stopped communicating",
         bytes(64, {{5, 72}}),
         0,
         {{5, 72, Stopped}},
         QStringLiteral("Run Mode")},
        // 80 is also "Port is in IDLE MODE operation.", but not at the scanner's own byte.
        {"own byte 0x50", bytes(64, {{2, 0x50}}), 2, {}, QStringLiteral("Programming Mode")},
        {"0x50 at a slave is a fault code",
         bytes(64, {{9, 0x50}}),
         2,
         {{9, 0x50, StatusText(80)}},
         QStringLiteral("Run Mode")},
        {"own byte a fault code", bytes(64, {{2, 91}}), 2, {}, StatusText(91)},
        {"slaves in MAC ID order, unknown codes too",
         bytes(64, {{63, 72}, {1, 73}, {10, 200}}),
         0,
         {{1, 73, StatusText(73)}, {10, 200, QStringLiteral("Unknown Error")}, {63, 72, Stopped}},
         QStringLiteral("Run Mode")},
        {"shorter than the scanner's MAC ID", bytes(10, {{4, 72}}), 20, {{4, 72, Stopped}}, {}},
        {"reaching just the scanner's MAC ID", bytes(21), 20, {}, QStringLiteral("Run Mode")},
        {"empty", QByteArray(), 0, {}, {}},
        {"bytes past MAC ID 63 name no node",
         bytes(80, {{70, 72}}),
         0,
         {},
         QStringLiteral("Run Mode")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScannerStatus status = DecodeScannerStatus(c.data, c.scannerMac);
        EXPECT_EQ(status.faulted, c.faulted);
        EXPECT_EQ(status.modeText, c.mode);
    }
}

TEST(ScannerStatusDecodeTest, AnyBytesAreHarmless)
{
    // A fixed seed keeps the 500 rounds repeatable. Sizes of 0..129 and MAC IDs of -2..69 reach
    // past both ends of the 0..63 range.
    QRandomGenerator random(18);
    for (int round = 0; round < 500; ++round) {
        QByteArray data(int(random.bounded(130)), '\0');
        for (char& byte : data) byte = char(random.bounded(256));
        const int scannerMac = int(random.bounded(-2, 70));
        const TScannerStatus status = DecodeScannerStatus(data, scannerMac);
        for (const TFaultedNode& node : status.faulted) {
            // Whatever the input, a fault names only a MAC ID in 0..63 other than the scanner's,
            // and it always carries text.
            EXPECT_TRUE(node.macId >= 0 && node.macId < 64 && node.macId != scannerMac);
            EXPECT_FALSE(node.text.isEmpty());
        }
    }
}

class ScannerStatusReadTest : public ::testing::Test {
protected:
    ManualStepClock clock;
    ScriptedChannel channel{clock};
    // The read and the scripted channel share the hand-moved clock, so time passes only through
    // Advance; ended records the completed flag of each finished signal.
    TScannerStatusRead read{&channel, clock};
    QList<bool> ended;

    void SetUp() override
    {
        QObject::connect(&read, &TScannerStatusRead::finished,
                         [this](bool completed) { ended.append(completed); });
    }
};

TEST_F(ScannerStatusReadTest, RepliesAndTheirOutcome)
{
    struct Case {
        const char* name;
        std::optional<ChannelReply> reply;  // nothing: the scanner stays silent
        bool completed;
        QString error;
        int faulted;
    } const cases[] = {
        {"status", SuccessReply(0x0E, bytes(64, {{7, 72}})), true, {}, 1},
        {"error reply", ErrorReply(0x08), false, QStringLiteral("1  ") + StatusText(0x08), 0},
        {"error reply with more data", ChannelReply{1, 1, 0x94, QByteArray::fromHex("1401")}, false,
         QStringLiteral("2  ") + StatusText(0x14), 0},
        {"error reply without data", ChannelReply{1, 1, 0x94, {}}, false, QStringLiteral("0  "), 0},
        {"driver failure", NoReply(), false, NotAvailable, 0},
        {"silent scanner", std::nullopt, false, NotAvailable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own clock, channel and read so that nothing left from one case
        // affects the next.
        ManualStepClock ownClock;
        ScriptedChannel ownChannel(ownClock);
        TScannerStatusRead ownRead(&ownChannel, ownClock);
        QList<bool> ownEnded;
        QObject::connect(&ownRead, &TScannerStatusRead::finished,
                         [&](bool completed) { ownEnded.append(completed); });
        ownChannel.respond = [&](const ChannelRequest&) { return ScriptedAnswer{c.reply, 0}; };

        ASSERT_TRUE(ownRead.Read(3));
        // For a silent scanner, the read is still running 10 ms before the reply time limit and
        // ends once the clock passes it by 10 ms.
        if (!c.reply) {
            ownClock.Advance(TScannerStatusRead::ReplyTimeLimitMs - 10);
            EXPECT_TRUE(ownRead.Running());
            ownClock.Advance(20);
        }
        ASSERT_TRUE(WaitFor([&] { return !ownRead.Running(); }));
        EXPECT_EQ(ownChannel.sent, QStringList{QStringLiteral("0E 20 90 24 01 30 0C @3")});
        EXPECT_EQ(ownEnded, QList<bool>{c.completed});
        EXPECT_EQ(ownRead.ErrorText(), c.error);
        EXPECT_EQ(ownRead.Status().faulted.size(), c.faulted);
        // Once the read has ended, nothing holds the clock any more.
        EXPECT_EQ(ownClock.Holders(), 0);
    }
}

TEST_F(ScannerStatusReadTest, RefusedWhileRunningOrOffline)
{
    channel.respond = [](const ChannelRequest&) { return ScriptedAnswer{std::nullopt, 0}; };
    ASSERT_TRUE(read.Read(0));
    // A second Read while one is running is refused and sends nothing.
    EXPECT_FALSE(read.Read(0));
    EXPECT_EQ(channel.sent.size(), 1);
    // Stop ends the running read with finished(false).
    read.Stop();
    EXPECT_EQ(ended, QList<bool>{false});

    // A closed channel, or an open one that is not usable, refuses the read before anything is
    // sent, so sent stays at one.
    channel.open = false;
    EXPECT_FALSE(read.Read(0));
    channel.open = true;
    channel.usable = false;
    EXPECT_FALSE(read.Read(0));
    EXPECT_EQ(channel.sent.size(), 1);
}

TEST_F(ScannerStatusReadTest, StopOrOfflineEndsWithoutWordAndALateReplyIsIgnored)
{
    for (const bool goOffline : {false, true}) {
        SCOPED_TRACE(goOffline ? "offline" : "stopped");
        ManualStepClock ownClock;
        ScriptedChannel ownChannel(ownClock);
        TScannerStatusRead ownRead(&ownChannel, ownClock);
        ownChannel.respond = [](const ChannelRequest&) { return ScriptedAnswer{std::nullopt, 0}; };
        ASSERT_TRUE(ownRead.Read(0));
        if (goOffline) {
            ownChannel.open = false;
            ownClock.Advance(10);  // a tick notices
        } else {
            ownRead.Stop();
        }
        // Going offline and stopping both end the read with no error text.
        EXPECT_FALSE(ownRead.Running());
        EXPECT_TRUE(ownRead.ErrorText().isEmpty());
        // A reply that arrives after the end is ignored: the status gains no faulted node and the
        // clock keeps no holder.
        ownChannel.Answer(0, SuccessReply(0x0E, bytes(64, {{7, 72}})));
        ownChannel.open = true;
        QCoreApplication::processEvents();
        EXPECT_TRUE(ownRead.Status().faulted.isEmpty());
        EXPECT_EQ(ownClock.Holders(), 0);
    }
}
