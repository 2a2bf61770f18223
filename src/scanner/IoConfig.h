#pragma once

#include "scanner/DevScannerCfg.h"

#include <QString>

#include <cstdint>

namespace corvix {

class TDeviceNetDevice;

// The I/O configuration of one scan-list entry as the I/O configuration dialog holds it: its
// controls' values, and the rules the dialog and the command line share (filling, ranges,
// which controls are enabled, the timing checks and the apply step into the entry).
struct TIoConfigValues {
    bool Active = false;  // "Active Node"
    bool VendorKey = false;
    bool ProductTypeKey = false;
    bool ProductCodeKey = false;

    bool StrobeEnabled = false;
    int StrobeSize = 0;      // bytes
    bool StrobeBit = false;  // "Enable Tx Strobe Bit" ("Enable Rx Strobe Bit" in slave mode)

    bool PollEnabled = false;
    int PollRate = 0;  // 0 "Poll every scan cycle", 1 "Poll at background rate"
    int PollRxSize = 0;
    int PollTxSize = 0;

    bool CosEnabled = false;  // change of state or cyclic
    bool Cyclic = false;      // false: "Change Of State"
    int CosRxSize = 0;
    int CosTxSize = 0;

    int HeartbeatTime = 250;  // ms; the send rate of a cyclic connection
    int AckTime = 16;         // ms
    int InhibitTime = 1;      // ms

    bool SharedInputs = false;  // another scanner owns the node; this one only listens
    bool SlaveMode = false;     // the entry of the scanner's own MAC ID

    bool operator==(const TIoConfigValues&) const = default;
};

struct TIoRange {
    int Min;
    int Max;
};

inline constexpr TIoRange StrobeSizeRange{0, 8};
inline constexpr TIoRange ConnectionSizeRange{0, 255};
inline constexpr TIoRange HeartbeatRange{48, 32000};
inline constexpr TIoRange AckRange{0, 32000};
inline constexpr TIoRange InhibitRange{0, 32000};

// The values the dialog opens with for the node's entry: the entry's own, pulled into the
// controls' ranges, or the connections and sizes of the node's EDS file when the entry has no
// connection yet. An entry without connection and timing (a node just added) opens with the
// timing defaults of TIoConfigValues. Keys are checked where the entry holds one.
TIoConfigValues IoConfigFromEntry(const TScanListEntry& entry, const TDeviceNetDevice& node,
                                  bool slaveMode);

// Switches to shared inputs: the node's outputs belong to its own scanner, so both Tx sizes
// become 0 and stay disabled.
void SetSharedInputs(TIoConfigValues& values);

// Which controls take input under the current choices.
struct TIoControlsEnabled {
    bool StrobeSize = false;
    bool StrobeBit = false;
    bool PollRate = false;
    bool PollRxSize = false;
    bool PollTxSize = false;
    bool CosChoice = false;  // the "Change Of State" and "Cyclic" buttons
    bool CosRxSize = false;
    bool CosTxSize = false;
    bool HeartbeatTime = false;
    bool AckTime = false;
    bool InhibitTime = false;

    bool operator==(const TIoControlsEnabled&) const = default;
};
TIoControlsEnabled IoControlsEnabled(const TIoConfigValues& values);

// "Heart Beat Rate(ms)", or "Send Rate(ms)" while Cyclic is chosen.
QString HeartbeatCaption(const TIoConfigValues& values);

// The boxes the live timing check shows in red.
struct TIoTimingMarks {
    bool HeartbeatTime = false;
    bool AckTime = false;
    bool InhibitTime = false;

    bool operator==(const TIoTimingMarks&) const = default;
};
TIoTimingMarks IoTimingMarks(const TIoConfigValues& values);

// The first value outside its control's range, named by its caption; empty when all fit. The
// dialog's boxes cannot hold such values; a command line can.
QString IoRangeError(const TIoConfigValues& values);

// The question OK asks before closing, about enabled timing boxes that contradict each other;
// empty when there is none. IoOkTimingConflict names the rule the question is about, so the
// dialog knows which answer keeps it open and which box then takes the cursor.
enum class TIoTimingConflict { None, InhibitAboveHeartbeat, AckTooLong };
TIoTimingConflict IoOkTimingConflict(const TIoConfigValues& values);
QString IoOkWarning(const TIoConfigValues& values);

// OK: writes the values into the node's entry of the scanner configuration. A changed entry is
// cleared first, which drops its mappings. Keys come from the node's identity; the node keeps
// the poll sizes as its own defaults. Returns the entry index.
int ApplyIoConfig(const TIoConfigValues& values, bool changed, TDevScannerCfgClass& cfg,
                  TDeviceNetDevice& node);

}  // namespace corvix
