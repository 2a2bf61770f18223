// The EDS wizard's pages without a network: what the main window's Install EDS-file command
// opens.
#include "LibraryTestSupport.h"
#include "library/ui/EdsWizardForm.h"
#include "library/ui/LibraryTreeWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace corvix::test {

namespace {

// The wizard is built on a tree window over the fixture's library, so Next installs into that
// folder.
class EdsWizardFormTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The scripted prompt is made current before the window and wizard exist, so their file
        // dialogs take the queued answers.
        UserPrompt::setCurrent(&prompt);
        libraryWindow = std::make_unique<TLibraryTreeWindow>(nullptr, library->LibraryPath());
        wizard = std::make_unique<TEdsWizardForm>(nullptr, libraryWindow.get());
    }
    // Clears the current prompt so the pointer does not outlive this fixture's prompt.
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    std::unique_ptr<TLibraryTreeWindow> libraryWindow;
    std::unique_ptr<TEdsWizardForm> wizard;
};

TEST_F(EdsWizardFormTest, WithoutANetworkOnlyInstallingFromFilesIsOffered)
{
    EXPECT_EQ(wizard->windowTitle(), "EDS Wizard");
    EXPECT_EQ(wizard->NextButton().text(), "Next >");
    EXPECT_TRUE(wizard->NextButton().isDefault());
    EXPECT_EQ(wizard->CancelButton().text(), "C&ancel");
    EXPECT_EQ(wizard->Pages().currentWidget(), wizard->FirstSheet());
    EXPECT_TRUE(wizard->LoadFromFileRadio().isChecked());
    EXPECT_FALSE(wizard->CreateEdsRadio().isEnabled());
    EXPECT_EQ(wizard->SpinEdit(1).maximum(), 8);
    EXPECT_EQ(wizard->SpinEdit(7).maximum(), 255);

    // Next installs files through the library window and the wizard stays where it was.
    const QString file = source("dev.eds", MiniEds("90", "12", "3", "1"));
    // One queued file answers the dialog Next opens. scriptUsedUp shows it was taken, and the
    // stored name 90_12_3_1 comes from vendor, type, code and major.
    prompt.queueFiles({file});
    wizard->Next();
    EXPECT_TRUE(prompt.scriptUsedUp());
    EXPECT_EQ(wizard->Pages().currentWidget(), wizard->FirstSheet());
    EXPECT_TRUE(QFileInfo::exists(libraryFile("eds/90_12_3_1.eds")));
}

TEST_F(EdsWizardFormTest, AResultShowsOnTheLastPageWithFinish)
{
    // A log line alone switches to the error sheet, hides Next and turns Cancel into the default
    // Finish button.
    wizard->AddLogLine("Successfully installed: created EDS-file");
    EXPECT_EQ(wizard->Pages().currentWidget(), wizard->ErrorSheet());
    EXPECT_EQ(wizard->ErrorLog().toPlainText(), "Successfully installed: created EDS-file");
    EXPECT_TRUE(wizard->ErrorLog().isReadOnly());
    EXPECT_TRUE(wizard->NextButton().isHidden());
    EXPECT_TRUE(wizard->CancelButton().isDefault());
    EXPECT_EQ(wizard->CancelButton().text(), "Finish");
}

}  // namespace

}  // namespace corvix::test
