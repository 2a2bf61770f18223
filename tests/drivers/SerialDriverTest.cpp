// The serial driver library end to end against the simulated adapter on a pseudo-terminal.
#include "SerialDriverHost.h"
#include "core/PtyFrontEnd.h"
#include "support/SimulatedNodes.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace corvix;
using namespace corvix::sim;
using corvix::test::SerialDriverLibrary;
using corvix::test::SerialHost;
using corvix::test::SpeedNode;
using corvix::test::WaitFor;

namespace {

// The two ways a client can leave the terminal without restoring its settings.
enum class Vanishing { ClosesWithoutRestoring, IsKilled };

// A client that takes the simulator's terminal as a driver session does (exclusive to it, odd
// parity asked for) and goes without restoring anything: it closes its descriptor, or it runs in
// a child process that is killed.
class VanishingClient {
public:
    // The closing way keeps the descriptor in this process. The killed way needs a separate
    // process, because only a process's death, not a close, shows what the simulator sees when the
    // holder is killed.
    VanishingClient(const QByteArray& path, Vanishing way)
    {
        if (way == Vanishing::ClosesWithoutRestoring) {
            fd_ = OpenAndTake(path);
            return;
        }
        // The pipe makes the parent wait until the child really holds the port. Without it, the
        // test could let the child vanish before it had opened anything.
        int ready[2];
        if (::pipe(ready) != 0) return;
        child_ = ::fork();
        // In the child: a failed open exits without writing, so the parent reads end-of-file.
        // Otherwise the child signals and sleeps until SIGKILL.
        if (child_ == 0) {
            if (OpenAndTake(path) < 0) ::_exit(1);
            [[maybe_unused]] const auto written = ::write(ready[1], "r", 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        // When fork fails, child_ is -1 and the read is skipped by short-circuit, so holdsIt()
        // reports false.
        childHolds_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    // vanish() in the destructor keeps a failed ASSERT from leaving a descriptor open or a child
    // running.
    ~VanishingClient() { vanish(); }
    VanishingClient(const VanishingClient&) = delete;
    VanishingClient& operator=(const VanishingClient&) = delete;

    bool holdsIt() const { return fd_ >= 0 || childHolds_; }
    // Can be called twice: the fields are reset, so the destructor's call after an explicit one
    // does nothing.
    void vanish()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        // waitpid reaps the killed child, so its descriptor is certainly gone before the test
        // waits for the client count to fall to 0.
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        child_ = -1;
        childHolds_ = false;
    }

private:
    // Returns a negative value only when the open fails. The results of the exclusive-mode ioctl
    // and of the parity request are not checked, so the caller learns only that the port was
    // opened.
    static int OpenAndTake(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return fd;
        ::ioctl(fd, TIOCEXCL);
        termios settings{};
        tcgetattr(fd, &settings);
        settings.c_cflag |= PARENB | PARODD;
        tcsetattr(fd, TCSANOW, &settings);
        return fd;
    }

    int fd_ = -1;
    pid_t child_ = -1;
    bool childHolds_ = false;
};

// The simulated network behind the adapter and the driver session on it.
class SerialDriverTest : public ::testing::Test {
protected:
    // The two nodes at MAC IDs 5 and 12 are added before the front end is built on the network.
    // The false argument is the mode that one test replaces with true so that frames come one by
    // one.
    void SetUp() override
    {
        ASSERT_TRUE(driver.library.isLoaded()) << driver.library.errorString().toStdString();
        network.addNode(SpeedNode(5, 0x0001, 0x0011));
        network.addNode(SpeedNode(12, 0x0123, 0x0456));
        pty.emplace(network, false);
    }
    // Only a session still open is closed. Tests that close it themselves set handle to 0, so
    // close is not called twice here.
    void TearDown() override
    {
        if (handle != 0) {
            EXPECT_EQ(driver.close(handle), 0);
        }
    }
    void goOnline()
    {
        handle = driver.open(pty->slavePath().toLocal8Bit() + ",63,2", host.status.address());
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(WaitFor([&] { return host.statuses.contains(CORVIX_NET_ONLINE); }));
    }
    // A Get Attribute Single request without data, answered through host.reply.
    void get(uint32_t tag, uint8_t mac, const char* path)
    {
        driver.request(handle, tag, mac, path, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, 0, nullptr,
                       host.reply.address());
    }

    SerialDriverLibrary driver;
    SerialHost host;
    SimNetwork network;
    std::optional<PtyFrontEnd> pty;
    CorvixDriverHandle handle = 0;
};

TEST_F(SerialDriverTest, BrowseReportsEveryMacIdWithItsIdentity)
{
    goOnline();
    driver.who(handle, host.browse.address());
    ASSERT_TRUE(WaitFor([&] { return host.records.size() == CORVIX_MAC_ID_COUNT; }));
    for (int mac = 0; mac < CORVIX_MAC_ID_COUNT; ++mac) {
        EXPECT_EQ(uint8_t(host.records[mac][CORVIX_BROWSE_MAC_ID]), mac);
        EXPECT_EQ(host.records[mac].size(), mac == 5 || mac == 12 ? CORVIX_BROWSE_RECORD_PRESENT
                                                                  : CORVIX_BROWSE_RECORD_ABSENT)
            << mac;
    }
    // The vendor and product codes come back little-endian as given to SpeedNode: 0x0001 as 01 00,
    // 0x0123 as 23 01, 0x0456 as 56 04.
    EXPECT_EQ(host.records[5].mid(CORVIX_BROWSE_VENDOR_ID, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(host.records[12].mid(CORVIX_BROWSE_VENDOR_ID, 2), QByteArray("\x23\x01", 2));
    EXPECT_EQ(host.records[12].mid(CORVIX_BROWSE_PRODUCT_CODE, 2), QByteArray("\x56\x04", 2));
    EXPECT_EQ(host.records[12].mid(CORVIX_BROWSE_SERIAL_NUMBER), QByteArray("\x84\x56\x34\x12"));
}

// The cases run in order against the same network, so "read it back" sees the 7 written by the
// case before it.
TEST_F(SerialDriverTest, RequestsAndTheirReplies)
{
    goOnline();
    // With this fault set, node 12 answers with service 0x94 and the error status as its one data
    // byte, as the fifth case expects.
    network.nodeFaults[12].errorStatus = 0x08;
    struct Case {
        const char* name;
        uint8_t mac;
        const char* path;
        uint8_t service;
        QByteArray data;
        uint8_t transfer;
        uint8_t replyService;
        QByteArray replyData;
    };
    const Case cases[] = {
        {"read a parameter", 5, "20 0F 24 01 30 01", 0x0E, {}, 1, 0x8E, QByteArray("\x0A\x00", 2)},
        {"write it", 5, "20 0F 24 01 30 01", 0x10, QByteArray("\x07\x00", 2), 1, 0x90, {}},
        {"read it back", 5, "20 0F 24 01 30 01", 0x0E, {}, 1, 0x8E, QByteArray("\x07\x00", 2)},
        {"unsupported attribute", 5, "20 01 24 01 30 63", 0x0E, {}, 1, 0x94, "\x14"},
        {"node answering with an error", 12, "20 01 24 01 30 01", 0x0E, {}, 1, 0x94, "\x08"},
        {"no node at the MAC ID", 40, "20 01 24 01 30 01", 0x0E, {}, 15, 0x00, {}},
    };
    // Tags run from 101 up, one per case, so each reply is matched to its case by tag.
    uint32_t tag = 100;
    for (const Case& c : cases) {
        const qsizetype before = host.replies.size();
        EXPECT_EQ(driver.request(handle, ++tag, c.mac, c.path, c.service, uint32_t(c.data.size()),
                                 reinterpret_cast<const uint8_t*>(c.data.constData()),
                                 host.reply.address()),
                  0);
        // Replies accumulate across the cases, so the wait is for one more reply than before this
        // case.
        ASSERT_TRUE(WaitFor([&] { return host.replies.size() > before; })) << c.name;
        const SerialHost::Reply& reply = host.replies.last();
        EXPECT_EQ(reply.tag, tag) << c.name;
        EXPECT_EQ(reply.transfer, c.transfer) << c.name;
        // For transfer 15 (no node at MAC ID 40) no service or data is compared. For the others,
        // only the first replyData.size() bytes of the data must match.
        if (c.transfer == 1) {
            EXPECT_EQ(reply.service, c.replyService) << c.name;
            EXPECT_EQ(reply.data.left(c.replyData.size()), c.replyData) << c.name;
        }
    }
}

// With replies from node 5 delayed by 300 ms, the second get must block inside the driver until
// the first reply has been delivered. The 250 ms bound leaves a margin below that delay.
TEST_F(SerialDriverTest, ASecondRequestWaitsForTheFirstReply)
{
    goOnline();
    network.nodeFaults[5].delayMs = 300;
    QElapsedTimer clock;
    clock.start();
    get(1, 5, "20 0F 24 01 30 01");
    get(2, 5, "20 0F 24 01 30 01");
    // The second call returned: the first reply has been delivered by then.
    ASSERT_EQ(host.replies.size(), 1);
    EXPECT_EQ(host.replies[0].tag, 1u);
    EXPECT_GE(clock.elapsed(), 250);
    ASSERT_TRUE(WaitFor([&] { return host.replies.size() == 2; }));
}

// Each reply callback sends the next request, for tags 2 and 3, while the driver is still
// delivering the previous reply. All three must come back.
TEST_F(SerialDriverTest, ARequestSentFromTheReplyCallbackIsNotLost)
{
    goOnline();
    host.onReply = [&](const SerialHost::Reply& reply) {
        if (reply.tag < 3) get(reply.tag + 1, 5, "20 0F 24 01 30 01");
    };
    get(1, 5, "20 0F 24 01 30 01");
    ASSERT_TRUE(WaitFor([&] { return host.replies.size() == 3; }, 3000));
    EXPECT_EQ(host.replies[2].tag, 3u);
    EXPECT_EQ(host.replies[2].service, 0x8E);
}

TEST_F(SerialDriverTest, AHostWaitingInsideAReplyCallbackStillHearsTheAdapter)
{
    pty.emplace(network, true);  // frames come one by one, as on a real line
    goOnline();
    // A host asking the user about a reply waits inside the callback; meanwhile the adapter's
    // status messages must still come in, or the watchdog would take the network offline while
    // the question is open.
    bool heardMeanwhile = false;
    // WaitFor inside the callback succeeds only if the driver goes on reading the adapter while
    // its own reply callback is still running.
    host.onReply = [&](const SerialHost::Reply&) {
        const qsizetype statuses = host.statuses.size();
        heardMeanwhile = WaitFor([&] { return host.statuses.size() > statuses; });
    };
    get(1, 5, "20 0F 24 01 30 01");
    ASSERT_TRUE(WaitFor([&] { return host.replies.size() == 1; }));
    EXPECT_TRUE(heardMeanwhile);
    EXPECT_FALSE(host.statuses.contains(CORVIX_NET_INTERFACE_TIMEOUT));
}

// The 246-byte write is answered with TOO_MUCH_DATA before the request call returns, which is why
// the count is checked with no wait.
TEST_F(SerialDriverTest, RequestsTheLineCannotCarryAreNotSent)
{
    goOnline();
    const QByteArray tooLong(246, '\0');
    driver.request(handle, 7, 5, "20 0F 24 01 30 01", 0x10, uint32_t(tooLong.size()),
                   reinterpret_cast<const uint8_t*>(tooLong.constData()), host.reply.address());
    ASSERT_EQ(host.replies.size(), 1);
    EXPECT_EQ(host.replies[0].transfer, CORVIX_TRANSFER_TOO_MUCH_DATA);
    // A path the driver cannot read is not sent; the line stays usable.
    get(8, 5, "20 0F");
    get(9, 5, "20 0F 24 01 30 01");
    ASSERT_TRUE(WaitFor([&] { return host.replies.size() == 2; }));
    EXPECT_EQ(host.replies[1].tag, 9u);
}

// The report may come only after at least 2000 ms of silence. A further 3500 ms of silence must
// not produce a second report.
TEST_F(SerialDriverTest, SilentAdapterIsReportedOnce)
{
    goOnline();
    QElapsedTimer clock;
    clock.start();
    network.silentAdapter = true;
    ASSERT_TRUE(
        WaitFor([&] { return host.statuses.contains(CORVIX_NET_INTERFACE_TIMEOUT); }, 8000));
    EXPECT_GE(clock.elapsed(), 2000);     // status messages already on the line count as heard
    WaitFor([] { return false; }, 3500);  // a second silent spell, unreported
    EXPECT_EQ(host.statuses.count(CORVIX_NET_INTERFACE_TIMEOUT), 1);
}

TEST_F(SerialDriverTest, UnpluggedAdapterIsReportedAndNothingBreaks)
{
    goOnline();
    // After the hang-up, a request and a browse must not bring a reply or a second timeout report.
    // The 20 event rounds give any queued callback its chance to run.
    pty.reset();  // the terminal hangs up, as a USB adapter that is pulled out
    ASSERT_TRUE(WaitFor([&] { return host.statuses.contains(CORVIX_NET_INTERFACE_TIMEOUT); }));
    get(1, 5, "20 0F 24 01 30 01");
    driver.who(handle, host.browse.address());
    for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
    EXPECT_TRUE(host.replies.isEmpty());
    EXPECT_EQ(host.statuses.count(CORVIX_NET_INTERFACE_TIMEOUT), 1);
}

// Each case lets a client take the simulator's port and vanish, then checks that the driver can
// still open the same port and browse it. Closing at the end and setting handle to 0 keeps both
// the next case and TearDown from closing the session twice.
TEST_F(SerialDriverTest, AClientThatVanishesLeavesThePortToTheNext)
{
    const struct {
        const char* name;
        Vanishing way;
    } cases[] = {
        {"closes without restoring", Vanishing::ClosesWithoutRestoring},
        {"is killed", Vanishing::IsKilled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VanishingClient client(pty->slavePath().toLocal8Bit(), c.way);
        ASSERT_TRUE(client.holdsIt());
        ASSERT_TRUE(WaitFor([&] { return pty->clientCount() == 1; }));
        client.vanish();
        ASSERT_TRUE(WaitFor([&] { return pty->clientCount() == 0; }));

        // Cleared so that goOnline's wait needs a fresh online status, and the browse count starts
        // from zero.
        host.statuses.clear();
        host.records.clear();
        ASSERT_NO_FATAL_FAILURE(goOnline());
        driver.who(handle, host.browse.address());
        ASSERT_TRUE(WaitFor([&] { return host.records.size() == CORVIX_MAC_ID_COUNT; }));
        EXPECT_EQ(host.records[12].size(), CORVIX_BROWSE_RECORD_PRESENT);
        EXPECT_EQ(driver.close(handle), 0);
        handle = 0;
    }
}

// After a close from inside the callback, no status may come in for 1200 ms, and the simulated
// adapter must be offline.
TEST_F(SerialDriverTest, ClosingFromInsideAReplyStopsEverything)
{
    goOnline();
    host.onReply = [&](const SerialHost::Reply&) {
        driver.close(handle);
        handle = 0;
    };
    get(1, 5, "20 0F 24 01 30 01");
    ASSERT_TRUE(WaitFor([&] { return handle == 0; }));
    const qsizetype statuses = host.statuses.size();
    WaitFor([] { return false; }, 1200);  // a status message would have come by now
    EXPECT_EQ(host.statuses.size(), statuses);
    EXPECT_FALSE(pty->adapter().isOnline()) << "the driver takes the adapter offline";
}

TEST_F(SerialDriverTest, ClosingEndsTheWaitOfAQueuedRequest)
{
    goOnline();
    network.nodeFaults[12].dropReplies = true;
    get(1, 12, "20 0F 24 01 30 01");
    // The timer fires while the get below is blocked. So the driver's wait must keep handling
    // events, and the close must end that wait without either request being answered.
    QTimer::singleShot(200, [&] {
        driver.close(handle);
        handle = 0;
    });
    QElapsedTimer clock;
    clock.start();
    get(2, 5, "20 0F 24 01 30 01");  // waits for the first until the session is closed
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(handle, 0u);
    WaitFor([] { return false; }, 100);
    EXPECT_TRUE(host.replies.isEmpty());
}

// A request to node 12, whose replies are dropped, is released after about 11 to 16 seconds
// without any callback. Only then does the request queued behind it go out and get its reply.
TEST_F(SerialDriverTest, UnansweredRequestIsReleasedWithoutACallback)
{
    goOnline();
    network.nodeFaults[12].dropReplies = true;
    QElapsedTimer clock;
    clock.start();
    get(1, 12, "20 0F 24 01 30 01");
    get(2, 5, "20 0F 24 01 30 01");  // waits for the release of the first
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 10'900);
    EXPECT_LE(waited, 16'000);
    ASSERT_TRUE(WaitFor([&] { return !host.replies.isEmpty(); }));
    EXPECT_EQ(host.replies.size(), 1);
    EXPECT_EQ(host.replies[0].tag, 2u);
}

// open refuses texts with a missing field, a non-numeric field, or values 64 or 9. A path that
// does not exist still yields a handle that reports nothing. close returns 0 even for a handle
// that is already closed, 0, or unknown.
TEST(SerialDriver, SettingsTextsAndHandles)
{
    SerialDriverLibrary driver;
    ASSERT_TRUE(driver.library.isLoaded());
    SerialHost host;
    for (const char* bad : {"COM1", "COM1,x,2", "COM1,64,2", "COM1,63,9"})
        EXPECT_EQ(driver.open(bad, host.status.address()), 0u) << bad;

    // A port that is not there: the user is told, the session exists and reports nothing.
    const CorvixDriverHandle handle =
        driver.open("/nonexistent/serial-port,63,2", host.status.address());
    ASSERT_NE(handle, 0u);
    driver.who(handle, host.browse.address());
    driver.request(handle, 1, 5, "20 01 24 01 30 01", 0x0E, 0, nullptr, host.reply.address());
    WaitFor([] { return false; }, 200);
    EXPECT_TRUE(host.statuses.isEmpty());
    EXPECT_EQ(driver.close(handle), 0);
    EXPECT_EQ(driver.close(handle), 0) << "a closed handle is unknown";

    driver.who(0, host.browse.address());
    driver.who(0xBAD, host.browse.address());
    EXPECT_EQ(
        driver.request(0xBAD, 1, 5, "20 01 24 01 30 01", 0x0E, 0, nullptr, host.reply.address()),
        0);
    EXPECT_EQ(driver.close(0), 0);
    EXPECT_TRUE(host.records.isEmpty());
    EXPECT_TRUE(host.replies.isEmpty());
}

TEST(SerialDriver, NamesAndHelpText)
{
    SerialDriverLibrary driver;
    ASSERT_TRUE(driver.library.isLoaded());
    auto name = driver.library.function<CorvixDriverNameFn>(CORVIX_EXPORT_DRIVER_NAME);
    auto help = driver.library.function<CorvixGetHelpTextFn>(CORVIX_EXPORT_HELP_TEXT);
    ASSERT_TRUE(name && help);
    // The name and help text are compared byte for byte, so any change in wording or encoding
    // fails the test.
    EXPECT_STREQ(name(), "Velmora Corvix DeviceNet RS232 Interface - Ver:1.5");
    const QByteArray text(help());
    EXPECT_TRUE(text.endsWith("as \x93serial to DeviceNet adapter\x94)\x94")) << text.constData();
}

}  // namespace
