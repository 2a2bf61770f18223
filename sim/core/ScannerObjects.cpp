/*
 * Answers explicit CIP requests addressed to a simulated scanner's own objects.
 * HandleScannerRequest dispatches by class to handlers for settings and status (0x90), the scan
 * list (0x91) and device-replacement records (0x8F), and all of them read and change one
 * SimScanner. Reads are answered in any mode. Replacing the settings record, writing the scan
 * list, and ADR attribute or member writes are refused with DeviceStateConflict while runMode is
 * set. Replacement records from all nodes share one byte budget, adrSpaceTotal, which every member
 * write is checked against.
 */
#include "core/ScannerObjects.h"

namespace corvix::sim {

namespace {

// Service code that instance 0 of class 0x91 accepts and answers with an empty success, changing
// nothing.
constexpr std::uint8_t CloseScanList = 0x50;
// Member number that, in a Get Member, asks for the count of stored records instead of a record.
constexpr std::uint16_t MemberCount = 0x7FFF;
// Reported in the status table at the scanner's own MAC ID whenever runMode is false.
constexpr std::uint8_t ProgramModeByte = 0x50;
// Byte 9 of a scan-list record without any connection.
constexpr char NoConnectionCode = 3;

// The cast keeps only the low 8 bits of value.
CipReply ByteReply(const CipRequest& request, int value)
{
    return CipReply::success(request, QByteArray(1, static_cast<char>(value)));
}

// Checks the length of a one-byte Set and returns the new value, or the error reply.
std::optional<CipReply> CheckSingleByte(const CipRequest& request)
{
    // Only an error is returned; on success the caller reads request.data[0] itself, and that byte
    // exists because the length is then exactly one.
    if (request.data.isEmpty()) return CipReply::error(cip::NotEnoughData);
    if (request.data.size() > 1) return CipReply::error(cip::TooMuchData);
    return std::nullopt;
}

CipReply HandleSettings(SimScanner& s, std::uint8_t ownMacId, const CipRequest& request)
{
    // Class 0x90 has a single instance, 1.
    if (request.instance != 1) return CipReply::error(cip::ObjectDoesNotExist);
    // A request without an attribute counts as attribute 0, which matches no case, so
    // single-attribute services answer AttributeNotSupported.
    const int attribute = request.attribute.value_or(0);
    switch (request.service) {
        case cip::GetAttributesAll:
            return CipReply::success(request, s.settings);
        case cip::SetAttributesAll:
            if (s.runMode) return CipReply::error(cip::DeviceStateConflict);
            if (request.data.size() != SimScanner::SettingsSize)
                return CipReply::error(request.data.size() < SimScanner::SettingsSize
                                           ? cip::NotEnoughData
                                           : cip::TooMuchData);
            s.settings = request.data;
            return CipReply::success(request);
        case cip::GetAttributeSingle:
            if (attribute == 5) return ByteReply(request, s.autoAddressRecovery ? 1 : 0);
            if (attribute == 0x0D) return ByteReply(request, s.runMode ? 1 : 0);
            if (attribute == 0x0C) {
                // One byte per MAC ID is copied from faultTable. The scanner's own byte is then
                // overwritten with 0 in run mode or ProgramModeByte otherwise. An ownMacId of 64
                // or more leaves the table as copied.
                QByteArray table(SimScanner::Nodes, '\0');
                for (int mac = 0; mac < SimScanner::Nodes; ++mac)
                    table[mac] = static_cast<char>(s.faultTable[mac]);
                if (ownMacId < SimScanner::Nodes)
                    table[ownMacId] = static_cast<char>(s.runMode ? 0 : ProgramModeByte);
                return CipReply::success(request, table);
            }
            return CipReply::error(cip::AttributeNotSupported);
        case cip::SetAttributeSingle:
            if (attribute == 5) {
                if (auto error = CheckSingleByte(request)) return *error;
                // Only 0 and 1 are accepted; a 2 answers InvalidAttributeValue and leaves the flag
                // unchanged.
                if (static_cast<std::uint8_t>(request.data[0]) > 1)
                    return CipReply::error(cip::InvalidAttributeValue);
                s.autoAddressRecovery = request.data[0] == 1;
                return CipReply::success(request);
            }
            // Run mode and the status table can be read but not set; any other attribute is
            // unknown.
            return attribute == 0x0C || attribute == 0x0D
                       ? CipReply::error(cip::AttributeNotSettable)
                       : CipReply::error(cip::AttributeNotSupported);
        default:
            return CipReply::error(cip::ServiceNotSupported);
    }
}

CipReply HandleScanList(SimScanner& s, const CipRequest& request)
{
    if (request.instance == 0) {
        if (request.service == CloseScanList) return CipReply::success(request);
        return CipReply::error(cip::ServiceNotSupported);
    }
    // Instance 0 was handled above, so node ends up in 0..63; for example, instance 6 addresses
    // MAC ID 5.
    if (request.instance > SimScanner::Nodes) return CipReply::error(cip::ObjectDoesNotExist);
    const int node = request.instance - 1;
    const int attribute = request.attribute.value_or(0);
    const bool isWrite =
        request.service == cip::SetAttributesAll || request.service == cip::SetAttributeSingle;
    // The mode check comes before the service switch, so both set services are refused in run mode
    // whatever their data.
    if (isWrite && s.runMode) return CipReply::error(cip::DeviceStateConflict);
    switch (request.service) {
        case cip::GetAttributesAll:
            return CipReply::success(request, s.scanList[node]);
        case cip::SetAttributesAll:
            // The record written carries one byte more than the record read; the scanner keeps the
            // common part.
            if (request.data.size() != SimScanner::ScanRecordSize + 1)
                return CipReply::error(request.data.size() <= SimScanner::ScanRecordSize
                                           ? cip::NotEnoughData
                                           : cip::TooMuchData);
            // A 101-byte write stores bytes 0..99. A 100-byte write, the size of a read record,
            // answers NotEnoughData; a write of 102 bytes or more answers TooMuchData.
            s.scanList[node] = request.data.left(SimScanner::ScanRecordSize);
            return CipReply::success(request);
        case cip::GetAttributeSingle:
            if (attribute == 0x17) return ByteReply(request, s.addressRecovery[node] ? 1 : 0);
            if (attribute == 0x18) return ByteReply(request, s.quickConnect[node] ? 1 : 0);
            return CipReply::error(cip::AttributeNotSupported);
        case cip::SetAttributeSingle: {
            if (attribute != 0x17 && attribute != 0x18)
                return CipReply::error(cip::AttributeNotSupported);
            if (auto error = CheckSingleByte(request)) return *error;
            const auto value = static_cast<std::uint8_t>(request.data[0]);
            // The value is stored as a bool in whichever of the two arrays the attribute selects.
            if (value > 1) return CipReply::error(cip::InvalidAttributeValue);
            (attribute == 0x17 ? s.addressRecovery : s.quickConnect)[node] = value == 1;
            return CipReply::success(request);
        }
        default:
            return CipReply::error(cip::ServiceNotSupported);
    }
}

CipReply HandleAdrClass(SimScanner& s, const CipRequest& request)
{
    QByteArray out;
    switch (request.service) {
        // Reset clears every node's recovery setting and all records, which frees the whole ADR
        // space; nothing here checks runMode.
        case cip::Reset:
            for (int node = 0; node < SimScanner::Nodes; ++node) {
                s.configRecovery[node] = 0;
                s.adrRecords[node].clear();
            }
            return CipReply::success(request);
        case cip::Save:
            return CipReply::success(request);
        case cip::GetAttributeSingle:
            // Attribute 8 reports the total ADR space and 9 the space in use, each as a 16-bit
            // value.
            if (request.attribute == 8)
                AppendUint16(out, s.adrSpaceTotal);
            else if (request.attribute == 9)
                AppendUint16(out, s.adrSpaceUsed());
            else
                return CipReply::error(cip::AttributeNotSupported);
            return CipReply::success(request, out);
        default:
            return CipReply::error(cip::ServiceNotSupported);
    }
}

CipReply HandleAdrMember(SimScanner& s, int node, const CipRequest& request)
{
    if (request.data.size() < 2) return CipReply::error(cip::NotEnoughData);
    // The member number is the first two data bytes, low byte first; for example, 03 00 is member
    // 3.
    const auto member = static_cast<std::uint16_t>(static_cast<std::uint8_t>(request.data[0]) |
                                                   static_cast<std::uint8_t>(request.data[1]) << 8);
    QList<QByteArray>& records = s.adrRecords[node];
    QByteArray out;
    if (request.service == cip::GetMember) {
        if (request.data.size() > 2) return CipReply::error(cip::TooMuchData);
        // With three records stored, this answers 3.
        if (member == MemberCount) {
            AppendUint16(out, static_cast<std::uint16_t>(records.size()));
            return CipReply::success(request, out);
        }
        if (member < 1 || member > records.size()) return CipReply::error(cip::ObjectDoesNotExist);
        return CipReply::success(request, records[member - 1]);
    }
    // Set member: the member number, then the record; members are filled in order from 1.
    const QByteArray record = request.data.mid(2);
    if (record.isEmpty()) return CipReply::error(cip::NotEnoughData);
    // A write may replace an existing member or append exactly the next one. With 2 records,
    // members 1..3 are accepted and 4 answers InvalidParameter, so the list never has gaps.
    if (member < 1 || member > records.size() + 1) return CipReply::error(cip::InvalidParameter);
    const qsizetype replaced = member <= records.size() ? records[member - 1].size() : 0;
    // The check counts the new record minus the one it replaces. With used 8000 and total 8192,
    // replacing a 100-byte member with 250 bytes gives 8150 and is accepted.
    if (s.adrSpaceUsed() - replaced + record.size() > s.adrSpaceTotal)
        return CipReply::error(cip::ResourceUnavailable);
    if (member <= records.size())
        records[member - 1] = record;
    else
        records.append(record);
    // The reply echoes the member number written.
    AppendUint16(out, member);
    return CipReply::success(request, out);
}

CipReply HandleAdr(SimScanner& s, const CipRequest& request)
{
    if (request.instance == 0) return HandleAdrClass(s, request);
    if (request.instance > SimScanner::Nodes) return CipReply::error(cip::ObjectDoesNotExist);
    const int node = request.instance - 1;
    const int attribute = request.attribute.value_or(0);
    // Get services stay available in run mode; only SetAttributeSingle and SetMember are blocked.
    if (s.runMode &&
        (request.service == cip::SetAttributeSingle || request.service == cip::SetMember))
        return CipReply::error(cip::DeviceStateConflict);
    // Only member services on attribute 4 reach the member handler; any other service on attribute
    // 4 ends in ServiceNotSupported below.
    if (attribute == 4 && (request.service == cip::GetMember || request.service == cip::SetMember))
        return HandleAdrMember(s, node, request);
    if (attribute != 2 && attribute != 4) return CipReply::error(cip::AttributeNotSupported);
    if (request.service == cip::GetAttributeSingle && attribute == 2)
        return ByteReply(request, s.configRecovery[node]);
    if (request.service == cip::SetAttributeSingle && attribute == 2) {
        if (auto error = CheckSingleByte(request)) return *error;
        const auto value = static_cast<std::uint8_t>(request.data[0]);
        // Values 0..2 are accepted, but 2 is refused when refuseRecoveryTwo is set.
        if (value > 2 || (value == 2 && s.refuseRecoveryTwo))
            return CipReply::error(cip::InvalidAttributeValue);
        s.configRecovery[node] = value;
        return CipReply::success(request);
    }
    return CipReply::error(cip::ServiceNotSupported);
}

}  // namespace

SimScanner::SimScanner()
{
    // Every record starts as 100 zero bytes before the per-node fields are set.
    scanList.fill(QByteArray(ScanRecordSize, '\0'));
    for (int node = 0; node < Nodes; ++node) {
        scanList[node][2] = static_cast<char>(node);  // each entry names its own MAC ID
        // The connection code of an empty entry says "no strobe, no poll": a code of 0 would
        // mean strobed.
        scanList[node][9] = NoConnectionCode;
    }
}

std::uint16_t SimScanner::adrSpaceUsed() const
{
    qsizetype used = 0;
    for (const auto& records : adrRecords)
        for (const auto& record : records) used += record.size();
    // The sum covers every node's records. It is clamped so the 16-bit result cannot wrap; a total
    // of 70000 reads as 65535.
    return static_cast<std::uint16_t>(std::min<qsizetype>(used, 0xFFFF));
}

CipReply HandleScannerRequest(SimScanner& scanner, std::uint8_t ownMacId, const CipRequest& request)
{
    // Any class other than these three answers PathDestinationUnknown.
    switch (request.classId) {
        case 0x90:
            return HandleSettings(scanner, ownMacId, request);
        case 0x91:
            return HandleScanList(scanner, request);
        case 0x8F:
            return HandleAdr(scanner, request);
        default:
            return CipReply::error(cip::PathDestinationUnknown);
    }
}

}  // namespace corvix::sim
