/*
 * Builds a simulated node from a parsed EDS source: the identity from the device model plus the
 * raw MinRev entry, one Parameter object entry per parameter the model holds, and the groups from
 * the model's parameter groups. Names, units, help, link path, links and limits are taken from the
 * raw "ParamN=" fields of the file text rather than from the model. Limits and defaults pass
 * through EncodeEdsText into the parameter's network bytes, and JSON initial values go through the
 * same encoding, then ValueInRange, before they replace the value. Failures surface through
 * json::Fail with the JSON location, or as ConversionError prefixed with the parameter instance.
 */
#include "core/EdsNode.h"

#include "base/Conversions.h"
#include "base/CorvixError.h"
#include "base/Windows1252.h"
#include "core/CipValueCodec.h"
#include "core/EdsInteger.h"
#include "core/JsonFields.h"
#include "device/DeviceNetDevice.h"
#include "eds/EdsValueReaders.h"

#include <QFileInfo>
#include <QJsonValue>

namespace corvix::sim {

namespace {

// Field numbers (from 1) of a "ParamN=" entry.
constexpr int LinkPathField = 3;
constexpr int NameField = 7;
constexpr int UnitsField = 8;
constexpr int HelpField = 9;
constexpr int MinimumField = 10;
constexpr int MaximumField = 11;
constexpr int DefaultField = 12;
// Fields from 17 on hold the parameter's links, one field per element of SimParameter::links.
constexpr int FirstLinkField = 17;

// Any text ReadEdsInt64 refuses, an empty field included, gives the fallback; callers then narrow
// the result by their cast, so 70000 for a 16-bit field becomes 4464.
std::int64_t NumberOr(const QString& text, std::int64_t fallback)
{
    return ReadEdsInt64(text).value_or(fallback);
}

// The name, units, help and values as written in the file: the device model decorates the texts
// for display (a number in front of the name, default and range in front of the help) and turns
// the decimal points of values into the locale's.
QByteArrayList RawFields(const QByteArray& text, int instance)
{
    // end is passed only because ReadValueFields takes it; its value is not read afterwards.
    int64_t end = -1;
    // For instance 3 the key is "Param3=".
    const QByteArray key = "Param" + QByteArray::number(instance) + '=';
    return ReadValueFields(text, key, 0, text.size(), end);
}

SimParameter ParameterFromEds(const TDevParameterClass& source, const QByteArray& text)
{
    const QByteArrayList fields = RawFields(text, source.Number());
    const auto field = [&fields](int oneBased) {
        // QList::value returns an empty QByteArray past the end, so fields the entry does not
        // write decode as empty texts.
        return DecodeWindows1252(fields.value(oneBased - 1));
    };
    SimParameter p;
    p.instance = static_cast<std::uint16_t>(source.Number());
    p.name = field(NameField);
    p.units = field(UnitsField);
    p.help = field(HelpField);
    // Data type and size come from the device model and fall back to 0 when unreadable.
    p.dataType = static_cast<std::uint8_t>(NumberOr(source.DataTypeCode(), 0));
    p.dataSize = static_cast<std::uint8_t>(NumberOr(source.DataSize(), 0));
    p.readOnly = source.IsReadOnly();
    p.enumStrings = source.EnumStrings();
    p.descriptor = static_cast<std::uint16_t>(NumberOr(source.Descriptor(), 0));
    // An empty link path leaves linkPath at its default; a malformed hex text is re-raised naming
    // the instance.
    if (!field(LinkPathField).isEmpty()) {
        try {
            p.linkPath = HexTextToBytes(field(LinkPathField));
        } catch (const ConversionError& error) {
            throw ConversionError(QStringLiteral("link path of parameter %1: %2")
                                      .arg(p.instance)
                                      .arg(error.message()));
        }
    }
    // Missing or unreadable multiplier, divisor and base default to 1, the offset to 0.
    p.multiplier = static_cast<std::uint16_t>(NumberOr(source.Multiplier(), 1));
    p.divisor = static_cast<std::uint16_t>(NumberOr(source.Divisor(), 1));
    p.base = static_cast<std::uint16_t>(NumberOr(source.Base(), 1));
    p.offset = static_cast<std::int16_t>(NumberOr(source.Offset(), 0));
    for (std::size_t i = 0; i < p.links.size(); ++i)
        p.links[i] =
            static_cast<std::uint16_t>(NumberOr(field(FirstLinkField + static_cast<int>(i)), 0));
    p.precision = static_cast<std::uint8_t>(NumberOr(source.Precision(), 0));

    // Errors from the codec are re-raised with the instance number in front.
    const auto encode = [&](EdsRole role, int oneBased) {
        try {
            return EncodeEdsText(p.dataType, p.dataSize, role, field(oneBased));
        } catch (const ConversionError& error) {
            throw ConversionError(
                QStringLiteral("parameter %1: %2").arg(p.instance).arg(error.message()));
        }
    };
    p.minimum = encode(EdsRole::Minimum, MinimumField);
    p.maximum = encode(EdsRole::Maximum, MaximumField);
    p.defaultValue = encode(EdsRole::Value, DefaultField);
    // The value starts as the file's default, so a parameter without a JSON value holds its
    // default.
    p.value = p.defaultValue;
    return p;
}

// JSON numbers become text with 17 significant digits so a double survives the round trip, e.g.
// 150 gives "150"; the text is then read exactly as a value written in the file would be.
void SetInitialValue(SimParameter& p, const QJsonValue& value, const QString& where)
{
    QString raw;
    if (value.isString())
        raw = value.toString();
    else if (value.isDouble())
        raw = QString::number(value.toDouble(), 'g', 17);
    else
        json::Fail(where, QStringLiteral("expected a raw value as a text or a number"));
    QByteArray bytes;
    try {
        bytes = EncodeEdsText(p.dataType, p.dataSize, EdsRole::Value, raw);
    } catch (const ConversionError& error) {
        json::Fail(where, error.message());
    }
    // For a text the limit shown is the first byte of the encoded maximum, read as a character
    // count.
    if (!ValueInRange(p, bytes) && IsCipText(p.dataType))
        json::Fail(where, QStringLiteral("'%1' is longer than %2 characters")
                              .arg(raw)
                              .arg(static_cast<std::uint8_t>(p.maximum.at(0))));
    // The raw text is quoted as the user gave it and the limits as decimal numbers through
    // NumberText.
    if (!ValueInRange(p, bytes))
        json::Fail(where, QStringLiteral("%1 is outside %2 .. %3")
                              .arg(raw, NumberText(p.dataType, p.minimum),
                                   NumberText(p.dataType, p.maximum)));
    // The value is replaced only after encoding and the range check have both passed.
    p.value = bytes;
}

}  // namespace

SimIdentity IdentityFromEds(const EdsSource& eds)
{
    const TDeviceNetDevice& device = *eds.device;
    SimIdentity id;
    id.vendorId = static_cast<std::uint16_t>(device.VendorCode);
    id.deviceType = static_cast<std::uint16_t>(device.ProductType);
    id.productCode = static_cast<std::uint16_t>(device.ProductCode);
    id.majorRevision = static_cast<std::uint8_t>(device.MajorRevision);
    // MinRev is read from the raw text; a missing or unreadable entry gives 1.
    const QString minor = DecodeWindows1252(ReadValue(eds.text, "MinRev=", 0, eds.text.size()));
    id.minorRevision = static_cast<std::uint8_t>(NumberOr(minor, 1));
    id.productName = device.ProductName;
    return id;
}

void FillNodeFromEds(SimNode& node, const EdsSource& eds, const QJsonObject& values,
                     const QString& where)
{
    TDeviceNetDevice& device = *eds.device;
    const QString fileName = QFileInfo(eds.path).fileName();
    node.identity = IdentityFromEds(eds);
    // Only bit 0 of the model's Quick Connect field counts.
    node.quickConnectSupported = (device.QuickConnectSupport & 1) != 0;
    node.parameters.descriptor = static_cast<std::uint16_t>(device.ParamClassDescriptor);
    const QByteArray assembly = ReadValue(eds.text, "CfgAssembly=", 0, eds.text.size());
    // A missing or unreadable CfgAssembly entry gives 0.
    node.parameters.configAssembly =
        static_cast<std::uint16_t>(NumberOr(DecodeWindows1252(assembly), 0));
    // One bad parameter stops the whole node, reported with the file name at the JSON location.
    for (const auto& source : device.Parameters()) {
        try {
            node.parameters.parameters.append(ParameterFromEds(*source, eds.text));
        } catch (const CorvixError& error) {
            json::Fail(where, QStringLiteral("%1: %2").arg(fileName, error.message()));
        }
    }
    // Group 0 of the device model is its own list of all parameters, not a group of the file.
    for (qsizetype g = 1; g < device.ParameterGroups.size(); ++g) {
        SimGroup group{device.ParameterGroups[g].Name, {}};
        for (const TDevParameterClass* member : device.ParameterGroups[g].Members)
            group.members.append(static_cast<std::uint16_t>(member->Number()));
        node.parameters.groups.append(group);
    }
    // Keys must be decimal instance numbers up to 0xFFFF naming a parameter the file defines; "3"
    // finds instance 3, while "x" or "70000" fail as an undefined parameter.
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString valueWhere = where + QStringLiteral(".values.") + it.key();
        bool ok = false;
        const uint instance = it.key().toUInt(&ok);
        SimParameter* p = ok && instance <= 0xFFFF
                              ? node.parameters.find(static_cast<std::uint16_t>(instance))
                              : nullptr;
        if (!p)
            json::Fail(valueWhere,
                       QStringLiteral("%1 defines no parameter %2").arg(fileName, it.key()));
        SetInitialValue(*p, it.value(), valueWhere);
    }
    // Scanner state is added only when the node has none yet, so existing scanner state is kept.
    if (device.ScannerConfig && !node.scanner) node.scanner.emplace();
}

}  // namespace corvix::sim
