/*
 * Reads the value that follows a key: the raw text up to ";", the text inside its quotes, or its
 * comma-separated fields. The *At functions take a position already found, or -1, so the same
 * reading serves both the plain search and the key index. The overloads at the end search with
 * FindText first.
 */
#include "eds/EdsValueReaders.h"

#include "base/TextSearch.h"

#include <algorithm>

namespace corvix {

namespace {

struct ValueRange {
    int64_t begin = -1;  // first byte after the key; -1 when the key is missing
    int64_t end = -1;    // the ";" or the range end
};

// A position of -1 gives the empty range. For "Rev=3;" with the key at 0 and key length 4, the
// value runs from 4 to the ";" at 5, which gives "3".
ValueRange valueAt(const QByteArray& buffer, int64_t at, int64_t keyLength, int64_t end)
{
    if (at < 0) {
        return {};
    }
    end = std::clamp<int64_t>(end, 0, buffer.size());
    const int64_t begin = at + keyLength;
    // indexOf also looks beyond end. A ";" at or past end is ignored and the value stops at end.
    const int64_t semicolon = buffer.indexOf(';', begin);
    return {begin, semicolon < 0 || semicolon >= end ? end : semicolon};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

QByteArray ReadValueAt(const QByteArray& buffer, int64_t at, int64_t keyLength, int64_t end)
{
    const ValueRange value = valueAt(buffer, at, keyLength, end);
    return value.begin < 0 ? QByteArray() : buffer.mid(value.begin, value.end - value.begin);
}

QByteArray ReadQuotedValueAt(const QByteArray& buffer, int64_t at, int64_t keyLength, int64_t end)
{
    const ValueRange value = valueAt(buffer, at, keyLength, end);
    // The first and last byte of the value are dropped as the quotes. "\"abc\"" gives "abc";
    // "\"\"" gives length 0 and so an empty result.
    const int64_t length = value.end - value.begin - 2;
    return value.begin < 0 || length <= 0 ? QByteArray() : buffer.mid(value.begin + 1, length);
}

QByteArrayList ReadValueFieldsAt(const QByteArray& buffer, int64_t at, int64_t keyLength,
                                 int64_t end, int64_t& position)
{
    // A position of -1 tells the caller the key is missing; EdsDeviceClasses stops on it.
    if (at < 0) {
        position = -1;
        return {};
    }
    end = std::clamp<int64_t>(end, 0, buffer.size());
    const char* data = buffer.constData();
    QByteArrayList fields;
    int64_t i = at + keyLength;
    while (true) {
        while (i < end && isBlank(data[i])) {
            ++i;
        }
        QByteArray field;
        if (i < end && data[i] == '"') {
            const int64_t close = buffer.indexOf('"', i + 1);
            // An unclosed quote gives an empty list with the position at the quote rather than -1,
            // so the key counts as found.
            if (close < 0 || close >= end) {
                position = i;
                return {};
            }
            field = buffer.mid(i + 1, close - i - 1);
            i = close + 1;
            // Anything between the closing quote and the separator is not part of the field.
            while (i < end && data[i] != ',' && data[i] != ';') {
                ++i;
            }
        } else {
            const int64_t fieldStart = i;
            while (i < end && data[i] != ',' && data[i] != ';') {
                ++i;
            }
            int64_t fieldEnd = i;
            // Leading blanks were skipped above and trailing ones are cut here, so " 12 ," gives
            // "12".
            while (fieldEnd > fieldStart && isBlank(data[fieldEnd - 1])) {
                --fieldEnd;
            }
            field = buffer.mid(fieldStart, fieldEnd - fieldStart);
        }
        fields.append(field);
        // The position ends at the ";" or at end. "Class1=DeviceNet,x;" gives "DeviceNet" and "x".
        if (i >= end || data[i] == ';') {
            position = std::min(i, end);
            return fields;
        }
        // A comma just before ";" gives a final empty field: "a,;" reads as "a" and "".
        ++i;  // past the comma
    }
}

QByteArray ReadValue(const QByteArray& buffer, const QByteArray& key, int64_t start, int64_t end)
{
    return ReadValueAt(buffer, FindText(buffer, key, start, end), key.size(), end);
}

QByteArray ReadQuotedValue(const QByteArray& buffer, const QByteArray& key, int64_t start,
                           int64_t end)
{
    return ReadQuotedValueAt(buffer, FindText(buffer, key, start, end), key.size(), end);
}

QByteArrayList ReadValueFields(const QByteArray& buffer, const QByteArray& key, int64_t start,
                               int64_t end, int64_t& position)
{
    return ReadValueFieldsAt(buffer, FindText(buffer, key, start, end), key.size(), end, position);
}

}  // namespace corvix
