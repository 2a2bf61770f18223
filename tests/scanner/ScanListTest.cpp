/*
 * Checks the scan list held by TDevScannerCfgClass: 64 entries that the config methods number from
 * 1, each starting as a default entry whose MAC ID is its number minus one. The tests clear
 * entries, hand out free ones, look entries up by MAC ID, remove a node's entries and ask about
 * membership and shared inputs. They also check the byte space an ADR node's parameters take. Each
 * test builds a fresh config and reaches entries through the helper below, so array index and
 * entry number stay one apart.
 */
#include "scanner/DevScannerCfg.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Turns the 1-based entry number the config methods take into the 0-based ScanList index, so index
// must lie in 1..64.
TScanListEntry& entry(TDevScannerCfgClass& cfg, int index)
{
    return cfg.ScanList[index - 1];
}

// Gives every entry an I/O size, so that no entry is free.
void fillAllEntries(TDevScannerCfgClass& cfg)
{
    // A transmit size alone makes an entry taken, which is enough for both FindFreeEntry and
    // FindEntryByMacId to report NoFreeEntry.
    for (TScanListEntry& e : cfg.ScanList) {
        e.CosTxSize = 1;
    }
}

TEST(ScanList, EntriesStartEmptyAndKeepTheirMacIdWhenCleared)
{
    TDevScannerCfgClass cfg(nullptr, {});
    // Entry n of a fresh config equals a default entry with MAC ID n - 1, so entry 1 holds MAC ID
    // 0 and entry 64 holds 63.
    for (int index = 1; index <= 64; ++index) {
        TScanListEntry expected;
        expected.MacId = uint8_t(index - 1);
        ASSERT_EQ(entry(cfg, index), expected) << index;
    }
    TScanListEntry& e = entry(cfg, 10);
    e.Active = 1;
    e.PollRxSize = 4;
    e.OutputMap[3].BitLength = 8;
    e.CarriedByteF = 7;
    // Resets active flag, sizes, map slots and carried bytes alike, yet entry 10 keeps its MAC ID
    // 9.
    cfg.ClearEntry(10);
    TScanListEntry expected;
    expected.MacId = 9;
    EXPECT_EQ(e, expected);

    const auto before = cfg.ScanList;
    // Numbers outside 1..64 are ignored, neither wrapped nor clamped to an end entry.
    cfg.ClearEntry(0);
    cfg.ClearEntry(65);
    EXPECT_EQ(cfg.ScanList, before);
}

TEST(ScanList, FindFreeEntryClearsTheFirstEntryWithoutSizes)
{
    TDevScannerCfgClass cfg(nullptr, {});
    // The strobe transmit bit counts as a size just as the Rx and Tx sizes do, so entries 1 and 2
    // are taken and entry 3, active but sizeless, is the first free one.
    entry(cfg, 1).StrobeTxBit = 1;
    entry(cfg, 2).PollTxSize = 2;
    entry(cfg, 3).Active = 1;  // no size: free, and cleared when handed out
    entry(cfg, 3).VendorKey = 5;
    EXPECT_EQ(cfg.FindFreeEntry(), 3);
    EXPECT_EQ(entry(cfg, 3).Active, 0);
    EXPECT_EQ(entry(cfg, 3).VendorKey, 0);
    EXPECT_EQ(entry(cfg, 3).MacId, 2);

    fillAllEntries(cfg);
    EXPECT_EQ(cfg.FindFreeEntry(), TDevScannerCfgClass::NoFreeEntry);
}

TEST(ScanList, FindEntryByMacIdFallsBackToAFreeEntry)
{
    TDevScannerCfgClass cfg(nullptr, {});
    entry(cfg, 6).PollRxSize = 8;
    // Entry 6 holds MAC ID 5 by default, so the search matches it and returns its number.
    EXPECT_EQ(cfg.FindEntryByMacId(5), 6);
    EXPECT_EQ(entry(cfg, 6).PollRxSize, 8);  // found, not cleared

    // An entry that took another MAC ID from a scanner leaves MAC ID 0 without an entry.
    entry(cfg, 1).MacId = 40;
    entry(cfg, 1).PollRxSize = 1;
    entry(cfg, 2).Active = 1;
    // No entry holds MAC ID 0 any more and entry 1 has a size, so entry 2, active but without
    // sizes, is the first free one and is handed out cleared.
    EXPECT_EQ(cfg.FindEntryByMacId(0), 2);
    EXPECT_EQ(entry(cfg, 2).Active, 0);

    fillAllEntries(cfg);
    EXPECT_EQ(cfg.FindEntryByMacId(0), TDevScannerCfgClass::NoFreeEntry);
}

TEST(ScanList, RemoveEntriesOfMacIdClearsOnlyThatNode)
{
    TDevScannerCfgClass cfg(nullptr, {});
    entry(cfg, 8).Active = 1;
    entry(cfg, 8).PollRxSize = 2;
    entry(cfg, 9).Active = 1;
    // Entry 8 holds MAC ID 7 by default; entry 9 holds 8 and must stay as it is.
    cfg.RemoveEntriesOfMacId(7);
    EXPECT_EQ(entry(cfg, 8).Active, 0);
    EXPECT_EQ(entry(cfg, 8).PollRxSize, 0);
    EXPECT_EQ(entry(cfg, 8).MacId, 7);
    EXPECT_EQ(entry(cfg, 9).Active, 1);
}

TEST(ScanList, MembershipAndSharedInputs)
{
    struct Case {
        const char* name;
        uint8_t active, connectionFlags, entryFlags;
        bool inList, shared;
    };
    // Entry 13 holds MAC ID 12. Membership needs Active exactly 1 or one of the poll, strobe,
    // change-of-state or cyclic flags; shared inputs need membership too.
    const Case cases[] = {
        {"empty entry", 0, 0, 0, false, false},
        {"active only", 1, 0, 0, true, false},
        {"polled", 0, 0x02, 0, true, false},
        {"bit-strobed", 0, 0x04, 0, true, false},
        {"change of state", 0, 0x10, 0, true, false},
        {"cyclic", 0, 0x20, 0, true, false},
        {"carried bit only", 0, 0x40, 0, false, false},
        {"active value other than 1", 2, 0, 0, false, false},
        {"shared inputs", 1, 0x02, 0x01, true, true},
        {"shared flag of a node not in the list", 0, 0, 0x01, false, false},
    };
    for (const Case& c : cases) {
        TDevScannerCfgClass cfg(nullptr, {});
        TScanListEntry& e = entry(cfg, 13);
        e.Active = c.active;
        e.ConnectionFlags = c.connectionFlags;
        e.EntryFlags = c.entryFlags;
        const auto before = cfg.ScanList;
        EXPECT_EQ(cfg.IsInScanList(12), c.inList) << c.name;
        EXPECT_EQ(cfg.HasSharedInputs(12), c.shared) << c.name;
        EXPECT_FALSE(cfg.IsInScanList(11)) << c.name;
        EXPECT_EQ(cfg.ScanList, before) << c.name;  // asking changes nothing
    }
    TDevScannerCfgClass cfg(nullptr, {});
    // MAC IDs outside 0..63 answer false.
    EXPECT_FALSE(cfg.IsInScanList(64));
    EXPECT_FALSE(cfg.HasSharedInputs(-1));
}

TEST(ScanList, AdrNodeSpaceKeepsRecordsWordAligned)
{
    TDevScannerCfgClass cfg(nullptr, {});
    TADRNodeRecord& node = cfg.AdrData.Nodes[4];
    // The three sums fit seven bytes per parameter plus its two data lengths (6+2+7, 6+0+7,
    // 4+1+7); the total is rounded up to even after each parameter: 15 to 16, 29 to 30, then 42.
    node.Parameters = {{1, 0x10, 6, QByteArray(6, '\0'), 2, QByteArray(2, '\0')},   // 15 -> 16
                       {2, 0x10, 6, QByteArray(6, '\0'), 0, {}},                    // +13 -> 30
                       {3, 0x10, 4, QByteArray(4, '\0'), 1, QByteArray(1, '\0')}};  // +12 -> 42
    node.ParameterCount = 3;
    EXPECT_EQ(cfg.AdrNodeSpace(4), 42);
    // Node 3 has no parameters and 64 is past the last node, both giving 0.
    EXPECT_EQ(cfg.AdrNodeSpace(3), 0);
    EXPECT_EQ(cfg.AdrNodeSpace(64), 0);
}

}  // namespace
}  // namespace corvix
