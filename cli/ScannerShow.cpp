// "corvix scanner show": the scanner-wide settings and the scan list of a network file.
#include "CliCommand.h"
#include "CliSupport.h"
#include "ScannerCliSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvix::cli {

namespace {

// A node counts as mapped when any slot of its input or output map has a nonzero bit length.
bool IsMapped(const TScanListEntry& entry)
{
    const auto used = [](const TScanListIoMap& slot) { return slot.BitLength != 0; };
    return std::ranges::any_of(entry.InputMap, used) || std::ranges::any_of(entry.OutputMap, used);
}

// The receive/transmit size pair shared by the poll, change-of-state and cyclic connection
// objects.
QJsonObject Sizes(int rx, int tx)
{
    return {{"rxSize", rx}, {"txSize", tx}};
}

// Only the connection kinds whose flag is set appear under "connections"; a node with no flags
// gets an empty object.
QJsonObject EntryJson(const TScanListEntry& e)
{
    QJsonObject connections;
    // Strobe has a receive size and a single transmit bit instead of a transmit size.
    if (e.ConnectionFlags & ScanListBitStrobed) {
        connections["strobe"] = QJsonObject{{"rxSize", e.StrobeRxSize}, {"txBit", e.StrobeTxBit}};
    }
    if (e.ConnectionFlags & ScanListPolled) {
        QJsonObject poll = Sizes(e.PollRxSize, e.PollTxSize);
        // A PollRate of 1 is shown as "background"; any other value is shown as "every".
        poll["rate"] = e.PollRate == 1 ? QStringLiteral("background") : QStringLiteral("every");
        connections["poll"] = poll;
    }
    if (e.ConnectionFlags & ScanListChangeOfState) {
        connections["changeOfState"] = Sizes(e.CosRxSize, e.CosTxSize);
    }
    // Cyclic reads the same CosRxSize and CosTxSize fields as change of state.
    if (e.ConnectionFlags & ScanListCyclic) {
        connections["cyclic"] = Sizes(e.CosRxSize, e.CosTxSize);
    }
    return {
        {"mac", e.MacId},
        {"active", e.Active != 0},
        {"keys", QJsonObject{{"vendorId", e.VendorKey},
                             {"productType", e.ProductTypeKey},
                             {"productCode", e.ProductCodeKey}}},
        {"connections", connections},
        {"heartbeat", e.HeartbeatTime},
        {"ack", e.AckTime},
        {"inhibit", e.InhibitTime},
        {"sharedInputs", (e.EntryFlags & ScanListSharedInputs) != 0},
        {"mapped", IsMapped(e)},
    };
}

// Builds the whole scanner as JSON. The text output is rendered from this same object, so both
// formats show the same scan-list values.
QJsonObject ScannerJson(const TDevScannerCfgClass& cfg, int scannerMac)
{
    QJsonArray scanList;
    for (const TScanListEntry& entry : cfg.ScanList) {
        // Only entries whose MAC ID the configuration reports as in the scan list are listed;
        // other slots of ScanList are passed over.
        if (cfg.IsInScanList(entry.MacId)) {
            scanList.append(EntryJson(entry));
        }
    }
    return {
        {"mac", scannerMac},
        {"interscanDelay", cfg.InterscanDelay},
        {"backgroundPollRatio", cfg.BackgroundPollRatio},
        {"expectedPacketRate", cfg.ExpectedPacketRate},
        {"transmitRetries", cfg.TransmitRetries},
        {"scanList", scanList},
    };
}

// One scan-list entry as one text line, read back from the object EntryJson built; a missing field
// reads as 0 or false.
QString EntryText(const QJsonObject& e)
{
    const QJsonObject keys = e["keys"].toObject();
    // The MAC ID is right-aligned in two characters so that entries line up.
    QString text =
        QStringLiteral("MAC %1  %2  keys %3/%4/%5")
            .arg(e["mac"].toInt(), 2)
            .arg(e["active"].toBool() ? QStringLiteral("active") : QStringLiteral("inactive"))
            .arg(keys["vendorId"].toInt())
            .arg(keys["productType"].toInt())
            .arg(keys["productCode"].toInt());
    const QJsonObject connections = e["connections"].toObject();
    if (connections.contains("strobe")) {
        const QJsonObject strobe = connections["strobe"].toObject();
        text += QStringLiteral("  strobe Rx %1 Tx bit %2")
                    .arg(strobe["rxSize"].toInt())
                    .arg(strobe["txBit"].toInt());
    }
    if (connections.contains("poll")) {
        const QJsonObject poll = connections["poll"].toObject();
        text += QStringLiteral("  poll Rx %1 Tx %2 (%3)")
                    .arg(poll["rxSize"].toInt())
                    .arg(poll["txSize"].toInt())
                    .arg(poll["rate"].toString());
    }
    // Change of state is labelled "cos" in the text, while cyclic keeps its own name.
    for (const char* name : {"changeOfState", "cyclic"}) {
        if (connections.contains(QLatin1String(name))) {
            const QJsonObject cos = connections[QLatin1String(name)].toObject();
            text += QStringLiteral("  %1 Rx %2 Tx %3")
                        .arg(QLatin1String(name == QLatin1String("cyclic") ? "cyclic" : "cos"))
                        .arg(cos["rxSize"].toInt())
                        .arg(cos["txSize"].toInt());
        }
    }
    text += QStringLiteral("  heartbeat %1 ack %2 inhibit %3")
                .arg(e["heartbeat"].toInt())
                .arg(e["ack"].toInt())
                .arg(e["inhibit"].toInt());
    if (e["sharedInputs"].toBool()) {
        text += QStringLiteral("  shared inputs");
    }
    // Every line ends by saying whether the node is mapped.
    text += e["mapped"].toBool() ? QStringLiteral("  mapped") : QStringLiteral("  unmapped");
    return text;
}

}  // namespace

int ShowScanner(const TDeviceNetWork& network, int scannerMac, bool json)
{
    const TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    const QJsonObject scanner = ScannerJson(*cfg, scannerMac);
    // JSON mode prints the object and stops. Text mode prints the settings with their units, then
    // one indented line per scan-list entry.
    if (json) {
        PrintOut(QString::fromUtf8(QJsonDocument(scanner).toJson(QJsonDocument::Indented)));
        return ExitSuccess;
    }
    PrintOut(QStringLiteral("Scanner at MAC ID %1\nInterscan delay: %2 ms\nBackground poll "
                            "ratio: %3\nExpected packet rate: %4 ms\nTransmit retries: %5")
                 .arg(scannerMac)
                 .arg(cfg->InterscanDelay)
                 .arg(cfg->BackgroundPollRatio)
                 .arg(cfg->ExpectedPacketRate)
                 .arg(cfg->TransmitRetries));
    const QJsonArray scanList = scanner["scanList"].toArray();
    PrintOut(scanList.isEmpty() ? QStringLiteral("Scan list: empty")
                                : QStringLiteral("Scan list:"));
    for (const QJsonValue& entry : scanList) {
        PrintOut(QStringLiteral("  ") + EntryText(entry.toObject()));
    }
    return ExitSuccess;
}

}  // namespace corvix::cli
