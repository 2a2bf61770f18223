/*
 * Converts parameter number texts to values and back. Integer texts go through one reader that
 * handles an optional sign, a decimal or hexadecimal form and a limit that depends on the width.
 * The throwing wrappers raise ConversionError when that reader finds no integer, and the Try
 * variant returns nothing instead. Floating-point texts are parsed with std::from_chars after the
 * locale's separator is mapped to a point. They are written with std::to_chars in shortest form,
 * and the point is then mapped back. Every call asks QLocale() again, so a change of the default
 * locale takes effect at the next conversion.
 */
#include "values/NumberText.h"

#include "base/CorvixError.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace corvix {

namespace {

[[noreturn]] void raiseNotInteger(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

[[noreturn]] void raiseNotFloat(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Reads text as an integer of the given width (32 or 64 bits); nothing when it is none.
std::optional<int64_t> readInteger(const QString& text, int bits)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    int radix = 10;
    // The two-character "0x" test must come before the one-character prefixes, because "0x1F"
    // starts with '0' and would otherwise be read as decimal and fail at the 'x'.
    if (text.mid(pos, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        radix = 16;
        pos += 2;
    } else if (pos < text.size() && (text[pos] == u'x' || text[pos] == u'X' || text[pos] == u'$')) {
        radix = 16;
        pos += 1;
    }
    // An empty text, or a sign or prefix with no digits after it, is no integer.
    if (pos >= text.size()) {
        return std::nullopt;
    }
    // Decimal may reach the signed limit (one more for a negative number); hexadecimal may fill
    // every bit of the width and is then taken as two's complement.
    const uint64_t widthMask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    // For 32 bits the mask is 4294967295. Decimal then stops at 2147483647, or 2147483648 after a
    // '-', while hexadecimal may reach 4294967295.
    const uint64_t limit = radix == 16 ? widthMask : (widthMask >> 1) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (radix == 16 && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (radix == 16 && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        // Any non-digit, including a blank, rejects the text. The bound is tested before the
        // multiply, because magnitude * radix + digit <= limit exactly when magnitude <= (limit -
        // digit) / radix, so the sum never overflows.
        if (digit < 0 || magnitude > (limit - uint64_t(digit)) / uint64_t(radix)) {
            return std::nullopt;
        }
        magnitude = magnitude * uint64_t(radix) + uint64_t(digit);
    }
    // A 32-bit hexadecimal value with its top bit set is sign-extended, so 0xFFFFFFFF yields -1
    // here rather than 4294967295.
    if (radix == 16 && bits == 32) {
        magnitude = uint64_t(int64_t(int32_t(uint32_t(magnitude))));
    }
    // The negation is done in unsigned arithmetic, so "-9223372036854775808" at 64 bits (magnitude
    // 2^63) becomes INT64_MIN without signed overflow.
    return int64_t(negative ? uint64_t{0} - magnitude : magnitude);
}

}  // namespace

int64_t TextToInt64(const QString& text)
{
    const auto value = readInteger(text, 64);
    if (!value) {
        raiseNotInteger(text);
    }
    return *value;
}

int32_t TextToInt32(const QString& text)
{
    const auto value = readInteger(text, 32);
    if (!value) {
        raiseNotInteger(text);
    }
    return int32_t(*value);
}

std::optional<int64_t> TryTextToInt64(const QString& text)
{
    return readInteger(text, 64);
}

QString LocaleDecimalSeparator()
{
    return QLocale().decimalPoint();
}

QString ToLocaleDecimalSeparator(const QString& text)
{
    const QString separator = LocaleDecimalSeparator();
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Both marks are replaced, so "1.5" and "1,5" both become "1,5" where the separator is
        // ",".
        if (c == u'.' || c == u',') {
            result += separator;
        } else {
            result += c;
        }
    }
    return result;
}

double LocaleTextToFloat(const QString& text)
{
    const QString separator = LocaleDecimalSeparator();
    // The text is trimmed and a leading '+' removed because std::from_chars accepts neither
    // leading blanks nor a plus sign.
    QString plain = text.trimmed();
    if (plain.startsWith(u'+')) {
        plain.remove(0, 1);
    }
    // Only the locale's own separator counts as a decimal point; "1.5" is no number where the
    // separator is ",", rather than being misread as fifteen.
    if (separator != QLatin1String(".")) {
        if (plain.contains(u'.')) {
            raiseNotFloat(text);
        }
        // std::from_chars always expects '.', so "1,5" becomes "1.5" before parsing.
        plain.replace(separator, QLatin1String("."));
    }
    const QByteArray latin = plain.toLatin1();
    double value = 0;
    const char* const end = latin.constData() + latin.size();
    const auto [stop, error] = std::from_chars(latin.constData(), end, value);
    // The text is refused if it is empty, unparsed, only partly consumed ("1.5x") or not finite.
    // The last test refuses "inf" and "nan"; an exponent too large such as "1e999" is refused by
    // the error check.
    if (latin.isEmpty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        raiseNotFloat(text);
    }
    return value;
}

namespace {

template <typename Number>
QString shortestText(Number value)
{
    // 64 characters hold any shortest-form float or double. If std::to_chars fails, the text is
    // empty.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, error == std::errc() ? end - buffer : 0);
    // std::to_chars judges the float overload at single precision, so 0.1f gives "0.1" rather than
    // a long double expansion. Where the separator is ",", that becomes "0,1".
    return text.replace(u'.', LocaleDecimalSeparator());
}

}  // namespace

QString FloatToLocaleText(float value)
{
    return shortestText(value);
}

QString DoubleToLocaleText(double value)
{
    return shortestText(value);
}

}  // namespace corvix
