/*
 * Builds the simulator's bridge configuration from the JSON network description, starting from the
 * standard configuration. When the bridge names an EDS file, that file supplies the identity and
 * the ports. Otherwise an inline identity and port list can replace the standard ones. Modules are
 * read from the description in either case. Each problem is reported through Fail or
 * ConversionError with a location text such as "bridge.ports[2]" or "Port3", so the user can see
 * which entry is wrong.
 */
#include "core/BridgeDescription.h"

#include "base/Conversions.h"
#include "base/CorvixError.h"
#include "base/TextSearch.h"
#include "base/Windows1252.h"
#include "core/EdsInteger.h"
#include "core/EdsNode.h"
#include "core/JsonFields.h"
#include "eds/EdsValueReaders.h"

#include <QJsonArray>

namespace corvix::sim {

using namespace json;

namespace {

// The number must be from 0 to 0xFFFF. The path is hex text that must decode to exactly four
// bytes, and both bad hex and a wrong length are reported under the same ".path" location.
BridgePort ParsePort(const QJsonObject& o, const QString& where)
{
    BridgePort port;
    port.number =
        static_cast<std::uint16_t>(Required(o, QStringLiteral("number"), where, 0, 0xFFFF));
    port.type = Text(o, QStringLiteral("type"), where);
    port.name = Text(o, QStringLiteral("name"), where);
    try {
        port.objectPath = HexTextToBytes(Text(o, QStringLiteral("path"), where));
    } catch (const ConversionError& error) {
        Fail(where + QStringLiteral(".path"), error.message());
    }
    if (port.objectPath.size() != 4)
        Fail(where + QStringLiteral(".path"), QStringLiteral("expected 4 bytes"));
    return port;
}

// Identity and ports from the bridge's EDS file; the description may add the serial number.
void ApplyBridgeEds(BridgeConfig& config, const QJsonObject& bridge, const QString& folder)
{
    const QString where = QStringLiteral("bridge.eds");
    // An EDS-based bridge may not also list ports, or any identity key other than serialNumber,
    // because the file supplies them. Each extra identity key is reported under its own name.
    if (bridge.contains(QStringLiteral("ports")))
        Fail(QStringLiteral("bridge.ports"), QStringLiteral("the ports come from the EDS file"));
    const QJsonObject identity = bridge.value(QStringLiteral("identity")).toObject();
    for (auto it = identity.begin(); it != identity.end(); ++it)
        if (it.key() != QLatin1String("serialNumber"))
            Fail(QStringLiteral("bridge.identity.") + it.key(),
                 QStringLiteral("comes from the EDS file"));
    // Errors from resolving, reading or parsing the file are reported again under "bridge.eds", so
    // a bad [Port] entry shows as bridge.eds with the PortN message.
    try {
        const EdsSource eds =
            ReadEdsSource(ResolveEdsFile(Text(bridge, QStringLiteral("eds"), where), folder));
        config.identity = IdentityFromEds(eds);
        config.ports = ReadEdsPorts(eds.text);
    } catch (const CorvixError& error) {
        Fail(where, error.message());
    }
    // ReadEdsPorts returns an empty list when there is no [Port] section or no Port1 entry; that
    // is acceptable to the reader but not to a bridge.
    if (config.ports.isEmpty()) Fail(where, QStringLiteral("the file has no [Port] entries"));
    config.identity.serialNumber =
        static_cast<std::uint32_t>(Integer(identity, QStringLiteral("serialNumber"),
                                           QStringLiteral("bridge.identity"), 0, 0xFFFFFFFF, 0));
}

}  // namespace

// Searches from the [Port] header to the end of the text, so a PortN entry placed after a later
// section is still found.
QList<BridgePort> ReadEdsPorts(const QByteArray& text)
{
    QList<BridgePort> ports;
    const int64_t section = FindText(text, "[Port]", 0, text.size());
    if (section < 0) return ports;
    // n has no upper bound. Reading stops at the first missing number or at a throw, so with Port1
    // and Port3 only Port1 is read.
    for (int n = 1;; ++n) {
        int64_t end = -1;
        const QByteArray key = "Port" + QByteArray::number(n) + '=';
        const QByteArrayList fields = ReadValueFields(text, key, section, text.size(), end);
        // end starts at -1 and stays negative when the key is not found, which is how the end of
        // the list is detected.
        if (end < 0) return ports;
        const QString where = QStringLiteral("Port%1").arg(n);
        // Fields after the fourth are ignored.
        if (fields.size() < 4)
            throw ConversionError(where + QStringLiteral(": expected type, name, path and number"));
        BridgePort port;
        port.type = DecodeWindows1252(fields[0]);
        port.name = DecodeWindows1252(fields[1]);
        try {
            port.objectPath = HexTextToBytes(DecodeWindows1252(fields[2]));
        } catch (const ConversionError& error) {
            throw ConversionError(where + QStringLiteral(": ") + error.message());
        }
        if (port.objectPath.size() != 4)
            throw ConversionError(where + QStringLiteral(": the port's object path has 4 bytes"));
        // The EDS port number is limited to 0..255, although JSON ports may go up to 0xFFFF in the
        // same 16-bit field.
        const auto number = ReadEdsInt64(DecodeWindows1252(fields[3]));
        if (!number || *number < 0 || *number > 0xFF)
            throw ConversionError(where + QStringLiteral(": the port number is from 0 to 255"));
        port.number = static_cast<std::uint16_t>(*number);
        ports.append(port);
    }
}

// An "eds" key takes precedence over an inline "identity". With neither key, the standard identity
// stays.
BridgeConfig ParseBridge(const QJsonObject& bridge, const QString& folder)
{
    const QString where = QStringLiteral("bridge");
    BridgeConfig config = BridgeConfig::standard();
    if (bridge.contains(QStringLiteral("eds")))
        ApplyBridgeEds(config, bridge, folder);
    else if (bridge.contains(QStringLiteral("identity")))
        config.identity = Identity(bridge, where);
    // Inline ports replace the standard ports completely instead of adding to them.
    if (bridge.contains(QStringLiteral("ports")) && !bridge.contains(QStringLiteral("eds"))) {
        config.ports.clear();
        const QJsonArray ports = bridge.value(QStringLiteral("ports")).toArray();
        for (qsizetype i = 0; i < ports.size(); ++i)
            config.ports.append(
                ParsePort(ports[i].toObject(), where + QStringLiteral(".ports[%1]").arg(i)));
    }
    // A missing "modules" key gives an empty array, so nothing is added. Modules are appended to
    // whatever the standard configuration holds.
    const QJsonArray modules = bridge.value(QStringLiteral("modules")).toArray();
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const QString moduleWhere = where + QStringLiteral(".modules[%1]").arg(i);
        const QJsonObject o = modules[i].toObject();
        BridgeModule module;
        module.slot =
            static_cast<std::uint8_t>(Required(o, QStringLiteral("slot"), moduleWhere, 0, 0xFF));
        module.identity = Identity(o, moduleWhere);
        // deviceNetPort is optional and limited to 0..0xFF. When it is absent, the module keeps
        // its default.
        if (o.contains(QStringLiteral("deviceNetPort")))
            module.deviceNetPort = static_cast<std::uint16_t>(
                Integer(o, QStringLiteral("deviceNetPort"), moduleWhere, 0, 0xFF, 0));
        config.modules.append(module);
    }
    return config;
}

}  // namespace corvix::sim
