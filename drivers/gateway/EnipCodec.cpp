/*
 * Builds the little-endian EtherNet/IP packets the gateway sends (ListIdentity, RegisterSession,
 * SendRRData) and the CIP requests carried in them, and parses a message router reply. Requests
 * take a compact path of class, instance and optional attribute segments that PaddedPath widens
 * into CIP's padded form; UnconnectedSendRequest wraps such a request for the Connection Manager
 * with a route, and SendRRDataPacket places it in the registered session. PathBytesFromText reads
 * a path typed as hex bytes.
 */
#include "gateway/EnipCodec.h"

#include "platform/ByteReader.h"

#include <CorvixDriverContract.h>

#include <QList>

namespace corvix::gateway {

namespace {

void AppendU16(QByteArray& out, std::uint16_t value)
{
    // Low byte first: 0x1234 is written as 34 12.
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void AppendU32(QByteArray& out, std::uint32_t value)
{
    // 0x12345678 becomes 78 56 34 12.
    AppendU16(out, std::uint16_t(value & 0xFFFF));
    AppendU16(out, std::uint16_t(value >> 16));
}

constexpr std::uint16_t ItemNullAddress = 0x0000;
constexpr int MaxPathBytes = 7;

// Copies one class or instance segment: the 8-bit form as it is, any other segment byte with a
// two-byte value gets the pad byte CIP puts between them.
bool CopySegment(const QByteArray& compact, int& at, std::uint8_t eightBit, QByteArray& out)
{
    // Fails when the path ends before the segment byte or its value.
    if (at >= compact.size()) return false;
    const auto segment = std::uint8_t(compact[at]);
    if (segment == eightBit) {
        if (at + 2 > compact.size()) return false;
        out.append(compact.mid(at, 2));
        at += 2;
        return true;
    }
    // Any byte other than eightBit is taken as a segment with a two-byte value: with 0x20
    // expected, 21 34 12 becomes 21 00 34 12.
    if (at + 3 > compact.size()) return false;
    out.append(char(segment));
    out.append('\0');
    out.append(compact.mid(at + 1, 2));
    at += 3;
    return true;
}

}  // namespace

QByteArray EncapsulationHeader(std::uint16_t command, std::uint16_t length,
                               std::uint32_t sessionHandle, SenderContext context)
{
    QByteArray header;
    // 2 + 2 + 4 + 4 + 4 + 1 + 3 + 4 bytes make 24.
    header.reserve(HeaderSize);
    AppendU16(header, command);
    AppendU16(header, length);
    AppendU32(header, sessionHandle);
    AppendU32(header, 0);  // status
    AppendU32(header, context.tag);
    header.append(char(context.macId));
    header.append(3, '\0');
    AppendU32(header, 0);  // options
    return header;
}

QByteArray ListIdentityPacket()
{
    return EncapsulationHeader(CommandListIdentity, 0, 0);
}

QByteArray RegisterSessionPacket()
{
    // Length 4 covers the version and option flags appended below.
    QByteArray packet = EncapsulationHeader(CommandRegisterSession, 4, 0);
    AppendU16(packet, 1);  // protocol version
    AppendU16(packet, 0);  // option flags
    return packet;
}

std::optional<QByteArray> PaddedPath(const QByteArray& compact)
{
    QByteArray padded;
    int at = 0;
    // Class must come first and instance second, with 0x20 and 0x24 as their one-byte-value forms.
    if (!CopySegment(compact, at, 0x20, padded) || !CopySegment(compact, at, 0x24, padded))
        return std::nullopt;
    if (at < compact.size()) {
        // Only one 8-bit attribute segment may follow: 20 01 25 34 12 30 02 becomes 20 01 25 00 34
        // 12 30 02.
        if (compact.size() - at != 2 || std::uint8_t(compact[at]) != 0x30) return std::nullopt;
        padded.append(compact.mid(at, 2));
    }
    return padded;
}

std::optional<QByteArray> MessageRouterRequest(std::uint8_t service, const QByteArray& compactPath,
                                               const QByteArray& data)
{
    const auto path = PaddedPath(compactPath);
    if (!path) return std::nullopt;
    QByteArray request;
    request.append(char(service));
    // Path size counts 16-bit words: the eight-byte example path gives 4.
    request.append(char(path->size() / 2));
    request.append(*path);
    request.append(data);
    return request;
}

std::optional<QByteArray> UnconnectedSendRequest(std::uint8_t service,
                                                 const QByteArray& compactPath,
                                                 const QByteArray& data, const QByteArray& route)
{
    const auto embedded = MessageRouterRequest(service, compactPath, data);
    // The route's size goes into one byte as words, so it must be even and at most 510 bytes; the
    // embedded request must fit its two-byte length field.
    if (!embedded || route.isEmpty() || route.size() % 2 != 0 || route.size() > 510 ||
        embedded->size() > 0xFFFF)
        return std::nullopt;
    QByteArray request;
    request.append(char(ServiceUnconnectedSend));
    request.append(char(2));
    request.append(QByteArray::fromHex("20062401"));  // Connection Manager, instance 1
    request.append(char(PriorityTimeTick));
    request.append(char(TimeoutTicks));
    AppendU16(request, std::uint16_t(embedded->size()));
    request.append(*embedded);
    // A pad byte keeps the route on an even offset after an odd-length request.
    if (embedded->size() % 2 != 0) request.append('\0');
    // Route 01 03 02 00 gives size 2, then a reserved zero, then the route bytes.
    request.append(char(route.size() / 2));
    request.append('\0');
    request.append(route);
    return request;
}

QByteArray SendRRDataPacket(std::uint32_t sessionHandle, SenderContext context,
                            const QByteArray& request)
{
    QByteArray data;
    AppendU32(data, 0);   // interface handle
    AppendU16(data, 14);  // time-out
    AppendU16(data, 2);   // item count
    AppendU16(data, ItemNullAddress);
    // The null address item has length 0 and no data.
    AppendU16(data, 0);
    AppendU16(data, ItemUnconnectedData);
    AppendU16(data, std::uint16_t(request.size()));
    data.append(request);
    // The header's length counts the 16 bytes of fields before the request plus the request.
    return EncapsulationHeader(CommandSendRRData, std::uint16_t(data.size()), sessionHandle,
                               context) +
           data;
}

std::optional<RouterReply> ParseRouterReply(const QByteArray& item)
{
    platform::ByteReader reader(item);
    RouterReply reply;
    reply.service = reader.u8();
    reader.skip(1);  // reserved
    reply.generalStatus = reader.u8();
    reader.skip(1);  // size of the additional status
    // A reply shorter than four bytes, or whose service lacks the reply flag, gives nothing.
    if (reader.failed() || (reply.service & CORVIX_SERVICE_REPLY_FLAG) == 0) return std::nullopt;
    // Everything from the fifth byte on is returned as data.
    reply.data = reader.rest();
    return reply;
}

std::optional<QByteArray> PathBytesFromText(const char* text)
{
    if (text == nullptr) return std::nullopt;
    const QList<QByteArray> numbers = QByteArray(text).split(' ');
    QByteArray bytes;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QByteArray& number = numbers[i];
        // One trailing blank is what the class/instance editor leaves without an attribute.
        if (number.isEmpty() && i == numbers.size() - 1 && i > 0) break;
        bool ok = false;
        const uint value = number.toUInt(&ok, 16);
        // Each piece must be one or two hex digits, and at most MaxPathBytes bytes are accepted.
        if (!ok || number.size() > 2 || bytes.size() == MaxPathBytes) return std::nullopt;
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

}  // namespace corvix::gateway
