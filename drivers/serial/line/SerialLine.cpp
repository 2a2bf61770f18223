/*
 * Encodes and decodes the adapter line: STX/LEN frames, the online, offline, browse and
 * explicit-request command frames, status and reply payloads, request path texts, and the
 * "port,mac,rate" settings text. FrameReader keeps its partial frame between feed calls, so bytes
 * may arrive in any split. Encoders and text parsers throw LineError for input they cannot carry.
 * Parsers of received payloads return nullopt instead of throwing.
 */
#include "line/SerialLine.h"

#include "platform/ByteReader.h"

namespace corvix::serial {

namespace {

using platform::ByteReader;

// First payload byte of each frame sent to the adapter.
constexpr std::uint8_t CmdGoOffline = 0x03;
constexpr std::uint8_t CmdExplicitRequest = 0x04;
constexpr std::uint8_t CmdBrowse = 0x06;
constexpr std::uint8_t CmdGoOnline = 0x07;

// Command, slot, data length, MAC ID, service, class (2), instance (2).
constexpr int RequestHeaderSize = 9;

QByteArray Bytes(std::initializer_list<std::uint8_t> values)
{
    QByteArray bytes;
    for (std::uint8_t value : values) bytes.append(char(value));
    return bytes;
}

// Returns -1 for anything that is not a hex digit; ParseRequestPath skips those characters as
// separators.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Throws once the path has run out before the part named what.
void ThrowIfShort(const ByteReader& path, const char* what)
{
    if (path.failed()) throw LineError(std::string("request path ends before the ") + what);
}

// shortForm marks an 8-bit value and shortForm + 1 a 16-bit one. For example, class bytes 20 0F
// give 15, and instance bytes 24 01 give 1. Any other byte throws.
std::uint16_t ReadSegment(ByteReader& path, std::uint8_t shortForm, const char* what)
{
    const std::uint8_t segment = path.u8();
    // Checked before the value is read, so a path ending at the segment byte is reported as cut
    // short rather than as an unknown segment.
    ThrowIfShort(path, what);
    std::uint16_t value = 0;
    if (segment == shortForm)
        value = path.u8();
    else if (segment == shortForm + 1)
        value = path.u16();
    else
        throw LineError(std::string("request path has no ") + what + " segment");
    ThrowIfShort(path, what);
    return value;
}

bool ParseDecimal(const QByteArray& text, int maximum, int& value)
{
    // At most three digits and no sign, so value stays at or below 999 and cannot overflow. For
    // example, "064" gives 64, which fails a maximum of 63.
    if (text.isEmpty() || text.size() > 3) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= maximum;
}

}  // namespace

void FrameReader::feed(const QByteArray& bytes, QList<QByteArray>& payloads)
{
    qsizetype position = 0;
    while (position < bytes.size()) {
        if (!synchronised_) {
            expectedLength_ = 0;
            buffer_.clear();
            while (position < bytes.size() && std::uint8_t(bytes[position]) != Stx) ++position;
            // With no STX in this chunk, the reader stays unsynchronised and the next feed scans
            // again.
            if (position == bytes.size()) return;
            ++position;
            synchronised_ = true;
        } else if (expectedLength_ == 0) {
            // A LEN of 0 carries nothing; the byte after it is read as the length instead.
            expectedLength_ = std::uint8_t(bytes[position++]);
        } else {
            // Takes only what the frame still lacks; the loop carries the rest into the next
            // frame. For example, with LEN 5, 2 bytes buffered and 10 waiting, it takes 3.
            const qsizetype take =
                std::min<qsizetype>(expectedLength_ - buffer_.size(), bytes.size() - position);
            buffer_.append(bytes.constData() + position, take);
            position += take;
            if (buffer_.size() == expectedLength_) {
                payloads.append(buffer_);
                // After each frame the next byte must be an STX again; stray bytes between frames
                // are skipped.
                reset();
            }
        }
    }
}

void FrameReader::reset()
{
    synchronised_ = false;
    expectedLength_ = 0;
    buffer_.clear();
}

QByteArray EncodeFrame(const QByteArray& payload)
{
    // LEN is a single byte, so an empty payload or one above 255 bytes cannot be framed.
    if (payload.isEmpty() || payload.size() > MaxPayload)
        throw LineError("frame payload must have 1 to 255 bytes");
    return Bytes({Stx, std::uint8_t(payload.size())}) + payload;
}

QByteArray GoOnlineFrame(std::uint8_t macId, std::uint8_t rateIndex)
{
    return EncodeFrame(Bytes({CmdGoOnline, macId, rateIndex}));
}

QByteArray GoOfflineFrame()
{
    return EncodeFrame(Bytes({CmdGoOffline, 0x00}));
}

QByteArray BrowseFrame()
{
    return EncodeFrame(Bytes({CmdBrowse, 0x01}));
}

RequestPath ParseRequestPath(const char* text)
{
    if (text == nullptr) throw LineError("no request path");
    QByteArray bytes;
    int high = -1;
    for (const char* c = text; *c != '\0'; ++c) {
        const int digit = HexDigitValue(*c);
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            // Digits pair up in order regardless of spacing. For example, "200F" and "20 0F" both
            // give the bytes 20 0F.
            bytes.append(char(high << 4 | digit));
            high = -1;
        }
    }
    // A trailing odd digit becomes a byte of its own value; for example, a final "3" becomes 03.
    if (high >= 0) bytes.append(char(high));
    // A path without attribute segment ends in this zero, which is no attribute segment.
    bytes.append('\0');

    ByteReader reader(bytes);
    RequestPath path;
    path.classId = ReadSegment(reader, 0x20, "class");
    path.instanceId = ReadSegment(reader, 0x24, "instance");
    const std::uint8_t attributeSegment = reader.u8();
    ThrowIfShort(reader, "attribute");
    // Any byte other than 0x30 leaves noAttribute set, and the remaining bytes are ignored.
    if (attributeSegment == 0x30) {
        path.attributeId = reader.u8();
        ThrowIfShort(reader, "attribute");
        path.noAttribute = false;
    }
    return path;
}

int MaxRequestData(bool withAttribute)
{
    // For example, 255 - 9 gives 246 data bytes without an attribute, or 245 with one.
    return MaxPayload - RequestHeaderSize - (withAttribute ? 1 : 0);
}

QByteArray ExplicitRequestFrame(const ExplicitRequest& request)
{
    const bool withAttribute = !request.path.noAttribute;
    if (request.data.size() > MaxRequestData(withAttribute))
        throw LineError("request data does not fit one frame");
    // This inner LEN counts only the attribute byte and the data, not the header. Class and
    // instance go low byte first.
    QByteArray payload = Bytes({
        CmdExplicitRequest,
        request.slot,
        std::uint8_t(request.data.size() + (withAttribute ? 1 : 0)),
        request.macId,
        request.service,
        std::uint8_t(request.path.classId & 0xFF),
        std::uint8_t(request.path.classId >> 8),
        std::uint8_t(request.path.instanceId & 0xFF),
        std::uint8_t(request.path.instanceId >> 8),
    });
    if (withAttribute) payload.append(char(request.path.attributeId));
    payload.append(request.data);
    return EncodeFrame(payload);
}

std::optional<std::uint16_t> StatusWord(const QByteArray& payload)
{
    ByteReader reader(payload);
    const std::uint8_t type = reader.u8();
    reader.skip(1);  // unused
    const std::uint16_t word = reader.u16();
    // The message must be exactly type, one skipped byte and a 16-bit word; any trailing byte
    // rejects it.
    if (reader.failed() || reader.remaining() != 0 || type != std::uint8_t(MessageType::Status))
        return std::nullopt;
    return word;
}

std::optional<ReplyMessage> ParseReply(const QByteArray& payload)
{
    ByteReader reader(payload);
    const std::uint8_t type = reader.u8();
    ReplyMessage reply;
    reply.transferStatus = reader.u8();
    reply.slot = reader.u8();
    reader.skip(2);  // unused
    reply.service = reader.u8();
    // The slot is not compared here. data is everything after the six header bytes and may be
    // empty.
    if (reader.failed() || type != std::uint8_t(MessageType::Reply)) return std::nullopt;
    reply.data = reader.rest();
    return reply;
}

QByteArray ComposeSettingsText(const LineSettings& settings)
{
    // The port is written as is, so a comma inside it would not read back: ParseSettingsText ends
    // the port at the first comma.
    return settings.port.toLocal8Bit() + ',' + QByteArray::number(settings.macId) + ',' +
           QByteArray::number(settings.rateIndex);
}

LineSettings ParseSettingsText(const QByteArray& text)
{
    const qsizetype first = text.indexOf(',');
    if (first < 0) throw LineError("settings text has no MAC ID");
    const QByteArray rest = text.mid(first + 1);
    const qsizetype second = rest.indexOf(',');
    LineSettings settings;
    settings.port = QString::fromLocal8Bit(text.left(first));
    // For example, "COM3,12,1" gives port COM3, MAC ID 12 and rate index 1, while "COM3,64,1"
    // throws. The port itself is not checked and may be empty.
    if (second < 0 || !ParseDecimal(rest.left(second), 63, settings.macId) ||
        !ParseDecimal(rest.mid(second + 1), 3, settings.rateIndex))
        throw LineError("settings text needs a MAC ID 0-63 and a data-rate index 0-3");
    return settings;
}

std::optional<LineSettings> TryParseSettingsText(const QByteArray& text)
{
    try {
        return ParseSettingsText(text);
    } catch (const LineError&) {
        return std::nullopt;
    }
}

}  // namespace corvix::serial
