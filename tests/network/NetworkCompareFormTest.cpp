// The compare window: rows grouped by node, the two filters, taking either side, the export.
#include "CompareFixtures.h"
#include "base/ScriptedPrompt.h"
#include "network/NetworkCompare.h"
#include "network/NetworkCopy.h"
#include "network/ui/NetworkCompareForm.h"
#include "support/HelpProbe.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace corvix {
namespace {

using namespace test;

// Drives the compare window over a plant document and a detached copy edited to differ from it in
// seven places, then reads back what the tree, the summary line, the two filters and the buttons
// show. SetUp makes the scripted prompt current so that the form's questions and file dialogs are
// answered from its queue, and TearDown clears it again. Shown flattens the visible part of the
// tree into strings, so a filter's effect can be compared as a list. SelectItem leaves exactly one
// tree item selected, which is what the Take buttons act on. Each test starts from a fresh
// fixture, so choices made in one test never reach another.
class NetworkCompareFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        BuildPlant(document);
        document.Caption = QStringLiteral("line1.net");
        // The copy plays the device side. Each edit below adds rows: the packet rate and the new
        // scan-list entry for node 7 give two rows on node 0, parameter 4 gives one on node 7, the
        // two parameters and the rename give three on node 12, and the added sensor gives one on
        // node 30, so there are seven rows on four nodes.
        auto device = DetachedCopy(document);
        device->Caption = QStringLiteral("Network");
        Scanner(*device).ExpectedPacketRate = 120;
        AddPolledNode(Scanner(*device), 7);
        Parameter(*device, 7, 4).DataType().SetValue("1520");
        Parameter(*device, 12, 2).DataType().SetValue("1");
        Parameter(*device, 12, 6).DataType().SetValue("1");
        device->RenameDevice(12, QStringLiteral("Belt east"));
        AddByKey(*device, 30, SensorKey);
        // The compare takes the copy by move and the form takes the compare, but the document
        // stays a fixture member that the compare works on, so the form must not outlive it.
        form = std::make_unique<TNetworkCompareForm>(
            std::make_unique<TNetworkCompare>(document, std::move(device)));
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    // Each node title, then its rows shown as "item | file | device | choice".
    QStringList Shown() const
    {
        QStringList lines;
        const QTreeWidget& tree = form->DifferenceTree();
        // Hidden nodes and rows are skipped, so the list reflects both filters. Columns 0, 2, 3
        // and 4 hold the item, the file value, the device value and the choice; column 1 is not
        // printed, and an undecided row ends in an empty choice.
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* node = tree.topLevelItem(i);
            if (node->isHidden()) {
                continue;
            }
            lines << node->text(0);
            for (int j = 0; j < node->childCount(); ++j) {
                const QTreeWidgetItem* row = node->child(j);
                if (!row->isHidden()) {
                    lines << QStringLiteral("  %1 | %2 | %3 | %4")
                                 .arg(row->text(0), row->text(2), row->text(3), row->text(4));
                }
            }
        }
        return lines;
    }

    void SelectItem(const QString& item)
    {
        QTreeWidget& tree = form->DifferenceTree();
        tree.clearSelection();
        // MatchRecursive searches the child rows as well as the node titles in column 0. A failed
        // ASSERT only returns from this helper, so the calling test goes on with nothing selected.
        const auto found = tree.findItems(item, Qt::MatchExactly | Qt::MatchRecursive, 0);
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        found.first()->setSelected(true);
    }

    ExampleLibrary library;
    ScriptedPrompt prompt;
    TDeviceNetWork document{library.path()};
    // Declared after the document, so it is destroyed before the document and the prompt it may
    // still use.
    std::unique_ptr<TNetworkCompareForm> form;
};

TEST_F(NetworkCompareFormTest, GroupsRowsByNodeAndFilters)
{
    EXPECT_EQ(Shown(), QStringList({
                           "Node 0: Main scanner (DNS100 DeviceNet Scanner)  -  2 differences",
                           "  Expected packet rate | 75 ms | 120 ms | ",
                           "  Node 7: Scan list entry | Not in scan list | Active, Polled in 1 "
                           "out 1 | ",
                           "Node 7: Example AD-075 Drive  -  1 difference",
                           "  4: Running hours | 0 h | 1520 h | ",
                           "Node 12: Belt (Example IO-88 Block)  -  3 differences",
                           "  Name | Belt | Belt east | ",
                           "  2: Output fault action | Clear | Hold last state | ",
                           "  6: Wire-break check | Off | On | ",
                           "Node 30: Example PS-1 Sensor  -  1 difference",
                           "  Device | Not present | Example PS-1 Sensor (vendor 1313, type 6, "
                           "code 305, revision 1) | ",
                       }));
    // Matches the count worked out in SetUp: 2 + 1 + 3 + 1 rows on nodes 0, 7, 12 and 30.
    EXPECT_EQ(form->Summary().text(), "7 differences on 4 nodes");

    // The text filter looks at node titles, items and both values, ignoring case.
    form->TextFilter().setText(QStringLiteral("HOLD"));
    // Only "Hold last state" contains "hold" in any case. The node title stays visible above its
    // one matching row, and the summary appends how many rows are shown.
    EXPECT_EQ(Shown(), QStringList({"Node 12: Belt (Example IO-88 Block)  -  3 differences",
                                    "  2: Output fault action | Clear | Hold last state | "}));
    EXPECT_EQ(form->Summary().text(), "7 differences on 4 nodes  (1 shown)");
    form->TextFilter().setText(QStringLiteral("drive"));
    // "drive" matches only the title of node 7, and a title match shows that node's rows, so the
    // list holds the title plus its one row.
    EXPECT_EQ(Shown().size(), 2);

    // The kind filter offers only the kinds present, and combines with the text.
    form->TextFilter().clear();
    QComboBox& kinds = form->KindFilter();
    QStringList offered;
    for (int i = 0; i < kinds.count(); ++i) {
        offered << kinds.itemText(i);
    }
    // After "All kinds" come only the kinds that occur, each with its row count and in
    // alphabetical order, so no Identity or Mapping entry is offered.
    EXPECT_EQ(offered, QStringList({"All kinds", "Extra device (1)", "Name (1)", "Parameter (3)",
                                    "Scan list (1)", "Scanner setting (1)"}));
    kinds.setCurrentIndex(kinds.findText(QStringLiteral("Parameter (3)")));
    // The three parameter rows sit on nodes 7 and 12.
    EXPECT_EQ(form->ShownRows().size(), 3);
    form->TextFilter().setText(QStringLiteral("belt"));  // the node title of 12
    // The title match keeps both parameter rows of node 12, while the kind filter still hides its
    // Name row.
    EXPECT_EQ(Shown(), QStringList({"Node 12: Belt (Example IO-88 Block)  -  3 differences",
                                    "  2: Output fault action | Clear | Hold last state | ",
                                    "  6: Wire-break check | Off | On | "}));
    form->TextFilter().setText(QStringLiteral("nothing like this"));
    EXPECT_TRUE(Shown().isEmpty());
    // With no row shown, there is nothing to export or take.
    EXPECT_FALSE(form->ExportButton().isEnabled());
    EXPECT_FALSE(form->TakeAllDeviceButton().isEnabled());
}

TEST_F(NetworkCompareFormTest, TakesEitherSideForTheSelectionOrForEveryRowShown)
{
    int changed = 0;
    QObject::connect(form.get(), &TNetworkCompareForm::documentChanged, [&] { ++changed; });
    // The Take buttons need a selection.
    EXPECT_FALSE(form->TakeDeviceButton().isEnabled()) << "nothing selected";

    SelectItem(QStringLiteral("2: Output fault action"));
    form->TakeDeviceButton().click();
    // Taking the device value writes its raw value into the user's document and emits
    // documentChanged once.
    EXPECT_EQ(Parameter(document, 12, 2).DataType().Value(), "1");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(form->TakeDeviceButton().isEnabled()) << "the row is decided";
    EXPECT_TRUE(
        Shown().contains("  2: Output fault action | Clear | Hold last state | "
                         "Device value taken"));

    // A selected node stands for its rows; the file value leaves the document as it is.
    form->DifferenceTree().clearSelection();
    // Top-level item 0 is node 0, which holds two rows. The counter stays at 1 because the
    // document did not change, and the two rows are now listed as values to write to the device.
    form->DifferenceTree().topLevelItem(0)->setSelected(true);
    form->TakeFileButton().click();
    EXPECT_EQ(Scanner(document).ExpectedPacketRate, 75);
    EXPECT_FALSE(Scanner(document).IsInScanList(7));
    EXPECT_EQ(form->Compare().RowsToWrite().size(), 2);
    EXPECT_EQ(changed, 1);

    // "All" works on the rows shown, after asking.
    form->KindFilter().setCurrentIndex(form->KindFilter().findText("Parameter (3)"));
    // Answering No leaves every shown row as it was, so parameter 4 of node 7 keeps its file
    // value.
    prompt.queueButton(PromptButton::No);
    form->TakeAllDeviceButton().click();
    EXPECT_EQ(Parameter(document, 7, 4).DataType().Value(), "0");
    // After Yes, each shown Parameter row that is still open gets the device value; row 2 of node
    // 12 was already decided. That leaves the Name row and the node 30 row open, 2 of the 7.
    prompt.queueButton(PromptButton::Yes);
    form->TakeAllDeviceButton().click();
    EXPECT_EQ(Parameter(document, 7, 4).DataType().Value(), "1520");
    EXPECT_EQ(Parameter(document, 12, 6).DataType().Value(), "1");
    EXPECT_EQ(document.DeviceAt(12)->Name, "Belt") << "the name row was not shown";
    EXPECT_EQ(form->Summary().text(), "7 differences on 4 nodes, 2 still open  (3 shown)");
    // Device values changed the document, so it now needs saving.
    EXPECT_FALSE(document.IsSaved());
}

TEST_F(NetworkCompareFormTest, ExportsTheRowsShownAndOpensItsHelp)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("differences.txt"));
    form->TextFilter().setText(QStringLiteral("belt"));
    prompt.queueFiles({path});
    form->ExportButton().click();
    ASSERT_EQ(prompt.fileRequests().size(), 1);
    // The suggested name is built from the caption line1.net, not from the path the user picks.
    EXPECT_EQ(prompt.fileRequests()[0].fileName, "line1-compare.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header counts only the three rows the "belt" filter shows. Lines end in CRLF, the node
    // title has no difference count, and each row carries its MAC ID and kind.
    EXPECT_EQ(file.readAll(),
              "Differences between line1.net and Network: 3\r\n"
              "\r\n"
              "Node 12: Belt (Example IO-88 Block)\r\n"
              "  MAC 12  Name  Name: Belt  ->  Belt east\r\n"
              "  MAC 12  Parameter  2: Output fault action: Clear  ->  Hold last state\r\n"
              "  MAC 12  Parameter  6: Wire-break check: Off  ->  On\r\n");

    // F1 on the form must open and close the help page named here.
    PressF1(*form);
    EXPECT_TRUE(HelpShowsAndCloses(QStringLiteral("networkcompare.htm")));
}

TEST_F(NetworkCompareFormTest, Screenshot)
{
    // One row takes the device value, one takes the file value and a third stays selected, so the
    // picture shows each choice state.
    SelectItem(QStringLiteral("2: Output fault action"));
    form->TakeDeviceButton().click();
    SelectItem(QStringLiteral("Expected packet rate"));
    form->TakeFileButton().click();
    SelectItem(QStringLiteral("6: Wire-break check"));
    form->show();
    SaveScreenshot(*form, QStringLiteral("network-compare"));
}

}  // namespace
}  // namespace corvix
