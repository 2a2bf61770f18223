/*
 * Tests how each data type turns its value into the bytes sent on the network and back.
 * ConvertValueToNetWorkFormat gives the value's bytes low byte first.
 * ConvertFromNetWorkFormatToValue stores the received raw value and returns its display text. Each
 * wire case runs under both a point and a comma locale, and received bytes that do not fit the
 * type leave the stored value unchanged.
 */
#include "base/Conversions.h"
#include "support/LocaleGuard.h"
#include "values/DataTypeFactory.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using test::LocaleGuard;

// Turns expected byte texts such as "34 12" into bytes through the program's own HexTextToBytes.
QByteArray bytes(const char* hexText)
{
    return HexTextToBytes(QString::fromLatin1(hexText));
}

std::unique_ptr<TDeviceNetDataTypes> typeOf(int code)
{
    DataTypeDefinition definition;
    definition.defaultValue = QStringLiteral("0");
    if (code == 0xD0 || code == 0xD5 || code == 0xDA) {
        definition.defaultValue.clear();
        definition.minimum = QStringLiteral("0");
        definition.maximum = QStringLiteral("300");
    }
    return CreateDeviceNetDataType(code, definition);
}

// One value each way: the raw value sent as bytes, and bytes received read back into a raw value
// ("#" is the locale's decimal separator).
struct WireCase {
    const char* name;
    int code;
    const char* value;
    const char* sent;
};

// For example, uint 4660 is 0x1234 and goes out as "34 12", and itime -300 is 0xFED4, giving "D4
// FE". A string sends a two-byte count then its characters, and a short string a one-byte count.
// "é" goes out as the single byte E9.
TEST(DataTypeNetwork, ValuesTravelLowByteFirstInBothDirections)
{
    const WireCase cases[] = {
        {"bool true", 0xC1, "1", "01"},
        {"sint negative", 0xC2, "-1", "FF"},
        {"usint", 0xC6, "255", "FF"},
        {"int negative", 0xC3, "-2", "FE FF"},
        {"uint", 0xC7, "4660", "34 12"},
        {"dint", 0xC4, "-2147483648", "00 00 00 80"},
        {"udint", 0xC8, "4294967295", "FF FF FF FF"},
        {"lint", 0xC5, "-2", "FE FF FF FF FF FF FF FF"},
        {"dword", 0xD3, "305419896", "78 56 34 12"},
        {"itime", 0xD8, "-300", "D4 FE"},
        {"real", 0xCA, "1#5", "00 00 C0 3F"},
        {"real negative small", 0xCA, "-0#1", "CD CC CC BD"},
        {"lreal", 0xCB, "1#5", "00 00 00 00 00 00 F8 3F"},
        {"date", 0xCD, "10227", "F3 27"},
        {"time of day", 0xCE, "86399999", "FF 5B 26 05"},
        {"date and time", 0xCF, "4294968296", "E8 03 00 00 01 00"},
        {"string", 0xD0, "ABC", "03 00 41 42 43"},
        {"string2", 0xD5, "ABC", "03 00 41 42 43"},
        {"short string", 0xDA, "ABC", "03 41 42 43"},
        {"string code page", 0xD0, "\xC3\xA9", "01 00 E9"},
        {"empty string", 0xD0, "", "00 00"},
    };
    for (const QLocale& locale : {LocaleGuard::point(), LocaleGuard::comma()}) {
        LocaleGuard guard(locale);
        for (const WireCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + locale.name().toStdString());
            // Writes the case's '#' as the current locale's separator, so "1#5" becomes "1.5" or
            // "1,5".
            const QString value = QString::fromUtf8(c.value).replace(u'#', locale.decimalPoint());
            auto sender = typeOf(c.code);
            ASSERT_TRUE(sender);
            sender->SetValue(value);
            EXPECT_EQ(sender->ConvertValueToNetWorkFormat().toHex(' '), bytes(c.sent).toHex(' '));

            // A fresh receiver, not the sender, proves the value comes from the bytes alone. The
            // returned display must equal GetValue of the raw value.
            auto receiver = typeOf(c.code);
            const QString display = receiver->ConvertFromNetWorkFormatToValue(bytes(c.sent));
            EXPECT_EQ(receiver->Value(), value);
            EXPECT_EQ(display, receiver->GetValue(value));
        }
    }
}

// "True" goes out as 01. A received 02 is not 1, so it reads as false: the raw value becomes "0"
// and the display "False".
TEST(DataTypeNetwork, BoolReadsOnlyOneAsTrue)
{
    auto type = typeOf(0xC1);
    type->SetValue(QStringLiteral("True"));
    EXPECT_EQ(type->ConvertValueToNetWorkFormat(), bytes("01"));
    type->SetValue(QStringLiteral("1"));
    EXPECT_EQ(type->ConvertFromNetWorkFormatToValue(bytes("02")), QStringLiteral("False"));
    EXPECT_EQ(type->Value(), QStringLiteral("0"));
}

// A reply that does not fit the type is no value: the old one stays, and its text comes back.
TEST(DataTypeNetwork, RepliesOfTheWrongSizeLeaveTheValue)
{
    // Each reply is too short or too long for its type: bool takes 1 byte, uint 2, udint and real
    // 4, and date-and-time 6. In the string cases the count promises more characters than arrive.
    const struct {
        int code;
        const char* value;
        QByteArray received;
    } cases[] = {
        {0xC1, "1", QByteArray()},         {0xC1, "1", bytes("00 00")},
        {0xC7, "7", bytes("01")},          {0xC7, "7", bytes("01 02 03")},
        {0xC8, "7", bytes("01 02")},       {0xCA, "7", bytes("00 00 C0 3F 00")},
        {0xCF, "7", bytes("E8 03 00 00")}, {0xD0, "AB", bytes("05 00 41 42")},
        {0xD0, "AB", bytes("05")},         {0xDA, "AB", QByteArray()},
    };
    LocaleGuard guard(LocaleGuard::point());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received.toHex(' ').toStdString());
        auto type = typeOf(c.code);
        type->SetValue(QString::fromUtf8(c.value));
        // The return is the display text of the value already held, since the reply was refused.
        EXPECT_EQ(type->ConvertFromNetWorkFormatToValue(c.received),
                  type->GetValue(QString::fromUtf8(c.value)));
        EXPECT_EQ(type->Value(), QString::fromUtf8(c.value));
    }
}

// Bytes after the counted characters are ignored: a count of 2 gives "AB", and a short-string
// count of 1 gives "A".
TEST(DataTypeNetwork, StringsTakeTheCountedCharactersOnly)
{
    auto type = typeOf(0xD0);
    EXPECT_EQ(type->ConvertFromNetWorkFormatToValue(bytes("02 00 41 42 00 00")),
              QStringLiteral("AB"));
    auto shortString = typeOf(0xDA);
    EXPECT_EQ(shortString->ConvertFromNetWorkFormatToValue(bytes("01 41 42")), QStringLiteral("A"));
}

}  // namespace
}  // namespace corvix
