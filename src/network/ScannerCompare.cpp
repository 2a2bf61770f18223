// The differences between two configurations of one scanner, for the network compare.
#include "network/ScannerCompare.h"

#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListRecords.h"

#include <QStringList>

namespace corvix {

namespace {

// Selects how FieldText turns a field's widened value into text; each Field entry names one of
// these.
enum class Shown { Number, Bytes, Ms, YesNo, Connection, PollRate };

// One number or switch of a record (a scan-list entry, the scanner's settings, an ADR node):
// how to read it, copy it and show it.
template <typename Record>
struct Field {
    // Label shown as the difference's item; for entry and ADR node fields it follows "Node N: ".
    const char* name;
    Shown shown;
    // Widens the member to uint32_t so every field is compared and formatted through the same
    // path, whatever its own type.
    uint32_t (*get)(const Record&);
    // Assigns the raw member from one record to another; it is handed on, wrapped or directly, as
    // the take of a difference.
    void (*copy)(Record& to, const Record& from);
};

// Builds a Field whose get and copy are captureless lambdas, which convert to the plain function
// pointers Field holds; get casts the member so comparison happens on the uint32_t value.
#define CORVIX_FIELD(Record, label, shown, member)                          \
    Field<Record>                                                           \
    {                                                                       \
        label, shown, [](const Record& r) { return uint32_t(r.member); },   \
            [](Record& to, const Record& from) { to.member = from.member; } \
    }

// In the order of the entry's record. MacId is fixed per entry and so never differs.
const Field<TScanListEntry> EntryFields[] = {
    CORVIX_FIELD(TScanListEntry, "Active", Shown::YesNo, Active),
    CORVIX_FIELD(TScanListEntry, "Vendor key", Shown::Number, VendorKey),
    CORVIX_FIELD(TScanListEntry, "Product type key", Shown::Number, ProductTypeKey),
    CORVIX_FIELD(TScanListEntry, "Product code key", Shown::Number, ProductCodeKey),
    CORVIX_FIELD(TScanListEntry, "Connection", Shown::Connection, ConnectionFlags),
    CORVIX_FIELD(TScanListEntry, "Poll rate", Shown::PollRate, PollRate),
    CORVIX_FIELD(TScanListEntry, "Strobe Rx size", Shown::Bytes, StrobeRxSize),
    CORVIX_FIELD(TScanListEntry, "Strobe Tx bit", Shown::Number, StrobeTxBit),
    CORVIX_FIELD(TScanListEntry, "Poll Rx size", Shown::Bytes, PollRxSize),
    CORVIX_FIELD(TScanListEntry, "COS/cyclic Rx size", Shown::Bytes, CosRxSize),
    CORVIX_FIELD(TScanListEntry, "Poll Tx size", Shown::Bytes, PollTxSize),
    CORVIX_FIELD(TScanListEntry, "COS/cyclic Tx size", Shown::Bytes, CosTxSize),
    CORVIX_FIELD(TScanListEntry, "Heartbeat time", Shown::Ms, HeartbeatTime),
    CORVIX_FIELD(TScanListEntry, "Ack time", Shown::Ms, AckTime),
    CORVIX_FIELD(TScanListEntry, "Inhibit time", Shown::Ms, InhibitTime),
    // A download sets bits 6 and 7 of every record it writes, so a scanner holds them while a
    // list read from another scanner or made offline may not: they tell nothing of the entry.
    Field<TScanListEntry>{
        "Entry flags", Shown::Number,
        [](const TScanListEntry& r) { return uint32_t(r.EntryFlags & ~WrittenEntryFlagBits); },
        [](TScanListEntry& to, const TScanListEntry& from) { to.EntryFlags = from.EntryFlags; }},
    CORVIX_FIELD(TScanListEntry, "Carried byte A", Shown::Number, CarriedByteA),
    CORVIX_FIELD(TScanListEntry, "Carried byte B", Shown::Number, CarriedByteB),
    CORVIX_FIELD(TScanListEntry, "Carried byte C", Shown::Number, CarriedByteC),
    CORVIX_FIELD(TScanListEntry, "Carried byte D", Shown::Number, CarriedByteD),
    CORVIX_FIELD(TScanListEntry, "Carried byte E", Shown::Number, CarriedByteE),
    CORVIX_FIELD(TScanListEntry, "Carried byte F", Shown::Number, CarriedByteF),
};

// The settings of the scan list window.
const Field<TDevScannerCfgClass> SettingFields[] = {
    CORVIX_FIELD(TDevScannerCfgClass, "Expected packet rate", Shown::Ms, ExpectedPacketRate),
    CORVIX_FIELD(TDevScannerCfgClass, "Interscan delay", Shown::Ms, InterscanDelay),
    CORVIX_FIELD(TDevScannerCfgClass, "Transmit retries", Shown::Number, TransmitRetries),
    CORVIX_FIELD(TDevScannerCfgClass, "Background poll ratio", Shown::Number, BackgroundPollRatio),
};

// The recovery switches of one node's ADR record.
const Field<TADRNodeRecord> AdrNodeFields[] = {
    CORVIX_FIELD(TADRNodeRecord, "Configuration recovery", Shown::YesNo, ConfigurationRecovery),
    CORVIX_FIELD(TADRNodeRecord, "Address recovery", Shown::YesNo, AddressRecovery),
};

#undef CORVIX_FIELD

// Shared by the switch-like fields and the ADR and Quick Connect flags.
QString YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Names each known connection bit that is set and always appends the raw value in hex, so bits
// without a name still show.
QString ConnectionText(uint32_t flags)
{
    QStringList types;
    if (flags & ScanListBitStrobed) {
        types << QStringLiteral("Strobed");
    }
    if (flags & ScanListPolled) {
        types << QStringLiteral("Polled");
    }
    if (flags & ScanListChangeOfState) {
        types << QStringLiteral("COS");
    }
    if (flags & ScanListCyclic) {
        types << QStringLiteral("Cyclic");
    }
    // Several set bits join with '+', for example "Strobed+Polled"; with none of the four set the
    // name part is "None".
    const QString names = types.isEmpty() ? QStringLiteral("None") : types.join(u'+');
    // Hex is padded to at least two digits in lower case: 5 gives "05", 26 gives "1a".
    return QStringLiteral("%1 (0x%2)").arg(names).arg(flags, 2, 16, QLatin1Char('0'));
}

// Number, and any value that no case returns for, falls through to plain decimal.
QString FieldText(Shown shown, uint32_t value)
{
    switch (shown) {
        case Shown::Bytes:
            // 1 gives "1 byte", 8 gives "8 bytes", 0 gives "0 bytes".
            return value == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(value);
        case Shown::Ms:
            return QStringLiteral("%1 ms").arg(value);
        case Shown::YesNo:
            return YesNo(value != 0);
        case Shown::Connection:
            return ConnectionText(value);
        case Shown::PollRate:
            // Only zero means every scan; any non-zero ratio value reads as background.
            return value == 0 ? QStringLiteral("Every scan") : QStringLiteral("Background");
        case Shown::Number:
            break;
    }
    return QString::number(value);
}

QString NodeItem(int macId, const QString& what)
{
    // NodeItem(5, "Active") gives "Node 5: Active".
    return QStringLiteral("Node %1: %2").arg(macId).arg(what);
}

// The entry as one text, for a node that only one of the scan lists holds.
QString EntrySummary(const TDevScannerCfgClass& cfg, int macId)
{
    // Keeps the summary meaningful for the side that lacks the node, so both columns have text.
    if (!cfg.IsInScanList(macId)) {
        return QStringLiteral("Not in scan list");
    }
    // The scan list is indexed directly by MAC ID here.
    const TScanListEntry& e = cfg.ScanList[size_t(macId)];
    // A polled-only entry of 4 bytes in and 2 out reads "Active, Polled in 4 out 2".
    QStringList parts = {e.Active ? QStringLiteral("Active") : QStringLiteral("Inactive")};
    if (e.ConnectionFlags & ScanListBitStrobed) {
        parts << QStringLiteral("Strobed in %1").arg(e.StrobeRxSize);
    }
    if (e.ConnectionFlags & ScanListPolled) {
        parts << QStringLiteral("Polled in %1 out %2").arg(e.PollRxSize).arg(e.PollTxSize);
    }
    // Change of state and cyclic share the Cos sizes; when both bits are set the label says
    // "Cyclic".
    if (e.ConnectionFlags & (ScanListChangeOfState | ScanListCyclic)) {
        parts << QStringLiteral("%1 in %2 out %3")
                     .arg(e.ConnectionFlags & ScanListCyclic ? QStringLiteral("Cyclic")
                                                             : QStringLiteral("COS"))
                     .arg(e.CosRxSize)
                     .arg(e.CosTxSize);
    }
    return parts.join(QStringLiteral(", "));
}

// Indexed by a mapping's MessageType, 0 to 3.
const char* const MessageTypeNames[] = {"Strobe", "Poll", "COS", "Cyclic"};

QString MapText(const TScanListIoMap& map, const QStringList& tableNames)
{
    // A zero bit length marks an unused slot, so the other values are not shown.
    if (map.BitLength == 0) {
        return QStringLiteral("Not mapped");
    }
    // A type above 3 reads "Type 7" instead of indexing past the table.
    const QString type = map.MessageType < 4 ? QLatin1String(MessageTypeNames[map.MessageType])
                                             : QStringLiteral("Type %1").arg(map.MessageType);
    // A table index without a name is shown counting from 1: index 2 reads "Table 3".
    const QString table = map.TableIndex < tableNames.size()
                              ? tableNames.at(map.TableIndex)
                              : QStringLiteral("Table %1").arg(map.TableIndex + 1);
    // The two-argument arg fills %1 and %2 at once, for example "Poll to Inputs, bit 16, 8 bits".
    QString text = QStringLiteral("%1 to %2, bit %3, %4 bits")
                       .arg(type, table)
                       .arg(map.BitOffset)
                       .arg(map.BitLength);
    // The kept words travel with the mapping; show them only when they carry something.
    if (map.MapCarriedWord || map.MapCarriedByte) {
        text += QStringLiteral(" (kept %1/%2)").arg(map.MapCarriedWord).arg(map.MapCarriedByte);
    }
    return text;
}

QString AdrRequestText(const TADRNodeParameterRecord& r)
{
    // Service is two-digit hex; the path bytes are upper-case hex separated by spaces, so two
    // bytes 0x20 and 0x04 read "20 04".
    QString text = QStringLiteral("#%1 service 0x%2, path %3")
                       .arg(r.Sequence)
                       .arg(r.Service, 2, 16, QLatin1Char('0'))
                       .arg(QString::fromLatin1(r.Path.toHex(' ').toUpper()));
    // The data part is left out when a request carries no data.
    if (!r.Data.isEmpty()) {
        text += QStringLiteral(", data %1").arg(QString::fromLatin1(r.Data.toHex(' ').toUpper()));
    }
    return text;
}

// The stored requests of a node; when both sides hold as many, the first that differs is named
// so that the two texts tell the difference.
QString AdrRequestsText(const TADRNodeRecord& node, const TADRNodeRecord& other)
{
    QString text = node.Parameters.size() == 1
                       ? QStringLiteral("1 request")
                       : QStringLiteral("%1 requests").arg(node.Parameters.size());
    // When the counts differ the counts alone already tell the sides apart, so no request is
    // named.
    if (node.Parameters.size() == other.Parameters.size()) {
        for (qsizetype i = 0; i < node.Parameters.size(); ++i) {
            // Called once per side with the arguments swapped, so both texts name the same first
            // differing position.
            if (!(node.Parameters[i] == other.Parameters[i])) {
                return text + QStringLiteral("; ") + AdrRequestText(node.Parameters[i]);
            }
        }
    }
    return text;
}

// A setting field's copy already takes whole configurations, so it is passed as the take
// unchanged.
void CompareSettings(const TDevScannerCfgClass& a, const TDevScannerCfgClass& b,
                     const ScannerDifference& report)
{
    for (const auto& field : SettingFields) {
        if (field.get(a) != field.get(b)) {
            report(CompareKind::ScannerSetting, QLatin1String(field.name),
                   FieldText(field.shown, field.get(a)), FieldText(field.shown, field.get(b)),
                   field.copy);
        }
    }
}

void CompareEntry(const TDevScannerCfgClass& a, const TDevScannerCfgClass& b, int macId,
                  const ScannerDifference& report)
{
    const size_t index = size_t(macId);
    // A node held by only one list yields one difference, and its fields and mappings are not
    // compared.
    if (a.IsInScanList(macId) != b.IsInScanList(macId)) {
        // One list holds the node and the other not: one difference for the whole entry,
        // mapping included, rather than a row for every field.
        report(CompareKind::ScanList, NodeItem(macId, QStringLiteral("Scan list entry")),
               EntrySummary(a, macId), EntrySummary(b, macId),
               [index](TDevScannerCfgClass& to, const TDevScannerCfgClass& from) {
                   // Copies the whole entry, maps included, so taking it adds or clears the node
                   // in one step.
                   to.ScanList[index] = from.ScanList[index];
               });
        return;
    }
    // Neither list holds the node, so nothing of it is reported.
    if (!a.IsInScanList(macId)) {
        return;
    }
    const TScanListEntry& ea = a.ScanList[index];
    const TScanListEntry& eb = b.ScanList[index];
    for (const auto& field : EntryFields) {
        if (field.get(ea) != field.get(eb)) {
            report(CompareKind::ScanList, NodeItem(macId, QLatin1String(field.name)),
                   FieldText(field.shown, field.get(ea)), FieldText(field.shown, field.get(eb)),
                   [index, copy = field.copy](TDevScannerCfgClass& to,
                                              const TDevScannerCfgClass& from) {
                       copy(to.ScanList[index], from.ScanList[index]);
                   });
        }
    }
    // Inputs are reported before outputs, each in slot order.
    for (const bool input : {true, false}) {
        const auto& mapsA = input ? ea.InputMap : ea.OutputMap;
        const auto& mapsB = input ? eb.InputMap : eb.OutputMap;
        const QStringList& namesA = input ? a.InputTableNames : a.OutputTableNames;
        const QStringList& namesB = input ? b.InputTableNames : b.OutputTableNames;
        // Both sides hold arrays of the same fixed four slots, so one bound serves both.
        for (size_t slot = 0; slot < mapsA.size(); ++slot) {
            if (mapsA[slot] == mapsB[slot]) {
                continue;
            }
            // Slots are shown counting from 1: slot 0 reads "Input map 1".
            const QString what =
                QStringLiteral("%1 map %2")
                    .arg(input ? QStringLiteral("Input") : QStringLiteral("Output"))
                    .arg(slot + 1);
            // Each side's mapping is described with that side's own table names.
            report(CompareKind::Mapping, NodeItem(macId, what), MapText(mapsA[slot], namesA),
                   MapText(mapsB[slot], namesB),
                   [index, input, slot](TDevScannerCfgClass& to, const TDevScannerCfgClass& from) {
                       // The take writes into the same direction and slot of the target entry that
                       // the difference was found in.
                       auto& maps =
                           input ? to.ScanList[index].InputMap : to.ScanList[index].OutputMap;
                       maps[slot] = input ? from.ScanList[index].InputMap[slot]
                                          : from.ScanList[index].OutputMap[slot];
                   });
        }
    }
}

void CompareAdr(const TDevScannerCfgClass& a, const TDevScannerCfgClass& b,
                const ScannerDifference& report)
{
    // When only one side supports ADR the full comparison still runs, so the other side's records
    // show as differences.
    if (!a.AdrSupported && !b.AdrSupported) {
        return;
    }
    // The space numbers are the scanner's memory size and our estimate of its use, not
    // settings: they follow from the records compared below.
    if (a.AdrData.AutoAddressRecovery != b.AdrData.AutoAddressRecovery) {
        // A single scanner-wide switch, reported before the per-node records.
        report(CompareKind::Adr, QStringLiteral("Auto-address recovery"),
               YesNo(a.AdrData.AutoAddressRecovery), YesNo(b.AdrData.AutoAddressRecovery),
               [](TDevScannerCfgClass& to, const TDevScannerCfgClass& from) {
                   to.AdrData.AutoAddressRecovery = from.AdrData.AutoAddressRecovery;
               });
    }
    // ADR records are compared for every MAC ID, whether or not the node is in either scan list.
    for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
        const size_t n = size_t(macId);
        const TADRNodeRecord& na = a.AdrData.Nodes[n];
        const TADRNodeRecord& nb = b.AdrData.Nodes[n];
        for (const auto& field : AdrNodeFields) {
            if (field.get(na) != field.get(nb)) {
                report(CompareKind::Adr, NodeItem(macId, QLatin1String(field.name)),
                       FieldText(field.shown, field.get(na)), FieldText(field.shown, field.get(nb)),
                       [n, copy = field.copy](TDevScannerCfgClass& to,
                                              const TDevScannerCfgClass& from) {
                           copy(to.AdrData.Nodes[n], from.AdrData.Nodes[n]);
                       });
            }
        }
        // Compares the whole request lists, so a change in any request, or in their number, yields
        // this one difference.
        if (na.Parameters != nb.Parameters) {
            report(CompareKind::Adr, NodeItem(macId, QStringLiteral("ADR requests")),
                   AdrRequestsText(na, nb), AdrRequestsText(nb, na),
                   [n](TDevScannerCfgClass& to, const TDevScannerCfgClass& from) {
                       // The count is copied together with the list so the target's count agrees
                       // with the requests it now holds.
                       to.AdrData.Nodes[n].ParameterCount = from.AdrData.Nodes[n].ParameterCount;
                       to.AdrData.Nodes[n].Parameters = from.AdrData.Nodes[n].Parameters;
                   });
        }
    }
}

void CompareQuickConnect(const TDevScannerCfgClass& a, const TDevScannerCfgClass& b,
                         const ScannerDifference& report)
{
    // One flag per MAC ID, compared independently of scan list membership.
    for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
        const size_t n = size_t(macId);
        if (a.QuickConnectInScanner[n] != b.QuickConnectInScanner[n]) {
            report(CompareKind::QuickConnect,
                   NodeItem(macId, QStringLiteral("Quick Connect in scanner")),
                   YesNo(a.QuickConnectInScanner[n]), YesNo(b.QuickConnectInScanner[n]),
                   [n](TDevScannerCfgClass& to, const TDevScannerCfgClass& from) {
                       to.QuickConnectInScanner[n] = from.QuickConnectInScanner[n];
                   });
        }
    }
}

}  // namespace

// The file configuration is always the first side, so its values arrive as fileValue and the
// device's as deviceValue; which side a take copies from is left to the caller.
void CompareScannerConfigs(const TDevScannerCfgClass& file, const TDevScannerCfgClass& device,
                           const ScannerDifference& report)
{
    CompareSettings(file, device, report);
    // Entries are visited in ascending MAC ID, so their differences come out in that order.
    for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
        CompareEntry(file, device, macId, report);
    }
    CompareAdr(file, device, report);
    CompareQuickConnect(file, device, report);
}

}  // namespace corvix
