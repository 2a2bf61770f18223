// The device window as the network window opens it offline: its pages, the device data file
// buttons, help by page and what happens when its device goes away.
#include "NetworkFixtures.h"
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "device/ui/EdsForm.h"
#include "network/ui/BusView.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "support/HelpProbe.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace corvix;
using namespace corvix::test;

namespace {

// MAC ids of the three devices SetUp adds. The cases below expect the IoBlockMac device to show a
// Parameter and an EDS page, the SensorMac device the EDS page alone, and the ScannerMac device
// the scanner pages as well. No device sits at 63.
constexpr int IoBlockMac = 3;
constexpr int SensorMac = 4;
constexpr int ScannerMac = 0;

// Builds a network of three devices over the example library, marks it saved and shows it in a
// network window. Every test reaches the network through that window, which owns it after the
// move.
class DeviceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted prompt is made current before the window exists. File dialogs and messages
        // raised by the code under test then take the queued answers and are recorded for the
        // checks.
        UserPrompt::setCurrent(&prompt);
        auto network = std::make_unique<TDeviceNetWork>(library.path());
        network->AddDevice(IoBlockMac, 1313, 7, 101, 1, QStringLiteral("Belt"));
        network->AddDevice(SensorMac, 1313, 6, 305, 1, QString());
        network->AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        // The network starts as saved, so a later change shows up in IsSaved.
        network->SavedFlag = true;
        // The window takes the network over, and network() reaches it again through Network().
        networkWindow = std::make_unique<TDeviceNetWorkWindow>(std::move(network));
        networkWindow->show();
    }
    // Clears the current prompt so that no pointer to this fixture's destroyed prompt stays
    // current.
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    TDeviceNetWork& network() const { return networkWindow->Network(); }

    // Collects the tab texts in page order, & accelerator marks included, so they can be compared
    // with the expected lists.
    static QStringList tabCaptions(const TDeviceNetDeviceGuiform& window)
    {
        QStringList captions;
        for (int i = 0; i < window.PageControl().count(); ++i) {
            captions.append(window.PageControl().tabText(i));
        }
        return captions;
    }

    // Declared before networkWindow, so they are destroyed after it: the window and its network go
    // while the library folder and the prompt still exist.
    ExampleLibrary library;
    ScriptedPrompt prompt;
    std::unique_ptr<TDeviceNetWorkWindow> networkWindow;
    // Temporary folder for the .dev files written by the save and load test. It goes away with the
    // fixture.
    QTemporaryDir folder;
};

}  // namespace

// Each device gets one window whose tabs follow what the device has. Opening the same MAC id again
// returns that window and restores it from minimized.
TEST_F(DeviceWindowTest, OpensOncePerDeviceWithThePagesItHas)
{
    const struct {
        int macId;
        QStringList captions;
    } cases[] = {
        {IoBlockMac, {"&Parameter", "&EDS"}},
        {SensorMac, {"&EDS"}},  // no parameters, offline: the EDS page alone
        {ScannerMac, {"&Parameter", "&Scanlist", "&Input", "&Output", "&ADR", "&EDS"}},
    };
    for (const auto& c : cases) {
        TDeviceNetDeviceGuiform* window = networkWindow->OpenDeviceWindow(c.macId);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(tabCaptions(*window), c.captions) << c.macId;
        window->showMinimized();
        EXPECT_EQ(networkWindow->OpenDeviceWindow(c.macId), window) << "a second window opened";
        EXPECT_FALSE(window->isMinimized()) << "opening it again brings it back";
        const TDeviceNetDevice& device = *network().DeviceAt(c.macId);
        // The EDS page is found through PageIndex because its tab position differs between
        // devices: 1 for the I/O block, 0 for the sensor, 5 for the scanner.
        auto* eds = qobject_cast<TEDSForm*>(
            window->PageControl().widget(window->PageIndex(DevicePage::Eds)));
        ASSERT_NE(eds, nullptr);
        // The EDS page shows the device's EdsInfo lines joined by newlines, and the user must not
        // be able to edit them.
        EXPECT_EQ(eds->EdsIdInfo().toPlainText(), device.EdsInfo.join(u'\n'));
        EXPECT_TRUE(eds->EdsIdInfo().isReadOnly());
    }
    // The title is "Node ", the MAC id, a blank, the product name, three blanks and the device
    // name. For MAC 3 named Belt it therefore ends in "   Belt".
    EXPECT_EQ(networkWindow->OpenDeviceWindow(IoBlockMac)->windowTitle(),
              QStringLiteral("Node 3 ") + network().DeviceAt(IoBlockMac)->ProductName +
                  QStringLiteral("   Belt"));
    EXPECT_EQ(networkWindow->OpenDeviceWindow(63), nullptr);  // no device there
}

TEST_F(DeviceWindowTest, EnterOpensTheSelectedDevice)
{
    // Return sent to the network window must open the device that is selected in the bus view.
    networkWindow->BusView().SelectMacId(SensorMac);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(networkWindow.get(), &enter);
    // findChildren sees only the windows parented to the network window. Exactly one means Enter
    // opened nothing else.
    const auto windows = networkWindow->findChildren<TDeviceNetDeviceGuiform*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->Device(), network().DeviceAt(SensorMac));
    EXPECT_TRUE(windows.first()->isVisible());
}

TEST_F(DeviceWindowTest, SavesAndLoadsTheDeviceDataFile)
{
    TDeviceNetDevice& device = *network().DeviceAt(IoBlockMac);
    TDeviceNetDeviceGuiform* window = networkWindow->OpenDeviceWindow(IoBlockMac);
    // The queued path answers the save dialog, and fileRequests records how that dialog was asked.
    const QString path = folder.filePath("belt.dev");
    prompt.queueFiles({path});
    window->SaveToFile();
    ASSERT_EQ(prompt.fileRequests().size(), 1);
    EXPECT_EQ(prompt.fileRequests().first().filter, "Saved device data files (*.dev)");
    EXPECT_EQ(prompt.fileRequests().first().defaultSuffix, "dev");
    // The proposed file name is the device name Belt with the dev suffix added.
    EXPECT_EQ(prompt.fileRequests().first().fileName, "Belt.dev");
    ASSERT_TRUE(QFile::exists(path));

    // Renaming after the save and setting the flag back make the load observable: it must bring
    // Belt back, mark the network modified and retitle the window.
    network().RenameDevice(IoBlockMac, QStringLiteral("Other"));
    network().SavedFlag = true;
    prompt.queueFiles({path});
    window->LoadFromFile();
    EXPECT_EQ(device.Name, "Belt");
    EXPECT_FALSE(network().IsSaved());
    EXPECT_TRUE(window->windowTitle().endsWith("   Belt"));

    // A file of another kind of device, a damaged file and a cancelled dialog change nothing;
    // the first two say why.
    TDeviceNetDeviceGuiform* sensorWindow = networkWindow->OpenDeviceWindow(SensorMac);
    const QString damaged = folder.filePath("damaged.dev");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has the device markers but a line inside that is not a number, so it must be
    // refused as damaged.
    file.write("$Device Begin\r\nnot a number\r\n$Device End\r\n");
    file.close();
    // Three dialog answers, used in order: the I/O block's file offered to the sensor window, then
    // the damaged file, then no file at all, which is the cancel.
    prompt.queueFiles({path});
    prompt.queueFiles({damaged});
    prompt.queueFiles({});
    const qsizetype asked = prompt.questions().size();
    sensorWindow->LoadFromFile();
    sensorWindow->LoadFromFile();
    sensorWindow->LoadFromFile();
    // Only two messages appear, because the cancel raises none.
    ASSERT_EQ(prompt.questions().size(), asked + 2);
    EXPECT_EQ(prompt.questions()[asked].text,
              "belt.dev holds the data of another kind of device; nothing was loaded.");
    EXPECT_EQ(prompt.questions()[asked + 1].icon, PromptIcon::Error);
    // The sensor's name is still empty after all three loads, so none of them touched the device.
    EXPECT_TRUE(network().DeviceAt(SensorMac)->Name.isEmpty());

    // A path inside a folder that does not exist cannot be written, and the save reports it as an
    // error.
    prompt.queueFiles({folder.filePath("no/such/folder/x.dev")});
    window->SaveToFile();
    EXPECT_EQ(prompt.questions().last().icon, PromptIcon::Error);
}

// F1 opens the help topic of the active page. The EDS page is expected to open the welcome topic.
TEST_F(DeviceWindowTest, HelpFollowsTheActivePage)
{
    TDeviceNetDeviceGuiform* window = networkWindow->OpenDeviceWindow(ScannerMac);
    const struct {
        DevicePage page;
        const char* topic;
    } cases[] = {{DevicePage::Parameter, "editindeviceproperties.htm"},
                 {DevicePage::InputMapping, "scanlisttableiomapping.htm"},
                 {DevicePage::Eds, "welcometopic.htm"}};
    for (const auto& c : cases) {
        // Pages are selected through PageIndex, so the cases do not depend on tab positions.
        window->PageControl().setCurrentIndex(window->PageIndex(c.page));
        PressF1(*window);
        EXPECT_TRUE(HelpShowsAndCloses(QLatin1String(c.topic))) << c.topic;
    }
}

TEST_F(DeviceWindowTest, ClosesWhenItsDeviceIsDeleted)
{
    // A QPointer turns null once its object is destroyed, which is how the test sees a window go.
    // WaitFor polls because the window may be destroyed only after events are processed.
    QPointer<TDeviceNetDeviceGuiform> window = networkWindow->OpenDeviceWindow(SensorMac);
    QPointer<TDeviceNetDeviceGuiform> other = networkWindow->OpenDeviceWindow(IoBlockMac);
    network().DeleteDevice(SensorMac);
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
    // Deleting the sensor must leave the I/O block's window open and visible.
    EXPECT_FALSE(other.isNull());
    EXPECT_TRUE(other->isVisible());
    // Closed by the user, it goes away too, and the next open makes a new window.
    other->close();
    EXPECT_TRUE(WaitFor([&] { return other.isNull(); }));
    // After the user has closed it, OpenDeviceWindow must build a new window and not hand back the
    // old pointer.
    EXPECT_NE(networkWindow->OpenDeviceWindow(IoBlockMac), nullptr);
}
