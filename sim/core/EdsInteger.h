#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace corvix::sim {

// An integer as an EDS file writes it: decimal digits with an optional sign, or "0x" and
// hexadecimal digits. A hexadecimal number is a bit pattern, so it carries no sign.
struct EdsInteger {
    bool negative = false;
    bool hex = false;
    std::uint64_t magnitude = 0;
};

// The integer text reads as, surrounding blanks ignored; nullopt for anything else (an empty
// text, a fraction, a number beyond 64 bits).
std::optional<EdsInteger> ReadEdsInteger(const QString& text);

// The same as one signed 64-bit number: decimal within its range, hexadecimal of up to 64 bits
// taken as their pattern.
std::optional<std::int64_t> ReadEdsInt64(const QString& text);

}  // namespace corvix::sim
