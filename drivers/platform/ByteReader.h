#pragma once

#include <QByteArray>

#include <cstdint>
#include <utility>

namespace corvix::platform {

// Reads the fields of a packet or reply from front to back, little-endian unless a read says
// otherwise. A read that needs more bytes than are left fails the reader at once: it yields zero
// or an empty array, reads nothing of the bytes that were there, and every later read fails too.
// Callers read a group of fields and check failed() once before they use any of them.
class ByteReader {
public:
    explicit ByteReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    // Network order, as in the socket address of a ListIdentity reply.
    std::uint32_t u32BigEndian();
    QByteArray bytes(qsizetype count);
    void skip(qsizetype count);
    // Everything that is left: empty at the end or once the reader failed, and never a failure.
    QByteArray rest();

    qsizetype remaining() const { return bytes_.size() - position_; }
    bool failed() const { return failed_; }

private:
    // The position of the next count bytes, which then count as read; -1 when they are not all
    // there.
    qsizetype take(qsizetype count);
    std::uint8_t at(qsizetype index) const { return std::uint8_t(bytes_[index]); }

    QByteArray bytes_;
    qsizetype position_ = 0;
    bool failed_ = false;
};

}  // namespace corvix::platform
