/*
 * Checks how EncodeEdsText turns the text of an EDS entry into the bytes a device holds, for a
 * given CIP data type code, data size and role (Value, Minimum or Maximum). It also checks which
 * texts it refuses by throwing ConversionError. Each table row either gives the expected bytes in
 * hex or marks a refusal with a null pointer. Every accepted Value is then passed to
 * CheckWireSize, so the encoder and the wire-size check must agree on each type.
 */
#include "SimFixtures.h"
#include "base/CorvixError.h"
#include "core/CipValueCodec.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::sim::test;

namespace {

TEST(CipValueCodec, EdsTextsBecomeTheBytesADeviceHolds)
{
    using enum EdsRole;
    // One table row: the type code and size as an EDS gives them, the role the text plays, the
    // text itself and the expected bytes.
    struct Case {
        const char* what;
        std::uint8_t dataType;
        int dataSize;
        EdsRole role;
        QString text;
        const char* bytes;  // nullptr: refused
    };
    // Numbers are stored low byte first. For example, INT -3000 is 0xF448, stored as 48 F4. An
    // empty Minimum gives the type's lowest value: 0x8000 for INT and 0xFF7FFFFF, the most
    // negative single, for REAL. An empty TIME_OF_DAY Maximum gives 86399999 (0x05265BFF), one
    // millisecond short of a day. DATE_AND_TIME 4294968296 is 2^32 + 1000, so it splits into 1000
    // milliseconds and then day 1. 4294967295 stays in day 0 with more milliseconds than a day
    // has. For text types, a Maximum is a length in one byte, so 1000 is clipped to FF.
    const Case cases[] = {
        {"SINT -1 in one byte", 0xC2, 1, Value, "-1", "FF"},
        {"SINT below its range", 0xC2, 1, Value, "-129", nullptr},
        {"SINT hex is the bit pattern", 0xC2, 1, Value, "0x80", "80"},
        {"INT negative", 0xC3, 2, Value, "-3000", "48 F4"},
        {"INT above its range", 0xC3, 2, Value, "32768", nullptr},
        {"INT hex wider than the type", 0xC3, 2, Value, "0x10000", nullptr},
        {"DINT sign fills four bytes", 0xC4, 4, Value, "-2", "FE FF FF FF"},
        {"LINT lowest", 0xC5, 8, Value, "-9223372036854775808", "00 00 00 00 00 00 00 80"},
        {"ITIME is signed", 0xD8, 2, Value, "-1", "FF FF"},
        {"USINT negative", 0xC6, 1, Value, "-1", nullptr},
        {"USINT above its range", 0xC6, 1, Value, "256", nullptr},
        {"UINT hex low byte first", 0xC7, 2, Value, "0x1234", "34 12"},
        {"UDINT highest", 0xC8, 4, Value, "4294967295", "FF FF FF FF"},
        {"ULINT highest", 0xC9, 8, Value, "18446744073709551615", "FF FF FF FF FF FF FF FF"},
        {"BOOL true", 0xC1, 1, Value, "1", "01"},
        {"BOOL 2", 0xC1, 1, Value, "2", nullptr},
        {"REAL single precision", 0xCA, 4, Value, "-12.5", "00 00 48 C1"},
        {"REAL rounded to single", 0xCA, 4, Value, "0.1", "CD CC CC 3D"},
        {"REAL highest in its shortest text", 0xCA, 4, Value, "3.4028235e38", "FF FF 7F 7F"},
        {"REAL beyond single", 0xCA, 4, Value, "1e39", nullptr},
        {"REAL no number", 0xCA, 4, Value, "fast", nullptr},
        {"REAL no limit", 0xCA, 4, Minimum, "", "FF FF 7F FF"},
        {"LREAL double precision", 0xCB, 8, Value, "0.1", "9A 99 99 99 99 99 B9 3F"},
        {"TIME_OF_DAY last millisecond", 0xCE, 4, Maximum, "", "FF 5B 26 05"},
        {"TIME_OF_DAY a whole day", 0xCE, 4, Value, "86400000", nullptr},
        {"DATE_AND_TIME milliseconds, then days", 0xCF, 6, Value, "4294968296",
         "E8 03 00 00 01 00"},
        {"DATE_AND_TIME more milliseconds than a day", 0xCF, 6, Value, "4294967295", nullptr},
        {"INT no limit", 0xC3, 2, Minimum, "", "00 80"},
        {"UINT no default", 0xC7, 2, Value, "", "00 00"},
        {"blanks around a number", 0xC6, 1, Value, " 7 ", "07"},
        {"data size not the type's", 0xC7, 1, Value, "5", nullptr},
        {"DeviceNet number of INT", 3, 2, Value, "-1", "FF FF"},
        {"DeviceNet number of UINT", 2, 2, Value, "-1", nullptr},
        {"unknown data type", 0x99, 2, Value, "1", nullptr},
        {"SHORT_STRING one-byte count", 0xDA, 17, Value, "ABC", "03 41 42 43"},
        {"SHORT_STRING empty", 0xDA, 1, Value, "", "00"},
        {"SHORT_STRING longer than its count holds", 0xDA, 1, Value, QString(256, u'A'), nullptr},
        {"STRING two-byte count", 0xD0, 0, Value, "ABC", "03 00 41 42 43"},
        {"STRING Windows-1252 character", 0xD0, 0, Value, QStringLiteral("\u20AC"), "01 00 80"},
        {"STRING character beyond Windows-1252", 0xD0, 0, Value, QStringLiteral("\u03A9"), nullptr},
        {"STRING2 two bytes a character", 0xD5, 0, Value, "AB", "02 00 41 00 42 00"},
        {"STRINGN character size first", 0xD9, 0, Value, "AB", "01 00 02 00 41 42"},
        {"text limit is a length", 0xDA, 17, Maximum, "16", "10"},
        {"text without a longest length", 0xDA, 17, Maximum, "", "FF"},
        {"text length beyond one byte", 0xD0, 0, Maximum, "1000", "FF"},
    };
    // A ConversionError means the text was refused. When a row expects bytes but the call throws,
    // or expects a refusal but gets bytes, the row fails and reports what actually happened.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const QByteArray bytes = EncodeEdsText(c.dataType, c.dataSize, c.role, c.text);
            // ASSERT ends only this iteration's try block, so a wrongly accepted text does not go
            // on to the byte and wire-size checks.
            ASSERT_NE(c.bytes, nullptr) << "accepted as " << bytes.toHex(' ').toStdString();
            EXPECT_EQ(bytes.toHex(' '), Hex(c.bytes).toHex(' '));
            // A device must accept back the value it answers with.
            if (c.role == Value) {
                EXPECT_EQ(CheckWireSize(c.dataType, c.dataSize, bytes), WireFit::Fits);
            }
        } catch (const ConversionError& error) {
            // Reaching the handler for a row with expected bytes fails the row and shows the
            // codec's own message.
            EXPECT_EQ(c.bytes, nullptr) << error.message().toStdString();
        }
    }
}

}  // namespace
