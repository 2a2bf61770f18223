// The network's driver binding without a network behind it: the driver list, binding failures
// and the handling of every status a driver reports.
#include "base/ScriptedPrompt.h"
#include "base/SharedLibrary.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace corvix;
using corvix::test::WaitFor;

namespace {

// Folder of the scripted test driver, given by the build through CORVIX_TEST_DRIVER_DIR.
const QString TestDriverFolder = QStringLiteral(CORVIX_TEST_DRIVER_DIR);
// mid(1) drops the first character of the library file mask, leaving the platform suffix. A mask
// of *.so, for example, would give ScriptedTestDriver.so.
const QString TestDriverName =
    QStringLiteral("ScriptedTestDriver") + SharedLibrary::fileMask().mid(1);
const QString TestDriver = TestDriverFolder + u'/' + TestDriverName;

// A network with no driver bound, plus a scripted prompt and records of the panel 0 texts and of
// the connection state signals.
class DriverBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        // Set to zero in every network built here, so no release pause is waited out during the
        // tests.
        network.ReleasePauseMs = 0;
        QObject::connect(&network, &TDeviceNetWork::statusPanelChanged,
                         [this](int panel, const QString& text) {
                             // Only panel 0 is recorded here. The test that needs panel 2 connects
                             // to it separately.
                             if (panel == 0) panel0.append(text);
                         });
        QObject::connect(&network, &TDeviceNetWork::connectionStateChanged,
                         [this] { ++connectionChanges; });
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    ScriptedPrompt prompt;
    TDeviceNetWork network;
    QStringList panel0;
    int connectionChanges = 0;
};

// Each status goes straight to HandleNetworkStatus, with a driver path that does not exist. The
// test checks the panel 0 text, the messages asked, the online state and the number of connection
// signals. A second call checks that a repeated status is ignored.
TEST_F(DriverBindingTest, EveryStatusAsTheNetworkShowsIt)
{
    const QString busOff = QStringLiteral("Master Online - Bus off error!");
    const QString timedOut =
        QStringLiteral("Connection to interface timed out, check cable and power!");
    struct Case {
        uint32_t status;
        QStringList panel;
        QStringList questions;  // without a driver, a browse after OK finds no library
        bool online;
        int connectionChanges;
    };
    // Statuses 4 and 64 leave the network online and then try to browse. Nothing loads from
    // /x/driver.so, hence the extra "DLL not found..." message. Status 1285 is the only one
    // expected to clear the driver file and its settings, and status 7 is expected to show, ask
    // and signal nothing.
    const Case cases[] = {
        {4,
         {QStringLiteral("Network Online")},
         {QStringLiteral("Network connection established, press OK to update network!"),
          QStringLiteral("DLL not found...")},
         true,
         1},
        {8, {busOff}, {QStringLiteral("Bus off error!")}, false, 1},
        {16,
         {QStringLiteral("Master Online - Duplicate MAC-ID failure!")},
         {QStringLiteral("Duplicate MAC-ID failure!")},
         false,
         1},
        {32, {QStringLiteral("Network Offline")}, {}, false, 1},
        {64,
         {QStringLiteral("Master Online - No network power!")},
         {QStringLiteral("No network power!"), QStringLiteral("DLL not found...")},
         true,
         1},
        {256,
         {QStringLiteral("Master Online - Unknown network error!")},
         {QStringLiteral("Unknown network error!")},
         false,
         1},
        {512, {timedOut}, {timedOut}, false, 1},
        {1285, {}, {}, false, 1},
        {7, {}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A fresh prompt and a fresh network for each case, so messages and state from one status
        // cannot leak into the next.
        ScriptedPrompt local;
        UserPrompt::setCurrent(&local);
        TDeviceNetWork fresh;
        fresh.ReleasePauseMs = 0;
        // A driver path that does not exist, so no follow-up step can load anything.
        fresh.DriverFile = QStringLiteral("/x/driver.so");
        fresh.DriverConfig = QStringLiteral("COM1,63,2");
        QStringList panel;
        int changes = 0;
        QObject::connect(&fresh, &TDeviceNetWork::statusPanelChanged,
                         [&](int index, const QString& text) {
                             if (index == 0) panel.append(text);
                         });
        QObject::connect(&fresh, &TDeviceNetWork::connectionStateChanged, [&] { ++changes; });
        fresh.HandleNetworkStatus(c.status);
        EXPECT_EQ(panel, c.panel);
        EXPECT_EQ(local.texts(), c.questions);
        EXPECT_EQ(fresh.IsOnline(), c.online);
        EXPECT_EQ(changes, c.connectionChanges);
        // Only status 1285 is expected to empty the stored driver file and its settings.
        EXPECT_EQ(fresh.DriverFile.isEmpty(), c.status == 1285);
        EXPECT_EQ(fresh.DriverConfig.isEmpty(), c.status == 1285);

        // The same status again shows and changes nothing.
        fresh.HandleNetworkStatus(c.status);
        EXPECT_EQ(panel, c.panel);
        EXPECT_EQ(local.texts(), c.questions);
        EXPECT_EQ(changes, c.connectionChanges);
    }
}

TEST_F(DriverBindingTest, StatusMessagesArriveThroughTheEventLoopAndClearMissingMarks)
{
    // The device is marked as not responding so that the test can see the offline status clear
    // that mark.
    network.AddDevice(3, 1, 2, 3, 1, QString());
    network.DeviceAt(3)->SetNotResponding(true);
    PostNetworkStatus(&network, 0x10000u | CORVIX_NET_OFFLINE);  // only the low 16 bits count
    // PostNetworkStatus only queues the status. It is handled once the event loop runs, so the
    // test polls until the network reports offline.
    ASSERT_TRUE(WaitFor([&] { return network.NetworkStatus() == CORVIX_NET_OFFLINE; }));
    EXPECT_FALSE(network.DeviceAt(3)->NotResponding);
}

// ListDrivers finds drivers in subfolders and keeps only libraries that load as drivers. Each
// driver is paired with a png of the same base name next to it.
TEST_F(DriverBindingTest, DriverListKeepsOnlyDrivers)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    const QString driver =
        folder.filePath(QStringLiteral("sub/a") + SharedLibrary::fileMask().mid(1));
    // Builds a real copy of the test driver in a subfolder, a file with the library suffix that is
    // not a library, and an empty icon beside the driver.
    ASSERT_TRUE(QFile::copy(TestDriver, driver));
    QFile garbage(folder.filePath(QStringLiteral("broken") + SharedLibrary::fileMask().mid(1)));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a library");
    garbage.close();
    QFile icon(folder.filePath(QStringLiteral("sub/a.png")));
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.close();

    const QList<DriverListEntry> drivers = ListDrivers(folder.path());
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers[0].file, driver);
    EXPECT_FALSE(drivers[0].caption.isEmpty());
    EXPECT_EQ(drivers[0].iconFile, folder.filePath(QStringLiteral("sub/a.png")));

    // Choosing it: the driver is bound and asked to set up without settings.
    network.DriverFolder = folder.path();
    // The chooser gets the offered list and returns a 1-based place in it. With one entry,
    // returning size() picks that entry.
    network.ConfigureDriver([](const QList<DriverListEntry>& offered) { return offered.size(); });
    EXPECT_EQ(network.DriverFile, driver);
    ASSERT_NE(network.DriverModule(), nullptr);
    // Setting up after a choice starts with empty settings, and no message is shown.
    EXPECT_TRUE(network.DriverConfig.isEmpty());
    EXPECT_TRUE(prompt.texts().isEmpty());

    // Cancel, or an answer outside the list, changes nothing.
    for (int answer : {0, -1, 2}) {
        network.ConfigureDriver([answer](const QList<DriverListEntry>&) { return answer; });
        EXPECT_EQ(network.DriverFile, driver);
        EXPECT_NE(network.DriverModule(), nullptr);
    }

    // A library that does not load.
    network.DriverFile = garbage.fileName();
    // A file that is not a library gets the load error message, leaves no driver bound and keeps
    // the stored file name.
    network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral("The driver was prevented from loaded due to errors")});
    EXPECT_EQ(network.DriverModule(), nullptr);
    EXPECT_EQ(network.DriverFile, garbage.fileName());

    // A driver file that is gone opens the driver choice instead.
    network.DriverFile = folder.filePath(QStringLiteral("gone.so"));
    bool asked = false;
    // A driver file that no longer exists makes GoOnline call the chooser instead of trying to
    // load it.
    network.GoOnline([&](const QList<DriverListEntry>&) {
        asked = true;
        return 0;
    });
    EXPECT_TRUE(asked);
}

// Starting from a saved network, binding a driver marks the network modified only when the driver
// file or its settings really change.
TEST_F(DriverBindingTest, ADriverFileOrSettingsChangeMarksTheNetworkModified)
{
    // Settings for the scripted driver. The second case appends a settings line, through which the
    // driver hands back COM2,5,1 as its new settings.
    const QString script = QStringLiteral("node|1|1|12|34|2|3|0x99");
    const struct {
        const char* name;
        QString storedFile;
        QString storedConfig;
        bool choose;  // the driver choice instead of going online again
        QString boundConfig;
        bool modified;
    } cases[] = {
        {"settings handed back unchanged", TestDriver, script, false, script, false},
        {"driver hands back other settings", TestDriver, script + "\nsettings|COM2,5,1", false,
         "COM2,5,1", true},
        {"driver named by its file name", TestDriverName, script, false, script, false},
        {"another driver chosen", "/elsewhere/OtherDriver.so", {}, true, {}, true},
        {"same driver chosen again", TestDriver, {}, true, {}, false},
        {"cancelled choice keeps the settings", TestDriver, script, true, script, false},
    };
    // As a worked case, a stored bare file name is looked up in DriverFolder and ends as the full
    // TestDriver path without counting as a change. Moving from /elsewhere/OtherDriver.so to the
    // test driver does count, and the settings end empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDeviceNetWork fresh;
        fresh.ReleasePauseMs = 0;
        fresh.DriverFolder = TestDriverFolder;
        fresh.DriverFile = c.storedFile;
        fresh.DriverConfig = c.storedConfig;
        ASSERT_TRUE(fresh.IsSaved());
        // Returns the 1-based place of the test driver among the offered entries, or 0, the
        // cancel, when it is not offered.
        const auto chooseTestDriver = [](const QList<DriverListEntry>& offered) {
            for (qsizetype i = 0; i < offered.size(); ++i) {
                if (offered[i].file == TestDriver) return int(i + 1);
            }
            return 0;
        };
        if (c.choose) {
            fresh.ConfigureDriver(chooseTestDriver);
        } else {
            fresh.GoOnline([](const QList<DriverListEntry>&) { return 0; });
        }
        // Every case ends with the test driver bound under its full path.
        ASSERT_NE(fresh.DriverModule(), nullptr);
        EXPECT_EQ(fresh.DriverFile, TestDriver);
        EXPECT_EQ(fresh.DriverConfig, c.boundConfig);
        EXPECT_EQ(fresh.IsSaved(), !c.modified);
    }
    // No case may raise a message. On failure the texts are printed to help tell which case did.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_F(DriverBindingTest, ScriptedDriverGoesOnlineWithItsSettingsAndBrowses)
{
    network.DriverFile = TestDriver;
    // Two node lines make the scripted driver report devices at MAC 1 and 5.
    network.DriverConfig = QStringLiteral("node|1|1|12|34|2|3|0x99\nnode|5|1|12|34|2|3|0x98\n");
    bool finished = false;
    QObject::connect(&network, &TDeviceNetWork::browseFinished, [&] { finished = true; });
    // Going online starts a browse, which ends with browseFinished once all 64 MAC ids have
    // answered.
    network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_EQ(network.WhoAnswers, 64);
    EXPECT_NE(network.DeviceAt(1), nullptr);
    EXPECT_NE(network.DeviceAt(5), nullptr);
    EXPECT_EQ(network.Devices().size(), 2u);
    // The settings are still there after going online, and panel 0 saw only the online text.
    EXPECT_FALSE(network.DriverConfig.isEmpty());
    EXPECT_EQ(panel0, QStringList{QStringLiteral("Network Online")});
}

}  // namespace

namespace {

TEST_F(DriverBindingTest, StatusReportsDuringABrowseAndGoingOffline)
{
    // A driver repeating its status in the middle of a browse must not end it: the 64th answer
    // still finishes the browse and takes the progress bar away.
    network.Session().Status = CORVIX_NET_ONLINE;
    network.Browsing = true;
    network.WhoAnswers = 0;
    int finished = 0;
    int lastPosition = -1;
    QObject::connect(&network, &TDeviceNetWork::browseFinished, [&] { ++finished; });
    QObject::connect(&network, &TDeviceNetWork::progressChanged,
                     [&](const QString&, int, int position) { lastPosition = position; });
    // One absent record for each MAC from 0 to 63. At MAC 32 the online status is repeated,
    // halfway through the browse.
    for (uint8_t mac = 0; mac < 64; ++mac) {
        if (mac == 32) {
            network.HandleNetworkStatus(CORVIX_NET_ONLINE);
        }
        network.HandleWhoAnswer(CORVIX_BROWSE_RECORD_ABSENT, &mac);
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(lastPosition, 0);

    // Going offline clears the missing marks before the views hear of it and repaint.
    network.AddDevice(3, 1, 2, 3, 4, QString())->SetNotResponding(true);
    QList<bool> missingWhenTold;
    // Records the mark at the moment each connection signal fires, so the test checks the order:
    // clearing first, then signalling.
    QObject::connect(&network, &TDeviceNetWork::connectionStateChanged,
                     [&] { missingWhenTold.append(network.DeviceAt(3)->NotResponding); });
    network.HandleNetworkStatus(CORVIX_NET_OFFLINE);
    EXPECT_EQ(missingWhenTold, QList<bool>{false});
}

}  // namespace

namespace {

// A driver chosen while online is held. The offline status then binds it and clears the panel 2
// hint.
TEST_F(DriverBindingTest, ADriverChosenWhileOnlineIsSetUpOnceTheNetworkIsOffline)
{
    QStringList panel2;
    QObject::connect(&network, &TDeviceNetWork::statusPanelChanged,
                     [&](int panel, const QString& text) {
                         if (panel == 2) panel2.append(text);
                     });
    network.DriverFolder = TestDriverFolder;
    // The online state is set directly on the session, and no driver is bound.
    network.Session().Status = CORVIX_NET_ONLINE;
    network.ConfigureDriver([](const QList<DriverListEntry>& offered) {
        for (qsizetype i = 0; i < offered.size(); ++i) {
            if (offered[i].file == TestDriver) return int(i + 1);
        }
        return 0;
    });
    // Nothing is bound yet, but the user learns why and what to do.
    EXPECT_EQ(network.DriverModule(), nullptr);
    ASSERT_EQ(panel2.size(), 1);
    EXPECT_TRUE(panel2[0].startsWith(QStringLiteral("Go offline to set up the chosen driver")))
        << panel2[0].toStdString();

    // The offline status alone carries out the held choice.
    network.HandleNetworkStatus(CORVIX_NET_OFFLINE);
    EXPECT_NE(network.DriverModule(), nullptr);
    EXPECT_EQ(network.DriverFile, TestDriver);
    EXPECT_EQ(panel2.last(), QString()) << "the hint goes when the network is offline";
}

}  // namespace

namespace {

// A status code only says what kind of fault it is; the driver's own line names the port or
// bridge and what failed, shown below the program's text.
TEST_F(DriverBindingTest, FaultStatusesShowTheDriversLineBelowTheirText)
{
    const QString fault =
        QStringLiteral("No bridge answers at 127.0.0.1:44818: connection refused");
    // The interface timeout releases the driver, while the unknown error leaves it bound.
    const struct {
        uint32_t status;
        QString told;
        bool released;
    } cases[] = {
        {CORVIX_NET_INTERFACE_TIMEOUT,
         QStringLiteral("Connection to interface timed out, check cable and power!\n") + fault,
         true},
        {CORVIX_NET_UNKNOWN_ERROR, QStringLiteral("Unknown network error!\n") + fault, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        ScriptedPrompt told;
        UserPrompt::setCurrent(&told);
        TDeviceNetWork fresh;
        fresh.ReleasePauseMs = 0;
        fresh.DriverFile = TestDriver;
        // Scripts the driver to report the case's status together with the fault text.
        fresh.DriverConfig = QStringLiteral("status|%1\nfault|%2").arg(c.status).arg(fault);
        fresh.GoOnline([](const QList<DriverListEntry>&) { return 0; });
        // The message arrives through the event loop, so the test polls until the first text is
        // there.
        ASSERT_TRUE(WaitFor([&] { return !told.texts().isEmpty(); }));
        EXPECT_EQ(told.texts().first(), c.told);
        EXPECT_EQ(fresh.DriverModule() == nullptr, c.released);
    }
    // Puts the fixture's prompt back, because each case's local prompt is destroyed at the end of
    // its pass.
    UserPrompt::setCurrent(&prompt);
}

}  // namespace
