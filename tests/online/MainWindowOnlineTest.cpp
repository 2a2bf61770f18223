// The main window end to end: a new network goes online through the real serial driver on the
// simulated adapter, the browse fills the bus view's document, and the network goes offline.
#include "app/ui/MainForm.h"
#include "base/ScriptedPrompt.h"
#include "core/PtyFrontEnd.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "online/SimulatedSerialLine.h"
#include "support/SimulatedNodes.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

using namespace corvix;
using namespace corvix::sim;
using corvix::test::IdentityNode;
using corvix::test::SerialDriverFile;
using corvix::test::WaitFor;

TEST(MainWindowOnline, NewNetworkGoesOnlineBrowsesAndGoesOffline)
{
    ScriptedPrompt prompt;  // answers the "press OK to update network" question with OK
    UserPrompt::setCurrent(&prompt);
    const QString savedCurrent = QDir::currentPath();
    SimNetwork simulated;
    // Vendor 1313 has no library files for products 21 and 22.
    simulated.addNode(IdentityNode(5, 1313, 21));
    simulated.addNode(IdentityNode(9, 1313, 22));
    PtyFrontEnd pty(simulated, false);
    QTemporaryDir appFolder;
    {
        Tcontform form(appFolder.path());
        form.resize(1000, 700);
        form.show();
        form.Startup({});
        form.commands().newNetwork->trigger();
        ASSERT_FALSE(form.NetworkWindows().isEmpty());
        TDeviceNetWork& network = form.NetworkWindows().last()->Network();
        network.ReleasePauseMs = 0;
        network.DriverFile = SerialDriverFile();
        network.DriverConfig = pty.slavePath() + QStringLiteral(",63,2");

        const QString offlineCaption = form.commands().goOnline->text();
        form.commands().goOnline->trigger();
        ASSERT_TRUE(WaitFor([&] { return network.IsOnline() && network.WhoAnswers == 64; }, 15000))
            << prompt.texts().join(u'|').toStdString();
        ASSERT_TRUE(WaitFor([&] { return network.DeviceAt(5) && network.DeviceAt(9); }));
        EXPECT_TRUE(network.DeviceAt(5)->WithoutEds);  // no library file for these identities
        EXPECT_EQ(network.DeviceAt(7), nullptr);
        EXPECT_NE(form.commands().goOnline->text(), offlineCaption);
        EXPECT_TRUE(form.commands().update->isEnabled());
        EXPECT_EQ(form.NetworkWindows().last()->ConnectionStateText(), "Network Online");

        // "+" in the network window goes online again, as Go Online does: a new session.
        QList<uint32_t> states;
        const auto watch = QObject::connect(&network, &TDeviceNetWork::connectionStateChanged,
                                            [&] { states.append(network.NetworkStatus()); });
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
        QApplication::sendEvent(form.NetworkWindows().last(), &plus);
        EXPECT_TRUE(WaitFor([&] { return states.size() >= 2 && network.IsOnline(); }, 15000));
        EXPECT_EQ(states.value(0), uint32_t(CORVIX_NET_OFFLINE));
        QObject::disconnect(watch);
        ASSERT_TRUE(WaitFor([&] { return !network.Browsing; }, 15000));

        // Upload from Network reads the whole network, with its progress window on top.
        form.commands().upload->trigger();
        EXPECT_FALSE(network.TransferIdle());
        EXPECT_NE(form.NetworkWindows().last()->ProgressForm(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return network.TransferIdle(); }, 15000));
        EXPECT_TRUE(network.UploadedInSession);

        form.commands().goOnline->trigger();
        ASSERT_TRUE(WaitFor([&] { return !network.IsOnline(); }));
        EXPECT_EQ(form.commands().goOnline->text(), offlineCaption);
        EXPECT_EQ(form.NetworkWindows().last()->ConnectionStateText(), "Network Offline");
        EXPECT_NE(network.DeviceAt(5), nullptr);  // the browsed devices stay in the document
    }
    UserPrompt::setCurrent(nullptr);
    QDir::setCurrent(savedCurrent);
}
