// The Input and Output pages of a scanner offline: Automap where the offsets and the alignment
// allow and its refusals, Unmap, the table and linear view selectors, the grid's buttons and
// their link to the message list, the I/O map export and how the device window activates the
// pages.
#include "base/ScriptedPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkFixtures.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ui/KeyMismatchForm.h"
#include "scanner/ui/MappingGrid.h"
#include "scanner/ui/ScanListForm.h"
#include "scanner/ui/ScannerMappingForm.h"
#include "scanner/ui/ScannerMappingOptionsForm.h"
#include "support/ModalDialog.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace corvix {
namespace {

using test::AnswerNextDialog;
using test::ExampleLibrary;
using test::SaveScreenshot;

constexpr int ScannerMac = 0;
constexpr int DriveMac = 5;
constexpr int BlockMac = 7;
constexpr MapDirection In = MapDirection::Input;
constexpr MapDirection Out = MapDirection::Output;

const TScanListIoMap* SlotOf(const TScanListEntry& entry, MapDirection direction, uint8_t type)
{
    for (const TScanListIoMap& slot : direction == In ? entry.InputMap : entry.OutputMap) {
        if (slot.BitLength > 0 && slot.MessageType == type) {
            return &slot;
        }
    }
    return nullptr;
}

int RowOf(const TScannerMappingForm& page, int macId, uint8_t type = PollMessage)
{
    for (int i = 0; i < page.ListRows().size(); ++i) {
        if (page.ListRows()[i].MacId == macId && page.ListRows()[i].MessageType == type) {
            return i;
        }
    }
    return -1;
}

// The grid's buttons that show a message-list row, in drawing order.
QList<QPushButton*> ButtonsOf(const TScannerMappingForm& page, int listRow)
{
    QList<QPushButton*> buttons;
    const QList<QPushButton*> all = page.Grid().Buttons();
    for (int i = 0; i < all.size(); ++i) {
        if (page.Grid().Pieces()[i].ListRow == listRow) {
            buttons.append(all[i]);
        }
    }
    return buttons;
}

QStringList PieceTexts(const TScannerMappingForm& page)
{
    QStringList texts;
    for (const TGridPiece& piece : page.Grid().Pieces()) {
        if (!texts.contains(piece.Text)) {
            texts.append(piece.Text);
        }
    }
    return texts;
}

// The example network offline as the demo scanner holds it: the DNS100 scanner at 0 (one table
// per direction, 62 words, the first 32 bits read-only) with the drive at 5 polled 4/4 bytes at
// bit 32 and the I/O block at 7 polled 1/1 byte at bit 64; the sensor at 9 is not scanned.
class ScannerMappingFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        network.AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        network.AddDevice(DriveMac, 1313, 2, 202, 3, QString());
        network.AddDevice(BlockMac, 1313, 7, 101, 1, QString());
        network.AddDevice(9, 1313, 6, 305, 1, QStringLiteral("Line sensor"));
        poll(DriveMac, 4, 32);
        poll(BlockMac, 1, 64);
        cfg().Saved = true;
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    TDeviceNetDevice* scanner() const { return network.DeviceAt(ScannerMac); }
    TDevScannerCfgClass& cfg() const { return *scanner()->ScannerConfig; }
    TScanListEntry& entry(int macId) const { return cfg().ScanList[size_t(macId)]; }

    void poll(int macId, uint8_t bytes, uint16_t bit)
    {
        TScanListEntry& node = entry(macId);
        const TDeviceNetDevice& device = *network.DeviceAt(macId);
        node.Active = 1;
        node.ConnectionFlags = ScanListPolled;
        node.PollRxSize = node.PollTxSize = bytes;
        node.VendorKey = uint16_t(device.VendorCode);
        node.ProductTypeKey = uint16_t(device.ProductType);
        node.ProductCodeKey = uint16_t(device.ProductCode);
        node.InputMap[0] = node.OutputMap[0] = {PollMessage, 0, 0, 0, uint16_t(bytes * 8), bit};
    }
    // A second input table of 16 words without read-only bits.
    void addInputStatusTable() const
    {
        cfg().InputTableNames.append(QStringLiteral("Input Status"));
        cfg().InputTableTypes.append(QString());
        cfg().InputTableSizes.append(QStringLiteral("32"));
        cfg().InputReadOnlyBits.append(QStringLiteral("0"));
    }
    std::unique_ptr<TScannerMappingForm> openPage(MapDirection direction = In) const
    {
        auto page = std::make_unique<TScannerMappingForm>(&network, scanner(), direction);
        page->resize(760, 420);
        page->show();
        return page;
    }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    mutable TDeviceNetWork network{library.path()};
};

TEST_F(ScannerMappingFormTest, AutomapLandsAtTheOffsetsAsTheAlignmentAllows)
{
    // Starting from pack alignment on purpose: opening the page raises it to word alignment
    // because the table is made of words, and the row box is then labelled in words.
    cfg().MapAlignment = 0;
    const auto page = openPage();
    EXPECT_EQ(cfg().MapAlignment, 2) << "a table of words aligns on words";
    EXPECT_EQ(page->RowOffsetLabel().text(), QStringLiteral("Word Offset :"));

    // Each case picks a radio button and presses a button in the options dialog. It then unmaps
    // the drive and automaps it from word 6, bit 3, which is bit 6*16+3 = 99. Pack alignment keeps
    // 99, byte alignment rounds up to 104, word to 112 and dword to 128. The cases run in order on
    // one page, so the Cancel case keeps the byte alignment that the case before it set.
    const struct {
        const char* choice;
        const char* press;
        uint8_t alignment;
        int expectedBit;
    } cases[] = {
        {"Pack Align", "&Ok", 0, 6 * 16 + 3}, {"Byte Align", "&Ok", 1, 104},
        {"DWord Align", "C&ancel", 1, 104},  // Cancel keeps the byte alignment
        {"Word Align", "&Ok", 2, 112},        {"DWord Align", "&Ok", 4, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        int shown = 0;
        // Queues an answer for the next options dialog. The callback checks the title and checks
        // the radio button named by the case, then the named button is pressed; shown counts how
        // many dialogs were answered, so the ASSERT below proves ShowOptions opened exactly one.
        AnswerNextDialog<TScannerMappingOptionsForm>(
            shown, QLatin1String(c.press), [&c](TScannerMappingOptionsForm& dialog) {
                EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Automap Options"));
                for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
                    if (radio->text() == QLatin1String(c.choice)) {
                        radio->setChecked(true);
                    }
                }
            });
        page->ShowOptions();
        ASSERT_EQ(shown, 1);
        EXPECT_EQ(cfg().MapAlignment, c.alignment);

        // Unmapping first frees the drive's bits 32..63, so only the offsets typed into the two
        // boxes and the alignment decide where Automap puts it.
        page->SelectRow(RowOf(*page, DriveMac));
        page->Unmap();
        page->RowOffsetBox().setValue(6);
        page->BitOffsetBox().setValue(3);
        // Saved is set again after Unmap so that the check below shows that Automap itself marks
        // the configuration as changed.
        cfg().Saved = true;
        page->Automap();
        const TScanListIoMap* slot = SlotOf(entry(DriveMac), In, PollMessage);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->BitOffset, c.expectedBit);
        EXPECT_EQ(slot->BitLength, 32);
        EXPECT_FALSE(cfg().Saved);
        // The row stays selected, mapped now, and the grid shows it where it landed.
        const int row = RowOf(*page, DriveMac);
        EXPECT_EQ(page->SelectedRow(), row);
        EXPECT_EQ(page->MessageList().topLevelItem(row)->text(3), QStringLiteral("Yes"));
        EXPECT_FALSE(page->AutomapButton().isEnabled());
        EXPECT_TRUE(page->UnmapButton().isEnabled());
        // The first piece of the row in grid order is where the run starts; row*16+column turns it
        // back into a bit offset in this table of 16-bit words, e.g. row 7, column 0 gives 112.
        const auto pieces = page->Grid().Pieces();
        const auto first = std::find_if(pieces.begin(), pieces.end(),
                                        [row](const TGridPiece& p) { return p.ListRow == row; });
        ASSERT_NE(first, pieces.end());
        EXPECT_EQ(first->Row * 16 + first->Column, c.expectedBit);
    }
}

TEST_F(ScannerMappingFormTest, UnmapClearsEveryPollSlotAlsoInAnotherTable)
{
    addInputStatusTable();
    // A second poll slot for the drive in table 1, 16 bits long at bit 0, with a carried word of
    // 0x1234. Unmap must empty its length but keep these fields.
    entry(DriveMac).InputMap[1] = {PollMessage, 1, 0x1234, 7, 16, 0};
    const auto page = openPage();
    // The table selector shows only because a second input table now exists.
    EXPECT_TRUE(page->TableSelector().isVisibleTo(page.get()));
    const int drive = RowOf(*page, DriveMac);
    page->SelectRow(drive);
    EXPECT_TRUE(page->UnmapButton().isEnabled());
    page->Unmap();

    for (const TScanListIoMap& slot : entry(DriveMac).InputMap) {
        EXPECT_EQ(slot.BitLength, 0);
    }
    EXPECT_EQ(entry(DriveMac).InputMap[1].TableIndex, 1) << "the table and carried fields stay";
    EXPECT_EQ(entry(DriveMac).InputMap[1].MapCarriedWord, 0x1234);
    ASSERT_NE(SlotOf(entry(DriveMac), Out, PollMessage), nullptr) << "outputs are the other page's";
    EXPECT_FALSE(cfg().Saved);
    EXPECT_EQ(page->MessageList().topLevelItem(drive)->text(3), QStringLiteral("No"));
    EXPECT_TRUE(page->AutomapButton().isEnabled());
    EXPECT_TRUE(ButtonsOf(*page, drive).isEmpty());
    // Table 1 shows no pieces afterwards, so Unmap cleared the slot in the table that was not
    // selected, rather than only hiding it.
    page->TableSelector().setCurrentIndex(1);
    EXPECT_TRUE(page->Grid().Pieces().isEmpty());
}

TEST_F(ScannerMappingFormTest, SwitchingTablesResetsTheRowOffsetAndShowsThatTablesMappings)
{
    addInputStatusTable();
    // Moves the block's input into table 1 at the same bit 64 (row 4 there), so table 0 keeps only
    // the read-only bits and the drive.
    entry(BlockMac).InputMap[0].TableIndex = 1;
    const auto page = openPage();
    EXPECT_EQ(page->RowOffsetBox().minimum(), 2) << "the 32 read-only bits are two words";
    // The maximum is the last word of the 62-word table, word 61.
    EXPECT_EQ(page->RowOffsetBox().maximum(), 61);
    EXPECT_EQ(page->Grid().model()->rowCount(), 62);
    EXPECT_EQ(PieceTexts(*page), (QStringList{"Read-Only", "5, Example AD-075 Drive, Poll"}));
    // A row offset chosen in one table must not carry over to the next table.
    page->RowOffsetBox().setValue(10);

    page->TableSelector().setCurrentIndex(1);
    // Table 1 has no read-only bits, so the offset falls to 0 and the range becomes words 0..15,
    // one per row of its 16-word grid.
    EXPECT_EQ(page->RowOffsetBox().value(), 0);
    EXPECT_EQ(page->RowOffsetBox().maximum(), 15);
    EXPECT_EQ(page->Grid().model()->rowCount(), 16);
    EXPECT_EQ(PieceTexts(*page), QStringList{"7, Example IO-88 Block, Poll"});

    page->RowOffsetBox().setValue(10);
    page->TableSelector().setCurrentIndex(0);
    EXPECT_EQ(page->RowOffsetBox().value(), 2) << "back above the read-only bits";
    EXPECT_EQ(PieceTexts(*page), (QStringList{"Read-Only", "5, Example AD-075 Drive, Poll"}));

    // Automap goes to the selected table.
    page->SelectRow(RowOf(*page, BlockMac));
    // With the block unmapped and table 0 selected again, Automap searches table 0 from word 2.
    // The drive holds bits 32..63, so the first free place is bit 64, in table 0 and not in the
    // table the block came from.
    page->Unmap();
    page->Automap();
    ASSERT_NE(SlotOf(entry(BlockMac), In, PollMessage), nullptr);
    EXPECT_EQ(SlotOf(entry(BlockMac), In, PollMessage)->TableIndex, 0);
    EXPECT_EQ(SlotOf(entry(BlockMac), In, PollMessage)->BitOffset, 64) << "after the drive";
}

TEST_F(ScannerMappingFormTest, ARunOverARowEndDrawsTwoButtonsThatSelectItsMessage)
{
    entry(BlockMac).InputMap[0].BitOffset = 64 + 12;  // columns 12..15 of row 4, 0..3 of row 5
    // Inactive, so the tool tip adds "(non-active)" and the button text is grey unless the message
    // is selected.
    entry(BlockMac).Active = 0;
    const auto page = openPage();
    const int block = RowOf(*page, BlockMac);
    const int drive = RowOf(*page, DriveMac);
    const TMappingGrid& grid = page->Grid();
    const QList<QPushButton*> buttons = ButtonsOf(*page, block);
    ASSERT_EQ(buttons.size(), 2);
    // The first button covers columns 12 to 15 of row 4: its width runs from the left edge of
    // column 12 to the right edge of column 15.
    EXPECT_EQ(buttons[0]->x(), grid.columnViewportPosition(12));
    EXPECT_EQ(buttons[0]->width(), grid.columnViewportPosition(15) + grid.columnWidth(15) -
                                       grid.columnViewportPosition(12));
    // The rest of the run wraps to column 0 exactly one row height lower.
    EXPECT_EQ(buttons[1]->x(), grid.columnViewportPosition(0));
    EXPECT_EQ(buttons[1]->y(), buttons[0]->y() + grid.rowHeight(4));
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("7, Example IO-88 Block (non-active), Poll"));

    const auto textColour = [](const QPushButton* button) {
        return button->palette().color(QPalette::Active, QPalette::ButtonText);
    };
    EXPECT_EQ(textColour(buttons[1]), QColor(Qt::gray)) << "an inactive entry's";
    // Clicking either piece selects the block's list row and paints all of its buttons in the
    // selected colour for an inactive entry, 0,64,128.
    buttons[1]->click();
    EXPECT_EQ(page->SelectedRow(), block);
    EXPECT_EQ(textColour(buttons[0]), QColor(0, 64, 128));
    EXPECT_EQ(textColour(buttons[1]), QColor(0, 64, 128));
    // The unselected active drive keeps the page's normal button text colour.
    EXPECT_EQ(textColour(ButtonsOf(*page, drive).first()),
              page->palette().color(QPalette::Active, QPalette::ButtonText));
    ButtonsOf(*page, drive).first()->click();
    EXPECT_EQ(page->SelectedRow(), drive);
    // A selected active entry is blue, while the block, no longer selected, falls back to the grey
    // of an inactive entry.
    EXPECT_EQ(textColour(ButtonsOf(*page, drive).first()), QColor(Qt::blue));
    EXPECT_EQ(textColour(buttons[0]), QColor(Qt::gray));
}

TEST_F(ScannerMappingFormTest, ButtonsExistForTheVisibleRowsAndFollowScrolling)
{
    entry(BlockMac).InputMap[0].BitOffset = 60 * 16;  // row 60 of 62
    const auto page = openPage();
    TMappingGrid& grid = page->Grid();
    const auto shownRows = [&grid] {
        QList<int> rows;
        for (const TGridPiece& piece : grid.Pieces()) {
            rows.append(piece.Row);
        }
        return rows;
    };
    // Only rows inside the viewport get pieces: rows 0-1 for the read-only bits and rows 2-3 for
    // the drive. The block at row 60 is out of view and has none.
    EXPECT_EQ(shownRows(), (QList<int>{0, 1, 2, 3})) << "read-only and the drive";
    EXPECT_EQ(grid.Buttons().size(), 4);

    // Scrolling to the bottom rebuilds the pieces for the rows now visible, and the button is
    // placed at its row's viewport position.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    EXPECT_EQ(shownRows(), QList<int>{60});
    ASSERT_EQ(grid.Buttons().size(), 1);
    EXPECT_EQ(grid.Buttons()[0]->y(), grid.rowViewportPosition(60));
    EXPECT_EQ(grid.Buttons()[0]->toolTip(), QStringLiteral("7, Example IO-88 Block, Poll"));
}

TEST_F(ScannerMappingFormTest, ListShowsTheMessagesAndEnablesWhatTheSelectedRowAllows)
{
    // The block stays listed as a polled message but has no input slot, so it reads as unmapped.
    entry(BlockMac).InputMap[0] = {};
    const auto page = openPage();
    const QTreeWidget& list = page->MessageList();
    // Only the drive and the block are polled, so only they get rows; the scanner and the
    // unscanned sensor do not.
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Rx"));
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("5, Example AD-075 Drive"));
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("Poll"));
    // Column 2 holds the received size, the drive's 4 poll bytes.
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("4"));
    EXPECT_FALSE(page->AutomapButton().isEnabled()) << "nothing selected";
    EXPECT_FALSE(page->UnmapButton().isEnabled());

    // Automap is enabled only for a selected unmapped row, Unmap only for a selected mapped row,
    // and neither when nothing is selected.
    const struct {
        int macId;  // -1: no row
        const char* map;
        bool automap, unmap;
    } cases[] = {
        {DriveMac, "Yes", false, true}, {BlockMac, "No", true, false}, {-1, "", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macId);
        if (c.macId < 0) {
            page->MessageList().clearSelection();
        } else {
            page->SelectRow(RowOf(*page, c.macId));
            EXPECT_EQ(list.topLevelItem(RowOf(*page, c.macId))->text(3), QLatin1String(c.map));
        }
        EXPECT_EQ(page->AutomapButton().isEnabled(), c.automap);
        EXPECT_EQ(page->UnmapButton().isEnabled(), c.unmap);
    }

    // The output page of the same scanner labels its size column Tx, and it hides the table
    // selector since it has a single table.
    const auto output = openPage(Out);
    EXPECT_EQ(output->windowTitle(), QStringLiteral("&Output"));
    EXPECT_EQ(output->MessageList().headerItem()->text(2), QStringLiteral("Tx"));
    EXPECT_FALSE(output->TableSelector().isVisibleTo(output.get())) << "one table";
}

TEST_F(ScannerMappingFormTest, AutomapRefusesWhenNothingFitsAndStoresNothing)
{
    const struct {
        const char* name;
        std::function<void(TDevScannerCfgClass&)> setUp;
        int macId;
        const char* text;
    } cases[] = {
        {"the table ends before a free run",
         [](TDevScannerCfgClass& cfg) {
             cfg.InputTableSizes = {QStringLiteral("8")};  // bits 32..63 free, the drive's
             // The block's slot is cleared so it asks for one byte. The 8-byte table has only four
             // words: 0-1 are read-only and 2-3 are the drive's, so no run is free from word 2 on.
             cfg.ScanList[BlockMac].InputMap[0] = {};
         },
         BlockMac,
         "There is no free room for the 1 byte of Poll input data of node \"7, Example IO-88 "
         "Block\" in \"Input Image\" from Word Offset 2, Bit Offset 0 on. Nothing was mapped: "
         "free some room, or choose a lower offset."},
        {"all four slots taken",
         [](TDevScannerCfgClass& cfg) {
             // Four non-poll slots fill the drive's input map and overwrite its poll slot, so its
             // poll input counts as unmapped (Automap enabled) yet cannot get a slot.
             TScanListEntry& drive = cfg.ScanList[DriveMac];
             drive.InputMap[0] = {StrobeMessage, 0, 0, 0, 8, 200};
             drive.InputMap[1] = {ChangeOfStateMessage, 0, 0, 0, 8, 208};
             drive.InputMap[2] = {CyclicMessage, 0, 0, 0, 8, 216};
             drive.InputMap[3] = {ChangeOfStateMessage, 0, 0, 0, 8, 224};
         },
         DriveMac,
         "Node \"5, Example AD-075 Drive\" already has four input mappings, as many as a node "
         "can hold, so its Poll input data was not mapped into \"Input Image\". Unmap one of its "
         "messages first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change the shared fixture one after another, and Saved is set just before the
        // page opens so that a refusal can be seen to leave it set.
        c.setUp(cfg());
        cfg().Saved = true;
        // A full copy of the scan list, compared afterwards, proves the refusal stored nothing.
        const auto before = cfg().ScanList;
        const auto page = openPage();
        page->SelectRow(RowOf(*page, c.macId));
        ASSERT_TRUE(page->AutomapButton().isEnabled());
        // Counts the earlier questions so that exactly one new warning is expected from this
        // Automap.
        const qsizetype asked = prompt.questions().size();
        page->Automap();
        ASSERT_EQ(prompt.questions().size(), asked + 1);
        EXPECT_EQ(prompt.questions().last().text, QLatin1String(c.text));
        EXPECT_EQ(prompt.questions().last().icon, PromptIcon::Warning);
        EXPECT_EQ(cfg().ScanList, before);
        EXPECT_TRUE(cfg().Saved);
    }
}

TEST_F(ScannerMappingFormTest, LinearViewsLabelTheRowsOfASingleTable)
{
    // Two linear views of the output table. Each labels a row with its prefix followed by the
    // view's first address plus the row number in hexadecimal, e.g. row 61 of Y is 0x400 + 0x3D =
    // Y43D.
    THitachiLinearMappingTable y;
    y.Name = QStringLiteral("Y Outputs");
    y.FirstAddress = 0x400;
    y.Prefix = QStringLiteral("Y");
    THitachiLinearMappingTable wy = y;
    wy.Name = QStringLiteral("WY Outputs");
    wy.FirstAddress = 0x1000;
    wy.Prefix = QStringLiteral("WY");
    cfg().OutputHitachiTables = {y, wy};
    cfg().OutputHitachiHelp = QStringLiteral("Rows are numbered from the view's first address");
    cfg().HitachiOutputSelection = 0;
    const auto label = [](const TScannerMappingForm& page, int row) {
        return page.Grid().model()->headerData(row, Qt::Vertical).toString();
    };

    const auto page = openPage(Out);
    EXPECT_TRUE(page->LinearViewSelector().isVisibleTo(page.get()));
    EXPECT_TRUE(page->LinearViewHelpButton().isVisibleTo(page.get()));
    EXPECT_EQ(label(*page, 0), QStringLiteral("Y400"));
    EXPECT_EQ(label(*page, 61), QStringLiteral("Y43D"));
    // Switching views stores the choice in the configuration, marks it unsaved and puts the offset
    // of 20 back to 2, above the read-only bits.
    page->RowOffsetBox().setValue(20);
    page->LinearViewSelector().setCurrentIndex(1);
    EXPECT_EQ(cfg().HitachiOutputSelection, 1);
    EXPECT_FALSE(cfg().Saved);
    EXPECT_EQ(page->RowOffsetBox().value(), 2);
    EXPECT_EQ(label(*page, 0), QStringLiteral("WY1000"));
    // The help button shows the configured help text through the prompt.
    page->LinearViewHelpButton().click();
    EXPECT_EQ(prompt.questions().last().text, cfg().OutputHitachiHelp);

    // With several tables one view cannot address them all: rows keep their numbers.
    cfg().OutputTableNames.append(QStringLiteral("Output Status"));
    // With a second output table, the page shows the table selector instead of the view selector,
    // and rows are labelled with plain numbers.
    cfg().OutputTableSizes.append(QStringLiteral("8"));
    cfg().OutputReadOnlyBits.append(QStringLiteral("0"));
    const auto tables = openPage(Out);
    EXPECT_FALSE(tables->LinearViewSelector().isVisibleTo(tables.get()));
    EXPECT_TRUE(tables->TableSelector().isVisibleTo(tables.get()));
    EXPECT_EQ(label(*tables, 3), QStringLiteral("3"));
}

TEST_F(ScannerMappingFormTest, ExportWritesTheIoMapOrSaysWhyNot)
{
    QTemporaryDir folder;
    const auto page = openPage(Out);
    const QString path = folder.filePath(QStringLiteral("map.csv"));
    // Answers the next file request with path; the checks below read what the page asked for: save
    // mode, csv suffix and a default name.
    prompt.queueFiles({path});
    page->ExportButton().click();
    ASSERT_EQ(prompt.fileRequests().size(), 1);
    EXPECT_EQ(prompt.fileRequests()[0].mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(prompt.fileRequests()[0].defaultSuffix, QStringLiteral("csv"));
    EXPECT_EQ(prompt.fileRequests()[0].fileName,
              QStringLiteral("DNS100 DeviceNet Scanner IO map.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The file ends with a line end, so split('\n') gives an empty last element: a header, four
    // rows (two nodes, two directions) and the empty piece make 6.
    ASSERT_EQ(lines.size(), 6) << "header, four rows, nothing after the last line end";
    EXPECT_TRUE(lines[0].startsWith("MAC ID,Device,"));
    // Both directions, whichever page exports, with the devices' names from the network.
    EXPECT_EQ(lines[1], "5,Example AD-075 Drive,Poll,Input,Input Image,4.0,,32,2.0\r");
    EXPECT_EQ(lines[4], "7,Example IO-88 Block,Poll,Output,Output Image,8.0,,8,4.0\r");
    // A successful export asks no questions.
    EXPECT_TRUE(prompt.questions().isEmpty());

    // A path under folders that do not exist makes the write fail, and the page reports an error
    // that names the path.
    const QString nowhere = folder.filePath(QStringLiteral("no/such/folder/map.csv"));
    prompt.queueFiles({nowhere});
    page->ExportMap();
    ASSERT_EQ(prompt.questions().size(), 1);
    EXPECT_EQ(prompt.questions()[0].icon, PromptIcon::Error);
    EXPECT_TRUE(
        prompt.questions()[0].text.startsWith(QStringLiteral("The I/O map was not exported.")));
    EXPECT_TRUE(prompt.questions()[0].text.contains(nowhere));
}

TEST_F(ScannerMappingFormTest, DeviceWindowRefreshesTheScanListFirstWhenAMappingPageIsActivated)
{
    TDeviceNetDeviceGuiform window(&network, scanner(), QIcon(), nullptr);
    window.show();
    TScannerMappingForm* input = window.InputMappingPage();
    TScannerMappingForm* output = window.OutputMappingPage();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(window.PageControl().tabText(window.PageIndex(DevicePage::InputMapping)),
              QStringLiteral("&Input"));

    // An edit on the scan list page shows once the mapping page is active.
    window.PageControl().setCurrentIndex(window.PageIndex(DevicePage::ScanList));
    // Selects only the block in the added list, found by the MAC ID kept under UserRole, and
    // removes it from the scan list.
    QListWidget& added = window.ScanListPage()->AddedList();
    for (int i = 0; i < added.count(); ++i) {
        added.item(i)->setSelected(added.item(i)->data(Qt::UserRole).toInt() == BlockMac);
    }
    window.ScanListPage()->RemoveSelected();
    // Activating the input page rebuilds it from the scan list, so the block's row is gone and the
    // drive's row stays.
    window.PageControl().setCurrentIndex(window.PageIndex(DevicePage::InputMapping));
    EXPECT_EQ(RowOf(*input, BlockMac), -1);
    EXPECT_NE(RowOf(*input, DriveMac), -1);

    // The scan list's key check runs before the page is built: a node it removes is gone.
    entry(DriveMac).ProductCodeKey = 999;
    int asked = 0;
    AnswerNextDialog<TKeyMismatchForm>(asked, QStringLiteral("Remove"));
    window.PageControl().setCurrentIndex(window.PageIndex(DevicePage::OutputMapping));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(output->MessageList().topLevelItemCount(), 0);

    // A change of the online state activates the active page again.
    poll(BlockMac, 2, 96);
    SendWindowMessage(&window, DeviceWindowOnlineStateMessage);
    EXPECT_EQ(RowOf(*output, BlockMac), 0);
    EXPECT_EQ(RowOf(*input, BlockMac), -1) << "the page not active waits for its turn";
}

// The demo scanner's pages with the drive's message selected, and the options dialog.
TEST_F(ScannerMappingFormTest, DemoScannerPagesScreenshot)
{
    TDeviceNetDeviceGuiform window(&network, scanner(), QIcon(), nullptr);
    window.show();
    for (const auto& [page, name] : {std::pair{DevicePage::InputMapping, "mapping-input-page"},
                                     std::pair{DevicePage::OutputMapping, "mapping-output-page"}}) {
        window.PageControl().setCurrentIndex(window.PageIndex(page));
        TScannerMappingForm& form = page == DevicePage::InputMapping ? *window.InputMappingPage()
                                                                     : *window.OutputMappingPage();
        form.SelectRow(RowOf(form, DriveMac));
        // The drive's 32 bits from bit 32 fill words 2 and 3, one button each.
        EXPECT_EQ(ButtonsOf(form, RowOf(form, DriveMac)).size(), 2) << "words 2 and 3";
        SaveScreenshot(window, QLatin1String(name));
    }
    // The options dialog opens on the alignment the configuration holds at that point.
    TScannerMappingOptionsForm options(cfg().MapAlignment, &window);
    options.show();
    SaveScreenshot(options, QStringLiteral("mapping-options-dialog"));
}

// A scanner with linear views and a table of bytes full of small mappings.
TEST_F(ScannerMappingFormTest, LinearViewAndBytesScreenshot)
{
    THitachiLinearMappingTable view;
    view.Name = QStringLiteral("X Inputs");
    view.Prefix = QStringLiteral("X");
    cfg().InputHitachiTables = {view};
    cfg().InputHitachiHelp = QStringLiteral("Rows are numbered from the first address of the view");
    // Element width 1 with these sizes gives a table of bytes. The drive at bit 20 starts four
    // bits past the 16 read-only bits, not on a byte boundary.
    cfg().InputElementWidth = 1;
    cfg().InputTableSizes = {QStringLiteral("64")};
    cfg().InputReadOnlyBits = {QStringLiteral("16")};
    entry(DriveMac).InputMap[0].BitOffset = 20;
    entry(BlockMac).Active = 0;
    const auto page = openPage();
    page->SelectRow(RowOf(*page, BlockMac));
    SaveScreenshot(*page, QStringLiteral("mapping-linear-bytes"));
}

}  // namespace
}  // namespace corvix
