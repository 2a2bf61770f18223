// The Quick Connect window offline: what each choice lists, the Scanner column, the check
// boxes and their clicks, Help, Close; and its picture on the demo network.
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkFixtures.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/QuickConnectTransfer.h"
#include "scanner/ui/QuickConnectForm.h"
#include "support/HelpProbe.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace corvix {
namespace {

using test::ExampleLibrary;

// The values are the combo box indices that choose() sets, in the order of its entries.
enum Choice { AllDevices, QuickConnectDevices, Scanner };

// "caption | slave | scanner" per row; the scanner column only while it shows.
QStringList Rows(const QTreeWidget& list)
{
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        QString row = item->text(0) + " | " + item->text(1);
        // Column 2 is left out while hidden, so the strings show whether the Scanner column is
        // visible.
        if (!list.isColumnHidden(2)) row += " | " + item->text(2);
        rows.append(row);
    }
    return rows;
}

void Select(QTreeWidget& list, const QList<int>& macIds)
{
    list.clearSelection();
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        // Rows are matched by the MAC ID held in column 0's user data, and every row not listed is
        // deselected.
        item->setSelected(macIds.contains(item->data(0, Qt::UserRole).toInt()));
    }
}

// The demo network of the simulator as a document, offline: the DNS100 scanner at 0 holding
// the drive at 5 (Quick Connect on in both) and the I/O block at 7, and the sensor at 9; the
// scan list also still holds MAC ID 12, which the network no longer has.
class QuickConnectFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Prompts go to the scripted prompt instead of real dialogs; TearDown clears it again.
        UserPrompt::setCurrent(&prompt);
        // The library's icons, as a library seeded from the program's data has them.
        const QDir icons(QStringLiteral(CORVIX_SOURCE_DIR "/data/ICONS"));
        // The icons are copied so that the removed-node icon compared in the first test can load
        // from the library.
        QDir(library.path()).mkpath(QStringLiteral("ICONS"));
        for (const QString& file : icons.entryList(QDir::Files)) {
            QFile::copy(icons.filePath(file), library.path() + "/ICONS/" + file);
        }
        network.AddDevice(0, 1313, 12, 100, 1, QString());
        network.AddDevice(5, 1313, 2, 202, 3, QString())->QuickConnectEnabled = true;
        network.AddDevice(7, 1313, 7, 101, 1, QString());
        network.AddDevice(9, 1313, 6, 305, 1, QStringLiteral("Line sensor"));
        // MAC ID 12 is put in the scan list but is never added to the network.
        for (int macId : {5, 7, 12}) {
            test::AddPolledNode(cfg(), macId);
        }
        cfg().QuickConnectInScanner[5] = true;
        // Both saved flags start true so that tests can tell when a click marks something changed.
        network.SavedFlag = true;
        cfg().Saved = true;
        // The form is held by a QPointer, which goes null if the form frees itself; deleting it in
        // TearDown is then a no-op.
        form = new TQuickConnectForm(network);
        form->show();
    }
    void TearDown() override
    {
        delete form;
        UserPrompt::setCurrent(nullptr);
    }

    // The scanner added at MAC ID 0 carries the configuration the Scanner choice edits.
    TDevScannerCfgClass& cfg() const { return *network.DeviceAt(0)->ScannerConfig; }
    void choose(Choice choice) const { form->SelectionList().setCurrentIndex(choice); }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    TDeviceNetWork network{library.path()};
    QPointer<TQuickConnectForm> form;
};

TEST_F(QuickConnectFormTest, EachChoiceListsItsNodes)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quick Connect"));
    QStringList choices;
    for (int i = 0; i < form->SelectionList().count(); ++i) {
        choices.append(form->SelectionList().itemText(i));
    }
    EXPECT_EQ(choices, (QStringList{"<All Devices>", "<All Quick Connect Devices>",
                                    "0, DNS100 DeviceNet Scanner"}));
    EXPECT_EQ(form->SelectionList().currentIndex(), 0);
    QTreeWidget& list = form->NodeList();
    EXPECT_EQ(Rows(list), (QStringList{"0, DNS100 DeviceNet Scanner | Not Supported",
                                       "5, Example AD-075 Drive | Enabled",
                                       "7, Example IO-88 Block | Not "
                                       "Supported",
                                       "9, Line sensor | Not Supported"}));
    EXPECT_TRUE(list.topLevelItem(0)->isSelected()) << "the first row is selected";

    choose(QuickConnectDevices);
    EXPECT_EQ(Rows(list), QStringList{"5, Example AD-075 Drive | Enabled"});

    // The Scanner choice lists the scan-list nodes 5, 7 and 12 and shows the third column; 12,
    // absent from the network, has an empty Quick Connect cell.
    choose(Scanner);
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Scanner"));
    EXPECT_EQ(Rows(list), (QStringList{"5, Example AD-075 Drive | Enabled | Enabled",
                                       "7, Example IO-88 Block | Not Supported | Disabled",
                                       "12, Removed from Configuration |  | Disabled"}));
    // The library's icon for a node the network no longer has.
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
    // Icons are compared as 16-pixel images, since QIcon objects cannot be compared directly.
    EXPECT_EQ(picture(list.topLevelItem(2)->icon(0)),
              picture(QIcon(library.path() + "/ICONS/removed from config.ico")));
    EXPECT_NE(picture(list.topLevelItem(2)->icon(0)), picture(list.topLevelItem(0)->icon(0)));

    choose(AllDevices);
    EXPECT_TRUE(list.isColumnHidden(2));
}

TEST_F(QuickConnectFormTest, TheDeviceBoxShowsAMixAndTwoClicksSwitchBothOff)
{
    // RefreshNodes is called so that the list picks up the changed support of node 7.
    network.DeviceAt(7)->QuickConnectSupport = 1;  // as if its EDS file announced it
    form->RefreshNodes();
    QCheckBox& box = form->DeviceCheck();
    EXPECT_FALSE(box.isEnabled()) << "the scanner, selected first, has no Quick Connect";
    EXPECT_FALSE(form->ScannerCheck().isEnabled()) << "no scanner chosen";

    Select(form->NodeList(), {5, 7});
    // Node 5 is enabled and 7 is not, and the box is expected to report checked for this mix.
    EXPECT_TRUE(box.isEnabled());
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(network.IsSaved()) << "showing the selection changes nothing";

    // The first click switches both nodes on and the second switches both off.
    box.click();
    EXPECT_TRUE(network.DeviceAt(5)->QuickConnectEnabled);
    EXPECT_TRUE(network.DeviceAt(7)->QuickConnectEnabled);
    box.click();
    EXPECT_FALSE(network.DeviceAt(5)->QuickConnectEnabled);
    EXPECT_FALSE(network.DeviceAt(7)->QuickConnectEnabled);
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(network.IsSaved());
    // Rows 1 and 2 are the drive and the block, after the scanner in row 0.
    EXPECT_EQ(Rows(form->NodeList()).mid(1, 2), (QStringList{"5, Example AD-075 Drive | Disabled",
                                                             "7, Example IO-88 Block | Disabled"}));
    // The selection stays for the next click.
    EXPECT_TRUE(form->NodeList().topLevelItem(1)->isSelected());
    EXPECT_TRUE(form->NodeList().topLevelItem(2)->isSelected());
}

TEST_F(QuickConnectFormTest, TheScannerBoxSetsTheFlagsOfTheSelectedNodes)
{
    choose(Scanner);
    Select(form->NodeList(), {7, 12});
    QCheckBox& box = form->ScannerCheck();
    EXPECT_TRUE(box.isEnabled());
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(form->DeviceCheck().isEnabled()) << "neither node has Quick Connect";

    // The click sets the flags of 7 and 12 and keeps the flag 5 already had.
    box.click();
    EXPECT_TRUE(cfg().QuickConnectInScanner[7]);
    EXPECT_TRUE(cfg().QuickConnectInScanner[12]);
    EXPECT_TRUE(cfg().QuickConnectInScanner[5]);
    EXPECT_FALSE(cfg().Saved);
    EXPECT_EQ(Rows(form->NodeList()).last(),
              QStringLiteral("12, Removed from Configuration |  | Enabled"));
}

TEST_F(QuickConnectFormTest, OfflineTheTransfersWaitHelpAndCloseWork)
{
    EXPECT_FALSE(form->UploadButton().isEnabled());
    EXPECT_FALSE(form->DownloadButton().isEnabled());
    // With no connection both transfer buttons stay disabled and the upload call reports failure.
    EXPECT_FALSE(form->UploadQuickConnect(form)) << "nothing is sent offline";

    form->HelpButton().click();
    EXPECT_TRUE(test::HelpShowsAndCloses(QStringLiteral("quickconnect.htm")));
    test::PressF1(*form);
    EXPECT_TRUE(test::HelpShowsAndCloses(QStringLiteral("quickconnect.htm")));

    form->CloseButton().click();
    // Close frees the form, so the QPointer going null is what is awaited.
    EXPECT_TRUE(test::WaitFor([&] { return form.isNull(); })) << "it frees itself";
}

TEST_F(QuickConnectFormTest, DemoNetworkWithTheScannerChosenScreenshot)
{
    choose(Scanner);
    // With only the drive selected both boxes show checked, since it is enabled in the device and
    // in the scanner.
    Select(form->NodeList(), {5});
    test::SaveScreenshot(*form, QStringLiteral("quick-connect-window"));
    EXPECT_TRUE(form->DeviceCheck().isChecked());
    EXPECT_TRUE(form->ScannerCheck().isChecked());
}

}  // namespace
}  // namespace corvix
