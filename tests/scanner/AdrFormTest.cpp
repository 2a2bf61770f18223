// The ADR page offline: its list and columns, the space fields with " est", the check boxes of
// the selected nodes and loading a node's settings from its device.
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkFixtures.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ui/AdrForm.h"
#include "scanner/ui/AdrProgressForm.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace corvix {
namespace {

using test::ExampleLibrary;
using test::SaveScreenshot;

// The MAC ID the scanner device is added at; the page is built on the device found there.
constexpr int ScannerMac = 0;

// Each top-level row as its first three columns joined by " | ", so a row reads like "5, Drive | -
// | -": the node, its recovery setting and its space in bytes.
QStringList Rows(const QTreeWidget& list)
{
    QStringList rows;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list.topLevelItem(row);
        rows.append(item->text(0) + " | " + item->text(1) + " | " + item->text(2));
    }
    return rows;
}

// Clears the selection, then selects every row whose column 0 holds macId under Qt::UserRole; with
// no such row nothing stays selected, and with several the last one becomes current.
void Select(QTreeWidget& list, int macId)
{
    list.clearSelection();
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list.topLevelItem(row);
        if (item->data(0, Qt::UserRole).toInt() == macId) {
            list.setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

// The example network offline: the DNS100 scanner at 0 scanning the drive at 5; the sensor at
// 9 is not scanned; the scanner keeps settings for a node at 20 that left the network.
class AdrFormTest : public ::testing::Test {
protected:
    // Node 5 is listed because its scan list entry is made active below; node 9 gets no entry, and
    // node 20 is not on the network at all and can only appear through its ADR data.
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        network.AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        network.AddDevice(5, 1313, 2, 202, 3, QStringLiteral("Drive"));
        network.AddDevice(9, 1313, 6, 305, 1, QStringLiteral("Line sensor"));
        cfg().ScanList[5].Active = 1;
        TADRNodeDataType& adr = cfg().AdrData;
        // A total marked as an estimate should show with " est" ("4000 est"); the used space
        // marked exact should show bare ("14").
        adr.AdrSpaceTotal = 4000;
        adr.TotalIsEstimate = true;
        adr.AdrSpaceUsed = 14;
        adr.UsedIsEstimate = false;
        // Node 20 with both recovery flags on and one record of 2 + 1 + 2 + 6 + 2 + 1 = 14 bytes
        // (sequence, service, path length, six path bytes, data length, one data byte), which
        // matches the used space of 14.
        adr.Nodes[20] = {true, true, 1, {{1, 0x10, 6, QByteArray(6, '\x20'), 1, "\x01"}}};
        // Built last, so the page starts from the settings made above.
        page = std::make_unique<TADRForm>(&network, scanner());
    }
    void TearDown() override
    {
        // The page is destroyed while the scripted prompt is still the current one.
        page.reset();
        UserPrompt::setCurrent(nullptr);
    }

    TDeviceNetDevice* scanner() const { return network.DeviceAt(ScannerMac); }
    TDevScannerCfgClass& cfg() const { return *scanner()->ScannerConfig; }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    // Declared after library, so library.path() is ready when the network is built, since members
    // are constructed in declaration order.
    TDeviceNetWork network{library.path()};
    std::unique_ptr<TADRForm> page;
};

TEST_F(AdrFormTest, ListsTheNodesWithWhatTheScannerKeepsForThem)
{
    EXPECT_EQ(Rows(page->NodeList()),
              QStringList({"5, Drive | - | -", "20, Removed from Configuration | Both | 14"}));
    EXPECT_EQ(page->TotalField().text(), QStringLiteral("4000 est"));
    EXPECT_EQ(page->UsedField().text(), QStringLiteral("14"));
    EXPECT_FALSE(page->UploadButton().isEnabled()) << "offline";
    EXPECT_FALSE(page->DownloadButton().isEnabled());
    EXPECT_FALSE(page->LoadButton().isEnabled()) << "nothing selected";

    Select(page->NodeList(), 20);
    // Node 20 has a record, so both of its checks are enabled and show its flags.
    EXPECT_TRUE(page->ConfigurationRecoveryCheck().isEnabled());
    EXPECT_TRUE(page->ConfigurationRecoveryCheck().isChecked());
    EXPECT_TRUE(page->AddressRecoveryCheck().isEnabled());
    EXPECT_TRUE(page->AddressRecoveryCheck().isChecked());

    // Turning recovery off frees the node's space, which is then an estimate; the node stays
    // listed only while the scanner scans it or keeps settings for it.
    page->ConfigurationRecoveryCheck().click();
    // Freeing node 20's 14 bytes leaves 14 - 14 = 0, and the figure is now marked as an estimate.
    EXPECT_EQ(page->UsedField().text(), QStringLiteral("0 est"));
    // The test expects address recovery to go off together with configuration recovery.
    EXPECT_FALSE(cfg().AdrData.Nodes[20].AddressRecovery);
    EXPECT_EQ(Rows(page->NodeList()), QStringList({"5, Drive | - | -"}));
    EXPECT_FALSE(cfg().Saved);

    page->AutoAddressRecoveryCheck().click();
    EXPECT_TRUE(cfg().AdrData.AutoAddressRecovery);
}

TEST_F(AdrFormTest, LoadedDeviceSettingsCanBeTurnedOnForTheNode)
{
    // Node 5 is scanned but has no ADR records yet, so only Load is possible.
    Select(page->NodeList(), 5);
    EXPECT_FALSE(page->ConfigurationRecoveryCheck().isEnabled()) << "no records yet";
    EXPECT_FALSE(page->AddressRecoveryCheck().isEnabled());
    ASSERT_TRUE(page->LoadButton().isEnabled());

    page->LoadButton().click();
    const TADRNodeRecord& drive = cfg().AdrData.Nodes[5];
    ASSERT_GT(drive.ParameterCount, 0);
    // The row's byte column is expected to be whatever AdrNodeSpace computes for the loaded
    // records.
    const QString bytes = QString::number(cfg().AdrNodeSpace(5));
    EXPECT_EQ(Rows(page->NodeList()).first(), "5, Drive | - | " + bytes);
    ASSERT_TRUE(page->ConfigurationRecoveryCheck().isEnabled());
    // Address recovery stays disabled until configuration recovery is turned on for the node.
    EXPECT_FALSE(page->AddressRecoveryCheck().isEnabled());

    page->ConfigurationRecoveryCheck().click();
    EXPECT_EQ(Rows(page->NodeList()).first(), "5, Drive | Configuration | " + bytes);
    // Used space becomes node 20's 14 plus node 5's bytes, now marked " est" because it was
    // computed rather than read.
    EXPECT_EQ(page->UsedField().text(), QString::number(14 + bytes.toInt()) + " est");
    ASSERT_TRUE(page->AddressRecoveryCheck().isEnabled());
    page->AddressRecoveryCheck().click();
    EXPECT_EQ(Rows(page->NodeList()).first(), "5, Drive | Both | " + bytes);
    // None of these steps asks or tells the user anything.
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(AdrFormTest, Screenshot)
{
    Select(page->NodeList(), 20);
    page->resize(620, 400);
    page->show();
    SaveScreenshot(*page, QStringLiteral("adr-page"));

    // A bar of 129 steps; 64 node steps plus the saving step bring it to 65.
    TADRProgressForm progress(129, nullptr);
    for (int i = 0; i < 64; ++i)
        progress.Advance(QStringLiteral("Processing Configuration. Node: %1").arg(i));
    progress.Advance(QStringLiteral("Saving configuration"));
    EXPECT_EQ(progress.Bar().value(), 65);
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Uploading/Downloading ADR settings"));
    progress.show();
    SaveScreenshot(progress, QStringLiteral("adr-progress"));
}

}  // namespace
}  // namespace corvix
