/*
 * Checks one scanner's configuration against the network it sits on and collects findings in words
 * a technician can act on. CheckScanList finds the scanner's configuration, builds its connection
 * timings and the scan timing at each data rate, then hands the filled TScanListCheck to a
 * Checker. The Checker reads those timings and appends findings to the same object: scanner-wide
 * timing first, then each scan-list entry, then the input and output mappings. The timings must
 * therefore be filled before Checker::run, because checkTiming reads Judged().
 */
#include "network/ScanListCheck.h"

#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "scanner/IoConfig.h"
#include "scanner/MappingView.h"
#include "scanner/ScanListMapping.h"

#include <algorithm>

namespace corvix {

namespace {

// The four message types checkUnmapped walks for every entry; their order here sets the order of
// its map-missing findings.
constexpr std::array<uint8_t, 4> MessageTypes{StrobeMessage, PollMessage, ChangeOfStateMessage,
                                              CyclicMessage};
// Inputs are checked before outputs, so input mapping findings come first in the list.
constexpr std::array<MapDirection, 2> Directions{MapDirection::Input, MapDirection::Output};

// Any value other than the first three cases, including an unknown one, is named "cyclic".
QString messageName(uint8_t messageType)
{
    switch (messageType) {
        case StrobeMessage:
            return QStringLiteral("strobe");
        case PollMessage:
            return QStringLiteral("poll");
        case ChangeOfStateMessage:
            return QStringLiteral("change-of-state");
        default:
            return QStringLiteral("cyclic");
    }
}

QString directionName(MapDirection direction)
{
    return direction == MapDirection::Input ? QStringLiteral("input") : QStringLiteral("output");
}

// Two decimals below 10 and one from 10 up: 3.456 gives "3.46", 12.34 gives "12.3".
QString number(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1);
}

// Lives only for one run() inside CheckScanList. It holds references to the network, the
// configuration and the check, and writes only to check_.Findings.
class Checker {
public:
    Checker(const TDeviceNetWork& network, const TDevScannerCfgClass& cfg, TScanListCheck& check)
        : network_(network), cfg_(cfg), check_(check)
    {
    }

    void run()
    {
        // Scanner-wide findings (MacId -1) are added first, so they lead the list.
        checkTiming();
        for (const TScanListEntry& entry : cfg_.ScanList) {
            // Entries for which IsInScanList is false are skipped here and again in checkMappings.
            if (!cfg_.IsInScanList(entry.MacId)) {
                continue;
            }
            checkEntry(entry);
        }
        checkMappings();
    }

private:
    // Findings keep the order in which the checks add them. Nothing is sorted or deduplicated.
    void add(TFindingSeverity severity, const char* code, int macId, const QString& text)
    {
        check_.Findings.append({severity, QLatin1String(code), macId, text});
    }

    // False when Connections is empty.
    bool hasBackgroundNodes() const
    {
        return std::any_of(check_.Connections.begin(), check_.Connections.end(),
                           [](const TConnectionTiming& c) { return c.Background; });
    }

    void checkTiming()
    {
        const TScanTiming& t = check_.Judged();
        const int epr = cfg_.ExpectedPacketRate;
        const int isd = cfg_.InterscanDelay;
        // Clamped to at least 1, so a background poll ratio of 0 neither zeroes the slowest visit
        // nor the ratio * isd product below.
        const int ratio = std::max<int>(cfg_.BackgroundPollRatio, 1);
        const bool background = hasBackgroundNodes();
        // With background nodes, a node waits a whole scan per ratio step: a worst scan of 4.2 ms
        // with ratio 3 gives 12.6 ms, so an expected packet rate of 10 ms raises epr-timeout.
        const double slowestVisitMs = t.ScanMsWorst * (background ? ratio : 1);
        // With no connections there is nothing to time out, so no epr-timeout is raised even if
        // the rate is small.
        if (!check_.Connections.isEmpty() && epr < slowestVisitMs) {
            const QString visit =
                background
                    ? QStringLiteral(
                          "a background node is polled every %1 ms (%2 ms "
                          "worst-case scan times the background poll ratio %3)")
                          .arg(number(slowestVisitMs), number(t.ScanMsWorst))
                          .arg(ratio)
                    : QStringLiteral("a worst-case scan takes %1 ms").arg(number(slowestVisitMs));
            add(TFindingSeverity::Error, "epr-timeout", -1,
                QStringLiteral("The expected packet rate is %1 ms, but %2: nodes will time out "
                               "(status 72). Raise the expected packet rate above %3 ms.")
                    .arg(epr)
                    .arg(visit, number(slowestVisitMs)));
        }
        if (isd < ShortInterscanDelayMs) {
            add(TFindingSeverity::Warning, "isd-short", -1,
                QStringLiteral("The interscan delay is %1 ms, below %2 ms: configuration tools "
                               "get too little bus time for their requests.")
                    .arg(isd)
                    .arg(ShortInterscanDelayMs));
        }
        // Uses only the interscan delay, not the scan time: ratio 4 and delay 10 ms give 40 ms,
        // which is above an expected packet rate of 30 ms, so this warns.
        if (background && ratio * isd > epr) {
            add(TFindingSeverity::Warning, "background-slow", -1,
                QStringLiteral("Background nodes wait %1 interscan delays of %2 ms = %3 ms "
                               "between polls, longer than the expected packet rate of %4 ms: "
                               "they may time out.")
                    .arg(ratio)
                    .arg(isd)
                    .arg(ratio * isd)
                    .arg(epr));
        }
        // Compared against the worst-case load at the judged rate only; the other rates' timings
        // are not checked.
        if (t.LoadPercentWorst > BusLoadLimitPercent) {
            add(TFindingSeverity::Warning, "bus-load", -1,
                QStringLiteral("The bus load may reach %1 % at %2 kbit/s, above %3 %: explicit "
                               "messages and retries will be delayed. Lengthen inhibit times or "
                               "the interscan delay, or use a higher data rate.")
                    .arg(number(t.LoadPercentWorst))
                    .arg(check_.RateKbit)
                    .arg(BusLoadLimitPercent));
        }
    }

    // The own-mac error can be added and the entry still leave early: entries at the scanner's own
    // MAC ID never reach the node checks below.
    void checkEntry(const TScanListEntry& entry)
    {
        const int mac = entry.MacId;
        const bool own = mac == check_.ScannerMacId;
        if (own && !cfg_.SlaveMode) {
            add(TFindingSeverity::Error, "own-mac", mac,
                QStringLiteral("The scanner's own MAC ID %1 is in its scan list, but the scanner "
                               "has no slave mode: remove the entry.")
                    .arg(mac));
        }
        const TDeviceNetDevice* node = network_.DeviceAt(mac);
        // A missing device warns only for other nodes; the scanner's own entry with no device
        // gives at most the own-mac error.
        if (!node) {
            if (!own) {
                add(TFindingSeverity::Warning, "no-device", mac,
                    QStringLiteral("Node %1 is in the scan list, but the network has no device "
                                   "at that MAC ID: the scanner will report it missing (status "
                                   "72).")
                        .arg(mac));
            }
            return;
        }
        if (own) {
            return;
        }
        checkHeldTwice(entry);
        // An inactive entry still gets the held-twice check but skips keys, sizes and timing.
        if (entry.Active == 0) {
            return;
        }
        checkKeys(entry);
        checkSizes(entry, *node);
        checkConnectionTiming(entry, *node);
    }

    // Runs only when this scanner holds the node. Each other device that has a scanner
    // configuration holding the same MAC ID gives its own error, so two other holders give two
    // findings.
    void checkHeldTwice(const TScanListEntry& entry)
    {
        if (!cfg_.HoldsNode(entry.MacId)) {
            return;
        }
        for (const TDeviceNetDevice* other : network_.DeviceList()) {
            if (other->MacId != check_.ScannerMacId && other->ScannerConfig &&
                other->ScannerConfig->HoldsNode(entry.MacId)) {
                add(TFindingSeverity::Error, "held-twice", entry.MacId,
                    QStringLiteral("Node %1 is held by the scanner at MAC ID %2 as well: only one "
                                   "scanner can own a node; the other must take it with shared "
                                   "inputs.")
                        .arg(entry.MacId)
                        .arg(other->MacId));
            }
        }
    }

    // A key of 0 counts as not checked. All unchecked keys go into one finding: vendor and product
    // code off gives "vendor, product code".
    void checkKeys(const TScanListEntry& entry)
    {
        QStringList off;
        if (entry.VendorKey == 0) {
            off << QStringLiteral("vendor");
        }
        if (entry.ProductTypeKey == 0) {
            off << QStringLiteral("product type");
        }
        if (entry.ProductCodeKey == 0) {
            off << QStringLiteral("product code");
        }
        if (!off.isEmpty()) {
            add(TFindingSeverity::Warning, "keys-off", entry.MacId,
                QStringLiteral("Node %1: the scanner does not check the %2: a wrong replacement "
                               "device would be accepted.")
                    .arg(entry.MacId)
                    .arg(off.join(QStringLiteral(", "))));
        }
    }

    // Devices without an EDS file have no sizes to compare, so they are skipped entirely.
    void checkSizes(const TScanListEntry& entry, const TDeviceNetDevice& node)
    {
        if (node.WithoutEds) {
            return;
        }
        const bool shared = (entry.EntryFlags & ScanListSharedInputs) != 0;
        const bool cyclic = (entry.ConnectionFlags & ScanListCyclic) != 0;
        // One row per connection. Strobe compares only Rx. Poll and change-of-state/cyclic compare
        // Tx too, unless the entry takes shared inputs. The third row serves both flags and takes
        // the cyclic EDS sizes when the cyclic flag is set.
        const struct {
            uint8_t flags;
            const char* name;
            int rx;
            int tx;
            int64_t edsRx;
            int64_t edsTx;
            bool withTx;
        } connections[] = {
            {ScanListBitStrobed, "strobe", entry.StrobeRxSize, 0, node.StrobeInputSize, 0, false},
            {ScanListPolled, "poll", entry.PollRxSize, entry.PollTxSize, node.PollInputSize,
             node.PollOutputSize, !shared},
            {uint8_t(ScanListChangeOfState | ScanListCyclic), cyclic ? "cyclic" : "change-of-state",
             entry.CosRxSize, entry.CosTxSize, cyclic ? node.CyclicInputSize : node.CosInputSize,
             cyclic ? node.CyclicOutputSize : node.CosOutputSize, !shared},
        };
        for (const auto& c : connections) {
            // A file that gives no size for the connection says nothing to compare with.
            if ((entry.ConnectionFlags & c.flags) == 0 || (c.edsRx == 0 && c.edsTx == 0)) {
                // A row is also skipped when the entry does not use that connection.
                continue;
            }
            QStringList differences;
            // Rx is compared even when only the EDS Tx size is nonzero, so an EDS Rx of 0 then
            // counts as a difference.
            if (c.rx != c.edsRx) {
                differences << QStringLiteral("Rx %1 bytes where the EDS file gives %2")
                                   .arg(c.rx)
                                   .arg(c.edsRx);
            }
            if (c.withTx && c.tx != c.edsTx) {
                differences << QStringLiteral("Tx %1 bytes where the EDS file gives %2")
                                   .arg(c.tx)
                                   .arg(c.edsTx);
            }
            // Both differences of one connection go into a single finding, joined with " and ".
            if (!differences.isEmpty()) {
                add(TFindingSeverity::Error, "size-mismatch", entry.MacId,
                    QStringLiteral("Node %1: %2 connection with %3: the scanner will report a "
                                   "size mismatch (status 77) after download.")
                        .arg(entry.MacId)
                        .arg(QLatin1String(c.name), differences.join(QStringLiteral(" and "))));
            }
        }
    }

    // IoOkTimingConflict returns one conflict, so an entry gets at most one timing finding.
    void checkConnectionTiming(const TScanListEntry& entry, const TDeviceNetDevice& node)
    {
        const TIoConfigValues values = IoConfigFromEntry(entry, node, false);
        switch (IoOkTimingConflict(values)) {
            case TIoTimingConflict::InhibitAboveHeartbeat:
                add(TFindingSeverity::Warning, "timing-inhibit", entry.MacId,
                    QStringLiteral("Node %1: the inhibit time of %2 ms is longer than the "
                                   "heartbeat of %3 ms: the heartbeat cannot be kept.")
                        .arg(entry.MacId)
                        .arg(entry.InhibitTime)
                        .arg(entry.HeartbeatTime));
                break;
            case TIoTimingConflict::AckTooLong:
                add(TFindingSeverity::Warning, "timing-ack", entry.MacId,
                    QStringLiteral("Node %1: the heartbeat of %2 ms is less than three times the "
                                   "ack time of %3 ms: a lost acknowledge is retried too late.")
                        .arg(entry.MacId)
                        .arg(entry.HeartbeatTime)
                        .arg(entry.AckTime));
                break;
            case TIoTimingConflict::None:
                break;
        }
    }

    // Pairs a pointer into cfg_.ScanList with a copy of one of its mappings. The pointer stays
    // valid because cfg_ is not changed during the check.
    struct Slot {
        const TScanListEntry* entry;
        TScanListIoMap map;
    };

    // Per direction: collect every mapping with a nonzero bit length from in-scan-list entries,
    // warn about unmapped data per entry, check each mapping's table placement, then compare all
    // mappings pairwise for overlaps.
    void checkMappings()
    {
        for (const MapDirection direction : Directions) {
            QList<Slot> slots;
            for (const TScanListEntry& entry : cfg_.ScanList) {
                if (!cfg_.IsInScanList(entry.MacId)) {
                    continue;
                }
                const auto& maps =
                    direction == MapDirection::Input ? entry.InputMap : entry.OutputMap;
                for (const TScanListIoMap& map : maps) {
                    // A zero-length mapping maps nothing, so it is neither placed nor compared.
                    if (map.BitLength != 0) {
                        slots.append({&entry, map});
                    }
                }
                checkUnmapped(entry, direction);
            }
            for (const Slot& slot : slots) {
                checkTablePlace(slot, direction);
            }
            checkOverlaps(slots, direction);
        }
    }

    void checkUnmapped(const TScanListEntry& entry, MapDirection direction)
    {
        for (const uint8_t type : MessageTypes) {
            if (MessageInUse(entry, direction, type) && !MessageMapped(entry, direction, type)) {
                add(TFindingSeverity::Warning, "map-missing", entry.MacId,
                    QStringLiteral("Node %1: its %2 %3 data (%4 bytes) is not mapped: it never "
                                   "reaches the scanner's memory table.")
                        .arg(entry.MacId)
                        .arg(messageName(type), directionName(direction))
                        .arg(MessageDataBytes(entry, direction, type)));
            }
        }
    }

    QString slotName(const Slot& slot, MapDirection direction) const
    {
        return QStringLiteral("%1 %2 mapping")
            .arg(messageName(slot.map.MessageType), directionName(direction));
    }

    // The mapping covers bits first to end - 1: offset 60 with length 8 covers bits 60 to 67.
    void checkTablePlace(const Slot& slot, MapDirection direction)
    {
        const int mac = slot.entry->MacId;
        const int first = slot.map.BitOffset;
        const int end = first + slot.map.BitLength;
        // With no such table there is nothing to measure against, so it returns after one error.
        // The text shows the table index plus one.
        if (slot.map.TableIndex >= MappingTableCount(cfg_, direction)) {
            add(TFindingSeverity::Error, "map-past-table", mac,
                QStringLiteral("Node %1: its %2 lies in %3 table %4, which the scanner does not "
                               "have.")
                    .arg(mac)
                    .arg(slotName(slot, direction), directionName(direction))
                    .arg(slot.map.TableIndex + 1));
            return;
        }
        const TMappingTable table = MappingTable(cfg_, direction, slot.map.TableIndex);
        // Both the past-end and the read-only error can be raised for the same mapping.
        if (end > table.Bits()) {
            add(TFindingSeverity::Error, "map-past-table", mac,
                QStringLiteral("Node %1: its %2 (bits %3 to %4) runs past the end of %5 "
                               "(%6 bytes).")
                    .arg(mac)
                    .arg(slotName(slot, direction))
                    .arg(first)
                    .arg(end - 1)
                    .arg(table.Name)
                    .arg(table.Bytes));
        }
        // Only the first bit is compared: a mapping that starts at or after ReadOnlyBits passes.
        if (first < table.ReadOnlyBits) {
            add(TFindingSeverity::Error, "map-read-only", mac,
                QStringLiteral("Node %1: its %2 (bits %3 to %4) lies on the read-only bits 0 to "
                               "%5 of %6, which the scanner writes itself.")
                    .arg(mac)
                    .arg(slotName(slot, direction))
                    .arg(first)
                    .arg(end - 1)
                    .arg(table.ReadOnlyBits - 1)
                    .arg(table.Name));
        }
    }

    // Each unordered pair is compared once (j > i), mappings of the same node included. The shared
    // range is from the larger start up to the smaller end: bits 0 to 15 and bits 8 to 23 give
    // from 8, to 16, reported as bits 8 to 15. The finding carries the MAC ID of the earlier slot.
    void checkOverlaps(const QList<Slot>& slots, MapDirection direction)
    {
        for (qsizetype i = 0; i < slots.size(); ++i) {
            for (qsizetype j = i + 1; j < slots.size(); ++j) {
                const TScanListIoMap& a = slots[i].map;
                const TScanListIoMap& b = slots[j].map;
                const int from = std::max(a.BitOffset, b.BitOffset);
                const int to = std::min(a.BitOffset + a.BitLength, b.BitOffset + b.BitLength);
                if (a.TableIndex != b.TableIndex || from >= to) {
                    continue;
                }
                add(TFindingSeverity::Error, "map-overlap", slots[i].entry->MacId,
                    QStringLiteral("Node %1: its %2 shares bits %3 to %4 of %5 with the %6 of "
                                   "node %7: one overwrites the other.")
                        .arg(slots[i].entry->MacId)
                        .arg(slotName(slots[i], direction))
                        .arg(from)
                        .arg(to - 1)
                        .arg(MappingTable(cfg_, direction, a.TableIndex).Name)
                        .arg(slotName(slots[j], direction))
                        .arg(slots[j].entry->MacId));
            }
        }
    }

    const TDeviceNetWork& network_;
    const TDevScannerCfgClass& cfg_;
    TScanListCheck& check_;
};

// A rate that is not one of DeviceNetRatesKbit is replaced by DefaultRateKbit, so the findings are
// always judged at a known rate.
int judgedRate(int rateKbit)
{
    const auto& rates = DeviceNetRatesKbit;
    return std::find(rates.begin(), rates.end(), rateKbit) != rates.end() ? rateKbit
                                                                          : DefaultRateKbit;
}

}  // namespace

QString FindingSeverityText(TFindingSeverity severity)
{
    return severity == TFindingSeverity::Error ? QStringLiteral("error")
                                               : QStringLiteral("warning");
}

// Falls back to the first timing when no element of Rates carries the rate.
const TScanTiming& TScanListCheck::AtRate(int rateKbit) const
{
    const int rate = judgedRate(rateKbit);
    for (const TScanTiming& timing : Rates) {
        if (timing.RateKbit == rate) {
            return timing;
        }
    }
    return Rates.front();
}

bool TScanListCheck::HasErrors() const
{
    return std::any_of(Findings.begin(), Findings.end(), [](const TScanListFinding& finding) {
        return finding.Severity == TFindingSeverity::Error;
    });
}

// Without a device or without a scanner configuration at the MAC ID, only the rates of Rates are
// filled in. The timings keep their defaults and there are no findings, so AtRate still finds each
// rate.
TScanListCheck CheckScanList(const TDeviceNetWork& network, int scannerMacId, int rateKbit)
{
    TScanListCheck check;
    check.ScannerMacId = scannerMacId;
    check.RateKbit = judgedRate(rateKbit);
    const TDeviceNetDevice* scanner = network.DeviceAt(scannerMacId);
    const TDevScannerCfgClass* cfg = scanner ? scanner->ScannerConfig.get() : nullptr;
    if (!cfg) {
        for (size_t i = 0; i < DeviceNetRatesKbit.size(); ++i) {
            check.Rates[i].RateKbit = DeviceNetRatesKbit[i];
        }
        return check;
    }
    // Connections come first: TimeScan uses them for every rate, and the Checker reads them for
    // background nodes.
    check.Connections = ScanConnections(*cfg, scannerMacId);
    for (size_t i = 0; i < DeviceNetRatesKbit.size(); ++i) {
        // Every rate is timed with the same connections and interscan delay, in DeviceNetRatesKbit
        // order.
        check.Rates[i] = TimeScan(check.Connections, cfg->InterscanDelay, DeviceNetRatesKbit[i]);
    }
    // Runs after the timings are filled, since checkTiming reads Judged().
    Checker(network, *cfg, check).run();
    return check;
}

}  // namespace corvix
