/*
 * Converts one ADR parameter record to and from scanner member data, writing every 16-bit field
 * low byte first. Encoding refuses a record whose stated lengths differ from its bytes. Decoding
 * refuses bytes that its lengths do not account for exactly. Both report the fault as text.
 */
#include "scanner/AdrRecords.h"

#include "platform/ByteReader.h"

namespace corvix {

namespace {

// 0x1234 is appended as 0x34, then 0x12.
void appendUint16(QByteArray& bytes, uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// lengthFault("path", 6, 4) reads "ADR record: path length 6, but 4 path bytes".
QString lengthFault(const char* what, int announced, qsizetype present)
{
    return QStringLiteral("ADR record: %1 length %2, but %3 %1 bytes")
        .arg(QLatin1String(what))
        .arg(announced)
        .arg(present);
}

}  // namespace

std::optional<QByteArray> EncodeAdrRecord(const TADRNodeParameterRecord& record, QString* error)
{
    QString fault;
    // The path is checked first, so a record wrong in both lengths reports only the path.
    if (record.PathLength != record.Path.size()) {
        fault = lengthFault("path", record.PathLength, record.Path.size());
    } else if (record.DataLength != record.Data.size()) {
        fault = lengthFault("data", record.DataLength, record.Data.size());
    }
    if (!fault.isEmpty()) {
        if (error) {
            *error = fault;
        }
        return std::nullopt;
    }
    QByteArray bytes;
    // A 6-byte path and 2 data bytes make 7 + 6 + 2 = 15 bytes.
    bytes.reserve(AdrRecordFixedSize + record.Path.size() + record.Data.size());
    appendUint16(bytes, record.Sequence);
    bytes.append(char(record.Service));
    appendUint16(bytes, record.PathLength);
    bytes.append(record.Path);
    appendUint16(bytes, record.DataLength);
    bytes.append(record.Data);
    return bytes;
}

AdrRecordResult DecodeAdrRecord(const QByteArray& memberData)
{
    platform::ByteReader reader(memberData);
    TADRNodeParameterRecord record;
    record.Sequence = reader.u16();
    record.Service = reader.u8();
    record.PathLength = reader.u16();
    // One check after the three reads covers all five header bytes.
    if (reader.failed()) {
        return {
            std::nullopt,
            QStringLiteral("ADR record: %1 bytes, too short for a record").arg(memberData.size())};
    }
    if (record.PathLength > reader.remaining()) {
        return {std::nullopt, lengthFault("path", record.PathLength, reader.remaining())};
    }
    record.Path = reader.bytes(record.PathLength);
    record.DataLength = reader.u16();
    if (reader.failed()) {
        return {std::nullopt, QStringLiteral("ADR record: %1 bytes, no data length after the path")
                                  .arg(memberData.size())};
    }
    // Equality rather than at most: bytes left after the data are a fault too.
    if (record.DataLength != reader.remaining()) {
        return {std::nullopt, lengthFault("data", record.DataLength, reader.remaining())};
    }
    record.Data = reader.rest();
    return {std::move(record), {}};
}

QByteArray AdrMemberNumber(uint16_t member)
{
    QByteArray bytes;
    appendUint16(bytes, member);
    return bytes;
}

}  // namespace corvix
