/*
 * Builds the simulator's CIP replies and the little-endian integers, Windows-1252 short strings
 * and hex texts those replies are made of.
 */
#include "core/CipMessage.h"

#include "base/Windows1252.h"

namespace corvix::sim {

CipReply CipReply::success(const CipRequest& request, const QByteArray& data)
{
    // The reply service is the request service with its top bit set, so service 0x0E is answered
    // with 0x8E.
    return CipReply{static_cast<std::uint8_t>(request.service | 0x80), data};
}

CipReply CipReply::error(std::uint8_t generalStatus)
{
    // The general status is the only data byte. generalStatus reads it back and gives 0 for a
    // success reply or for error data that is empty.
    return CipReply{cip::ErrorReply, QByteArray(1, static_cast<char>(generalStatus))};
}

std::uint8_t CipReply::generalStatus() const
{
    return isError() && !data.isEmpty() ? static_cast<std::uint8_t>(data[0]) : 0;
}

void AppendUint16(QByteArray& bytes, std::uint16_t value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

void AppendUint32(QByteArray& bytes, std::uint32_t value)
{
    AppendUint16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    AppendUint16(bytes, static_cast<std::uint16_t>(value >> 16));
}

void AppendShortString(QByteArray& bytes, const QString& text)
{
    // The text is cut to 255 bytes so that the one-byte count in front of it always matches.
    const QByteArray encoded = EncodeWindows1252(text).left(255);
    bytes.append(static_cast<char>(encoded.size()));
    bytes.append(encoded);
}

QString HexBytes(const QByteArray& bytes)
{
    // For example, bytes 0x0a 0xff give "0A FF".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace corvix::sim
