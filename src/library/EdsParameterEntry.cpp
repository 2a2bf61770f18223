#include "library/EdsParameterEntry.h"

#include "base/Windows1252.h"
#include "platform/ByteReader.h"
#include "values/DataTypeFactory.h"
#include "values/NumberText.h"

#include <optional>
#include <utility>

namespace corvix {

namespace {

using platform::ByteReader;

constexpr int CommentColumn = 60;

enum class Kind { Number, Text, Unsupported64 };

// The type object that turns the network bytes of a value into its raw text; its own limits
// apply, so any value the type can hold converts.
std::unique_ptr<TDeviceNetDataTypes> converter(int code)
{
    DataTypeDefinition definition;
    if (IsStringDataTypeCode(code)) {
        definition.minimum = QStringLiteral("0");
        definition.maximum = QStringLiteral("65535");
    } else {
        definition.defaultValue = QStringLiteral("0");
    }
    return CreateDeviceNetDataType(code, definition);
}

// DeviceNet EDS numbers and CIP codes of the types an EDS parameter may name; the two 64-bit
// unsigned types have no value class but their raw numbers are still written.
std::optional<Kind> kindOf(int code)
{
    if (code == 10 || code == 0xC9 || code == 26 || code == 0xD4) {
        return Kind::Unsupported64;
    }
    if (IsStringDataTypeCode(code)) {
        return Kind::Text;
    }
    if (converter(code)) {
        return Kind::Number;
    }
    return std::nullopt;
}

int lengthBytes(int code)
{
    return code == 23 || code == 0xDA ? 1 : 2;
}

// A counted string as a text value carries it: its count bytes, then the characters.
QByteArray countedText(ByteReader& reader, int countBytes)
{
    const uint16_t count = countBytes == 1 ? reader.u8() : reader.u16();
    const char countBytesText[] = {char(count & 0xFF), char(count >> 8)};
    return QByteArray(countBytesText, countBytes) + reader.bytes(count);
}

QString shortString(ByteReader& reader)
{
    return DecodeWindows1252(reader.bytes(reader.u8()));
}

QString quoted(const QString& text)
{
    return u'"' + EdsFieldText(text) + u'"';
}

QString numberText(int code, Kind kind, const QByteArray& bytes)
{
    if (kind == Kind::Unsupported64) {
        if (bytes.size() != 8) {
            return {};
        }
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i) {
            value = value << 8 | uint8_t(bytes[i]);
        }
        return QString::number(value);
    }
    const auto type = converter(code);
    type->SetValue(QStringLiteral("0"));
    // Bytes of another count than the type's are no value of it (a reply that ran short, or a
    // data size the device reports wrongly): the field stays empty.
    if (bytes.size() != type->ConvertValueToNetWorkFormat().size()) {
        return {};
    }
    type->ConvertFromNetWorkFormatToValue(bytes);
    QString raw = type->Value();
    return raw.replace(LocaleDecimalSeparator(), QStringLiteral("."));
}

QString textValue(int code, const QByteArray& bytes)
{
    const auto type = converter(code);
    type->SetValue({});
    type->ConvertFromNetWorkFormatToValue(bytes);
    return quoted(type->Value());
}

QString line(const QString& value, const char* comment)
{
    return u'\t' + value.leftJustified(CommentColumn) + QLatin1String(comment);
}

// How the value (attribute 1) lies at the front of the reply: valueSize bytes, or a text with
// its one- or two-byte count.
enum class ValueLayout { Fixed, Counted1, Counted2 };

void skipValue(ByteReader& reader, ValueLayout layout, int valueSize)
{
    if (layout == ValueLayout::Fixed) {
        reader.skip(valueSize);
    } else {
        countedText(reader, layout == ValueLayout::Counted1 ? 1 : 2);
    }
}

// The data type code behind the value when it lies as layout says, or nothing when the reply
// ends before it.
std::optional<int> typeCodeBehind(const QByteArray& reply, ValueLayout layout, int valueSize)
{
    ByteReader probe(reply);
    skipValue(probe, layout, valueSize);
    probe.bytes(probe.u8());
    probe.u16();
    const int code = probe.u8();
    return probe.failed() ? std::nullopt : std::optional<int>(code);
}

// Texts travel with their own count (the attribute's data size is then their longest length);
// some devices pad them to the data size instead. A listed number type behind valueSize bytes is
// taken first, then a text type behind a count of its own width, then whatever lies behind
// valueSize bytes (a padded text, or a type no reader knows).
std::optional<std::pair<ValueLayout, int>> valueLayout(const QByteArray& reply, int valueSize)
{
    const std::optional<int> fixedCode = typeCodeBehind(reply, ValueLayout::Fixed, valueSize);
    if (fixedCode && kindOf(*fixedCode) && !IsStringDataTypeCode(*fixedCode)) {
        return std::pair{ValueLayout::Fixed, *fixedCode};
    }
    for (const ValueLayout layout : {ValueLayout::Counted1, ValueLayout::Counted2}) {
        const auto code = typeCodeBehind(reply, layout, valueSize);
        if (code && IsStringDataTypeCode(*code) &&
            (lengthBytes(*code) == 1) == (layout == ValueLayout::Counted1)) {
            return std::pair{layout, *code};
        }
    }
    if (fixedCode) {
        return std::pair{ValueLayout::Fixed, *fixedCode};
    }
    return std::nullopt;
}

}  // namespace

QString EdsFieldText(QString text)
{
    text.replace(u'"', u'\'');
    text.replace(u'$', u'S');
    return text;
}

ParameterEntry BuildParameterEntry(int instance, int valueSize, const QByteArray& reply)
{
    const auto layout = valueLayout(reply, valueSize);
    if (!layout) {
        return {};
    }
    const int code = layout->second;
    const std::optional<Kind> kind = kindOf(code);
    if (!kind) {
        return {ParameterEntryStatus::UnlistedType, {}};
    }
    ByteReader reader(reply);
    skipValue(reader, layout->first, valueSize);
    const QByteArray linkPath = reader.bytes(reader.u8());
    const uint16_t descriptor = reader.u16();
    reader.u8();
    const int dataSize = reader.u8();
    const QString name = shortString(reader);
    const QString units = shortString(reader);
    const QString help = shortString(reader);
    QString limits;
    if (*kind == Kind::Text) {
        const int minimum = reader.u8();
        const int maximum = reader.u8();
        const QByteArray defaultValue = countedText(reader, lengthBytes(code));
        limits = QStringLiteral("%1, %2, %3, ")
                     .arg(minimum)
                     .arg(maximum)
                     .arg(reader.failed() ? QString() : textValue(code, defaultValue));
    } else {
        for (int i = 0; i < 3; ++i) {
            limits += numberText(code, *kind, reader.bytes(valueSize)) + QStringLiteral(", ");
        }
    }
    const uint16_t multiplier = reader.u16();
    const uint16_t divisor = reader.u16();
    const uint16_t base = reader.u16();
    // The offset is a signed INT in the Parameter object: "-400" must stay -400.
    const int16_t offset = int16_t(reader.u16());
    QString links;
    for (int i = 0; i < 4; ++i) {
        links += QString::number(reader.u16()) + QStringLiteral(", ");
    }
    const int precision = reader.u8();
    if (reader.failed()) {
        return {};
    }
    const QString path = QString::fromLatin1(linkPath.toHex(' ').toUpper());
    return {
        ParameterEntryStatus::Written,
        {QStringLiteral("Param%1=").arg(instance),
         line(QStringLiteral("0, "), "$ Reserved/Data slot"),
         line(QStringLiteral("%1, %2, ").arg(linkPath.size()).arg(quoted(path)),
              "$ Link path size and link path"),
         line(QStringLiteral("0x%1, ")
                  .arg(descriptor, 4, 16, QLatin1Char('0'))
                  .toUpper()
                  .replace(QStringLiteral("0X"), QStringLiteral("0x")),
              "$ Descriptor"),
         line(QStringLiteral("%1, %2, ").arg(code).arg(dataSize), "$ Data type and size"),
         line(quoted(name) + QStringLiteral(", "), "$ Parameter name"),
         line(quoted(units) + QStringLiteral(", "), "$ Units"),
         line(quoted(help) + QStringLiteral(", "), "$ Help string"),
         line(limits, "$ Min, Max & Default values"),
         line(QStringLiteral("%1, %2, %3, %4, ").arg(multiplier).arg(divisor).arg(base).arg(offset),
              "$ Scaling factors. (Multiplier, divider, base & offset)"),
         line(links, "$ Scaling links (Multi, div, base, offset)"),
         line(QString::number(precision) + u';', "$ Precision")}};
}

}  // namespace corvix
