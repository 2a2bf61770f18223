// The I/O configuration of one scan-list entry: filling, enabling, timing checks and the apply
// step into the entry.
#include "device/DeviceNetDevice.h"
#include "scanner/IoConfig.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvix {
namespace {

// A node at MAC ID 5 with the identity 1/12/34 and no I/O defaults.
std::unique_ptr<TDeviceNetDevice> Node()
{
    // The identity passed here, vendor 1 and product code 34, is what the apply test expects
    // written into VendorKey and ProductCodeKey when those keys are switched on.
    return TDeviceNetDevice::CreateWithoutEds(nullptr, 5, 1, 12, 34, 1);
}

TEST(IoConfig, FillsFromTheEntryOrTheDeviceDefaults)
{
    // Each case edits a bare entry and a fresh device through setUp, then edits a default
    // TIoConfigValues through expected, so a case lists only where its result differs from the
    // bare-entry result.
    struct Case {
        const char* name;
        std::function<void(TScanListEntry&, TDeviceNetDevice&)> setUp;
        bool slaveMode;
        std::function<void(TIoConfigValues&)> expected;  // changes to the values of a bare entry
    } const cases[] = {
        {"a bare entry opens with the timing defaults 250/16/1",
         [](TScanListEntry&, TDeviceNetDevice&) {}, false, [](TIoConfigValues&) {}},
        {"an entry without connection keeps timing it holds, pulled into range",
         [](TScanListEntry& e, TDeviceNetDevice&) { e.AckTime = 20; }, false,
         [](TIoConfigValues& v) { v.HeartbeatTime = 48, v.AckTime = 20, v.InhibitTime = 0; }},
        {"an entry with a connection but no timing is not new",
         [](TScanListEntry& e, TDeviceNetDevice&) { e.ConnectionFlags = ScanListPolled; }, false,
         [](TIoConfigValues& v) {
             // A heartbeat of 0 comes back as 48, the lower bound IoRangeError reports for that
             // box, while ack and inhibit of 0 stay 0 and so override the 16 and 1 a bare entry
             // gets.
             v.PollEnabled = true, v.HeartbeatTime = 48, v.AckTime = 0, v.InhibitTime = 0;
         }},
        {"a new polled node takes its EDS sizes",
         [](TScanListEntry&, TDeviceNetDevice& d) {
             // The entry has no connection, so the fill reads the device defaults: bit 0 of
             // DefaultConnections turns on poll, the poll output and input sizes become PollTxSize
             // 2 and PollRxSize 4, and StrobeInputSize 3 becomes StrobeSize even though strobe
             // stays off.
             d.DefaultConnections = 1;
             d.PollOutputSize = 2;
             d.PollInputSize = 4;
             d.StrobeInputSize = 3;
         },
         false,
         [](TIoConfigValues& v) {
             v.PollEnabled = true, v.PollTxSize = 2, v.PollRxSize = 4, v.StrobeSize = 3;
         }},
        {"a cyclic default takes the cyclic sizes",
         [](TScanListEntry&, TDeviceNetDevice& d) {
             // 0x0A has bits 1 and 3 set, and the expected values show strobe and cyclic turned
             // on. The cyclic input and output sizes 6 and 7 fill the change-of-state boxes and
             // CosInputSize 9 is passed over. A strobe output size of 1 sets StrobeBit.
             d.DefaultConnections = 0x0A;
             d.CosInputSize = 9, d.CyclicInputSize = 6, d.CyclicOutputSize = 7;
             d.StrobeOutputSize = 1;
         },
         false,
         [](TIoConfigValues& v) {
             v.StrobeEnabled = true, v.StrobeBit = true;
             v.CosEnabled = true, v.Cyclic = true, v.CosRxSize = 6, v.CosTxSize = 7;
         }},
        {"an entry with a connection ignores the defaults and reads its own values",
         [](TScanListEntry& e, TDeviceNetDevice& d) {
             // Once the entry has connection flags, the device's PollInputSize 99 is ignored.
             // Values are clamped: StrobeRxSize 12 becomes StrobeSize 8, the top of its 0 to 8
             // range, and a heartbeat of 40000 becomes 32000. PollRxSize 8 is read although poll
             // is not among the flags, and the nonzero keys 1 and 34 both become true.
             d.DefaultConnections = 1, d.PollInputSize = 99;
             e.ConnectionFlags = ScanListBitStrobed | ScanListChangeOfState;
             e.StrobeRxSize = 12, e.StrobeTxBit = 1, e.PollRxSize = 8;
             e.CosRxSize = 3, e.CosTxSize = 4, e.Active = 1, e.PollRate = 1;
             e.HeartbeatTime = 40000, e.AckTime = 20, e.InhibitTime = 5;
             e.VendorKey = 1, e.ProductCodeKey = 34;
         },
         false,
         [](TIoConfigValues& v) {
             v.StrobeEnabled = true, v.StrobeSize = 8, v.StrobeBit = true;
             v.PollRxSize = 8, v.PollRate = 1, v.Active = true;
             v.CosEnabled = true, v.CosRxSize = 3, v.CosTxSize = 4;
             v.HeartbeatTime = 32000, v.AckTime = 20, v.InhibitTime = 5;
             v.VendorKey = true, v.ProductCodeKey = true;
         }},
        {"both change of state and cyclic flags choose Cyclic",
         [](TScanListEntry& e, TDeviceNetDevice&) {
             // With both flags set the result is one change-of-state connection with Cyclic on.
             // Heartbeat 250 sits in range and stays as it is.
             e.ConnectionFlags = ScanListChangeOfState | ScanListCyclic;
             e.HeartbeatTime = 250;
         },
         false,
         [](TIoConfigValues& v) {
             v.CosEnabled = true, v.Cyclic = true, v.AckTime = 0, v.InhibitTime = 0;
         }},
        {"the scanner's own node swaps the strobe fields",
         [](TScanListEntry& e, TDeviceNetDevice&) {
             // In slave mode the strobe fields trade places: StrobeTxBit 6 gives StrobeSize 6 and
             // StrobeRxSize 1 gives StrobeBit. The apply test writes them back the same way round.
             e.ConnectionFlags = ScanListBitStrobed;
             e.StrobeRxSize = 1, e.StrobeTxBit = 6, e.HeartbeatTime = 250;
         },
         true,
         [](TIoConfigValues& v) {
             v.SlaveMode = true, v.StrobeEnabled = true, v.StrobeSize = 6, v.StrobeBit = true;
             v.AckTime = 0, v.InhibitTime = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new node and entry, so device defaults set by one case never reach the
        // next; MacId 5 matches the node.
        const auto node = Node();
        TScanListEntry entry;
        entry.MacId = 5;
        c.setUp(entry, *node);
        TIoConfigValues expected;
        // SlaveMode is set before the case's edits so that no case has to repeat its own slave
        // flag.
        expected.SlaveMode = c.slaveMode;
        c.expected(expected);
        EXPECT_EQ(IoConfigFromEntry(entry, *node, c.slaveMode), expected);
    }
}

TEST(IoConfig, EnablingFollowsTheConnectionChoices)
{
    struct Case {
        const char* name;
        TIoConfigValues values;
        TIoControlsEnabled expected;
    };
    // Only the five switches that decide enabling are set; every other field keeps its default,
    // and any TIoControlsEnabled field a case leaves out of its braces is expected false.
    const auto values = [](bool strobe, bool poll, bool cos, bool cyclic, bool shared) {
        TIoConfigValues v;
        v.StrobeEnabled = strobe, v.PollEnabled = poll, v.CosEnabled = cos, v.Cyclic = cyclic;
        v.SharedInputs = shared;
        return v;
    };
    // StrobeSize, StrobeBit, PollRate, PollRx, PollTx, CosChoice, CosRx, CosTx, Heartbeat, Ack,
    // Inhibit
    const Case cases[] = {
        {"nothing enabled", values(false, false, false, false, false), {}},
        {"strobe", values(true, false, false, false, false), {true, true}},
        {"poll", values(false, true, false, false, false), {false, false, true, true, true}},
        {"poll with shared inputs",
         values(false, true, false, false, true),
         {false, false, true, true, false}},
        {"change of state alone",
         values(false, false, true, false, false),
         {false, false, false, false, false, true, true, true, true, true, true}},
        {"cyclic disables the inhibit time",
         values(false, false, true, true, false),
         {false, false, false, false, false, true, true, true, true, true, false}},
        {"poll takes the change-of-state outputs",
         values(false, true, true, false, false),
         {false, false, true, true, true, true, true, false, true, true, true}},
        {"shared inputs keep the change-of-state outputs off",
         values(false, false, true, false, true),
         {false, false, false, false, false, true, true, false, true, true, true}},
    };
    // Read against the cases: shared inputs switch off PollTx, and also CosTx when change of state
    // is on; poll together with change of state switches off CosTx; Cyclic switches off only
    // Inhibit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IoControlsEnabled(c.values), c.expected);
    }
    // The same box is labelled as a send rate for cyclic connections and as a heartbeat rate
    // otherwise.
    EXPECT_EQ(HeartbeatCaption(values(false, false, true, true, false)),
              QStringLiteral("Send Rate(ms)"));
    EXPECT_EQ(HeartbeatCaption(values(false, false, true, false, false)),
              QStringLiteral("Heart Beat Rate(ms)"));
}

TEST(IoConfig, TimingChecks)
{
    const QString inhibitWarning = QStringLiteral(
        "Inhibit time value is not allowed to be greater than Heart beat time value, do you "
        "want to change this before exiting? ");
    const QString ackWarning = QStringLiteral(
        "Heart beat time value must be at least three times larger than Acktime , do you want "
        "to change this before exiting? ");
    // Worked numbers: ack 100 times three is 300, over heartbeat 250, so heartbeat and ack are
    // marked; ack 83 gives 249 and passes. Inhibit 300 over 250 marks heartbeat and inhibit, and
    // 250 equal to 250 passes. With Cyclic on, inhibit is still marked but gives no warning.
    struct Case {
        const char* name;
        int heartbeat, ack, inhibit;
        bool cyclic;
        TIoTimingMarks marks;  // Heartbeat, Ack, Inhibit
        QString warning;
    } const cases[] = {
        {"ack above a third of the heartbeat", 250, 100, 1, false, {true, true, false}, ackWarning},
        {"ack exactly a third", 250, 83, 1, false, {}, {}},
        {"ack 0 is never checked", 48, 0, 1, false, {}, {}},
        {"inhibit above heartbeat", 250, 16, 300, false, {true, false, true}, inhibitWarning},
        {"inhibit equal to heartbeat", 250, 16, 250, false, {}, {}},
        {"both: the inhibit warning comes first",
         250,
         100,
         300,
         false,
         {true, true, true},
         inhibitWarning},
        {"cyclic has no inhibit to warn about", 250, 16, 300, true, {true, false, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIoConfigValues v;
        // Change of state is switched on so that the timing boxes count as enabled; the checks
        // depend on that.
        v.CosEnabled = true, v.Cyclic = c.cyclic;
        v.HeartbeatTime = c.heartbeat, v.AckTime = c.ack, v.InhibitTime = c.inhibit;
        EXPECT_EQ(IoTimingMarks(v), c.marks);
        EXPECT_EQ(IoOkWarning(v), c.warning);
        // With change of state off the same out-of-line timing gives no OK warning, whatever
        // IoTimingMarks said.
        v.CosEnabled = false;
        EXPECT_EQ(IoOkWarning(v), QString()) << "disabled boxes are not checked on OK";
    }
}

TEST(IoConfig, RangeErrorsNameTheBox)
{
    // Each case changes one field of a default TIoConfigValues; the empty first case shows that
    // the defaults pass every range, so any error names exactly the box changed.
    struct Case {
        std::function<void(TIoConfigValues&)> change;
        QString error;
    } const cases[] = {
        {[](TIoConfigValues&) {}, {}},
        {[](TIoConfigValues& v) { v.StrobeSize = 9; },
         QStringLiteral("Bit Strobed Rx (bytes) takes 0 to 8.")},
        {[](TIoConfigValues& v) { v.PollTxSize = 256; },
         QStringLiteral("Polled Tx (bytes) takes 0 to 255.")},
        {[](TIoConfigValues& v) { v.CosRxSize = -1; },
         QStringLiteral("Change Of State/Cyclic Rx (bytes) takes 0 to 255.")},
        {[](TIoConfigValues& v) { v.HeartbeatTime = 47; },
         QStringLiteral("Heart Beat Rate(ms) takes 48 to 32000.")},
        {[](TIoConfigValues& v) { v.AckTime = 32001; },
         QStringLiteral("Ack Time(ms) takes 0 to 32000.")},
        {[](TIoConfigValues& v) { v.InhibitTime = 32001; },
         QStringLiteral("Inhibit Time takes 0 to 32000.")},
    };
    for (const Case& c : cases) {
        // The cases carry no names, so the expected error serves as the trace label; it is empty
        // for the first case.
        SCOPED_TRACE(c.error.toStdString());
        TIoConfigValues v;
        c.change(v);
        EXPECT_EQ(IoRangeError(v), c.error);
    }
}

TEST(IoConfig, ApplyWritesTheEntry)
{
    // changed tells ApplyIoConfig whether the connection setup was edited; the last case shows
    // that with it false the node's existing mapping is left alone.
    struct Case {
        const char* name;
        std::function<void(TIoConfigValues&)> values;
        bool changed;
        std::function<void(TScanListEntry&)> expected;  // changes to the entry below
    } const cases[] = {
        {"poll off stores no poll sizes",
         [](TIoConfigValues& v) { v.PollRxSize = 8, v.PollTxSize = 8; }, true,
         [](TScanListEntry&) {}},
        {"poll on, keys from the identity",
         [](TIoConfigValues& v) {
             // Active true is stored as 1. The keys are not stored as true: vendor 1 and product
             // code 34 are copied from the node's identity.
             v.Active = true, v.PollEnabled = true, v.PollRate = 1;
             v.PollRxSize = 4, v.PollTxSize = 2;
             v.VendorKey = true, v.ProductCodeKey = true;
         },
         true,
         [](TScanListEntry& e) {
             e.Active = 1, e.ConnectionFlags = ScanListPolled, e.PollRate = 1;
             e.PollRxSize = 4, e.PollTxSize = 2, e.VendorKey = 1, e.ProductCodeKey = 34;
         }},
        {"strobe and cyclic",
         [](TIoConfigValues& v) {
             // StrobeBit true is stored as StrobeTxBit 1, and Cyclic writes only ScanListCyclic
             // without ScanListChangeOfState.
             v.StrobeEnabled = true, v.StrobeSize = 2, v.StrobeBit = true;
             v.CosEnabled = true, v.Cyclic = true, v.CosRxSize = 3, v.CosTxSize = 1;
         },
         true,
         [](TScanListEntry& e) {
             e.ConnectionFlags = ScanListBitStrobed | ScanListCyclic;
             e.StrobeRxSize = 2, e.StrobeTxBit = 1, e.CosRxSize = 3, e.CosTxSize = 1;
         }},
        {"slave mode swaps the strobe fields",
         [](TIoConfigValues& v) {
             // The reverse of the slave-mode fill: StrobeSize 6 goes to StrobeTxBit and StrobeBit
             // to StrobeRxSize 1.
             v.SlaveMode = true, v.StrobeEnabled = true, v.StrobeSize = 6, v.StrobeBit = true;
         },
         true,
         [](TScanListEntry& e) {
             e.ConnectionFlags = ScanListBitStrobed, e.StrobeRxSize = 1, e.StrobeTxBit = 6;
         }},
        {"shared inputs keep both Tx sizes 0",
         [](TIoConfigValues& v) {
             // Shared inputs set ScanListSharedInputs and store both Tx sizes as 0, although the
             // values asked for 5.
             v.PollEnabled = true, v.PollRxSize = 1, v.PollTxSize = 5;
             v.CosEnabled = true, v.CosRxSize = 1, v.CosTxSize = 5, v.SharedInputs = true;
         },
         true,
         [](TScanListEntry& e) {
             e.ConnectionFlags = ScanListPolled | ScanListChangeOfState;
             e.PollRxSize = 1, e.CosRxSize = 1, e.EntryFlags = ScanListSharedInputs;
         }},
        {"an unchanged entry keeps its mapping",
         [](TIoConfigValues& v) { v.PollEnabled = true, v.PollRxSize = 1; }, false,
         [](TScanListEntry& e) {
             e.ConnectionFlags = ScanListPolled, e.PollRxSize = 1;
             e.InputMap[0].BitLength = 8;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto node = Node();
        TDevScannerCfgClass cfg(nullptr, {});
        // Saved starts true and NotSynchronized false, so the checks below show that the apply
        // flips both.
        cfg.Saved = true;
        cfg.NotSynchronized = false;
        // Every case with changed true expects this bit length back at 0 in the entry, meaning the
        // old mapping is dropped; only the unchanged case keeps it.
        cfg.ScanList[5].InputMap[0].BitLength = 8;  // an old mapping of the node
        TIoConfigValues v;
        // These timings are expected in the entry as they are, so the expected entry starts from
        // them.
        v.HeartbeatTime = 250, v.AckTime = 16, v.InhibitTime = 1;
        c.values(v);
        EXPECT_EQ(ApplyIoConfig(v, c.changed, cfg, *node), 6);
        TScanListEntry expected;
        expected.MacId = 5;
        expected.HeartbeatTime = 250, expected.AckTime = 16, expected.InhibitTime = 1;
        c.expected(expected);
        EXPECT_EQ(cfg.ScanList[5], expected);
        EXPECT_FALSE(cfg.Saved);
        EXPECT_TRUE(cfg.NotSynchronized);
        // The poll sizes go back into the device even where the entry gets none: with poll off the
        // node takes 8 and 8, and with shared inputs PollOutputSize becomes 5 while the entry's
        // PollTxSize stays 0.
        EXPECT_EQ(node->PollInputSize, v.PollRxSize);
        EXPECT_EQ(node->PollOutputSize, v.PollTxSize);
    }
}

}  // namespace
}  // namespace corvix
