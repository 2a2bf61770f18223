/*
 * Derives the encode and lowering tables from the platform's byte decoder. Decoding goes straight
 * to the platform, encoding inverts the 256-entry mapping through a hash, and lowering decodes a
 * byte, lowercases it, then re-encodes it.
 */
#include "base/Windows1252.h"

#include "platform/Windows1252Text.h"

#include <QHash>

#include <array>

namespace corvix {

namespace {

// The code page's table is the one the drivers use too.
char16_t decodeByte(unsigned char byte)
{
    return platform::Windows1252Character(byte);
}

const QHash<char16_t, unsigned char>& encodeTable()
{
    static const QHash<char16_t, unsigned char> table = [] {
        QHash<char16_t, unsigned char> t;
        for (int b = 0; b < 256; ++b) {
            // If two bytes decode to the same character, the later byte wins.
            t.insert(decodeByte(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
        }
        return t;
    }();
    return table;
}

std::array<unsigned char, 256> makeLowerTable()
{
    std::array<unsigned char, 256> lower{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char16_t folded = QChar(decodeByte(byte)).toLower().unicode();
        // A lowercase form the code page cannot hold keeps the original byte. For example, 'A'
        // decodes to U+0041, lowercases to U+0061 and encodes back to 'a'.
        lower[b] = encodeTable().value(folded, byte);
    }
    return lower;
}

}  // namespace

QString DecodeWindows1252(const QByteArray& bytes)
{
    return platform::TextFromWindows1252(bytes);
}

QByteArray EncodeWindows1252(const QString& text)
{
    // One byte per UTF-16 unit, so a surrogate pair becomes two "?".
    QByteArray bytes(text.size(), Qt::Uninitialized);
    const auto& table = encodeTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes[i] = static_cast<char>(table.value(text[i].unicode(), '?'));
    }
    return bytes;
}

unsigned char LowerWindows1252(unsigned char byte)
{
    // The table is built once, on the first call.
    static const std::array<unsigned char, 256> table = makeLowerTable();
    return table[byte];
}

}  // namespace corvix
