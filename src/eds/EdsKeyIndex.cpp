/*
 * Speeds up case-insensitive key search in normalised EDS text. The constructor walks the text
 * once, hashes every letter-and-digit tail in front of each "=", and sorts the (hash, start)
 * pairs. Find folds the key the same way, hashes it, binary-searches the pairs and compares each
 * candidate with the text, falling back to FindText for keys the index cannot hold. The reader
 * overloads at the end pass the found position to the EDS value readers.
 */
#include "eds/EdsKeyIndex.h"

#include "base/TextSearch.h"
#include "base/Windows1252.h"
#include "eds/EdsValueReaders.h"

#include <algorithm>

namespace corvix {

namespace {

unsigned char fold(char byte)
{
    return LowerWindows1252(static_cast<unsigned char>(byte));
}

// Tested on case-folded bytes, so that a key byte and a text byte that FindText takes as equal
// are both in the set or both outside it.
bool isKeyByte(unsigned char folded)
{
    // A tail stops at the first byte outside ASCII letters and digits.
    return (folded >= '0' && folded <= '9') || (folded >= 'a' && folded <= 'z');
}

// Hash of a key tail built from its "=" leftwards, one byte at a time, so that all tails in front
// of one "=" are hashed in a single pass.
class TailHash {
public:
    void prepend(unsigned char folded)
    {
        // Each byte is multiplied by the next power, with the arithmetic wrapping modulo 2^64.
        // "2=" sums to "=" plus "2" times P, and "12=" adds "1" times P squared. Hashing from the
        // "=" leftwards therefore gives one value per tail in both the constructor and Find.
        sum_ += folded * power_;
        power_ *= 0x100000001B3ULL;
    }

    uint64_t value() const
    {
        // Mixing the bits changes no equality: equal sums still give equal values, which is all
        // the lookup needs.
        uint64_t z = sum_ + 0x9E3779B97F4A7C15ULL;  // splitmix64 finaliser
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    // The sum starts with "=" because every tail ends with it, and Find hashes only the bytes in
    // front of it.
    uint64_t sum_ = '=';
    uint64_t power_ = 0x100000001B3ULL;
};

}  // namespace

EdsKeyIndex::EdsKeyIndex(const QByteArray& text) : text_(text)
{
    const char* bytes = text_.constData();
    for (int64_t equals = 0; equals < text_.size(); ++equals) {
        if (fold(bytes[equals]) != '=') {
            continue;
        }
        TailHash hash;
        // The walk stops at the start of the text, at 32 bytes, or at the first byte that is not a
        // letter or digit.
        for (int64_t length = 1; length <= maxIndexedKeyLength && length <= equals; ++length) {
            const unsigned char folded = fold(bytes[equals - length]);
            if (!isKeyByte(folded)) {
                break;
            }
            hash.prepend(folded);
            // The start recorded is the tail's first byte, the position FindText reports for the
            // same key.
            entries_.push_back({hash.value(), equals - length});
        }
    }
    // Sorting by hash and then by start puts the candidates of one hash in ascending position,
    // which Find relies on.
    std::sort(entries_.begin(), entries_.end());
}

bool EdsKeyIndex::matchesAt(const QByteArray& foldedKey, int64_t start) const
{
    for (qsizetype i = 0; i < foldedKey.size(); ++i) {
        if (fold(text_[start + i]) != static_cast<unsigned char>(foldedKey[i])) {
            return false;
        }
    }
    return true;
}

int64_t EdsKeyIndex::Find(const QByteArray& key, int64_t start, int64_t end) const
{
    QByteArray foldedKey(key.size(), Qt::Uninitialized);
    std::transform(key.begin(), key.end(), foldedKey.begin(),
                   [](char byte) { return static_cast<char>(fold(byte)); });
    const int64_t length = foldedKey.size();
    // Only a key of 1 to 32 letters and digits followed by "=" can be in the index. "Param12="
    // qualifies; "[IOInfo]" does not.
    const bool indexed =
        length >= 2 && length - 1 <= maxIndexedKeyLength && foldedKey.back() == '=' &&
        std::all_of(foldedKey.begin(), foldedKey.end() - 1,
                    [](char c) { return isKeyByte(static_cast<unsigned char>(c)); });
    if (!indexed) {
        return FindText(text_, key, start, end);
    }
    start = std::clamp<int64_t>(start, 0, text_.size());
    end = std::clamp<int64_t>(end, start, text_.size());
    TailHash hash;
    // The key is hashed from the byte before its "=" leftwards, in the same order as the
    // constructor.
    for (qsizetype i = length - 2; i >= 0; --i) {
        hash.prepend(static_cast<unsigned char>(foldedKey[i]));
    }
    const uint64_t wanted = hash.value();
    // The search for (wanted, start) skips the candidates of that hash that lie before start.
    for (auto entry = std::lower_bound(entries_.begin(), entries_.end(), Entry{wanted, start});
         entry != entries_.end() && entry->hash == wanted; ++entry) {
        // Candidates come in ascending position: once one runs past end, all later ones do.
        if (entry->start + length > end) {
            return -1;
        }
        // Equal hashes are only candidates. The bytes are compared, and a collision moves on to
        // the next entry.
        if (matchesAt(foldedKey, entry->start)) {
            return entry->start;
        }
    }
    return -1;
}

QByteArray ReadValue(const EdsKeyIndex& index, const QByteArray& key, int64_t start, int64_t end)
{
    // Passing the key length makes the value start right after the key, as with the text-searching
    // overloads.
    return ReadValueAt(index.Text(), index.Find(key, start, end), key.size(), end);
}

QByteArray ReadQuotedValue(const EdsKeyIndex& index, const QByteArray& key, int64_t start,
                           int64_t end)
{
    return ReadQuotedValueAt(index.Text(), index.Find(key, start, end), key.size(), end);
}

QByteArrayList ReadValueFields(const EdsKeyIndex& index, const QByteArray& key, int64_t start,
                               int64_t end, int64_t& position)
{
    return ReadValueFieldsAt(index.Text(), index.Find(key, start, end), key.size(), end, position);
}

}  // namespace corvix
