// The free-space search of the memory tables, the per-table queries and the automatic mapping
// of a node added to the scan list.
#include "scanner/ScanListMapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvix {
namespace {

// One occupied slot of some entry, for building the tables a case searches.
struct Placed {
    // One-based entry number, as place subtracts one before indexing ScanList.
    int entryIndex;
    MapDirection direction;
    int slot;  // 0..3
    uint8_t table;
    uint16_t offset;
    uint16_t length;
};

// Writes only table, offset and length into the named slot; message type and the other slot fields
// keep their values.
void place(TDevScannerCfgClass& cfg, const std::vector<Placed>& slots)
{
    for (const Placed& p : slots) {
        TScanListEntry& entry = cfg.ScanList[p.entryIndex - 1];
        auto& maps = p.direction == MapDirection::Input ? entry.InputMap : entry.OutputMap;
        maps[p.slot].TableIndex = p.table;
        maps[p.slot].BitOffset = p.offset;
        maps[p.slot].BitLength = p.length;
    }
}

constexpr MapDirection In = MapDirection::Input;
constexpr MapDirection Out = MapDirection::Output;

// Alignment 0 packs, 1 rounds to 8 bits, 2 to 16 and 4 to 32; the searched range is bits 0 to
// 16382, so 16383 bits fit from 0 but not from 1, and 16375 + 8 ends exactly at its end.
TEST(ScanListMapping, FindFreeBitRange)
{
    struct Case {
        const char* name;
        uint8_t alignment;
        std::vector<Placed> used;
        int length;
        int start;
        int expected;
    } const cases[] = {
        {"word alignment skips to the next word", 2, {{1, In, 0, 0, 0, 10}}, 16, 0, 16},
        {"pack places right after", 0, {{1, In, 0, 0, 0, 10}}, 16, 0, 10},
        {"byte alignment", 1, {{1, In, 0, 0, 0, 6}}, 8, 0, 8},
        {"double word alignment", 4, {{1, In, 0, 0, 0, 10}}, 8, 0, 32},
        {"a gap that fits exactly", 0, {{1, In, 0, 0, 0, 8}, {2, In, 3, 0, 24, 8}}, 16, 0, 8},
        {"a gap one bit short is skipped",
         0,
         {{1, In, 0, 0, 0, 8}, {2, In, 3, 0, 23, 9}},
         16,
         0,
         32},
        {"an aligned start leaves the gap too short",
         2,
         {{1, In, 0, 0, 0, 4}, {2, In, 0, 0, 24, 8}},
         16,
         0,
         32},
        {"the same gap packed", 0, {{1, In, 0, 0, 0, 4}, {2, In, 0, 0, 24, 8}}, 16, 0, 4},
        {"overlapping slots cover their union",
         0,
         {{1, In, 0, 0, 0, 16}, {1, In, 1, 0, 8, 16}},
         8,
         0,
         24},
        {"from a start bit", 0, {}, 8, 13, 13},
        {"from a start bit, byte aligned", 1, {}, 8, 13, 16},
        {"other tables and the other direction do not count",
         0,
         {{1, In, 0, 1, 0, 32}, {1, Out, 0, 0, 0, 32}},
         8,
         0,
         0},
        {"the whole searched range", 0, {}, 16383, 0, 0},
        {"one bit more than the searched range", 0, {}, 16384, 0, NoFreeBitRange},
        {"the whole range from bit 1", 0, {}, 16383, 1, NoFreeBitRange},
        {"the last free bits", 0, {{1, In, 0, 0, 0, 16375}}, 8, 0, 16375},
        {"one bit too many at the end", 0, {{1, In, 0, 0, 0, 16375}}, 9, 0, NoFreeBitRange},
        {"an aligned start beyond the range", 4, {{1, In, 0, 0, 0, 16368}}, 8, 0, NoFreeBitRange},
        {"a slot running past the range is cut there",
         0,
         {{1, In, 0, 0, 16000, 65535}},
         16,
         15990,
         NoFreeBitRange},
        {"a start past the range", 0, {}, 1, 16383, NoFreeBitRange},
        {"nothing to place", 0, {}, 0, 0, NoFreeBitRange},
        {"a negative start", 0, {}, 8, -1, NoFreeBitRange},
    };
    // A fresh configuration per case keeps one case's placed slots out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDevScannerCfgClass cfg(nullptr, {});
        cfg.MapAlignment = c.alignment;
        place(cfg, c.used);
        // The search always runs on input table 0, so the placements in table 1 and in outputs
        // must be ignored.
        EXPECT_EQ(FindFreeBitRange(cfg, 0, In, c.length, c.start), c.expected);
    }
}

TEST(ScanListMapping, TableMappingsInEntryThenSlotOrder)
{
    TDevScannerCfgClass cfg(nullptr, {});
    // Entry 1 holds MAC ID 40, as a scanner may report it: order follows entries, not MAC IDs.
    cfg.ScanList[0].MacId = 40;
    // Table 0 inputs get entry 3's slots 0 and 3, entry 10's slot 0 and entry 1's slot 2; the rest
    // lie in table 1 or in outputs.
    place(cfg, {
                   {3, In, 3, 0, 64, 16},
                   {3, In, 0, 0, 0, 32},
                   {3, In, 1, 1, 0, 8},  // another table
                   {10, In, 0, 0, 32, 8},
                   {10, Out, 0, 0, 0, 8},  // the other direction
                   {1, In, 2, 0, 96, 4},
               });
    cfg.ScanList[2].InputMap[3].MessageType = ChangeOfStateMessage;
    cfg.ScanList[2].InputMap[0].MessageType = PollMessage;
    cfg.ScanList[2].InputMap[2].TableIndex = 0;  // BitLength 0: a free slot, never counted

    // 4 is entry 1 slot 2, entry 3 slots 0 and 3, and entry 10 slot 0; tables 1 and outputs hold
    // one each, table 2 none.
    EXPECT_EQ(CountTableMappings(cfg, 0, In), 4);
    EXPECT_EQ(CountTableMappings(cfg, 1, In), 1);
    EXPECT_EQ(CountTableMappings(cfg, 0, Out), 1);
    EXPECT_EQ(CountTableMappings(cfg, 2, In), 0);

    // Mappings come in entry order, then slot order within an entry; the last field reads 40 for
    // entry 1, whose MacId was set, and 2 and 9 for entries 3 and 10.
    const std::optional<TTableMapping> expected[] = {
        TTableMapping{0, 4, 96, 40},
        TTableMapping{PollMessage, 32, 0, 2},
        TTableMapping{ChangeOfStateMessage, 16, 64, 2},
        TTableMapping{0, 8, 32, 9},
        std::nullopt,
    };
    // The index n counts from 1; 5, past the four mappings, and 0 both give nullopt.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(GetTableMapping(cfg, 0, In, n), expected[n - 1]) << n;
    }
    EXPECT_EQ(GetTableMapping(cfg, 0, In, 0), std::nullopt);
}

TEST(ScanListMapping, MapScanlistEntry)
{
    using Maps = std::array<TScanListIoMap, 4>;
    struct Case {
        const char* name;
        uint8_t alignment;
        std::vector<Placed> others;  // data of other nodes already in the tables
        // Entry 6 is ScanList[5], the only entry MapScanlistEntry is expected to change.
        TScanListEntry node;         // the node's entry 6 before mapping (MacId 5)
        Maps inputs;
        Maps outputs;
        QList<TUnmappedMessage> unmapped;
    };
    // Sizes are in bytes, in the order strobe Rx, strobe Tx, poll Rx, poll Tx, change-of-state Rx
    // and change-of-state Tx; each byte maps to 8 bits.
    const auto entry = [](uint8_t flags, std::array<uint8_t, 6> sizes) {
        TScanListEntry e;
        e.MacId = 5;
        e.ConnectionFlags = flags;
        e.StrobeRxSize = sizes[0];
        e.StrobeTxBit = sizes[1];
        e.PollRxSize = sizes[2];
        e.PollTxSize = sizes[3];
        e.CosRxSize = sizes[4];
        e.CosTxSize = sizes[5];
        return e;
    };
    // Carried fields are preset in slot 0 to show that mapping into that slot leaves them as they
    // were.
    TScanListEntry keepsCarried = entry(ScanListPolled, {0, 0, 2, 0, 0, 0});
    keepsCarried.InputMap[0].MapCarriedWord = 0xBEEF;
    keepsCarried.InputMap[0].MapCarriedByte = 0x7A;

    // Slots read type, table, carried word, carried byte, bit length, bit offset; in the first
    // case poll Rx 4 gives 32 bits at 0 and change-of-state Rx 2 gives 16 bits right after, at 32.
    const Case cases[] = {
        {"poll and change of state into an empty scanner",
         0,
         {},
         entry(0x12, {0, 0, 4, 0, 2, 0}),
         {{{PollMessage, 0, 0, 0, 32, 0}, {ChangeOfStateMessage, 0, 0, 0, 16, 32}}},
         {},
         {}},
        {"strobe, poll and change of state both ways",
         0,
         {},
         entry(0x16, {1, 1, 2, 2, 1, 3}),
         {{{StrobeMessage, 0, 0, 0, 8, 0},
           {PollMessage, 0, 0, 0, 16, 8},
           {ChangeOfStateMessage, 0, 0, 0, 8, 24}}},
         {{{StrobeMessage, 0, 0, 0, 8, 0},
           {PollMessage, 0, 0, 0, 16, 8},
           {ChangeOfStateMessage, 0, 0, 0, 24, 24}}},
         {}},
        {"cyclic takes the change-of-state sizes",
         0,
         {},
         entry(ScanListCyclic, {0, 0, 0, 0, 2, 1}),
         {{{CyclicMessage, 0, 0, 0, 16, 0}}},
         {{{CyclicMessage, 0, 0, 0, 8, 0}}},
         {}},
        {"a size without its flag and a flag without size are skipped",
         0,
         {},
         entry(ScanListPolled, {0, 0, 0, 2, 4, 0}),
         {},
         {{{PollMessage, 0, 0, 0, 16, 0}}},
         {}},
        {"other nodes' data stays where it is, word aligned",
         2,
         {{1, In, 0, 0, 0, 10}, {2, Out, 1, 0, 0, 4}, {3, In, 0, 1, 0, 64}},
         entry(ScanListPolled, {0, 0, 1, 1, 0, 0}),
         {{{PollMessage, 0, 0, 0, 8, 16}}},
         {{{PollMessage, 0, 0, 0, 8, 16}}},
         {}},
        {"the slot's carried fields stay",
         0,
         {},
         keepsCarried,
         {{{PollMessage, 0, 0xBEEF, 0x7A, 16, 0}}},
         {},
         {}},
        {"no room: refused and no slot taken, the next message takes it",
         0,
         {{1, In, 0, 0, 0, 16375}},
         entry(0x06, {2, 0, 1, 2, 0, 0}),
         {{{PollMessage, 0, 0, 0, 8, 16375}}},
         {{{PollMessage, 0, 0, 0, 16, 0}}},
         {{In, StrobeMessage, 16}}},
        {"no room for anything",
         0,
         {{1, Out, 0, 0, 0, 16383}},
         entry(ScanListPolled, {0, 0, 0, 1, 0, 0}),
         {},
         {},
         {{Out, PollMessage, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDevScannerCfgClass cfg(nullptr, {});
        cfg.MapAlignment = c.alignment;
        place(cfg, c.others);
        cfg.ScanList[5] = c.node;
        // A copy of all 64 entries, so the loop below can prove that every entry except 6 is left
        // as it was.
        const auto before = cfg.ScanList;
        EXPECT_EQ(MapScanlistEntry(cfg, 6), c.unmapped);
        TScanListEntry expected = c.node;
        expected.InputMap = c.inputs;
        expected.OutputMap = c.outputs;
        EXPECT_EQ(cfg.ScanList[5], expected);
        for (int i = 0; i < 64; ++i) {
            if (i != 5) {
                EXPECT_EQ(cfg.ScanList[i], before[i]) << "entry " << i + 1;
            }
        }
    }

    // The scanner's own status bits at the start of a table are never mapped over.
    TDevScannerCfgClass cfg(nullptr, {});
    // Read-only bits "32" reserve the first 32 input bits, so poll input lands at 32; the
    // unparsable output value reserves nothing and output lands at 0.
    cfg.InputReadOnlyBits = QStringList{QStringLiteral("32")};
    cfg.OutputReadOnlyBits = QStringList{QStringLiteral("not a number")};
    cfg.ScanList[5] = entry(ScanListPolled, {0, 0, 4, 4, 0, 0});
    EXPECT_TRUE(MapScanlistEntry(cfg, 6).isEmpty());
    EXPECT_EQ(cfg.ScanList[5].InputMap[0].BitOffset, 32);
    EXPECT_EQ(cfg.ScanList[5].OutputMap[0].BitOffset, 0);
}

TEST(ScanListMapping, RefusedMappingsAreToldAndOtherIndexesDoNothing)
{
    TDevScannerCfgClass cfg(nullptr, {});
    // The table name is written into the message text, quoted.
    cfg.InputTableNames = QStringList{QStringLiteral("Input Image")};
    EXPECT_EQ(UnmappedMessageText(cfg, 5, {In, PollMessage, 32}),
              QStringLiteral("Node 5: no free room for the 32 bits of Poll input data in "
                             "\"Input Image\"; the data is not mapped."));

    // Every entry is given data so that a change made through index 0 or 65, both outside 1 to 64,
    // would show.
    for (TScanListEntry& e : cfg.ScanList) {
        e.ConnectionFlags = ScanListPolled;
        e.PollRxSize = 1;
    }
    const auto before = cfg.ScanList;
    EXPECT_TRUE(MapScanlistEntry(cfg, 0).isEmpty());
    EXPECT_TRUE(MapScanlistEntry(cfg, 65).isEmpty());
    EXPECT_EQ(cfg.ScanList, before);
}

TEST(ScanListMapping, MapAndUnmapOneMessage)
{
    TDevScannerCfgClass cfg(nullptr, {});
    TScanListEntry& node = cfg.ScanList[4];
    node.ConnectionFlags = ScanListPolled | ScanListChangeOfState;
    node.PollRxSize = 2;
    node.CosRxSize = 1;
    place(cfg, {{1, In, 0, 0, 0, 10}});  // bits 0..9 taken by another node
    // Word alignment: with bits 0 to 9 used, the first input poll lands at bit 16.
    cfg.MapAlignment = 2;

    // Cases share one configuration and node, so each successful mapping stays for the next: poll
    // keeps slot 0 and change of state takes slot 1; endBit is exclusive, as 8 bits from 48 end at
    // 56 and fit only when endBit is 56.
    struct Case {
        const char* name;
        uint8_t type;
        int table, startBit, endBit;
        MapOutcome outcome;
        int slot, offset;  // where it lands
    } const cases[] = {
        {"poll at the next word after the used bits", PollMessage, 0, 0, MapSearchLimitBits,
         MapOutcome::Mapped, 0, 16},
        {"a run that would end past the table's end", ChangeOfStateMessage, 1, 40, 55,
         MapOutcome::NoRoom, -1, 0},
        {"change of state from a chosen start in another table", ChangeOfStateMessage, 1, 40, 56,
         MapOutcome::Mapped, 1, 48},
        {"a message without data", StrobeMessage, 0, 0, MapSearchLimitBits, MapOutcome::NoData, -1,
         0},
        {"no room below the search limit", CyclicMessage, 0, MapSearchLimitBits - 4,
         MapSearchLimitBits, MapOutcome::NoRoom, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.Saved = true;
        const auto before = node.InputMap;
        EXPECT_EQ(MapMessage(cfg, 5, In, c.type, c.table, c.startBit, c.endBit), c.outcome);
        // A failed outcome must leave the node's slots and the Saved flag untouched.
        if (c.slot < 0) {
            EXPECT_EQ(node.InputMap, before);
            EXPECT_TRUE(cfg.Saved);
            continue;
        }
        const TScanListIoMap& slot = node.InputMap[size_t(c.slot)];
        EXPECT_EQ(slot.MessageType, c.type);
        EXPECT_EQ(slot.TableIndex, c.table);
        EXPECT_EQ(slot.BitOffset, c.offset);
        EXPECT_FALSE(cfg.Saved);
        EXPECT_TRUE(MessageMapped(node, In, c.type));
    }

    // Four slots are all a node has.
    node.ConnectionFlags |= ScanListCyclic | ScanListBitStrobed;
    node.StrobeRxSize = 1;
    EXPECT_EQ(MapMessage(cfg, 5, In, CyclicMessage, 0, 0), MapOutcome::Mapped);
    EXPECT_EQ(MapMessage(cfg, 5, In, StrobeMessage, 0, 0), MapOutcome::Mapped);
    EXPECT_EQ(MapMessage(cfg, 5, In, PollMessage, 0, 0), MapOutcome::NoFreeSlot);

    // Unmapping clears every slot of that type, whatever its table, and keeps the table index.
    node.InputMap[3].MessageType = PollMessage;
    node.InputMap[3].TableIndex = 1;
    // Unmapping zeroes the bit length of each poll slot, so MessageMapped turns false while the
    // change-of-state slot stays mapped.
    UnmapMessage(cfg, 5, In, PollMessage);
    EXPECT_FALSE(MessageMapped(node, In, PollMessage));
    EXPECT_EQ(node.InputMap[3].BitLength, 0);
    EXPECT_EQ(node.InputMap[3].TableIndex, 1);
    EXPECT_TRUE(MessageMapped(node, In, ChangeOfStateMessage));
}

}  // namespace
}  // namespace corvix
