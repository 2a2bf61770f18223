/*
 * Each read claims its bytes through take, which either advances the position or, on a short read,
 * marks the reader failed and jumps to the end so remaining() reports zero. The typed reads then
 * build their value from the claimed bytes, or return zero or an empty array.
 */
#include "platform/ByteReader.h"

namespace corvix::platform {

qsizetype ByteReader::take(qsizetype count)
{
    // Once failed_ is set, even a zero-count take fails, so one short read makes every later read
    // fail as well.
    if (failed_ || count < 0 || count > remaining()) {
        failed_ = true;
        position_ = bytes_.size();
        return -1;
    }
    const qsizetype start = position_;
    position_ += count;
    return start;
}

std::uint8_t ByteReader::u8()
{
    const qsizetype start = take(1);
    return start < 0 ? 0 : at(start);
}

std::uint16_t ByteReader::u16()
{
    const qsizetype start = take(2);
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return start < 0 ? 0 : std::uint16_t(at(start) | at(start + 1) << 8);
}

std::uint32_t ByteReader::u32()
{
    const qsizetype start = take(4);
    if (start < 0) {
        return 0;
    }
    return std::uint32_t(at(start)) | std::uint32_t(at(start + 1)) << 8 |
           std::uint32_t(at(start + 2)) << 16 | std::uint32_t(at(start + 3)) << 24;
}

std::uint32_t ByteReader::u32BigEndian()
{
    const qsizetype start = take(4);
    if (start < 0) {
        return 0;
    }
    return std::uint32_t(at(start)) << 24 | std::uint32_t(at(start + 1)) << 16 |
           std::uint32_t(at(start + 2)) << 8 | std::uint32_t(at(start + 3));
}

QByteArray ByteReader::bytes(qsizetype count)
{
    const qsizetype start = take(count);
    return start < 0 ? QByteArray() : bytes_.mid(start, count);
}

void ByteReader::skip(qsizetype count)
{
    take(count);
}

QByteArray ByteReader::rest()
{
    // After a failure this still yields an empty array, because take rejects every count once
    // failed_ is set.
    return bytes(remaining());
}

}  // namespace corvix::platform
