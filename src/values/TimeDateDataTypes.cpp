/*
 * Implements DATE, TIME_OF_DAY and DATE_AND_TIME values, stored as decimal texts of raw integers.
 * The raw integer is a day count from 1972-01-01, milliseconds since midnight, or days shifted
 * left by 32 bits plus milliseconds. The constructor accepts bounds and a default in binary text,
 * checks them against the type range and checks that they are in order. Validate pulls the digits
 * out of what the user typed and builds a raw number. It stores that number only when it lies
 * within both the type range and the bounds. GetValue renders a raw number as "yyyy-MM-dd",
 * "hh:mm:ss.zzz" or both joined by "-". Network conversion moves the raw number low byte first in
 * 2, 4 or 6 bytes, chosen by kind_.
 */
#include "values/TimeDateDataTypes.h"

#include "base/Conversions.h"
#include "values/DataTypeErrors.h"
#include "values/NumberText.h"

#include <QDate>

namespace corvix {

namespace {

// Largest day count that fits the 2-byte DATE field.
constexpr int64_t kMaxDays = 65535;
constexpr int64_t kMillisecondsPerDay = 86400000;
constexpr int64_t kMaxTimeOfDay = kMillisecondsPerDay - 1;
// Days sit in bits 32 and up, and milliseconds below them, so the maximum is 65535 * 2^32 +
// 86399999.
constexpr int64_t kMaxDateAndTime = (kMaxDays << 32) + kMaxTimeOfDay;

QDate epoch()
{
    return QDate(1972, 1, 1);
}

// Only ASCII digits are kept, so any punctuation is ignored: "2000-01-01" becomes "20000101".
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        }
    }
    return digits;
}

QString dateText(int64_t days)
{
    return epoch().addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(int64_t milliseconds)
{
    // Hours are not reduced modulo 24. The largest time of day, 86399999, prints as
    // "23:59:59.999".
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", (long long)(milliseconds / 3600000),
                             (long long)(milliseconds / 60000 % 60),
                             (long long)(milliseconds / 1000 % 60),
                             (long long)(milliseconds % 1000));
}

// Days since 1972-01-01 of the date in digits[0..8): yyyymmdd.
int64_t daysOfDigits(const QString& digits, const QString& userText)
{
    // An impossible calendar date such as "20000230" raises ConversionError here. "20000101" gives
    // 10227 days from the epoch (28 years of 365 days plus 7 leap days).
    const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    if (!date.isValid()) {
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(userText));
    }
    return epoch().daysTo(date);
}

// Milliseconds of the time in digits: hhmmsszzz.
int64_t millisecondsOfDigits(const QString& digits)
{
    // "235959999" gives 23*3600000 + 59*60000 + 59*1000 + 999 = 86399999. Only the total is
    // checked by the callers.
    return digits.left(2).toLongLong() * 3600000 + digits.mid(2, 2).toLongLong() * 60000 +
           digits.mid(4, 2).toLongLong() * 1000 + digits.mid(6, 3).toLongLong();
}

}  // namespace

TDevTimeDateDataTypesTypes::TDevTimeDateDataTypesTypes(Kind kind,
                                                       const DataTypeDefinition& definition)
    : kind_(kind)
{
    // The qualified calls use this class's own versions while the object is being built. The
    // default may be written in binary, and it is converted to decimal before the type-range
    // check.
    const QString defaultText =
        TDevTimeDateDataTypesTypes::ValidateString(BinaryToDecimalText(definition.defaultValue));
    // An empty bound takes the type limit; for example, the TIME_OF_DAY maximum becomes
    // "86399999".
    minimum_ =
        boundOrTypeLimit(definition.minimum, TDevTimeDateDataTypesTypes::GetTypeMinimumValue());
    maximum_ =
        boundOrTypeLimit(definition.maximum, TDevTimeDateDataTypesTypes::GetTypeMaximumValue());
    // The bounds are compared as numbers, not as texts.
    if (TextToInt64(minimum_) > TextToInt64(maximum_)) {
        RaiseMinimumAboveMaximum();
    }
    if (!withinBounds(TextToInt64(defaultText))) {
        RaiseDefaultOutsideRange();
    }
    value_ = defaultText;
    defaultValue_ = defaultText;
}

QString TDevTimeDateDataTypesTypes::boundOrTypeLimit(const QString& bound,
                                                     const QString& typeLimit) const
{
    if (bound.isEmpty()) {
        return typeLimit;
    }
    // A bound that is given must itself lie within the type range, or ValidateString raises.
    return TDevTimeDateDataTypesTypes::ValidateString(BinaryToDecimalText(bound));
}

bool TDevTimeDateDataTypesTypes::withinBounds(int64_t raw) const
{
    // The stored bound texts are parsed again on each call, and both ends are inclusive.
    return raw >= TextToInt64(minimum_) && raw <= TextToInt64(maximum_);
}

int TDevTimeDateDataTypesTypes::byteCount() const
{
    switch (kind_) {
        case Kind::Date:
            return 2;
        case Kind::TimeOfDay:
            return 4;
        case Kind::DateAndTime:
            break;
    }
    // DATE_AND_TIME takes 6 bytes: 4 for milliseconds, then 2 for days.
    return 6;
}

QString TDevTimeDateDataTypesTypes::ValidateString(const QString& text) const
{
    if (kind_ == Kind::Date) {
        // A DATE text beyond 32 bits raises from TextToInt32 before the range check is reached.
        const int32_t number = TextToInt32(text);
        if (number < 0 || number > kMaxDays) {
            RaiseOutsideTypeRange(QString::number(number), QStringLiteral("0"),
                                  QString::number(kMaxDays));
        }
        return text;
    }
    const int64_t number = TextToInt64(text);
    if (number < 0 || number > TextToInt64(GetTypeMaximumValue())) {
        RaiseOutsideTypeRange(text, GetTypeMinimumValue(), GetTypeMaximumValue());
    }
    return text;
}

QString TDevTimeDateDataTypesTypes::GetTypeMinimumValue() const
{
    return QStringLiteral("0");
}

QString TDevTimeDateDataTypesTypes::GetTypeMaximumValue() const
{
    switch (kind_) {
        case Kind::Date:
            return QString::number(kMaxDays);
        case Kind::TimeOfDay:
            return QString::number(kMaxTimeOfDay);
        case Kind::DateAndTime:
            break;
    }
    return QString::number(kMaxDateAndTime);
}

QByteArray TDevTimeDateDataTypesTypes::ConvertValueToNetWorkFormat() const
{
    // Low bytes first; for DATE_AND_TIME that puts the milliseconds (low 4 bytes) before the
    // day count (next 2 bytes).
    const auto raw = uint64_t(TextToInt64(value_));
    QByteArray bytes;
    for (int i = 0; i < byteCount(); ++i) {
        bytes.append(char(raw >> (8 * i)));
    }
    return bytes;
}

QString TDevTimeDateDataTypesTypes::ConvertFromNetWorkFormatToValue(const QByteArray& bytes)
{
    // A reply of the wrong length is ignored, and the stored value is shown instead.
    if (bytes.size() == byteCount()) {
        uint64_t raw = 0;
        // Bytes are read from the last one back, so the first byte ends up lowest, matching the
        // send order. The result is not checked against the bounds here.
        for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
            raw = (raw << 8) | uint8_t(bytes[i]);
        }
        value_ = QString::number(raw);
    }
    return GetValue(value_);
}

QString TDevTimeDateDataTypesTypes::GetValue(const QString& raw) const
{
    const int64_t number = TextToInt64(raw);
    switch (kind_) {
        case Kind::Date:
            return dateText(number);
        case Kind::TimeOfDay:
            return timeText(number);
        case Kind::DateAndTime:
            break;
    }
    const int64_t days = number >> 32;
    const int64_t milliseconds = number & 0xFFFFFFFF;
    // Low parts of a day or more, which can arrive in a reply, roll into the date. A low part of
    // 86400000 shows as the next day at 00:00:00.000.
    return dateText(days + milliseconds / kMillisecondsPerDay) + u'-' +
           timeText(milliseconds % kMillisecondsPerDay);
}

QString TDevTimeDateDataTypesTypes::Validate(const QString& userText)
{
    const QString digits = digitsOf(userText);
    std::optional<int64_t> raw;
    switch (kind_) {
        case Kind::Date:
            // At least 8 digits are needed, and extra digits are ignored. Day counts outside
            // 0..65535 leave value_ unchanged.
            if (digits.size() >= 8) {
                raw = daysOfDigits(digits, userText);
                if (*raw < 0 || *raw > kMaxDays) {
                    raw.reset();
                }
            }
            break;
        case Kind::TimeOfDay:
            // Nine digits are needed, as in hhmmsszzz, for example "23:59:59.999".
            if (digits.size() >= 9) {
                raw = millisecondsOfDigits(digits);
                if (*raw > kMaxTimeOfDay) {
                    raw.reset();
                }
            }
            break;
        case Kind::DateAndTime:
            // The first 8 digits give the date and the next 9 give the time.
            if (digits.size() >= 17) {
                const int64_t days = daysOfDigits(digits, userText);
                const int64_t milliseconds = millisecondsOfDigits(digits.mid(8));
                if (days >= 0 && days <= kMaxDays && milliseconds <= kMaxTimeOfDay) {
                    raw = (days << 32) + milliseconds;
                }
            }
            break;
    }
    // Refused input leaves value_ as it was, and that old value is what is returned.
    if (raw && withinBounds(*raw)) {
        value_ = QString::number(*raw);
    }
    return GetValue(value_);
}

TDevDATE_CD::TDevDATE_CD(const DataTypeDefinition& definition)
    : TDevTimeDateDataTypesTypes(Kind::Date, definition)
{
}

TDevTIME_OF_DAY_CE::TDevTIME_OF_DAY_CE(const DataTypeDefinition& definition)
    : TDevTimeDateDataTypesTypes(Kind::TimeOfDay, definition)
{
}

TDevDATE_AND_TIME_CF::TDevDATE_AND_TIME_CF(const DataTypeDefinition& definition)
    : TDevTimeDateDataTypesTypes(Kind::DateAndTime, definition)
{
}

}  // namespace corvix
