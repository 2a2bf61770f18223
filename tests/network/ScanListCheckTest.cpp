// The check of a scanner's configuration before download: each fault planted in a small plant
// is found, with its severity and node, and a clean plant gives no finding at all.
#include "CompareFixtures.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/ScanListCheck.h"
#include "scanner/MappingView.h"
#include "scanner/ScanListMapping.h"

#include <functional>

using namespace corvix;
using namespace corvix::test;

namespace {

using Change = std::function<void(TDeviceNetWork&, TDevScannerCfgClass&)>;

// FindEntryByMacId's result is used here as a 1-based index. The node must already be in the list,
// as AddPolledNode puts it there.
TScanListEntry& entryOf(TDevScannerCfgClass& cfg, int macId)
{
    return cfg.ScanList[size_t(cfg.FindEntryByMacId(macId) - 1)];
}

// Puts the node into the scan list polled with the sizes of its EDS file, every key checked.
void addKeyedNode(TDeviceNetWork& network, TDevScannerCfgClass& cfg, int macId)
{
    // AddPolledNode must come first so entryOf finds the entry. Sizes and keys are copied from the
    // device's EDS values, so the clean plant raises neither size-mismatch nor keys-off.
    AddPolledNode(cfg, macId);
    const TDeviceNetDevice& node = *network.DeviceAt(macId);
    TScanListEntry& entry = entryOf(cfg, macId);
    entry.PollRxSize = uint8_t(node.PollInputSize);
    entry.PollTxSize = uint8_t(node.PollOutputSize);
    entry.VendorKey = uint16_t(node.VendorCode);
    entry.ProductTypeKey = uint16_t(node.ProductType);
    entry.ProductCodeKey = uint16_t(node.ProductCode);
}

// The node sends one byte on change of state and takes one, instead of being polled.
void makeChangeOfState(TScanListEntry& entry, int heartbeat, int inhibit, int ack)
{
    // The flags are assigned, not or-ed, so any poll or strobe bit is dropped. Clearing the poll
    // sizes leaves change of state as the only connection.
    entry.ConnectionFlags = ScanListChangeOfState;
    entry.PollRxSize = entry.PollTxSize = 0;
    entry.CosRxSize = entry.CosTxSize = 1;
    entry.HeartbeatTime = uint16_t(heartbeat);
    entry.InhibitTime = uint16_t(inhibit);
    entry.AckTime = uint16_t(ack);
}

// The clean plant: the scanner at 0 polls the I/O block at 12 (one byte each way, keys checked,
// both bytes mapped after the scanner's status bits); expected packet rate 75 ms, interscan
// delay 10 ms. `before` changes it before the mapping is made, `after` afterwards.
TScanListCheck checkPlant(const Change& before, const Change& after)
{
    // Each call builds its own library and network, so no case sees another's changes.
    ExampleLibrary library;
    TDeviceNetWork network(library.path());
    BuildPlant(network);
    TDevScannerCfgClass& cfg = Scanner(network);
    // The list is value-initialised, then each slot is given its own index as MAC ID before node
    // 12 is added.
    cfg.ScanList = {};
    for (int i = 0; i < TDevScannerCfgClass::EntryCount; ++i) {
        cfg.ScanList[size_t(i)].MacId = uint8_t(i);
    }
    addKeyedNode(network, cfg, 12);
    // before runs ahead of the mapping, so nodes it adds or sizes it changes are mapped like node
    // 12.
    if (before) {
        before(network, cfg);
    }
    // Indices run from 1 to EntryCount, matching entryOf, and every slot is passed, including
    // unused ones.
    for (int index = 1; index <= TDevScannerCfgClass::EntryCount; ++index) {
        MapScanlistEntry(cfg, index);
    }
    // after runs once the maps exist, so the maps it spoils are not laid out again by
    // MapScanlistEntry.
    if (after) {
        after(network, cfg);
    }
    // Judged for the scanner at MAC ID 0 at the default rate.
    return CheckScanList(network, 0);
}

// One planted fault and the single finding it must raise. node is the MAC ID the finding names, -1
// when it concerns the scanner's settings as a whole.
struct FindingCase {
    const char* name;
    Change before;
    Change after;
    const char* code;
    TFindingSeverity severity;
    int node;
};

TEST(ScanListCheck, FindsEachPlantedFaultAndNothingElse)
{
    // setting, onNode12 and inputOf12 turn a change of the configuration, of node 12's entry, or
    // of its first input map into a Change. Each case then names only what it alters.
    const auto setting = [](auto change) {
        return [change](TDeviceNetWork&, TDevScannerCfgClass& cfg) { change(cfg); };
    };
    const auto onNode12 = [](auto change) {
        return [change](TDeviceNetWork&, TDevScannerCfgClass& cfg) { change(entryOf(cfg, 12)); };
    };
    const auto inputOf12 = [](auto change) {
        return [change](TDeviceNetWork&, TDevScannerCfgClass& cfg) {
            change(entryOf(cfg, 12).InputMap[0]);
        };
    };
    // Every case must raise exactly its own finding. Planting one fault must not set off another,
    // which keeps the clean plant a base for all of them.
    const FindingCase cases[] = {
        {"expected packet rate below a scan",
         setting([](TDevScannerCfgClass& c) { c.ExpectedPacketRate = 10; }),
         {},
         "epr-timeout",
         TFindingSeverity::Error,
         -1},
        {"background nodes visited too seldom",
         setting([](TDevScannerCfgClass& c) {
             // A background entry visited once in ten scans of roughly 10.2 ms each waits about
             // 102 ms, beyond the 75 ms expected packet rate.
             c.BackgroundPollRatio = 10;
             entryOf(c, 12).PollRate = 1;
         }),
         {},
         "background-slow",
         TFindingSeverity::Error,
         -1},
        {"short interscan delay",
         setting([](TDevScannerCfgClass& c) { c.InterscanDelay = 4; }),
         {},
         "isd-short",
         TFindingSeverity::Warning,
         -1},
        {"bus load",
         onNode12([](TScanListEntry& e) { makeChangeOfState(e, 250, 1, 16); }),
         {},
         "bus-load",
         TFindingSeverity::Warning,
         -1},
        {"size other than the EDS file's",
         onNode12([](TScanListEntry& e) { e.PollRxSize = 2; }),
         {},
         "size-mismatch",
         TFindingSeverity::Error,
         12},
        {"key switched off",
         onNode12([](TScanListEntry& e) { e.ProductCodeKey = 0; }),
         {},
         "keys-off",
         TFindingSeverity::Warning,
         12},
        {"overlapping mappings",
         [](TDeviceNetWork& n, TDevScannerCfgClass& c) { addKeyedNode(n, c, 7); },
         [](TDeviceNetWork&, TDevScannerCfgClass& c) {
             // Starting node 7's first input map four bits into node 12's byte makes them overlap.
             // The finding is then expected against node 7, the one moved.
             entryOf(c, 7).InputMap[0].BitOffset = entryOf(c, 12).InputMap[0].BitOffset + 4;
         },
         "map-overlap", TFindingSeverity::Error, 7},
        {"mapping on read-only bits",
         {},
         inputOf12([](TScanListIoMap& m) { m.BitOffset = 24; }),
         "map-read-only",
         TFindingSeverity::Error,
         12},
        {"mapping past the table",
         {},
         [](TDeviceNetWork&, TDevScannerCfgClass& c) {
             // Node 12's input byte starts four bits before the end of input table 0, so its last
             // four bits lie past the table.
             entryOf(c, 12).InputMap[0].BitOffset =
                 uint16_t(MappingTable(c, MapDirection::Input, 0).Bits() - 4);
         },
         "map-past-table",
         TFindingSeverity::Error,
         12},
        {"mapping in a table the scanner lacks",
         {},
         inputOf12([](TScanListIoMap& m) { m.TableIndex = 3; }),
         "map-past-table",
         TFindingSeverity::Error,
         12},
        {"data not mapped",
         {},
         [](TDeviceNetWork&, TDevScannerCfgClass& c) { entryOf(c, 12).OutputMap = {}; },
         "map-missing",
         TFindingSeverity::Warning,
         12},
        {"inhibit above heartbeat",
         onNode12([](TScanListEntry& e) { makeChangeOfState(e, 100, 200, 16); }),
         {},
         "timing-inhibit",
         TFindingSeverity::Warning,
         12},
        {"ack time too long for the heartbeat",
         onNode12([](TScanListEntry& e) { makeChangeOfState(e, 100, 10, 50); }),
         {},
         "timing-ack",
         TFindingSeverity::Warning,
         12},
        {"node held by two scanners",
         [](TDeviceNetWork& n, TDevScannerCfgClass&) {
             // A second scanner at 1 also lists node 12, so node 12 is in two scan lists.
             AddByKey(n, 1, ScannerKey);
             AddPolledNode(*n.DeviceAt(1)->ScannerConfig, 12);
         },
         {},
         "held-twice",
         TFindingSeverity::Error,
         12},
        {"the scanner's own MAC ID",
         [](TDeviceNetWork& n, TDevScannerCfgClass& c) { addKeyedNode(n, c, 0); },
         {},
         "own-mac",
         TFindingSeverity::Error,
         0},
        {"no device at the MAC ID",
         [](TDeviceNetWork&, TDevScannerCfgClass& c) { AddPolledNode(c, 40); },
         {},
         "no-device",
         TFindingSeverity::Warning,
         40},
    };
    // SCOPED_TRACE puts the case name on every failure inside the loop.
    for (const FindingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TScanListCheck check = checkPlant(c.before, c.after);
        // QList::value returns a default finding on an empty list, so this message can be printed
        // even when nothing was found.
        ASSERT_EQ(check.Findings.size(), 1) << check.Findings.value(0).Text.toStdString();
        const TScanListFinding& finding = check.Findings.front();
        EXPECT_EQ(finding.Code, QLatin1String(c.code)) << finding.Text.toStdString();
        EXPECT_EQ(finding.Severity, c.severity);
        EXPECT_EQ(finding.MacId, c.node);
        // A lone warning must leave the check without errors, and a lone error must give it
        // errors.
        EXPECT_EQ(check.HasErrors(), c.severity == TFindingSeverity::Error);
    }
}

TEST(ScanListCheck, TheCleanPlantHasNoFinding)
{
    // With no change, the plant gives no finding and node 12 is its only connection.
    const TScanListCheck check = checkPlant({}, {});
    EXPECT_TRUE(check.Findings.isEmpty());
    ASSERT_EQ(check.Connections.size(), 1);
    EXPECT_EQ(check.Connections[0].MacId, 12);
    // The three rates side by side; an unknown rate is judged at 125 kbit/s.
    EXPECT_EQ(check.Rates[0].RateKbit, 125);
    EXPECT_EQ(check.Rates[2].RateKbit, 500);
    // The slower bus must make the worst-case scan longer.
    EXPECT_GT(check.AtRate(125).ScanMsWorst, check.AtRate(500).ScanMsWorst);
    EXPECT_EQ(check.AtRate(300).RateKbit, 125);
}

TEST(ScanListCheck, TheFindingsSayTheNumbersThatMatter)
{
    // A background ratio of 5 on the 10 ms interscan delay, against an expected packet rate of 30
    // ms, raises background-slow and nothing else.
    const TScanListCheck check = checkPlant(
        [](TDeviceNetWork&, TDevScannerCfgClass& c) {
            c.ExpectedPacketRate = 30;
            c.BackgroundPollRatio = 5;
            entryOf(c, 12).PollRate = 1;
        },
        {});
    // Traced: 130 bits at 8 us is 1.04 ms, and a fifth of it is 0.208 ms. Adding 10 ms gives
    // 10.208 ms a scan, and five scans give 51.04 ms, printed as 51.0 ms.
    ASSERT_EQ(check.Findings.size(), 1);
    // A worst-case scan: a fifth of the poll's 130 bits at 8 us, plus 10 ms; five of them.
    EXPECT_EQ(check.Findings[0].Text.toStdString(),
              "Background nodes are polled once every 5 scans, every 51.0 ms (the 5 interscan "
              "delays alone take 50 ms), longer than the expected packet rate of 30 ms: they "
              "will time out (status 72). Lower the background poll ratio or raise the expected "
              "packet rate.");
}

TEST(ScanListCheck, AMacIdWithoutScannerGivesAnEmptyCheck)
{
    ExampleLibrary library;
    TDeviceNetWork network(library.path());
    BuildPlant(network);
    // MAC IDs 7 and 33 hold no scanner. The check comes back empty, yet Judged still reports the
    // rate asked for, 250 kbit/s.
    for (const int mac : {7, 33}) {
        const TScanListCheck check = CheckScanList(network, mac, 250);
        EXPECT_TRUE(check.Connections.isEmpty());
        EXPECT_TRUE(check.Findings.isEmpty());
        EXPECT_EQ(check.Judged().RateKbit, 250);
    }
}

}  // namespace
