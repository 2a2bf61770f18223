/*
 * Turns the byte stream from the bridge into EtherNet/IP events. receive buffers the bytes, cuts
 * whole packets off the front by the length field of each encapsulation header, and hands each to
 * DecodePacket, which yields an event for a successful registration, any unregistration, or a
 * successful SendRRData reply whose second item is unconnected data. A packet announcing more than
 * BufferSize bytes stops the receiver until reset() clears buffer and flag.
 */
#include "gateway/EnipReceiver.h"

#include "platform/ByteReader.h"

namespace corvix::gateway {

namespace {

using platform::ByteReader;

constexpr std::uint16_t ItemUnconnectedData = 0x00B2;

// The unconnected data item of a SendRRData reply, read from after the encapsulation header, or
// nothing when the items do not add up.
std::optional<QByteArray> UnconnectedItem(ByteReader& data)
{
    const std::uint32_t interfaceHandle = data.u32();
    data.skip(2);  // time-out
    const std::uint16_t count = data.u16();
    // An unconnected reply carries interface handle 0; any other value is refused.
    if (data.failed() || interfaceHandle != 0) return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t type = data.u16();
        const QByteArray item = data.bytes(data.u16());
        if (data.failed()) return std::nullopt;
        // Only the second item counts: the first is skipped whatever its type, and a reply with
        // fewer than two items ends with nothing below.
        if (i == 1) return type == ItemUnconnectedData ? std::optional(item) : std::nullopt;
    }
    return std::nullopt;
}

// The length field of the encapsulation header at the front of bytes; nothing before the whole
// header is there.
std::optional<int> PacketSize(const QByteArray& bytes)
{
    if (bytes.size() < HeaderSize) return std::nullopt;
    ByteReader header(bytes);
    header.skip(2);  // command
    // The length field counts only the bytes after the 24 header bytes: a length of 30 means a
    // 54-byte packet.
    return HeaderSize + header.u16();
}

}  // namespace

std::optional<EnipEvent> DecodePacket(const QByteArray& packet)
{
    ByteReader reader(packet);
    const std::uint16_t command = reader.u16();
    const std::uint16_t length = reader.u16();
    const std::uint32_t sessionHandle = reader.u32();
    const std::uint32_t status = reader.u32();
    EnipEvent event;
    event.context.tag = reader.u32();
    event.context.macId = reader.u8();
    reader.skip(3 + 4);  // rest of the sender context, options
    // The length must match the bytes after the header exactly, because receive cuts packets by
    // that same field.
    if (reader.failed() || reader.remaining() != length) return std::nullopt;
    switch (command) {
        case CommandRegisterSession:
            if (status != 0) return std::nullopt;
            event.kind = EnipEvent::Kind::Registered;
            event.sessionHandle = sessionHandle;
            return event;
        case CommandUnRegisterSession:
            event.kind = EnipEvent::Kind::Unregistered;
            return event;
        case CommandSendRRData: {
            if (status != 0) return std::nullopt;
            auto item = UnconnectedItem(reader);
            if (!item) return std::nullopt;
            event.kind = EnipEvent::Kind::Reply;
            event.item = *item;
            return event;
        }
        default:
            return std::nullopt;
    }
}

QList<EnipEvent> EnipReceiver::receive(const QByteArray& bytes)
{
    QList<EnipEvent> events;
    if (broken_) return events;
    // Only as many bytes as freeSpace() allows are kept; the rest of this call's bytes are
    // dropped.
    buffer_.append(bytes.left(freeSpace()));
    while (const std::optional<int> total = PacketSize(buffer_)) {
        // A packet that can never fit means the stream can no longer be cut into packets, so every
        // later byte is ignored until reset().
        if (*total > BufferSize) {
            broken_ = true;
            buffer_.clear();
            break;
        }
        if (buffer_.size() < *total) break;
        // A packet that does not decode is still removed, so the next one starts right after it.
        if (auto event = DecodePacket(buffer_.left(*total))) events.append(*event);
        buffer_.remove(0, *total);
    }
    return events;
}

void EnipReceiver::reset()
{
    buffer_.clear();
    broken_ = false;
}

}  // namespace corvix::gateway
