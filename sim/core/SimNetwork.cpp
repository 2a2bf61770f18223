#include "core/SimNetwork.h"

namespace corvix::sim {

void SimNetwork::addNode(SimNode node)
{
    const auto mac = node.macId;
    nodes_.insert_or_assign(mac, std::move(node));
}

bool SimNetwork::removeNode(std::uint8_t macId)
{
    return nodes_.erase(macId) > 0;
}

SimNode* SimNetwork::node(std::uint8_t macId)
{
    auto it = nodes_.find(macId);
    return it == nodes_.end() ? nullptr : &it->second;
}

namespace {

// Scanner node status codes a scanner reports for the slaves of its scan list.
constexpr std::uint8_t StoppedCommunicating = 72;
constexpr std::uint8_t KeyMismatch = 73;

std::uint16_t RecordUint16(const QByteArray& record, int at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[at]) |
                                      static_cast<std::uint8_t>(record[at + 1]) << 8);
}

bool IsStatusTableRead(const CipRequest& request)
{
    return request.service == cip::GetAttributeSingle && request.classId == 0x90 &&
           request.instance == 1 && request.attribute == 0x0C;
}

}  // namespace

void SimNetwork::addLiveFaults(QByteArray& table, const SimScanner& scanner) const
{
    // Active scan-list records: byte 0 active, byte 2 the slave's MAC ID, then the vendor,
    // device type and product code keys (0 = not checked).
    for (const QByteArray& record : scanner.scanList) {
        if (record.size() < 9 || record[0] == 0) continue;
        const auto mac = static_cast<std::uint8_t>(record[2]);
        if (mac >= table.size()) continue;
        const auto found = nodes_.find(mac);
        std::uint8_t code = 0;
        if (found == nodes_.end() || faultsOf(mac).dropReplies) {
            code = StoppedCommunicating;
        } else {
            const SimIdentity& id = found->second.identity;
            const std::uint16_t keys[] = {RecordUint16(record, 3), RecordUint16(record, 5),
                                          RecordUint16(record, 7)};
            const std::uint16_t actual[] = {id.vendorId, id.deviceType, id.productCode};
            for (int i = 0; i < 3; ++i) {
                if (keys[i] != 0 && keys[i] != actual[i]) code = KeyMismatch;
            }
        }
        if (code != 0 && table[mac] == 0) table[mac] = static_cast<char>(code);
    }
}

const NodeFaults& SimNetwork::faultsOf(std::uint8_t macId) const
{
    auto it = nodeFaults.find(macId);
    return it == nodeFaults.end() ? networkFaults : it->second;
}

SimNetwork::Result SimNetwork::request(std::uint8_t macId, const CipRequest& request)
{
    SimNode* target = node(macId);
    const NodeFaults& faults = faultsOf(macId);
    // Finding out that no node answers takes time too (the bridge's own time-out).
    if (!target) return {Outcome::NoNode, {}, faults.delayMs};
    if (faults.dropReplies) return {Outcome::Dropped, {}, 0};
    if (faults.errorStatus)
        return {Outcome::Replied, CipReply::error(*faults.errorStatus), faults.delayMs};

    Result result{Outcome::Replied, target->handle(request), faults.delayMs};
    // A scanner's status table also tells which of its slaves are silent, gone or not the
    // device the scan list expects, as they are now.
    if (target->scanner && IsStatusTableRead(request) && !result.reply.isError())
        addLiveFaults(result.reply.data, *target->scanner);
    if (target->requestedMacId) {
        const std::uint8_t newMac = *target->requestedMacId;
        target->requestedMacId.reset();
        if (newMac != macId) {
            if (nodes_.count(newMac)) {
                // A second node at that address would fail its duplicate MAC ID check and stay
                // off the bus; the simulated node refuses the change instead.
                result.reply = CipReply::error(cip::DeviceStateConflict);
            } else {
                SimNode moved = std::move(*target);
                nodes_.erase(macId);
                moved.macId = newMac;
                nodes_.insert_or_assign(newMac, std::move(moved));
            }
        }
    }
    return result;
}

std::uint16_t SimNetwork::adapterStatus(std::uint8_t adapterMacId) const
{
    if (statusOverride) return *statusOverride;
    return nodes_.count(adapterMacId) ? status::DuplicateMac : status::Online;
}

}  // namespace corvix::sim
