#pragma once

#include "scanner/AdrNodeData.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvix {

// The member data of one ADR parameter record, as the scanner's ADR class (0x8F, attribute 4 of
// instance n) keeps it: Sequence (2 bytes), Service (1), PathLength (2), Path, DataLength (2),
// Data; every 16-bit value little-endian. Pure functions over bytes; the ADR transfer
// (AdrTransfer.h) sends and receives what they build.

// Bytes of a record besides its path and data.
inline constexpr int AdrRecordFixedSize = 7;
// The member number that asks for the number of records of a node.
inline constexpr uint16_t AdrMemberCount = 0x7FFF;

// A record, or why there is none. The message names the fault and the numbers involved.
struct AdrRecordResult {
    std::optional<TADRNodeParameterRecord> record;
    QString error;
};

// The member data of a record. A record whose PathLength or DataLength is not the size of its
// Path or Data (a damaged network file can hold one) gives nothing and the reason in error.
std::optional<QByteArray> EncodeAdrRecord(const TADRNodeParameterRecord& record,
                                          QString* error = nullptr);

// Reads the member data of a record. Only bytes whose two lengths account for them exactly form
// a record: too few bytes for a length, or bytes left after the data, give the reason instead;
// nothing is read past the end.
AdrRecordResult DecodeAdrRecord(const QByteArray& memberData);

// The 2 bytes of a member number in a member request or reply.
QByteArray AdrMemberNumber(uint16_t member);

}  // namespace corvix
