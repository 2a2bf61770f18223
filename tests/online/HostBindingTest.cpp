// The network's driver binding, parameter requests and MAC ID changes, end to end through the
// real serial driver library and the simulated adapter on a pseudo-terminal.
#include "base/ScriptedPrompt.h"
#include "base/WindowMessage.h"
#include "core/PtyFrontEnd.h"
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "online/SimulatedSerialLine.h"
#include "support/SimulatedNodes.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace corvix;
using namespace corvix::sim;
using corvix::test::SerialDriverFile;
using corvix::test::SpeedNode;
using corvix::test::WaitFor;

namespace {

// Records the messages a parameter posts to the window that asked.
class NotifyWindow : public QObject {
public:
    // Ids of the window messages received, in arrival order; the parameter test compares only the
    // last two entries.
    QList<int> messages;
    // Window messages are recorded and consumed by returning true; any other event goes to QObject
    // so ordinary object events still work.
    bool event(QEvent* event) override
    {
        if (const WindowMessage* message = AsWindowMessage(event)) {
            messages.append(message->id());
            return true;
        }
        return QObject::event(event);
    }
};

// Each test starts with two simulated nodes at MAC 5 and 12 behind a pseudo-terminal front end,
// and a network document configured to reach them through the serial driver.
class HostBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted prompt becomes current before the network can ask anything, so every
        // question is recorded and answered by the script instead of waiting on a user.
        UserPrompt::setCurrent(&prompt);
        simulated.addNode(SpeedNode(5, 1, 0x11));
        simulated.addNode(SpeedNode(12, 0x123, 0x456));
        pty.emplace(simulated, false);
        network.ReleasePauseMs = 0;
        network.DriverFile = SerialDriverFile();
        // The driver configuration is the pty's slave path plus a fixed suffix; the first test
        // checks that going online leaves this string unchanged.
        network.DriverConfig = pty->slavePath() + QStringLiteral(",63,2");
    }
    void TearDown() override
    {
        // The driver is released before the prompt is cleared, because going offline can still
        // post messages that reach the prompt.
        network.ReleaseDriver();
        UserPrompt::setCurrent(nullptr);
        // RequestTimeLimitMs is static and outlives the fixture; the busy-parameter test sets it
        // to 0, so it is put back here for later tests.
        TDevParameterClass::RequestTimeLimitMs = 10000;
    }
    // Goes online; the confirmation is answered with OK, so the browse runs to its end.
    void goOnlineAndBrowse()
    {
        // The callback returns 0 for whatever driver list it receives, so choosing a driver needs
        // no user input.
        network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
        ASSERT_NE(network.DriverHandle(), 0u);
        // Going online is asynchronous; the first test ties the end of the browse to the 64th
        // answer, so both conditions are polled.
        ASSERT_TRUE(WaitFor([&] { return network.IsOnline() && network.WhoAnswers == 64; }));
        // Node 5 exists in the simulation, so after the browse the document has a device there,
        // either one already placed or one the browse added.
        ASSERT_NE(network.DeviceAt(5), nullptr);
    }
    // A new parameter is built on each call and bound to the device at 5, so no request state
    // carries over from one case to the next; goOnlineAndBrowse must run first or SetDevice gets
    // null.
    std::unique_ptr<TDevParameterClass> speedParameter()
    {
        const QByteArrayList fields = {"0",     "",    "", "0x0000", "0xC7", "2",
                                       "Speed", "rpm", "", "0",      "1000", "1"};
        auto parameter = std::make_unique<TDevParameterClass>(fields, QByteArrayList(), 1);
        parameter->SetDevice(network.DeviceAt(5));
        return parameter;
    }
    bool waitForReply(const TDevParameterClass& parameter)
    {
        // Gray means a request is still outstanding; any other colour means a reply, an error or a
        // timeout has been handled.
        return WaitFor([&] { return parameter.GetStateColour() != StateColour::Gray; });
    }

    ScriptedPrompt prompt;
    SimNetwork simulated;
    std::optional<PtyFrontEnd> pty;
    TDeviceNetWork network;
    NotifyWindow window;
};

TEST_F(HostBindingTest, GoingOnlineBrowsesAndMatchesTheDocument)
{
    // Already placed: the node at 5 as it is, another product at 12, nothing at 7.
    network.AddDevice(5, 1, 2, 0x11, 2, QString());
    // A node answers at 12, but its product code differs from this entry's, so the browse marks
    // the entry not responding instead of replacing it.
    network.AddDevice(12, 0x123, 2, 0x999, 2, QString());
    // No simulated node exists at 7, so this entry also ends up marked not responding.
    network.AddDevice(7, 1, 2, 0x11, 2, QString());
    QStringList panel0;
    QList<int> positions;
    // Only panel 0 texts are collected; going online must produce exactly one of them.
    QObject::connect(&network, &TDeviceNetWork::statusPanelChanged,
                     [&](int panel, const QString& text) {
                         if (panel == 0) panel0.append(text);
                     });
    // Positions are recorded in order to check the bar's start at 1, its pass through 63 and its
    // reset to 0.
    QObject::connect(&network, &TDeviceNetWork::progressChanged,
                     [&](const QString&, int, int position) { positions.append(position); });

    goOnlineAndBrowse();

    EXPECT_EQ(network.DriverConfig, pty->slavePath() + QStringLiteral(",63,2"));
    EXPECT_EQ(panel0, QStringList{QStringLiteral("Network Online")});
    EXPECT_TRUE(prompt.texts().contains(
        QStringLiteral("Network connection established, press OK to update network!")));
    EXPECT_FALSE(network.Browsing);
    EXPECT_EQ(positions.first(), 1);
    EXPECT_EQ(positions.contains(63), true);
    EXPECT_EQ(positions.last(), 0);  // hidden with the 64th answer
    EXPECT_FALSE(network.DeviceAt(5)->NotResponding);
    EXPECT_TRUE(network.DeviceAt(12)->NotResponding);
    EXPECT_TRUE(network.DeviceAt(7)->NotResponding);
    // Three devices remain: the browse added nothing for the mismatched node at 12 and removed
    // nothing for the missing one at 7.
    EXPECT_EQ(network.Devices().size(), 3u);

    // Going offline: the missing marks go, the driver is unloaded and the status says so.
    network.ReleaseDriver();
    // The release finishes asynchronously, so the offline status is polled before the driver
    // handle and module are checked.
    ASSERT_TRUE(WaitFor([&] { return network.NetworkStatus() == CORVIX_NET_OFFLINE; }));
    EXPECT_EQ(network.DriverModule(), nullptr);
    EXPECT_EQ(network.DriverHandle(), 0u);
    // Going offline clears the not-responding marks that the browse left behind.
    EXPECT_FALSE(network.DeviceAt(7)->NotResponding);
    EXPECT_EQ(panel0.last(), QStringLiteral("Network Offline"));
}

// With an empty document, each answering node is added with the identity its simulated node
// reports.
TEST_F(HostBindingTest, BrowseAddsNodesToAnEmptyDocument)
{
    goOnlineAndBrowse();
    ASSERT_NE(network.DeviceAt(12), nullptr);
    EXPECT_EQ(network.DeviceAt(12)->VendorCode, 0x123);
    EXPECT_EQ(network.DeviceAt(12)->ProductCode, 0x456);
    EXPECT_EQ(network.DeviceAt(12)->MajorRevision, 2);
    EXPECT_EQ(network.Devices().size(), 2u);
}

TEST_F(HostBindingTest, ParameterReadAndWriteOutcomes)
{
    goOnlineAndBrowse();
    // Each case sets the simulator's error status for the reply, the button queued for any
    // question, and the expected colour, request result, device state and question prefix.
    struct Case {
        const char* name;
        bool write;
        std::optional<std::uint8_t> errorStatus;
        std::optional<PromptButton> answer;
        bool suppress;
        StateColour colour;
        RequestResult result;
        bool deviceResponding;
        const char* question;  // empty: none asked
    };
    const Case cases[] = {
        {"read", false, {}, {}, false, StateColour::Navy, RequestResult::Done, true, ""},
        {"write", true, {}, {}, false, StateColour::Navy, RequestResult::Done, true, ""},
        {"read error, retry", false, 0x14, PromptButton::Retry, false, StateColour::Navy,
         RequestResult::Retry, true, "Error reading parameter: 1\r\nAttribute not supported"},
        {"read error, ignore", false, 0x14, PromptButton::Ignore, false, StateColour::Red,
         RequestResult::Ignore, true, "Error reading parameter: 1\r\nAttribute not supported"},
        {"read error, ignore all", false, 0x14, PromptButton::IgnoreAll, false, StateColour::Red,
         RequestResult::IgnoreAll, true, "Error reading parameter: 1\r\nAttribute not supported"},
        {"read error, cancel", false, 0x14, PromptButton::Cancel, false, StateColour::Red,
         RequestResult::Stop, true, "Error reading parameter: 1\r\nAttribute not supported"},
        {"read error, suppressed",
         false,
         0x14,
         {},
         true,
         StateColour::Red,
         RequestResult::Done,
         true,
         ""},
        {"write error, cancel", true, 0x0E, PromptButton::Cancel, false, StateColour::Red,
         RequestResult::Stop, false, "Error during write of parameter: 1\r\n"},
        {"write error, ignore", true, 0x0E, PromptButton::Ignore, false, StateColour::Red,
         RequestResult::Ignore, true, "Error during write of parameter: 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional makes the simulated node reply without an error.
        simulated.networkFaults.errorStatus = c.errorStatus;
        network.DeviceAt(5)->SetNotResponding(true);  // shows which outcomes clear it
        // A fresh prompt for each case, so texts() holds only this case's question; the fixture
        // prompt is restored at the end of the loop.
        ScriptedPrompt local;
        UserPrompt::setCurrent(&local);
        if (c.answer) local.queueButton(*c.answer);
        auto parameter = speedParameter();
        parameter->SetSuppressErrorDialog(c.suppress);
        if (c.write) {
            // Successful writes store 300 in the simulated node, and the read after the loop
            // expects that value back.
            parameter->SetFromUserText(QStringLiteral("300"));
            parameter->WriteToDevice(&window, &network.Channel());
        } else {
            parameter->ReadFromDevice(&window, &network.Channel());
        }
        // A failed wait aborts the test rather than leaving a busy parameter for the next case.
        ASSERT_TRUE(waitForReply(*parameter));
        EXPECT_EQ(parameter->GetStateColour(), c.colour);
        EXPECT_EQ(parameter->GetRequestResult(), c.result);
        EXPECT_EQ(network.DeviceAt(5)->NotResponding, !c.deviceResponding);
        // The first character is tested, so an empty question string means no question may be
        // asked.
        if (*c.question) {
            ASSERT_EQ(local.texts().size(), 1);
            EXPECT_TRUE(local.texts().first().startsWith(QString::fromLatin1(c.question)))
                << local.texts().first().toStdString();
        } else {
            EXPECT_TRUE(local.texts().isEmpty());
        }
        // The request must not turn on error suppression on its own; only the suppressed case may
        // report it as on.
        EXPECT_FALSE(parameter->SuppressErrorDialog() && !c.suppress);
        UserPrompt::setCurrent(&prompt);
    }
    // The value read and the value written travel as the device keeps them.
    simulated.networkFaults.errorStatus.reset();
    auto parameter = speedParameter();
    parameter->ReadFromDevice(&window, &network.Channel());
    ASSERT_TRUE(waitForReply(*parameter));
    EXPECT_EQ(parameter->GetDisplayValue(), QStringLiteral("300"));
    EXPECT_TRUE(parameter->Synchronized());
    EXPECT_FALSE(parameter->Saved());
    // Window messages are posted, so the event loop must run before the list is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages.mid(window.messages.size() - 2),
              (QList<int>{ParameterRequestSentMessage, ParameterReplyHandledMessage}));
}

TEST_F(HostBindingTest, UnansweredRequestsKeepTheParameterBusyOnlyForAWhile)
{
    goOnlineAndBrowse();
    auto parameter = speedParameter();
    // Dropped replies keep the request outstanding for as long as the test needs.
    simulated.networkFaults.dropReplies = true;
    parameter->ReadFromDevice(&window, &network.Channel());
    EXPECT_EQ(parameter->GetStateColour(), StateColour::Gray);
    EXPECT_TRUE(parameter->RequestUnderWay());
    QCoreApplication::processEvents();
    // The baseline count of sent requests, so the repeated read below can be shown to send
    // nothing.
    const int sent = int(window.messages.count(ParameterRequestSentMessage));
    parameter->ReadFromDevice(&window, &network.Channel());  // still under way: nothing is sent
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages.count(ParameterRequestSentMessage), sent);

    // A request that never comes back does not lock the parameter for good.
    TDevParameterClass::RequestTimeLimitMs = 0;
    simulated.networkFaults.dropReplies = false;
    parameter->ReadFromDevice(&window, &network.Channel());
    ASSERT_TRUE(waitForReply(*parameter));
    EXPECT_EQ(parameter->GetStateColour(), StateColour::Navy);
}

TEST_F(HostBindingTest, RequestToAnAbsentNodeMarksItNotResponding)
{
    goOnlineAndBrowse();
    network.AddDevice(30, 1, 2, 0x11, 2, QString());  // placed, but nothing answers at 30
    auto parameter = speedParameter();
    parameter->SetDevice(network.DeviceAt(30));
    parameter->ReadFromDevice(&window, &network.Channel());
    // A longer wait than the default, since this outcome depends on the request getting no answer
    // at all.
    ASSERT_TRUE(WaitFor([&] { return parameter->GetStateColour() != StateColour::Gray; }, 8000));
    EXPECT_EQ(parameter->GetStateColour(), StateColour::Red);
    EXPECT_EQ(parameter->GetRequestResult(), RequestResult::Stop);
    EXPECT_TRUE(network.DeviceAt(30)->NotResponding);
}

TEST_F(HostBindingTest, MacIdChangeOnline)
{
    goOnlineAndBrowse();
    TDeviceNetDevice* device = network.DeviceAt(5);

    // Refused before anything is sent: another device's address, and one outside 0..63.
    device->ChangeMacId(&window, 12);
    device->ChangeMacId(&window, 64);
    // The predicate is never true, so this is just a fixed 300 ms pause.
    WaitFor([] { return false; }, 300);  // a reply would have come by now
    EXPECT_EQ(device->MacId, 5);
    EXPECT_NE(simulated.node(5), nullptr);

    // A successful change moves the device to its new key in the document and the node in the
    // simulator.
    device->ChangeMacId(&window, 9);
    ASSERT_TRUE(WaitFor([&] { return device->MacId == 9; }));
    EXPECT_EQ(network.DeviceAt(9), device);
    EXPECT_EQ(network.DeviceAt(5), nullptr);
    EXPECT_NE(simulated.node(9), nullptr);

    // The injected error status makes the device reject the change; the expected message text is
    // checked below.
    simulated.networkFaults.errorStatus = 0x09;
    device->ChangeMacId(&window, 20);
    ASSERT_TRUE(WaitFor([&] { return !prompt.texts().filter("MAC-ID").isEmpty(); }));
    EXPECT_EQ(
        prompt.texts().filter("MAC-ID").first().toStdString(),
        "Error setting new MAC-ID :  Invalid attribute value: Invalid attribute data detected");
    // After the refusal, the device keeps the MAC id from the last successful change.
    EXPECT_EQ(device->MacId, 9);
}

TEST_F(HostBindingTest, SilentAdapterTakesTheNetworkOffline)
{
    goOnlineAndBrowse();
    // The adapter stops answering; the network has up to 10 s to detect this and go offline.
    simulated.silentAdapter = true;
    ASSERT_TRUE(WaitFor([&] { return network.NetworkStatus() == CORVIX_NET_OFFLINE; }, 10000));
    EXPECT_TRUE(prompt.texts().contains(
        QStringLiteral("Connection to interface timed out, check cable and power!")));
    EXPECT_EQ(network.DriverModule(), nullptr);
    EXPECT_EQ(network.DriverFile, SerialDriverFile());  // kept for going online again
}

TEST_F(HostBindingTest, DriverListOffersTheSerialDriver)
{
    const QList<DriverListEntry> drivers = ListDrivers(QStringLiteral(CORVIX_BIN_DIR "/Drivers"));
    // The match compares only the last path part, from the final '/' on, so the folder the list
    // reports does not matter.
    const auto serial = std::find_if(drivers.begin(), drivers.end(), [](const auto& entry) {
        return entry.file.endsWith(SerialDriverFile().mid(SerialDriverFile().lastIndexOf(u'/')));
    });
    ASSERT_NE(serial, drivers.end());
    EXPECT_EQ(serial->caption,
              QStringLiteral("Velmora Corvix DeviceNet RS232 Interface - Ver:1.5"));
    EXPECT_TRUE(serial->hint().startsWith(QStringLiteral("Select this driver")));
}

}  // namespace
