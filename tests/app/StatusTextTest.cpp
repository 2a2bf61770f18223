/*
 * Checks that StatusText maps each listed code to its exact message, with leading and trailing
 * blanks kept, and that codes in gaps of the table or outside it give "Unknown Error".
 */
#include "base/StatusText.h"

#include <gtest/gtest.h>

using corvix::StatusText;

TEST(StatusText, CodesGiveTheirTextsBlanksIncluded)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0x00, "Success Service was successfully performed by the object specified."},
        {0x02,
         " Resource unavailable: Resources needed for the object to perform the requested "
         "service were unavailable"},
        {0x0B,
         "Already in requested mode/state: The object is already in the mode/state being "
         "requested by the service "},
        {0x14, "Attribute not supported: The attribute specified in the request is not supported"},
        {0x2A, "Group 2 only server general failure"},
        {70, "Failed DUP MAC check."},
        {99, "Watchdog has timed-out."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusText(c.code), QString::fromUtf8(c.text)) << c.code;
    }
    // Code 0x10 is checked only for the U+2019 apostrophe, which shows that non-ASCII characters
    // in a message survive the conversion to QString.
    EXPECT_TRUE(StatusText(0x10).contains(QChar(0x2019)));  // "device’s", typographic apostrophe
}

TEST(StatusText, GapsAndOutOfRangeCodesAreUnknown)
{
    // The list puts neighbours of known codes (0x01 beside 0x00, 0x2B beside 0x2A, 69 beside 70,
    // 100 beside 99) next to -1 and 0x10000, so both the holes and both ends of the range are
    // probed.
    for (const int code : {0x01, 0x03, 0x17, 0x2B, 69, 0x5D, 0x5E, 100, -1, 0x10000}) {
        EXPECT_EQ(StatusText(code), QStringLiteral("Unknown Error")) << code;
    }
}
