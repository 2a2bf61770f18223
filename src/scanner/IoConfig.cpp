/*
 * Converts between a scan-list entry and the values of the I/O configuration dialog, decides which
 * controls are enabled and which timing values are flagged, and writes the values back.
 * IoConfigFromEntry loads the values, falling back to the node's DefaultConnections and sizes when
 * the entry has no connection type. IoControlsEnabled, IoTimingMarks, IoRangeError and IoOkWarning
 * judge the edited values. ApplyIoConfig stores them into the configuration's entry and the node's
 * poll sizes, and marks the configuration unsaved and unsynchronized.
 */
#include "scanner/IoConfig.h"

#include "device/DeviceNetDevice.h"

#include <algorithm>

namespace corvix {

namespace {

int clamped(int64_t value, TIoRange range)
{
    return int(std::clamp<int64_t>(value, range.Min, range.Max));
}

bool fits(int value, TIoRange range)
{
    return value >= range.Min && value <= range.Max;
}

// DefaultConnections bits of an EDS file's I/O information.
constexpr int64_t DefaultPoll = 0x01;
constexpr int64_t DefaultStrobe = 0x02;
constexpr int64_t DefaultChangeOfState = 0x04;
constexpr int64_t DefaultCyclic = 0x08;

// An entry with none of these four bits has no connection configured.
constexpr uint8_t ConnectionTypes =
    ScanListPolled | ScanListBitStrobed | ScanListChangeOfState | ScanListCyclic;

// A cyclic default also enables the change-of-state box. When the device sets both bits, the
// cyclic sizes win.
void takeDeviceDefaults(TIoConfigValues& v, const TDeviceNetDevice& node)
{
    const int64_t connections = node.DefaultConnections;
    v.PollEnabled = (connections & DefaultPoll) != 0;
    v.StrobeEnabled = (connections & DefaultStrobe) != 0;
    v.CosEnabled = (connections & (DefaultChangeOfState | DefaultCyclic)) != 0;
    v.Cyclic = (connections & DefaultCyclic) != 0;
    v.StrobeSize = clamped(node.StrobeInputSize, StrobeSizeRange);
    v.StrobeBit = node.StrobeOutputSize > 0;
    v.PollTxSize = clamped(node.PollOutputSize, ConnectionSizeRange);
    v.PollRxSize = clamped(node.PollInputSize, ConnectionSizeRange);
    v.CosTxSize =
        clamped(v.Cyclic ? node.CyclicOutputSize : node.CosOutputSize, ConnectionSizeRange);
    v.CosRxSize = clamped(v.Cyclic ? node.CyclicInputSize : node.CosInputSize, ConnectionSizeRange);
}

}  // namespace

TIoConfigValues IoConfigFromEntry(const TScanListEntry& entry, const TDeviceNetDevice& node,
                                  bool slaveMode)
{
    TIoConfigValues v;
    v.SlaveMode = slaveMode;
    // Only two poll rate choices exist: any stored value above 1 reads as 1.
    v.PollRate = std::clamp<int>(entry.PollRate, 0, 1);
    // In slave mode the entry keeps the strobe size in StrobeTxBit and the bit in StrobeRxSize;
    // ApplyIoConfig swaps them back the same way.
    v.StrobeSize = clamped(slaveMode ? entry.StrobeTxBit : entry.StrobeRxSize, StrobeSizeRange);
    v.StrobeBit = (slaveMode ? entry.StrobeRxSize : entry.StrobeTxBit) != 0;
    v.PollRxSize = entry.PollRxSize;
    v.PollTxSize = entry.PollTxSize;
    v.CosRxSize = entry.CosRxSize;
    v.CosTxSize = entry.CosTxSize;
    // A node just added to the scan list has neither a connection nor timing yet; it opens with
    // the controls' own defaults (TIoConfigValues) rather than 0 pulled up to the heartbeat's
    // minimum, which would leave a change-of-state connection at its fastest possible rate.
    const bool brandNew = (entry.ConnectionFlags & ConnectionTypes) == 0 &&
                          entry.HeartbeatTime == 0 && entry.AckTime == 0 && entry.InhibitTime == 0;
    // Stored timing values outside their ranges show as the nearest limit; e.g. a heartbeat above
    // HeartbeatRange.Max reads as that maximum.
    if (!brandNew) {
        v.HeartbeatTime = clamped(entry.HeartbeatTime, HeartbeatRange);
        v.AckTime = clamped(entry.AckTime, AckRange);
        v.InhibitTime = clamped(entry.InhibitTime, InhibitRange);
    }
    v.StrobeEnabled = (entry.ConnectionFlags & ScanListBitStrobed) != 0;
    v.PollEnabled = (entry.ConnectionFlags & ScanListPolled) != 0;
    v.CosEnabled = (entry.ConnectionFlags & (ScanListChangeOfState | ScanListCyclic)) != 0;
    // The radio buttons are set in the order of the flags, so with both flags "Cyclic" wins;
    // with neither, "Change Of State" is the one on.
    v.Cyclic = (entry.ConnectionFlags & ScanListCyclic) != 0;
    v.Active = entry.Active != 0;
    // Without any connection type, the device defaults replace the flags and sizes just read, even
    // for an entry that already has timing values.
    if ((entry.ConnectionFlags & ConnectionTypes) == 0) {
        takeDeviceDefaults(v, node);
    }
    v.VendorKey = entry.VendorKey != 0;
    v.ProductTypeKey = entry.ProductTypeKey != 0;
    v.ProductCodeKey = entry.ProductCodeKey != 0;
    return v;
}

// The Tx sizes are zeroed, and IoControlsEnabled keeps their boxes disabled while SharedInputs
// holds.
void SetSharedInputs(TIoConfigValues& values)
{
    values.SharedInputs = true;
    values.PollTxSize = 0;
    values.CosTxSize = 0;
}

TIoControlsEnabled IoControlsEnabled(const TIoConfigValues& v)
{
    TIoControlsEnabled e;
    e.StrobeSize = e.StrobeBit = v.StrobeEnabled;
    e.PollRate = e.PollRxSize = v.PollEnabled;
    e.PollTxSize = v.PollEnabled && !v.SharedInputs;
    e.CosChoice = e.CosRxSize = e.HeartbeatTime = e.AckTime = v.CosEnabled;
    // Polled and change-of-state outputs would both drive the node's consumed data.
    e.CosTxSize = v.CosEnabled && !v.PollEnabled && !v.SharedInputs;
    // Inhibit time applies to change-of-state only, not to cyclic.
    e.InhibitTime = v.CosEnabled && !v.Cyclic;
    return e;
}

QString HeartbeatCaption(const TIoConfigValues& values)
{
    return values.Cyclic ? QStringLiteral("Send Rate(ms)") : QStringLiteral("Heart Beat Rate(ms)");
}

// Integer division decides the ack check: heartbeat 100 and ack 34 give 33 < 34, which is marked,
// while ack 33 passes. An ack of 0 is never marked. Unlike IoOkTimingConflict, this ignores
// whether the boxes are enabled.
TIoTimingMarks IoTimingMarks(const TIoConfigValues& v)
{
    const bool inhibitTooLong = v.InhibitTime > v.HeartbeatTime;
    const bool ackTooLong = v.AckTime != 0 && v.HeartbeatTime / 3 < v.AckTime;
    return {inhibitTooLong || ackTooLong, ackTooLong, inhibitTooLong};
}

QString IoRangeError(const TIoConfigValues& v)
{
    const struct {
        const char* caption;
        int value;
        TIoRange range;
    } boxes[] = {
        {"Bit Strobed Rx (bytes)", v.StrobeSize, StrobeSizeRange},
        {"Polled Rx (bytes)", v.PollRxSize, ConnectionSizeRange},
        {"Polled Tx (bytes)", v.PollTxSize, ConnectionSizeRange},
        {"Change Of State/Cyclic Rx (bytes)", v.CosRxSize, ConnectionSizeRange},
        {"Change Of State/Cyclic Tx (bytes)", v.CosTxSize, ConnectionSizeRange},
        {"Heart Beat Rate(ms)", v.HeartbeatTime, HeartbeatRange},
        {"Ack Time(ms)", v.AckTime, AckRange},
        {"Inhibit Time", v.InhibitTime, InhibitRange},
    };
    // Every box is checked, enabled or not, and only the first one out of range is reported.
    for (const auto& box : boxes) {
        if (!fits(box.value, box.range)) {
            return QStringLiteral("%1 takes %2 to %3.")
                .arg(QLatin1String(box.caption))
                .arg(box.range.Min)
                .arg(box.range.Max);
        }
    }
    return {};
}

TIoTimingConflict IoOkTimingConflict(const TIoConfigValues& v)
{
    const TIoControlsEnabled enabled = IoControlsEnabled(v);
    // The inhibit conflict is checked first, so when both conflicts hold only it is reported.
    // Disabled boxes are not compared: with Cyclic on, inhibit time is never checked.
    if (enabled.InhibitTime && enabled.HeartbeatTime && v.HeartbeatTime < v.InhibitTime) {
        return TIoTimingConflict::InhibitAboveHeartbeat;
    }
    if (enabled.AckTime && enabled.HeartbeatTime && v.AckTime != 0 &&
        v.HeartbeatTime / 3 < v.AckTime) {
        return TIoTimingConflict::AckTooLong;
    }
    return TIoTimingConflict::None;
}

QString IoOkWarning(const TIoConfigValues& v)
{
    switch (IoOkTimingConflict(v)) {
        case TIoTimingConflict::InhibitAboveHeartbeat:
            return QStringLiteral(
                "Inhibit time value is not allowed to be greater than Heart beat time value, do "
                "you want to change this before exiting? ");
        case TIoTimingConflict::AckTooLong:
            return QStringLiteral(
                "Heart beat time value must be at least three times larger than Acktime , do you "
                "want to change this before exiting? ");
        case TIoTimingConflict::None:
            break;
    }
    return {};
}

int ApplyIoConfig(const TIoConfigValues& v, bool changed, TDevScannerCfgClass& cfg,
                  TDeviceNetDevice& node)
{
    cfg.NotSynchronized = true;
    cfg.Saved = false;
    // The index is looked up before RemoveEntriesOfMacId runs, so the entry written is the one the
    // lookup found: the node's own, or the lowest free one.
    const int index = cfg.FindEntryByMacId(node.MacId);
    if (changed) {
        cfg.RemoveEntriesOfMacId(node.MacId);
    }
    TScanListEntry& entry = cfg.ScanList[index - 1];
    entry.Active = v.Active ? 1 : 0;
    entry.MacId = uint8_t(node.MacId);
    entry.PollRate = uint8_t(v.PollRate);

    // Sizes of disabled connections are stored as 0 whatever their boxes hold.
    const uint8_t strobeSize = v.StrobeEnabled ? uint8_t(v.StrobeSize) : 0;
    const uint8_t strobeBit = v.StrobeEnabled && v.StrobeBit ? 1 : 0;
    entry.StrobeRxSize = v.SlaveMode ? strobeBit : strobeSize;
    entry.StrobeTxBit = v.SlaveMode ? strobeSize : strobeBit;
    entry.PollRxSize = v.PollEnabled ? uint8_t(v.PollRxSize) : 0;
    entry.PollTxSize = v.PollEnabled && !v.SharedInputs ? uint8_t(v.PollTxSize) : 0;
    entry.CosRxSize = v.CosEnabled ? uint8_t(v.CosRxSize) : 0;
    entry.CosTxSize = v.CosEnabled && !v.SharedInputs ? uint8_t(v.CosTxSize) : 0;
    entry.HeartbeatTime = uint16_t(v.HeartbeatTime);
    entry.AckTime = uint16_t(v.AckTime);
    entry.InhibitTime = uint16_t(v.InhibitTime);

    // The flags are rebuilt from scratch. Change-of-state and cyclic never end up set together
    // here: Cyclic picks one.
    entry.ConnectionFlags = 0;
    if (v.StrobeEnabled) {
        entry.ConnectionFlags |= ScanListBitStrobed;
    }
    if (v.PollEnabled) {
        entry.ConnectionFlags |= ScanListPolled;
    }
    if (v.CosEnabled) {
        entry.ConnectionFlags |= v.Cyclic ? ScanListCyclic : ScanListChangeOfState;
    }

    // The keys hold the node's identity values, and 0 means not keyed. A node whose vendor code is
    // 0 therefore reads back as unkeyed in IoConfigFromEntry.
    entry.VendorKey = v.VendorKey ? uint16_t(node.VendorCode) : 0;
    entry.ProductTypeKey = v.ProductTypeKey ? uint16_t(node.ProductType) : 0;
    entry.ProductCodeKey = v.ProductCodeKey ? uint16_t(node.ProductCode) : 0;
    if (v.SharedInputs) {
        entry.EntryFlags |= ScanListSharedInputs;
    }
    // The node takes the box values as its poll sizes, whether or not polling is enabled.
    node.PollOutputSize = v.PollTxSize;
    node.PollInputSize = v.PollRxSize;
    return index;
}

}  // namespace corvix
