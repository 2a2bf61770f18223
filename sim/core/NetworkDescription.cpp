/*
 * Turns a JSON network description into a SimDescription. Each entry of "nodes" becomes a SimNode,
 * either filled from an EDS file with only unit-specific identity fields taken from the JSON, or
 * given a bare identity. Duplicate MAC IDs are refused. Each node's own faults are applied right
 * after it is added, then the network-wide faults, and finally the "bridge" section is parsed. Bad
 * content throws ConversionError with a path, and an unreadable file throws FileError.
 */
#include "core/NetworkDescription.h"

#include "base/Conversions.h"
#include "base/CorvixError.h"
#include "core/BridgeDescription.h"
#include "core/EdsNode.h"
#include "core/JsonFields.h"
#include "core/ScanListDescription.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace corvix::sim {

using namespace json;

namespace {

// Keys are decimal MAC IDs from 0 to 63: "64" or "x" fails.
std::uint8_t MacKey(const QString& key, const QString& where)
{
    bool ok = false;
    const uint mac = key.toUInt(&ok);
    if (!ok || mac > 63)
        Fail(where, QStringLiteral("\"%1\" is not a MAC ID from 0 to 63").arg(key));
    return static_cast<std::uint8_t>(mac);
}

// A conversion error is re-thrown with the field's path. The length must match exactly, and
// callers check that the key is present before calling.
QByteArray HexField(const QJsonObject& o, const QString& key, const QString& where, qsizetype size)
{
    QByteArray bytes;
    try {
        bytes = HexTextToBytes(Text(o, key, where));
    } catch (const ConversionError& error) {
        Fail(where + QLatin1Char('.') + key, error.message());
    }
    if (bytes.size() != size)
        Fail(where + QLatin1Char('.') + key, QStringLiteral("expected %1 bytes").arg(size));
    return bytes;
}

SimScanner ParseScanner(const QJsonObject& o, const QString& where)
{
    SimScanner s;
    s.runMode = Flag(o, QStringLiteral("runMode"), where);
    s.autoAddressRecovery = Flag(o, QStringLiteral("autoAddressRecovery"), where);
    s.refuseRecoveryTwo = Flag(o, QStringLiteral("refuseRecoveryTwo"), where);
    s.adrSpaceTotal = static_cast<std::uint16_t>(
        Integer(o, QStringLiteral("adrSpaceTotal"), where, 0, 0xFFFF, s.adrSpaceTotal));
    if (o.contains(QStringLiteral("settings")))
        s.settings = HexField(o, QStringLiteral("settings"), where, SimScanner::SettingsSize);
    if (o.contains(QStringLiteral("scanList"))) {
        const QJsonValue scanList = o.value(QStringLiteral("scanList"));
        const QString listWhere = where + QStringLiteral(".scanList");
        if (!scanList.isArray()) Fail(listWhere, QStringLiteral("expected a list of entries"));
        ParseScanList(s, scanList.toArray(), listWhere);
    }
    const QJsonObject faults = o.value(QStringLiteral("faultTable")).toObject();
    // faultTable maps MAC keys to values from 0 to 255, and configRecovery maps them to values
    // from 0 to 2.
    for (auto it = faults.begin(); it != faults.end(); ++it)
        s.faultTable[MacKey(it.key(), where)] = static_cast<std::uint8_t>(
            Integer(faults, it.key(), where + QStringLiteral(".faultTable"), 0, 0xFF, 0));
    const QJsonObject recovery = o.value(QStringLiteral("configRecovery")).toObject();
    for (auto it = recovery.begin(); it != recovery.end(); ++it)
        s.configRecovery[MacKey(it.key(), where)] = static_cast<std::uint8_t>(
            Integer(recovery, it.key(), where + QStringLiteral(".configRecovery"), 0, 2, 0));
    // Both keys hold lists of MAC numbers: [3, 7] sets flags[3] and flags[7]. A non-integer entry
    // turns into "-1", which MacKey rejects.
    for (const auto& [key, flags] :
         {std::pair{QStringLiteral("quickConnect"), &s.quickConnect},
          std::pair{QStringLiteral("addressRecovery"), &s.addressRecovery}}) {
        for (const QJsonValue& mac : o.value(key).toArray())
            (*flags)[MacKey(QString::number(mac.toInt(-1)), where + QLatin1Char('.') + key)] = true;
    }
    return s;
}

// With an "eds" file the identity comes from the file; the description may add what differs
// from one unit to the next.
void ApplyUnitIdentity(SimIdentity& identity, const QJsonObject& node, const QString& where)
{
    const QJsonObject o = node.value(QStringLiteral("identity")).toObject();
    const QString idWhere = where + QStringLiteral(".identity");
    // These fields come from the EDS file, and giving them here is an error rather than an
    // override.
    for (const char* fromFile :
         {"vendorId", "deviceType", "productCode", "majorRevision", "productName"})
        if (o.contains(QLatin1String(fromFile)))
            Fail(idWhere,
                 QStringLiteral("\"%1\" comes from the EDS file").arg(QLatin1String(fromFile)));
    // minorRevision keeps the EDS value unless it is given. Status and serial number default to 0
    // whatever the file holds.
    identity.minorRevision = static_cast<std::uint8_t>(
        Integer(o, QStringLiteral("minorRevision"), idWhere, 0, 0xFF, identity.minorRevision));
    identity.status =
        static_cast<std::uint16_t>(Integer(o, QStringLiteral("status"), idWhere, 0, 0xFFFF, 0));
    identity.serialNumber = static_cast<std::uint32_t>(
        Integer(o, QStringLiteral("serialNumber"), idWhere, 0, 0xFFFFFFFF, 0));
}

EdsSource EdsOf(const QJsonObject& o, const QString& where, const QString& folder)
{
    try {
        // Any error from resolving or reading the file is reported under the ".eds" path.
        return ReadEdsSource(ResolveEdsFile(Text(o, QStringLiteral("eds"), where), folder));
    } catch (const CorvixError& error) {
        Fail(where + QStringLiteral(".eds"), error.message());
    }
}

SimNode ParseNode(const QJsonObject& o, const QString& where, const QString& folder)
{
    SimNode node;
    node.macId = static_cast<std::uint8_t>(Required(o, QStringLiteral("macId"), where, 0, 63));
    node.dataRate =
        static_cast<std::uint8_t>(Integer(o, QStringLiteral("dataRate"), where, 0, 2, 0));
    node.quickConnect = Flag(o, QStringLiteral("quickConnect"), where);
    const bool fromEds = o.contains(QStringLiteral("eds"));
    if (fromEds) {
        const EdsSource eds = EdsOf(o, where, folder);
        FillNodeFromEds(node, eds, o.value(QStringLiteral("values")).toObject(), where);
        ApplyUnitIdentity(node.identity, o, where);
        if (o.contains(QStringLiteral("scanner")) && !node.scanner)
            Fail(where + QStringLiteral(".scanner"),
                 QStringLiteral("%1 describes no scanner").arg(QFileInfo(eds.path).fileName()));
    } else {
        // A node without an EDS file: identity only, as a device the library does not know.
        if (o.contains(QStringLiteral("values")))
            Fail(where + QStringLiteral(".values"),
                 QStringLiteral("parameter values need an \"eds\" file"));
        node.identity = Identity(o, where);
    }
    // A node described with Quick Connect on has the attribute, whatever its EDS file says.
    node.quickConnectSupported = node.quickConnectSupported || node.quickConnect;
    if (o.contains(QStringLiteral("scanner")))
        node.scanner = ParseScanner(o.value(QStringLiteral("scanner")).toObject(),
                                    where + QStringLiteral(".scanner"));
    return node;
}

}  // namespace

// With a MAC ID, the settings become that node's NodeFaults. Without one, they set the
// network-wide NodeFaults plus the adapter, bridge and status overrides. errorStatus is stored
// only when present, and must fall in the range 1 to 255.
void ApplyFaults(SimNetwork& network, const QJsonObject& faults, std::optional<std::uint8_t> macId)
{
    const QString where =
        macId ? QStringLiteral("faults of MAC ID %1").arg(*macId) : QStringLiteral("faults");
    NodeFaults node;
    node.dropReplies = Flag(faults, QStringLiteral("dropReplies"), where);
    node.delayMs = static_cast<int>(Integer(faults, QStringLiteral("delayMs"), where, 0, 60000, 0));
    if (faults.contains(QStringLiteral("errorStatus")))
        node.errorStatus = static_cast<std::uint8_t>(
            Integer(faults, QStringLiteral("errorStatus"), where, 1, 0xFF, 0));
    if (macId) {
        network.nodeFaults[*macId] = node;
        return;
    }
    network.networkFaults = node;
    network.silentAdapter = Flag(faults, QStringLiteral("silentAdapter"), where);
    network.bridgeResourceUnavailable =
        Flag(faults, QStringLiteral("bridgeResourceUnavailable"), where);
    const QString statusText = Text(faults, QStringLiteral("status"), where);
    // An empty or "online" status clears any earlier override.
    if (statusText.isEmpty() || statusText == QLatin1String("online"))
        network.statusOverride.reset();
    else if (statusText == QLatin1String("busoff"))
        network.statusOverride = status::BusOff;
    else if (statusText == QLatin1String("duplicate"))
        network.statusOverride = status::DuplicateMac;
    else if (statusText == QLatin1String("nopower"))
        network.statusOverride = status::NoPower;
    else
        Fail(where + QStringLiteral(".status"),
             QStringLiteral("expected online, busoff, duplicate or nopower"));
}

SimDescription ParseNetworkDescription(const QByteArray& json, const QString& folder)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw ConversionError(QStringLiteral("not a network description: %1 at offset %2")
                                  .arg(error.errorString())
                                  .arg(error.offset));
    if (!document.isObject())
        throw ConversionError(QStringLiteral("not a network description: expected a JSON object"));
    const QJsonObject root = document.object();
    SimNetwork network;
    // A missing "nodes" key gives an empty array and a network with no nodes.
    const QJsonArray nodes = root.value(QStringLiteral("nodes")).toArray();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QString where = QStringLiteral("nodes[%1]").arg(i);
        const QJsonObject o = nodes[i].toObject();
        SimNode node = ParseNode(o, where, folder);
        // The duplicate check has to come before addNode, so the first node with a given MAC ID is
        // kept.
        if (network.node(node.macId))
            Fail(where, QStringLiteral("MAC ID %1 is used twice").arg(node.macId));
        const auto mac = node.macId;
        network.addNode(std::move(node));
        if (o.contains(QStringLiteral("faults")))
            ApplyFaults(network, o.value(QStringLiteral("faults")).toObject(), mac);
    }
    // This runs even when "faults" is absent. The empty object then leaves every network-wide
    // fault cleared.
    ApplyFaults(network, root.value(QStringLiteral("faults")).toObject(), std::nullopt);
    return {std::move(network),
            ParseBridge(root.value(QStringLiteral("bridge")).toObject(), folder)};
}

SimDescription LoadNetworkDescription(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    // The description's own folder is handed on for resolving the "eds" names it contains.
    return ParseNetworkDescription(file.readAll(), QFileInfo(fileName).absolutePath());
}

}  // namespace corvix::sim
