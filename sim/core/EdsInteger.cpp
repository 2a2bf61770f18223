#include "core/EdsInteger.h"

#include <charconv>
#include <limits>

namespace corvix::sim {

std::optional<EdsInteger> ReadEdsInteger(const QString& text)
{
    const QByteArray t = text.trimmed().toLatin1();
    EdsInteger n;
    qsizetype pos = 0;
    if (t.startsWith('-') || t.startsWith('+')) {
        n.negative = t[0] == '-';
        pos = 1;
    }
    n.hex = t.mid(pos, 2).toLower() == "0x";
    if (n.hex && pos > 0) return std::nullopt;
    if (n.hex) pos = 2;
    const char* begin = t.constData() + pos;
    const char* end = t.constData() + t.size();
    // from_chars takes no sign of its own, so "--1" and "0x-1" fail here as they should.
    const auto [last, error] = std::from_chars(begin, end, n.magnitude, n.hex ? 16 : 10);
    if (begin == end || error != std::errc{} || last != end) return std::nullopt;
    return n;
}

std::optional<std::int64_t> ReadEdsInt64(const QString& text)
{
    const std::optional<EdsInteger> n = ReadEdsInteger(text);
    if (!n) return std::nullopt;
    if (n->hex) return static_cast<std::int64_t>(n->magnitude);
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (n->magnitude > most + (n->negative ? 1 : 0)) return std::nullopt;
    // Negating in unsigned arithmetic reaches the lowest value without overflow.
    return static_cast<std::int64_t>(n->negative ? 0 - n->magnitude : n->magnitude);
}

}  // namespace corvix::sim
