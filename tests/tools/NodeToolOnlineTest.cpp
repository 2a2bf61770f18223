// The node setup tool as the program runs it: the tool library loaded from Tools/, Run called
// with a session of the real serial driver to the simulated adapter on a pseudo-terminal.
#include "app/ToolHost.h"
#include "base/SharedLibrary.h"
#include "core/PtyFrontEnd.h"
#include "nodesetup/CNodeCommissioningDlg.h"
#include "nodesetup/NodeStatusText.h"
#include "support/DriverHost.h"
#include "support/SimulatedNodes.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <optional>

using namespace corvix;
using corvix::test::WaitFor;

namespace {

const QString ToolsFolder = QStringLiteral(CORVIX_BIN_DIR "/Tools");
const QString Title = QStringLiteral("Node Commissioning");

QDialog* OpenToolWindow()
{
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return window != nullptr && window->windowTitle() == Title ? window : nullptr;
}

QString Text(QDialog& window, const char* label)
{
    return window.findChild<QLabel*>(QString::fromLatin1(label))->text();
}

class NodeToolOnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tool.isLoaded()) << tool.errorString().toStdString();
        ASSERT_NE(run, nullptr);
        sim::SimNode node = test::IdentityNode(5);
        node.dataRate = 2;
        network.addNode(node);
        network.addNode(test::IdentityNode(12));
        pty.emplace(network, false);
        pty->adapter().log = [this](const QString&) { ++requestsSeen; };
        handle = driver.open(pty->slavePath().toLocal8Bit() + ",63,2", host.status.address());
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(WaitFor([&] { return host.statuses.contains(CORVIX_NET_ONLINE); }));
    }
    void TearDown() override
    {
        if (handle != 0) driver.close(handle);
    }

    // Runs the tool for the node at mac as the Tools menu does; `act` works the window while it
    // is open, then the user closes it. False when no window came. The user starts once the
    // node has seen the window's `opening` reads: until then the tool is inside the driver,
    // which holds a request while the one before is open.
    bool RunTool(uint32_t mac, const std::function<void(QDialog&)>& act, void* module = nullptr,
                 int opening = 2)
    {
        bool shown = false;
        // Owned here, so it cannot fire after a Run that showed nothing has returned.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QDialog* window = OpenToolWindow();
            if (window == nullptr || requestsSeen < opening) return;
            user.stop();
            shown = true;
            act(*window);
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Close")) button->click();
        });
        user.start(10);
        requestsSeen = 0;
        run(handle, module != nullptr ? module : driver.library.nativeHandle(), mac);
        return shown;
    }
    static void WaitForReads(QDialog& window)
    {
        EXPECT_TRUE(WaitFor([&] { return !Text(window, "CurrentDataRate").isEmpty(); }));
    }
    static void Apply(QDialog& window, const char* button)
    {
        window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    static void AwaitMessage(QDialog& window, const QString& message)
    {
        EXPECT_TRUE(WaitFor([&] { return Text(window, "Messages") == message; }))
            << Text(window, "Messages").toStdString();
    }

    SharedLibrary tool{ToolsFolder + QStringLiteral("/NodeSetupTool") +
                       SharedLibrary::fileMask().mid(1)};
    CorvixToolRunFn run = tool.function<CorvixToolRunFn>(CORVIX_EXPORT_TOOL_RUN);
    test::DriverLibrary driver{QStringLiteral(CORVIX_BIN_DIR "/Drivers/SerialAdapterDriver")};
    test::RecordingHost host;
    sim::SimNetwork network;
    std::optional<sim::PtyFrontEnd> pty;
    CorvixDriverHandle handle = 0;
    int requestsSeen = 0;
};

TEST_F(NodeToolOnlineTest, TheToolsMenuOffersIt)
{
    EXPECT_TRUE(FindTools(ToolsFolder).contains(Title));
}

TEST_F(NodeToolOnlineTest, ReadsTheNodeAndChangesItsDataRate)
{
    ASSERT_TRUE(RunTool(5, [&](QDialog& window) {
        WaitForReads(window);
        EXPECT_EQ(Text(window, "CurrentAddress"), QStringLiteral("5"));
        EXPECT_EQ(Text(window, "CurrentDataRate"), QStringLiteral("500 kbps"));
        auto* rate = window.findChild<QComboBox*>(QStringLiteral("NewDataRate"));
        rate->setCurrentIndex(1);
        Q_EMIT rate->activated(1);
        Apply(window, "DataRateApply");
        AwaitMessage(window, QStringLiteral("Success"));
        EXPECT_EQ(Text(window, "CurrentDataRate"), QStringLiteral("250 kbps"));
    }));
    EXPECT_EQ(network.node(5)->dataRate, 1);
}

TEST_F(NodeToolOnlineTest, ChangesTheAddressAndTheNodeAnswersThere)
{
    ASSERT_TRUE(RunTool(5, [&](QDialog& window) {
        WaitForReads(window);
        window.findChild<QSpinBox*>(QStringLiteral("NewAddress"))->setValue(20);
        Apply(window, "AddressApply");
        AwaitMessage(window, QStringLiteral("Success"));
        EXPECT_EQ(Text(window, "CurrentAddress"), QStringLiteral("20"));
    }));
    EXPECT_EQ(network.node(5), nullptr);
    ASSERT_TRUE(RunTool(20, [&](QDialog& window) {
        WaitForReads(window);
        EXPECT_EQ(Text(window, "CurrentAddress"), QStringLiteral("20"));
        EXPECT_EQ(Text(window, "CurrentDataRate"), QStringLiteral("500 kbps"));
    }));
}

TEST_F(NodeToolOnlineTest, TheNodesRefusalIsShown)
{
    ASSERT_TRUE(RunTool(5, [&](QDialog& window) {
        WaitForReads(window);
        // Another node sits at 12: the node keeps its address.
        window.findChild<QSpinBox*>(QStringLiteral("NewAddress"))->setValue(12);
        Apply(window, "AddressApply");
        AwaitMessage(window, nodesetup::NodeGeneralStatusText(0x10));
        EXPECT_EQ(Text(window, "CurrentAddress"), QStringLiteral("5"));
        EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("AddressApply"))->isEnabled());
    }));
    EXPECT_NE(network.node(5), nullptr);
}

TEST_F(NodeToolOnlineTest, ASilentNodeEndsWithAMessage)
{
    network.nodeFaults[5].dropReplies = true;
    nodesetup::CNodeCommissioningDlg window(handle, driver.request, 5, nullptr, 300);
    window.show();
    // The serial driver holds the second read until it gives up the first (seconds later),
    // letting events run meanwhile: the window's own time limit still ends the wait for the
    // user.
    QElapsedTimer clock;
    qint64 toldAfterMs = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (toldAfterMs < 0 && window.findChild<QLabel*>(QStringLiteral("Messages"))->text() ==
                                   QStringLiteral("Device timed out"))
            toldAfterMs = clock.elapsed();
    });
    watch.start(10);
    clock.start();
    window.OnInitDialog();
    EXPECT_TRUE(WaitFor([&] { return !window.Waiting(0x105) && !window.Waiting(0x205); }));
    EXPECT_GE(toldAfterMs, 0);
    EXPECT_LT(toldAfterMs, 3000);
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("AddressApply"))->isEnabled());
}

TEST_F(NodeToolOnlineTest, RepliesAfterTheWindowClosedDoNoHarm)
{
    network.nodeFaults[5].delayMs = 200;
    ASSERT_TRUE(RunTool(5, [](QDialog&) {}));
    // The tool's two reads are answered before this one, after its window has gone.
    host.replies.clear();
    driver.request(handle, 1, 5, "20 01 24 01 30 01", CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, 0,
                   nullptr, host.reply.address());
    EXPECT_TRUE(WaitFor([&] { return !host.replies.isEmpty(); }));
}

TEST_F(NodeToolOnlineTest, WithoutADriverLibraryNothingIsShownOrSent)
{
    // Run returns at once: a window would hold this call until the user closed it.
    QTimer user;
    bool shown = false;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QDialog* window = OpenToolWindow()) {
            shown = true;
            window->reject();
        }
    });
    user.start(10);
    run(handle, nullptr, 5);
    user.stop();
    EXPECT_FALSE(shown);

    // A library that is no driver: the window opens with its start values and sends nothing.
    ASSERT_TRUE(RunTool(
        5,
        [&](QDialog& window) {
            EXPECT_EQ(Text(window, "CurrentAddress"), QStringLiteral("0"));
            window.findChild<QSpinBox*>(QStringLiteral("NewAddress"))->setValue(9);
            EXPECT_FALSE(
                window.findChild<QPushButton*>(QStringLiteral("AddressApply"))->isEnabled());
        },
        tool.nativeHandle(), 0));
    EXPECT_EQ(requestsSeen, 0);
}

}  // namespace
