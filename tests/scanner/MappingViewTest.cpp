// What the mapping pages show, without widgets: the message list, the table as grid rows, the
// buttons over read-only and mapped bits, row labels and the texts of a refused Automap.
#include "device/DeviceNetDevice.h"
#include "scanner/MappingView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvix {
namespace {

constexpr MapDirection In = MapDirection::Input;
constexpr MapDirection Out = MapDirection::Output;

// A scanner's configuration with one input table of eight 16-bit words, the first 20 bits
// read-only, and a network of nodes at 7, 5 and 9, listed in that order.
class MappingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfg.InputTableNames = {QStringLiteral("Input Image")};
        cfg.InputTableSizes = {QStringLiteral("16")};
        cfg.InputReadOnlyBits = {QStringLiteral("20")};
        cfg.InputElementWidth = 2;
        for (const auto& [macId, name] :
             {std::pair{7, "I/O block"}, std::pair{5, "Drive"}, std::pair{9, "Sensor"}}) {
            owned.push_back(TDeviceNetDevice::CreateWithoutEds(nullptr, macId, 1, 7, 70, 1));
            owned.back()->ProductName = QString::fromLatin1(name);
            network.append(owned.back().get());
        }
    }

    TScanListEntry& entry(int macId) { return cfg.ScanList[size_t(macId)]; }

    TDevScannerCfgClass cfg{nullptr, {}};
    std::vector<std::unique_ptr<TDeviceNetDevice>> owned;
    QList<TDeviceNetDevice*> network;
};

TEST_F(MappingViewTest, ListHoldsTheMessagesThatCarryDataInNetworkOrder)
{
    TScanListEntry& drive = entry(5);
    drive.Active = 1;
    drive.ConnectionFlags = ScanListPolled | ScanListChangeOfState | ScanListBitStrobed;
    drive.PollRxSize = 4;
    drive.CosRxSize = 2;
    drive.StrobeRxSize = 0;  // strobed, but without input data: no row
    drive.PollTxSize = 4;
    drive.InputMap[2] = {PollMessage, 0, 0, 0, 32, 32};
    TScanListEntry& block = entry(7);
    block.Active = 0;
    block.ConnectionFlags = ScanListBitStrobed;
    block.StrobeRxSize = 1;
    block.StrobeTxBit = 1;
    block.EntryFlags = ScanListSharedInputs;
    block.InputMap[0] = {StrobeMessage, 0, 0, 0, 0, 8};  // a free slot maps nothing

    const auto rows = [](const QList<TMappingListRow>& list) {
        std::vector<std::tuple<QString, int, int, bool, bool, bool>> result;
        for (const TMappingListRow& r : list) {
            result.emplace_back(r.Caption, r.MessageType, r.DataBytes, r.Mapped, r.Active,
                                r.SharedInputs);
        }
        return result;
    };
    using R = std::tuple<QString, int, int, bool, bool, bool>;
    EXPECT_EQ(rows(BuildMappingList(cfg, network, In)),
              (std::vector<R>{{"7, I/O block (non-active)", StrobeMessage, 1, false, false, true},
                              {"5, Drive", PollMessage, 4, true, true, false},
                              {"5, Drive", ChangeOfStateMessage, 2, false, true, false}}));
    // Outputs: the strobe bit is one byte; the drive's change of state consumes nothing.
    EXPECT_EQ(rows(BuildMappingList(cfg, network, Out)),
              (std::vector<R>{{"7, I/O block (non-active)", StrobeMessage, 1, false, false, true},
                              {"5, Drive", PollMessage, 4, false, true, false}}));
}

TEST_F(MappingViewTest, GridRowsCoverTheTableAndNoMore)
{
    const struct {
        int bytes, width, readOnlyBits;
        int rows, firstFreeRow;
    } cases[] = {
        {64, 2, 16, 32, 1},  // whole words
        {64, 1, 16, 64, 2},  // bytes: 16 read-only bits take two rows
        {65, 2, 0, 33, 0},   // a last, half-used word is still shown
        {6, 4, 40, 2, 1},    // double words, read-only up into the second
        {8, 2, 64, 4, 3},    // all read-only: the last row stays reachable
        {0, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        cfg.InputTableSizes = {QString::number(c.bytes)};
        cfg.InputElementWidth = c.width;
        cfg.InputReadOnlyBits = {QString::number(c.readOnlyBits)};
        const TMappingTable table = MappingTable(cfg, In, 0);
        EXPECT_EQ(table.Rows(), c.rows) << c.bytes << " bytes of width " << c.width;
        EXPECT_EQ(table.FirstFreeRow(), c.firstFreeRow) << c.bytes << " bytes of " << c.width;
        EXPECT_EQ(table.LastRow(), std::max(c.rows - 1, 0));
        EXPECT_EQ(table.BitsPerRow, c.width * 8);
    }
}

TEST_F(MappingViewTest, PiecesCoverReadOnlyAndMappedBitsRowByRow)
{
    for (int macId : {5, 7}) {
        entry(macId).Active = macId == 5 ? 1 : 0;
        entry(macId).ConnectionFlags = ScanListPolled;
        entry(macId).PollRxSize = 4;
    }
    entry(5).InputMap[0] = {PollMessage, 0, 0, 0, 8, 28};    // from column 12 over a row end
    entry(7).InputMap[1] = {PollMessage, 0, 0, 0, 32, 64};   // rows 4 and 5, whole
    entry(7).InputMap[2] = {StrobeMessage, 0, 0, 0, 8, 96};  // no list row: not drawn
    entry(9).InputMap[0] = {PollMessage, 1, 0, 0, 8, 40};    // another table
    const QList<TMappingListRow> list = BuildMappingList(cfg, network, In);
    ASSERT_EQ(list.size(), 2);  // 7 then 5

    const QString block = QStringLiteral("7, I/O block (non-active), Poll");
    const QString drive = QStringLiteral("5, Drive, Poll");
    EXPECT_EQ(MappingGridPieces(cfg, In, 0, list, 0, 7),
              (QList<TGridPiece>{{0, 0, 16, -1, "Read-Only", true},
                                 {1, 0, 4, -1, "Read-Only", true},
                                 {4, 0, 16, 0, block, false},
                                 {5, 0, 16, 0, block, false},
                                 {1, 12, 4, 1, drive, true},
                                 {2, 0, 4, 1, drive, true}}));
    // Only the rows asked for; none beyond the table's eight rows.
    EXPECT_EQ(MappingGridPieces(cfg, In, 0, list, 2, 4),
              (QList<TGridPiece>{{4, 0, 16, 0, block, false}, {2, 0, 4, 1, drive, true}}));
    EXPECT_TRUE(MappingGridPieces(cfg, In, 0, list, 8, 20).isEmpty());
}

TEST_F(MappingViewTest, RowLabelsAndRefusals)
{
    THitachiLinearMappingTable view;
    view.FirstAddress = 0x3FE;
    view.Prefix = QStringLiteral("WX");
    view.Suffix = QStringLiteral("h");
    EXPECT_EQ(MappingRowLabel(12, nullptr), QStringLiteral("12"));
    EXPECT_EQ(MappingRowLabel(0, &view), QStringLiteral("WX3FEh"));
    EXPECT_EQ(MappingRowLabel(2, &view), QStringLiteral("WX400h"));

    cfg.InputHitachiTables = {view};
    cfg.HitachiInputSelection = 1;  // past the list, as a damaged file may leave it
    EXPECT_EQ(SelectedLinearView(cfg, In), nullptr);
    cfg.HitachiInputSelection = 0;
    EXPECT_EQ(SelectedLinearView(cfg, In), &cfg.InputHitachiTables[0]);

    TMappingListRow drive;
    drive.Caption = QStringLiteral("5, Drive");
    drive.MessageType = PollMessage;
    drive.DataBytes = 4;
    const TMappingTable table = MappingTable(cfg, In, 0);
    EXPECT_EQ(AutomapRefusalText(drive, In, table, MapOutcome::NoRoom, 3, 4),
              QStringLiteral("There is no free room for the 4 bytes of Poll input data of node "
                             "\"5, Drive\" in \"Input Image\" from Word Offset 3, Bit Offset 4 "
                             "on. Nothing was mapped: free some room, or choose a lower offset."));
    EXPECT_EQ(AutomapRefusalText(drive, Out, table, MapOutcome::NoFreeSlot, 0, 0),
              QStringLiteral("Node \"5, Drive\" already has four output mappings, as many as a "
                             "node can hold, so its Poll output data was not mapped into \"Input "
                             "Image\". Unmap one of its messages first."));
    EXPECT_EQ(RowOffsetCaption(32), QStringLiteral("DWord Offset :"));
    EXPECT_EQ(RowOffsetCaption(8), QStringLiteral("Byte Offset :"));
}

}  // namespace
}  // namespace corvix
