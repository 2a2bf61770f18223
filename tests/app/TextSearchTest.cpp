/*
 * Tests the case-insensitive byte search FindText and the TSearch object against a plain reference
 * search, then the EDS value readers that find a key and cut out its value. naiveFind lowers both
 * sides and slides a window one byte at a time, so a disagreement points at the skip tables rather
 * than at the comparison. The ReadValueFields tests also check the out parameter that tells where
 * reading stopped, which has to stay within the text even on garbage input.
 */
#include "base/TextSearch.h"
#include "eds/EdsValueReaders.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// The obvious search, to check the Horspool tables against.
int64_t naiveFind(const QByteArray& text, const QByteArray& pattern, int64_t start, int64_t end)
{
    // An empty pattern counts as not found (-1), and the comparison below requires FindText to
    // give the same answer for "".
    if (pattern.isEmpty()) {
        return -1;
    }
    // Lowering both sides once makes the reference case-insensitive, like FindText.
    const QByteArray lowerText = text.toLower();
    const QByteArray lowerPattern = pattern.toLower();
    // The window stops once it would run past end, so a match must lie wholly inside [start, end);
    // e.g. with end 12 the pattern "b" can start at 11 at most.
    for (int64_t i = start; i + pattern.size() <= end; ++i) {
        if (lowerText.mid(i, pattern.size()) == lowerPattern) {
            return i;
        }
    }
    return -1;
}

}  // namespace

TEST(FindText, AgreesWithANaiveSearch)
{
    const QByteArray text = "VendCode=90;\r\nvendcode=91;Param1=0;Param10=1;ProxyParam1=2;aaab aab";
    // The patterns cover a key in two cases, a key that is a prefix of others (Param1= inside
    // Param10= and ProxyParam1=), overlapping repeats that defeat a careless shift (aab inside
    // aaab), a single byte, a miss, the empty pattern and one that runs a byte past the text.
    const QByteArray patterns[] = {"VendCode=", "VENDCODE=",
                                   "Param1=",   "Param10=",
                                   "aab",       "b",
                                   "ab aa",     "xyz",
                                   "",          "Param1=0;Param10=1;ProxyParam1=2;aaab aabX"};
    for (const QByteArray& pattern : patterns) {
        // Starts step by 7 up to and including text.size(), and each start is tried with the full
        // end and with a 12-byte window whose end may lie past the text; the reference gets that
        // end clamped, so FindText must clamp it too.
        for (int64_t start = 0; start <= text.size(); start += 7) {
            for (const int64_t end : {int64_t(text.size()), start + 12}) {
                const int64_t clampedEnd = std::min<int64_t>(end, text.size());
                EXPECT_EQ(FindText(text, pattern, start, end),
                          naiveFind(text, pattern, start, clampedEnd))
                    << pattern.constData() << " from " << start << " to " << end;
            }
        }
    }
}

TEST(FindText, FoldsWindows1252Capitals)
{
    const QByteArray text = "Name=\xC4rger;";  // "Ärger" in the Windows code page
    // The lower-case pattern finds the capital at offset 5, right after "Name=", so case folding
    // covers bytes above 0x7F and not only ASCII.
    EXPECT_EQ(FindText(text, "\xE4rger", 0, text.size()), 5);
}

TEST(FindText, OutOfRangePositionsAreClamped)
{
    // A negative start is raised to 0 and an end past the text is lowered to its size, so "c" is
    // still found at 2.
    EXPECT_EQ(FindText("abc", "c", -5, 100), 2);
    // A start after the end gives -1 rather than a crash or an error.
    EXPECT_EQ(FindText("abc", "a", 2, 1), -1);
}

TEST(TSearch, NextContinuesAfterTheMatchAndCaseSensitivityRebuildsTheTable)
{
    const QByteArray text = "abcABCabc";
    TSearch search;
    search.SetPattern("abc");
    search.SetBuffer(text.constData(), text.size());
    EXPECT_EQ(search.First(), 0);
    // Next resumes after the match at 0, which is 3 bytes long, so while case is ignored it finds
    // the capital run at 3.
    EXPECT_EQ(search.Next(), 3);
    EXPECT_EQ(search.Next(), 6);
    EXPECT_EQ(search.Next(), -1);
    // Turning on case sensitivity rebuilds the table; First and Next then skip "ABC" and land on 0
    // and 6.
    search.SetCaseSensitive(true);
    EXPECT_EQ(search.First(), 0);
    EXPECT_EQ(search.Next(), 6);
}

TEST(ReadValue, ValuesRunToTheSemicolonOrTheEnd)
{
    const QByteArray text = "[Device]\r\nvendcode=90;\r\nProdName=\"ABC\";\r\nCatalog=\"x\"";
    // Keys match regardless of case: the lowercase "vendcode=" is found by "VendCode=".
    EXPECT_EQ(ReadValue(text, "VendCode=", 0, text.size()), "90");
    // ReadValue keeps the quotes, while ReadQuotedValue below strips them.
    EXPECT_EQ(ReadValue(text, "ProdName=", 0, text.size()), "\"ABC\"");
    EXPECT_EQ(ReadValue(text, "Catalog=", 0, text.size()), "\"x\"");
    EXPECT_EQ(ReadValue(text, "Missing=", 0, text.size()), "");
    // The value starts at offset 19 ("[Device]" is 8 bytes, CR LF is 2 more, and "vendcode=" is
    // 9), so an end of 20 leaves only the "9".
    EXPECT_EQ(ReadValue(text, "VendCode=", 0, 20), "9");  // the range end cuts the value
    EXPECT_EQ(ReadQuotedValue(text, "ProdName=", 0, text.size()), "ABC");
    EXPECT_EQ(ReadQuotedValue(text, "Catalog=", 0, text.size()), "x");  // no ";": to the end
    // An empty quoted value and an empty unquoted value both give an empty result.
    EXPECT_EQ(ReadQuotedValue("A=\"\";", "A=", 0, 5), "");
    EXPECT_EQ(ReadQuotedValue("A=;", "A=", 0, 3), "");
}

TEST(ReadValueFields, SplitsEntriesIntoFields)
{
    const struct {
        const char* name;
        QByteArray text;
        QByteArrayList fields;
        int64_t position;  // of the ";" that ended the entry, or the range end
    } cases[] = {
        {"quoted comma and empty field", "Key=0,\"a,b\",,\"x\";", {"0", "a,b", "", "x"}, 16},
        {"trailing empty field", "Key=a,b,;", {"a", "b", ""}, 8},
        {"empty entry", "Key=;", {""}, 4},
        {"blanks before fields", "Key= 1,  \"t\" ,2 ;", {"1", "t", "2"}, 16},
        {"semicolon inside quotes", "Key=\"a;b\",c;", {"a;b", "c"}, 11},
        {"no semicolon: to the end", "Key=1,2", {"1", "2"}, 7},
        {"multi-line entry", "Key=1,\r\n 2;", {"1", "2"}, 10},
        {"key is not tied to a prefix", "X=1;ProxyKey=5;", {"5"}, 14},
    };
    for (const auto& c : cases) {
        // Starting from -2, a value the reader never gives, the check fails if the reader leaves
        // position unwritten; e.g. in the first case the closing ";" is at 16, and for "Key=1,2"
        // the position is the text size, 7.
        int64_t position = -2;
        EXPECT_EQ(ReadValueFields(c.text, "Key=", 0, c.text.size(), position), c.fields) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
    }
}

TEST(ReadValueFields, MissingKeysAndUnclosedQuotesGiveNone)
{
    int64_t position = 0;
    EXPECT_TRUE(ReadValueFields("Other=1;", "Key=", 0, 8, position).isEmpty());
    // A missing key sets position to -1.
    EXPECT_EQ(position, -1);
    // The quote opened at offset 6 never closes, so no fields at all are returned rather than only
    // some of them.
    const QByteArray unclosed = "Key=1,\"abc;";
    EXPECT_TRUE(ReadValueFields(unclosed, "Key=", 0, unclosed.size(), position).isEmpty());
    EXPECT_EQ(position, 6);  // reading stopped at the quote that never closes
}

TEST(ReadValueFields, SurvivesGarbage)
{
    QByteArray garbage;
    // 7919 is odd, so multiplying by it modulo 256 produces all 256 byte values over the 20000
    // bytes, quotes, commas and semicolons included.
    for (int i = 0; i < 20000; ++i) {
        garbage.append(char((i * 7919) % 256));
    }
    // The inputs are garbage with and without a key, 50000 quotes, 50000 commas, and a key with
    // nothing after it; the test asks only that reading ends and that position stays within the
    // text.
    for (const QByteArray& text :
         {garbage, "Key=" + garbage, QByteArray("Key=") + QByteArray(50000, '"'),
          QByteArray("Key=") + QByteArray(50000, ','), QByteArray("Key=")}) {
        int64_t position = 0;
        const QByteArrayList fields = ReadValueFields(text, "Key=", 0, text.size(), position);
        EXPECT_LE(position, int64_t(text.size()));
    }
}
