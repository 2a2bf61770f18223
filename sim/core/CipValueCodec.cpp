/*
 * Converts EDS parameter texts (values and limits) into CIP wire bytes, and checks and reads
 * received values back. Each elementary type is one row of a table, found by its CIP code or its
 * DeviceNet EDS number. EncodeEdsText parses floats with from_chars, integers with ReadEdsInteger
 * and texts into a count head plus characters. CheckWireSize, TextLength, WithinLimits and
 * NumberText read received bytes by the same rows. All values are little-endian, and a failed
 * parse raises ConversionError naming the text and the type.
 */
#include "core/CipValueCodec.h"

#include "base/CorvixError.h"
#include "base/Windows1252.h"
#include "core/ByteReader.h"
#include "core/EdsInteger.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace corvix::sim {

namespace {

enum class Kind { Bool, Signed, Unsigned, Float, Text };

// One elementary data type. size is the bytes of a value; for a text the bytes of one character
// (0 for STRINGN, whose values say it themselves) and countBytes the bytes of its count.
struct CipType {
    std::uint8_t code;
    std::uint8_t edsNumber;  // the DeviceNet EDS number, 0 where there is none
    const char* name;
    Kind kind;
    int size;
    int countBytes = 0;
    // The low four bytes count milliseconds since midnight, so they stay below one day.
    bool timeOfDay = false;
};

// The codes run from 0xC1 to 0xDB and the EDS numbers are at most 25, so the two columns never
// clash in Find. ULINT and LWORD have EDS number 0 and are found by code only.
constexpr CipType Types[] = {
    {0xC1, 4, "BOOL", Kind::Bool, 1},
    {0xC2, 5, "SINT", Kind::Signed, 1},
    {0xC3, 3, "INT", Kind::Signed, 2},
    {0xC4, 6, "DINT", Kind::Signed, 4},
    {0xC5, 7, "LINT", Kind::Signed, 8},
    {0xC6, 8, "USINT", Kind::Unsigned, 1},
    {0xC7, 2, "UINT", Kind::Unsigned, 2},
    {0xC8, 9, "UDINT", Kind::Unsigned, 4},
    {0xC9, 0, "ULINT", Kind::Unsigned, 8},
    {0xCA, 11, "REAL", Kind::Float, 4},
    {0xCB, 12, "LREAL", Kind::Float, 8},
    {0xCD, 17, "DATE", Kind::Unsigned, 2},
    {0xCE, 18, "TIME_OF_DAY", Kind::Unsigned, 4, 0, true},
    {0xCF, 19, "DATE_AND_TIME", Kind::Unsigned, 6, 0, true},
    {0xD0, 20, "STRING", Kind::Text, 1, 2},
    {0xD1, 24, "BYTE", Kind::Unsigned, 1},
    {0xD2, 1, "WORD", Kind::Unsigned, 2},
    {0xD3, 25, "DWORD", Kind::Unsigned, 4},
    {0xD4, 0, "LWORD", Kind::Unsigned, 8},
    {0xD5, 21, "STRING2", Kind::Text, 2, 2},
    {0xD6, 15, "FTIME", Kind::Signed, 4},
    {0xD7, 16, "LTIME", Kind::Signed, 8},
    {0xD8, 13, "ITIME", Kind::Signed, 2},
    {0xD9, 22, "STRINGN", Kind::Text, 0, 2},
    {0xDA, 23, "SHORT_STRING", Kind::Text, 1, 1},
    {0xDB, 14, "TIME", Kind::Signed, 4},
};

// 24 × 60 × 60 × 1000 milliseconds.
constexpr std::uint64_t MillisecondsPerDay = 86'400'000;

// Linear search that returns the first row whose code or nonzero EDS number matches. Returns null
// for anything else.
const CipType* Find(std::uint8_t dataType)
{
    for (const CipType& type : Types)
        if (type.code == dataType || (type.edsNumber != 0 && type.edsNumber == dataType))
            return &type;
    return nullptr;
}

Kind KindOf(std::uint8_t dataType)
{
    const CipType* type = Find(dataType);
    // An unknown type reads as unsigned, so WithinLimits and NumberText still produce a number.
    return type ? type->kind : Kind::Unsigned;
}

QString Name(const CipType& type)
{
    return QLatin1String(type.name);
}

[[noreturn]] void Outside(const QString& text, const CipType& type, const QString& low,
                          const QString& high)
{
    throw ConversionError(
        QStringLiteral("%1 is outside the %2 range %3 .. %4").arg(text, Name(type), low, high));
}

[[noreturn]] void NoValue(const QString& text, const CipType& type)
{
    throw ConversionError(QStringLiteral("'%1' is no %2 value").arg(text, Name(type)));
}

// Writes the low size bytes, lowest first, and drops higher bits; for example 0x1234 with size 1
// gives 0x34.
QByteArray LittleEndian(std::uint64_t bits, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>(bits >> (8 * i) & 0xFF));
    return bytes;
}

// Byte 0 is the lowest. Only the first eight bytes count, and an empty array gives 0.
std::uint64_t UnsignedOf(const QByteArray& bytes)
{
    std::uint64_t value = 0;
    for (qsizetype i = std::min<qsizetype>(bytes.size(), 8) - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

// Bytes of any count up to eight, their top bit the sign.
std::int64_t SignedOf(const QByteArray& bytes)
{
    // Sign extension, for example bytes FF FF: value 0xFFFF, size 2, top bit set, OR with ~0 << 16
    // gives -1. Size 8 is skipped because it needs no extension and would shift by 64.
    std::uint64_t value = UnsignedOf(bytes);
    const qsizetype size = std::min<qsizetype>(bytes.size(), 8);
    if (size > 0 && size < 8 && (static_cast<std::uint8_t>(bytes[size - 1]) & 0x80))
        value |= ~std::uint64_t{0} << (8 * size);
    return static_cast<std::int64_t>(value);
}

// Only 4- or 8-byte values are floats; any other size reads as 0.0.
double FloatOf(const QByteArray& bytes)
{
    if (bytes.size() == 4)
        return std::bit_cast<float>(static_cast<std::uint32_t>(UnsignedOf(bytes)));
    if (bytes.size() == 8) return std::bit_cast<double>(UnsignedOf(bytes));
    return 0.0;
}

template <typename Float>
QByteArray FloatBytes(Float value)
{
    using Bits = std::conditional_t<sizeof(Float) == 4, std::uint32_t, std::uint64_t>;
    return LittleEndian(std::bit_cast<Bits>(value), sizeof(Float));
}

// Size 8 is handled apart because shifting a 64-bit 1 by 64 is undefined; size 2 gives 0xFFFF.
std::uint64_t AllBits(int size)
{
    return size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * size) - 1;
}

// Half of the all-ones pattern, for example 0x7FFF for two bytes.
std::int64_t HighestSigned(const CipType& type)
{
    return static_cast<std::int64_t>(AllBits(type.size) >> 1);
}

std::uint64_t HighestUnsigned(const CipType& type)
{
    if (type.kind == Kind::Bool) return 1;
    const std::uint64_t all = AllBits(type.size);
    // BOOL tops out at 1. For the time-of-day types the low four bytes are capped at one day minus
    // 1 ms, while higher bytes may be anything: TIME_OF_DAY gives 0x5265BFF and DATE_AND_TIME
    // gives 0xFFFF05265BFF.
    return type.timeOfDay ? (all & ~std::uint64_t{0xFFFF'FFFF}) | (MillisecondsPerDay - 1) : all;
}

template <typename Float>
constexpr double Most = std::numeric_limits<Float>::max();
template <typename Float>
constexpr int Digits = std::numeric_limits<Float>::max_digits10;

template <typename Float>
QByteArray ParseFloat(const CipType& type, const QString& text)
{
    // The whole text must be consumed, so leading or trailing characters are refused.
    std::string digits = text.toStdString();
    // from_chars takes a minus sign only.
    if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
    const char* end = digits.data() + digits.size();
    Float value{};
    const auto parsed = std::from_chars(digits.data(), end, value);
    if (digits.empty() || parsed.ptr != end ||
        (parsed.ec != std::errc{} && parsed.ec != std::errc::result_out_of_range))
        NoValue(text, type);
    // A magnitude too large for the type is reported with the ±max range. A tiny one becomes zero
    // with the sign kept: for a float, "1e-50" gives 0, while "1e39" is refused.
    if (parsed.ec == std::errc::result_out_of_range) {
        // A number too small for the type rounds to zero, as converting to IEEE 754 does.
        long double wide{};
        if (std::from_chars(digits.data(), end, wide).ec != std::errc{} || std::fabs(wide) >= 1)
            Outside(text, type, QString::number(-Most<Float>, 'g', Digits<Float>),
                    QString::number(Most<Float>, 'g', Digits<Float>));
        value = std::signbit(wide) ? -Float{0} : Float{0};
    }
    // from_chars also accepts spellings of infinity and NaN; those are refused here.
    if (!std::isfinite(value)) NoValue(text, type);
    return FloatBytes(value);
}

// Integers in decimal are numbers, which must lie within the type's range; in hexadecimal they
// are the bit pattern of the value, so 0xFFFF is an INT of -1.
std::uint64_t IntegerBits(const CipType& type, const QString& text)
{
    // For example, the hex text 0x10000 is refused for an INT because it exceeds 0xFFFF.
    const std::optional<EdsInteger> n = ReadEdsInteger(text);
    if (!n) NoValue(text, type);
    if (n->hex && n->magnitude > AllBits(type.size))
        Outside(text, type, QStringLiteral("0x0"),
                QStringLiteral("0x") + QString::number(AllBits(type.size), 16).toUpper());
    if (type.kind == Kind::Signed) {
        if (n->hex) return n->magnitude;
        // Decimal signed values must lie in -high-1..high, which is -32768..32767 for an INT. The
        // cast to uint64 gives the two's-complement bits that LittleEndian then cuts to size.
        const std::int64_t high = HighestSigned(type);
        const std::optional<std::int64_t> value = ReadEdsInt64(text);
        if (!value || *value < -high - 1 || *value > high)
            Outside(text, type, QString::number(-high - 1), QString::number(high));
        return static_cast<std::uint64_t>(*value);
    }
    const std::uint64_t high = HighestUnsigned(type);
    // "-0" passes, because only a nonzero negative magnitude is refused.
    if ((n->negative && n->magnitude != 0) || n->magnitude > high)
        Outside(text, type, QStringLiteral("0"), QString::number(high));
    // The range check above does not cover this case: for DATE_AND_TIME, 0xFFFFFFFF is below high,
    // yet its low four bytes exceed a day.
    if (type.timeOfDay && (n->magnitude & 0xFFFF'FFFF) >= MillisecondsPerDay)
        throw ConversionError(
            QStringLiteral("%1 counts more milliseconds than a day has").arg(text));
    return n->magnitude;
}

// An empty limit text becomes the type's own extreme. For an INT the minimum is bytes 00 80 and
// the maximum FF 7F. Floats use the most negative and most positive finite values.
QByteArray TypeLimit(const CipType& type, EdsRole role)
{
    const bool lowest = role == EdsRole::Minimum;
    switch (type.kind) {
        case Kind::Float:
            if (type.size == 4)
                return FloatBytes(lowest ? std::numeric_limits<float>::lowest()
                                         : std::numeric_limits<float>::max());
            return FloatBytes(lowest ? std::numeric_limits<double>::lowest()
                                     : std::numeric_limits<double>::max());
        case Kind::Signed:
            return LittleEndian(
                static_cast<std::uint64_t>(lowest ? -HighestSigned(type) - 1 : HighestSigned(type)),
                type.size);
        default:
            return LittleEndian(lowest ? 0 : HighestUnsigned(type), type.size);
    }
}

// An EDS file is Windows-1252 text, so a one-byte character is its Windows-1252 byte. STRINGN
// values get one-byte characters too: the smallest size that holds every character of a file.
QByteArray TextBytes(const CipType& type, const QString& text)
{
    // Two-byte characters are UTF-16 code units, and the count is the number of units. One-byte
    // characters must survive a Windows-1252 round trip, otherwise the text is refused.
    QByteArray characters;
    if (type.size == 2) {
        for (const QChar c : text) characters += LittleEndian(c.unicode(), 2);
    } else {
        characters = EncodeWindows1252(text);
        if (DecodeWindows1252(characters) != text)
            throw ConversionError(
                QStringLiteral("'%1' has characters a %2 cannot hold").arg(text, Name(type)));
    }
    const qsizetype count = type.size == 2 ? text.size() : characters.size();
    // SHORT_STRING holds up to 255 characters; every other text type up to 65535.
    const qsizetype most = type.countBytes == 1 ? 0xFF : 0xFFFF;
    if (count > most)
        throw ConversionError(QStringLiteral("a %1 holds up to %2 characters, not %3")
                                  .arg(Name(type))
                                  .arg(most)
                                  .arg(count));
    QByteArray bytes;
    // STRINGN starts with its character size. For example, "AB" gives 02 41 42 as SHORT_STRING, 02
    // 00 41 42 as STRING and 01 00 02 00 41 42 as STRINGN.
    if (type.size == 0) bytes += LittleEndian(1, 2);
    return bytes + LittleEndian(static_cast<std::uint64_t>(count), type.countBytes) + characters;
}

// The limit attributes of a text hold one byte each; a longer limit says no more than 255.
QByteArray TextLengthLimit(const QString& text, EdsRole role)
{
    // An empty minimum gives 0 and an empty maximum 255; "1000" gives 0xFF.
    if (text.isEmpty())
        return QByteArray(1, static_cast<char>(role == EdsRole::Minimum ? 0 : 0xFF));
    const std::optional<EdsInteger> n = ReadEdsInteger(text);
    if (!n || (n->negative && n->magnitude != 0))
        throw ConversionError(QStringLiteral("'%1' is no text length").arg(text));
    return QByteArray(1, static_cast<char>(std::min<std::uint64_t>(n->magnitude, 0xFF)));
}

// An empty limit means that side has no bound. A value equal to a limit counts as within.
template <typename T>
bool Within(T value, const QByteArray& minimum, const QByteArray& maximum,
            T (*of)(const QByteArray&))
{
    if (!minimum.isEmpty() && value < of(minimum)) return false;
    return maximum.isEmpty() || !(of(maximum) < value);
}

// What goes in front of a text's characters. Raises ShortPacket when the bytes end before it.
struct TextHead {
    qsizetype characterSize;
    qsizetype count;
};

// The u16 and u8 reads throw ShortPacket on short bytes; both callers catch it.
TextHead ReadTextHead(const CipType& type, ByteReader& reader)
{
    // STRINGN says its character size before the count.
    const qsizetype characterSize = type.size == 0 ? reader.u16() : type.size;
    const qsizetype count = type.countBytes == 1 ? reader.u8() : reader.u16();
    return {characterSize, count};
}

}  // namespace

QByteArray EncodeEdsText(std::uint8_t dataType, int dataSize, EdsRole role, const QString& text)
{
    const CipType* type = Find(dataType);
    if (!type) throw ConversionError(QStringLiteral("data type %1 is unknown").arg(dataType));
    // Text values are encoded untrimmed, so surrounding spaces are kept as characters. Text limits
    // are trimmed and encoded as a one-byte length, and dataSize is not checked for texts.
    if (type->kind == Kind::Text)
        return role == EdsRole::Value ? TextBytes(*type, text)
                                      : TextLengthLimit(text.trimmed(), role);
    // For example, an INT with data size 4 is refused.
    if (dataSize != type->size)
        throw ConversionError(QStringLiteral("the data size of a %1 is %2, not %3")
                                  .arg(Name(*type))
                                  .arg(type->size)
                                  .arg(dataSize));
    const QString value = text.trimmed();
    // An empty limit gives the type's extreme, and an empty value gives zero bytes of the type's
    // size.
    if (value.isEmpty() && role != EdsRole::Value) return TypeLimit(*type, role);
    if (value.isEmpty()) return QByteArray(type->size, '\0');
    if (type->kind == Kind::Float)
        return type->size == 4 ? ParseFloat<float>(*type, value) : ParseFloat<double>(*type, value);
    return LittleEndian(IntegerBits(*type, value), type->size);
}

bool IsCipText(std::uint8_t dataType)
{
    return KindOf(dataType) == Kind::Text;
}

WireFit CheckWireSize(std::uint8_t dataType, int dataSize, const QByteArray& bytes)
{
    // Numeric and unknown types compare the byte count with dataSize. Texts compute it from their
    // head: STRING 03 00 'a' 'b' 'c' gives 2 + 1 × 3 = 5, so it fits, and one more byte makes it
    // too long.
    qsizetype expected = dataSize;
    if (const CipType* type = Find(dataType); type && type->kind == Kind::Text) {
        ByteReader reader(bytes);
        try {
            const TextHead head = ReadTextHead(*type, reader);
            expected = reader.position() + head.characterSize * head.count;
        } catch (const ShortPacket&) {
            return WireFit::TooShort;
        }
    }
    if (bytes.size() < expected) return WireFit::TooShort;
    return bytes.size() > expected ? WireFit::TooLong : WireFit::Fits;
}

qsizetype TextLength(std::uint8_t dataType, const QByteArray& bytes)
{
    // Gives the character count from the head, not a byte count. Returns 0 for a type that is not
    // text, or when the head is cut short.
    const CipType* type = Find(dataType);
    if (!type || type->kind != Kind::Text) return 0;
    ByteReader reader(bytes);
    try {
        return ReadTextHead(*type, reader).count;
    } catch (const ShortPacket&) {
        return 0;
    }
}

bool WithinLimits(std::uint8_t dataType, const QByteArray& value, const QByteArray& minimum,
                  const QByteArray& maximum)
{
    // The value and both limits are decoded the same way for the type. A text value always passes.
    switch (KindOf(dataType)) {
        case Kind::Signed:
            return Within<std::int64_t>(SignedOf(value), minimum, maximum, SignedOf);
        case Kind::Float:
            return Within<double>(FloatOf(value), minimum, maximum, FloatOf);
        case Kind::Text:
            return true;
        default:
            return Within<std::uint64_t>(UnsignedOf(value), minimum, maximum, UnsignedOf);
    }
}

QString NumberText(std::uint8_t dataType, const QByteArray& value)
{
    switch (KindOf(dataType)) {
        case Kind::Signed:
            return QString::number(SignedOf(value));
        case Kind::Float:
            // 9 and 17 significant digits are enough for a float or a double to read back to the
            // same value.
            return QString::number(FloatOf(value), 'g', value.size() == 4 ? 9 : 17);
        default:
            return QString::number(UnsignedOf(value));
    }
}

}  // namespace corvix::sim
