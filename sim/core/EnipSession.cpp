/*
 * Implements the encapsulation layer of one bridge connection. receive() cuts the TCP stream into
 * packets, each a 24-byte header plus the length it declares, and handlePacket() dispatches them
 * by command. No reply is sent directly: each one goes into outbox_, sorted by due time, and the
 * caller collects it with takeDue() and learns when to come back from nextWakeUs(). SendRRData
 * unwraps its item list and passes the CIP request to HandleMessageRouterRequest. Replies from
 * DeviceNet nodes are counted in routedDue_ until they are taken, which keeps a
 * one-request-at-a-time bridge busy. Faults injected through network_.bridgeFaults can delay a
 * reply, withhold it or close the connection.
 */
#include "core/EnipSession.h"

#include "core/ByteReader.h"

#include <algorithm>

namespace corvix::sim {

namespace {

constexpr std::uint16_t NullAddressItem = 0x0000;
constexpr std::uint16_t UnconnectedDataItem = 0x00B2;
constexpr std::uint16_t IdentityItem = 0x000C;
constexpr std::uint8_t StateOperational = 0x03;

// Lays out the header as command, data length, session handle, status, the eight-byte sender
// context from bytes 12 to 19 of the request, and zero options. Every caller passes a request of
// at least HeaderSize bytes.
QByteArray Header(std::uint16_t command, const QByteArray& data, std::uint32_t session,
                  std::uint32_t status, const QByteArray& request)
{
    QByteArray packet;
    AppendUint16(packet, command);
    AppendUint16(packet, static_cast<std::uint16_t>(data.size()));
    AppendUint32(packet, session);
    AppendUint32(packet, status);
    packet.append(request.mid(12, 8));  // sender context, returned unchanged
    AppendUint32(packet, 0);
    packet.append(data);
    return packet;
}

// The command is the little-endian value of the first two bytes, so the packet must hold at least
// two.
std::uint16_t CommandOf(const QByteArray& packet)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(packet[0]) |
                                      static_cast<std::uint8_t>(packet[1]) << 8);
}

// The socket address inside ListIdentity is big-endian, unlike the little-endian fields around it.
void AppendBigEndian16(QByteArray& bytes, std::uint16_t value)
{
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
}

}  // namespace

QByteArray ListIdentityReply(const BridgeConfig& config, const QByteArray& requestHeader)
{
    QByteArray item;
    AppendUint16(item, 1);       // encapsulation protocol version
    AppendBigEndian16(item, 2);  // socket address: AF_INET, port and address in network order
    AppendBigEndian16(item, config.tcpPort);
    AppendBigEndian16(item, static_cast<std::uint16_t>(config.ipAddress >> 16));
    AppendBigEndian16(item, static_cast<std::uint16_t>(config.ipAddress & 0xFFFF));
    // These are the eight zero bytes that end the socket address.
    item.append(8, '\0');
    const SimIdentity& id = config.identity;
    AppendUint16(item, id.vendorId);
    AppendUint16(item, id.deviceType);
    AppendUint16(item, id.productCode);
    item.append(static_cast<char>(id.majorRevision));
    item.append(static_cast<char>(id.minorRevision));
    AppendUint16(item, id.status);
    AppendUint32(item, id.serialNumber);
    AppendShortString(item, id.productName);
    item.append(static_cast<char>(StateOperational));

    QByteArray data;
    AppendUint16(data, 1);  // item count
    AppendUint16(data, IdentityItem);
    AppendUint16(data, static_cast<std::uint16_t>(item.size()));
    data.append(item);
    // A ListIdentity reply always carries session 0 and status 0.
    return Header(enip::ListIdentity, data, 0, 0, requestHeader);
}

void EnipSession::receive(const QByteArray& bytes, std::int64_t nowUs)
{
    buffer_.append(bytes);
    // Once close_ is set, bytes that arrive later are only buffered and never answered.
    while (!close_ && buffer_.size() >= enip::HeaderSize) {
        const int length =
            static_cast<std::uint8_t>(buffer_[2]) | static_cast<std::uint8_t>(buffer_[3]) << 8;
        // Without this check, a huge declared length would keep the session waiting for a packet
        // that never completes.
        if (length > enip::MaxData) {
            // No request of ours is that long: the stream is out of step and cannot recover.
            queue(Header(CommandOf(buffer_), {}, handle_, enip::InvalidLength, buffer_), nowUs);
            buffer_.clear();
            close_ = true;
            return;
        }
        // A partial packet stays in buffer_ until the rest arrives.
        if (buffer_.size() < enip::HeaderSize + length) return;
        const QByteArray packet = buffer_.left(enip::HeaderSize + length);
        buffer_.remove(0, packet.size());
        handlePacket(packet, nowUs);
    }
}

void EnipSession::handlePacket(const QByteArray& packet, std::int64_t nowUs)
{
    const std::uint16_t command = CommandOf(packet);
    const QByteArray data = packet.mid(enip::HeaderSize);
    switch (command) {
        case enip::ListIdentity:
            queue(ListIdentityReply(config_, packet), nowUs);
            return;
        case enip::RegisterSession: {
            if (data.size() != 4) {
                queue(Header(command, {}, 0, enip::InvalidLength, packet), nowUs);
                return;
            }
            // Only protocol version 1 registers. Once registered_ is set, a later bad request does
            // not clear it.
            const bool version1 = data[0] == 1 && data[1] == 0;
            registered_ = registered_ || version1;
            const std::optional<int> delayMs = network_.bridgeFaults.registerDelayMs;
            // When registerDelayMs holds no value, no reply is queued at all, although registered_
            // may already be set.
            if (!delayMs) return;
            // An unsupported version gets a reply with version 1, session 0 and
            // UnsupportedProtocol. A supported one echoes its data with this session's handle.
            queue(Header(command, version1 ? data : QByteArray("\x01\x00\x00\x00", 4),
                         version1 ? handle_ : 0, version1 ? 0 : enip::UnsupportedProtocol, packet),
                  nowUs + *delayMs * 1000LL);
            return;
        }
        // No reply is sent. Anything already queued and due is still written before the socket
        // closes.
        case enip::UnRegisterSession:
            close_ = true;
            return;
        case enip::SendRRData:
            handleSendRRData(packet, nowUs);
            return;
        default:
            // Any other command, ListServices included, gets InvalidCommand with an empty body.
            queue(Header(command, {}, 0, enip::InvalidCommand, packet), nowUs);
            return;
    }
}

void EnipSession::handleSendRRData(const QByteArray& packet, std::int64_t nowUs)
{
    // The session handle sits at offset 4 of the header.
    ByteReader header(packet, 4);
    if (!registered_ || header.u32() != handle_) {
        queue(Header(enip::SendRRData, {}, handle_, enip::InvalidSession, packet), nowUs);
        return;
    }
    QByteArray request;
    try {
        ByteReader r(packet, enip::HeaderSize);
        r.u32();  // interface handle
        r.u16();  // time-out
        const std::uint16_t items = r.u16();
        // There must be exactly two items: a null address item with length 0, then an unconnected
        // data item. Any other layout is thrown as ShortPacket, so it gets the same IncorrectData
        // reply as a truncated packet.
        if (items != 2 || r.u16() != NullAddressItem || r.u16() != 0 ||
            r.u16() != UnconnectedDataItem)
            throw ShortPacket();
        request = r.take(r.u16());
    } catch (const ShortPacket&) {
        queue(Header(enip::SendRRData, {}, handle_, enip::IncorrectData, packet), nowUs);
        return;
    }
    BridgeFaults& faults = network_.bridgeFaults;
    const BridgeAnswer answer = HandleMessageRouterRequest(
        config_, network_, request, faults.oneRequestAtATime && routedDue_ > 0);
    if (log && answer.exchange) log(DescribeExchange(QStringLiteral("enip"), *answer.exchange));
    // The counter lives in the shared network, so it counts requests across sessions. When it
    // reaches zero, this session closes after its reply is written.
    if (faults.closeAfterRequests && --*faults.closeAfterRequests <= 0) {
        // Spent: the next connection is served as usual.
        faults.closeAfterRequests.reset();
        close_ = true;
    }
    // A dropped reply queues nothing, and the client sees only silence.
    if (!answer.reply) return;
    QByteArray data;
    AppendUint32(data, 0);
    AppendUint16(data, 0);
    AppendUint16(data, 2);
    AppendUint16(data, NullAddressItem);
    AppendUint16(data, 0);
    AppendUint16(data, UnconnectedDataItem);
    AppendUint16(data, static_cast<std::uint16_t>(answer.reply->size()));
    data.append(*answer.reply);
    queue(Header(enip::SendRRData, data, handle_, 0, packet), nowUs + answer.delayMs * 1000LL,
          answer.exchange.has_value());
}

void EnipSession::queue(const QByteArray& packet, std::int64_t dueUs, bool routed)
{
    // upper_bound places a new item after all items with the same due time, so replies due at the
    // same moment leave in the order they were queued.
    auto at =
        std::upper_bound(outbox_.begin(), outbox_.end(), dueUs,
                         [](std::int64_t due, const Outgoing& item) { return due < item.dueUs; });
    outbox_.insert(at, {dueUs, packet, routed});
    if (routed) ++routedDue_;
}

QByteArray EnipSession::takeDue(std::int64_t nowUs)
{
    QByteArray out;
    while (!outbox_.isEmpty() && outbox_.first().dueUs <= nowUs) {
        const Outgoing item = outbox_.takeFirst();
        // This keeps routedDue_ equal to the number of routed replies still in outbox_.
        if (item.routed) --routedDue_;
        out.append(item.packet);
    }
    return out;
}

std::optional<std::int64_t> EnipSession::nextWakeUs() const
{
    if (outbox_.isEmpty()) return std::nullopt;
    // The outbox is sorted by due time, so the first item is the earliest wake.
    return outbox_.first().dueUs;
}

}  // namespace corvix::sim
