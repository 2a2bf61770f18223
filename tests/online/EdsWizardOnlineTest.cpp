// The EDS wizard end to end: a device without EDS file on a network online through the serial
// driver, its sizes entered, the text growing while the device is read, then saved and
// installed into the library.
#include "device/DeviceNetDevice.h"
#include "library/EdsGenerator.h"
#include "library/LibraryFolder.h"
#include "library/TDeviceNetLib.h"
#include "library/ui/EdsWizardForm.h"
#include "library/ui/LibraryTreeWindow.h"
#include "library/ui/ParameterObjectUploadForm.h"
#include "online/SimulatedSerialLine.h"
#include "support/Screenshot.h"
#include "support/SimulatedNodes.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace corvix;
using corvix::test::NodeFromExampleEds;
using corvix::test::OnlineThroughSerialDriverTest;
using corvix::test::SaveScreenshot;
using corvix::test::WaitFor;

namespace {

class EdsWizardOnlineTest : public OnlineThroughSerialDriverTest {
protected:
    QList<sim::SimNode> Nodes() const override
    {
        // The drive is simulated from its EDS file at address 5, the address the wizard reads.
        return {NodeFromExampleEds("example_ac_drive.eds", 5)};
    }
    void SetUp() override
    {
        OnlineThroughSerialDriverTest::SetUp();
        // The seed folder is set only while the library window is built, then cleared so that it
        // cannot reach other tests.
        SetLibrarySeedFolder(QStringLiteral(CORVIX_SOURCE_DIR "/data"));
        libraryWindow = std::make_unique<TLibraryTreeWindow>(nullptr, dir.filePath("lib"));
        SetLibrarySeedFolder({});
    }

    QTemporaryDir dir;
    std::unique_ptr<TLibraryTreeWindow> libraryWindow;
};

TEST_F(EdsWizardOnlineTest, CreatesAndInstallsTheFileOfADeviceWithoutOneScreenshot)
{
    bool libraryChanged = false;
    QObject::connect(libraryWindow.get(), &TLibraryTreeWindow::libraryChanged,
                     [&libraryChanged] { libraryChanged = true; });
    TEdsWizardForm wizard(nullptr, libraryWindow.get(), &network, 5);
    wizard.show();
    ASSERT_TRUE(wizard.CreateEdsRadio().isEnabled());
    // Next leads to the size sheet only when Create is chosen.
    wizard.CreateEdsRadio().setChecked(true);
    wizard.Next();
    ASSERT_EQ(wizard.Pages().currentWidget(), wizard.SecondSheet());
    // Spin edits 2 and 3 are set to 4, and the installed device is expected to report a poll input
    // size of 4.
    wizard.SpinEdit(2).setValue(4);
    wizard.SpinEdit(3).setValue(4);
    wizard.Next();

    TParameterObjectUploadForm* page = wizard.GenerationPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(wizard.Pages().currentWidget(), page);
    // Next stays disabled for as long as the device is being read.
    EXPECT_FALSE(wizard.NextButton().isEnabled());
    // A picture while the text still grows: the parameters are being read.
    ASSERT_TRUE(WaitFor([&] { return page->EdsText().toPlainText().contains("Param3="); }));
    EXPECT_FALSE(wizard.StatusBar().currentMessage().isEmpty());
    SaveScreenshot(wizard, QStringLiteral("EdsWizardGenerating"));

    // Next is enabled again once generation ends, which may take up to 30 seconds.
    ASSERT_TRUE(WaitFor([&] { return wizard.NextButton().isEnabled(); }, 30000));
    EXPECT_TRUE(page->EdsText().toPlainText().contains("PollInfo = 0x01,1,1;"));
    EXPECT_TRUE(page->EdsText().toPlainText().startsWith("[ File ]"));
    // This Next installs the file and shows the result log on the error sheet.
    wizard.Next();
    EXPECT_EQ(wizard.Pages().currentWidget(), wizard.ErrorSheet());
    EXPECT_EQ(wizard.ErrorLog().toPlainText(), "Successfully installed: created EDS-file");
    EXPECT_EQ(wizard.CancelButton().text(), "Finish");
    EXPECT_TRUE(libraryChanged);
    // The file went to the wizard's own folder, not the current one.
    EXPECT_TRUE(QFileInfo::exists(wizard.TempEdsFile()));
    // A relative "temp.eds" would land in the current folder, and this checks that nothing was
    // written there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("temp.eds")));
    // The key follows the vendor_type_code_revision pattern the library installs under.
    const auto installed = TDeviceNetDevice::CreateFromEds(
        nullptr, "eds\\1313_2_202_3.eds",
        libraryWindow->Library().ReadInstalledEds("eds\\1313_2_202_3.eds"), 5);
    // All ten of the drive's parameters must survive the read and the install.
    EXPECT_EQ(installed->Parameters().size(), 10u);
    EXPECT_EQ(installed->PollInputSize, 4);
}

}  // namespace
