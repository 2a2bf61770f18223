/*
 * Decodes code page 1252 one byte at a time. Each byte becomes one UTF-16 unit, taken from the
 * table in the differing range and otherwise given the same number as the byte.
 */
#include "platform/Windows1252Text.h"

#include <array>

namespace corvix::platform {

namespace {

// Code page 1252 is Latin-1 except for 0x80 to 0x9F, where it holds printable characters.
constexpr char16_t FirstDiffering = 0x80;
constexpr std::array<char16_t, 32> Differing = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t Windows1252Character(unsigned char byte)
{
    // The bytes from 0x80 up to but not including 0xA0 (0x80 plus the table's 32 entries) index
    // the table by their offset from 0x80; every other byte keeps its value.
    return (byte >= FirstDiffering && byte < FirstDiffering + Differing.size())
               ? Differing[byte - FirstDiffering]
               : char16_t(byte);
}

QString TextFromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        text[i] = QChar(Windows1252Character(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

}  // namespace corvix::platform
