#pragma once

#include "core/SimNode.h"

#include <map>

namespace corvix::sim {

// Faults that apply to one node or, as the network default, to every node.
struct NodeFaults {
    bool dropReplies = false;
    int delayMs = 0;
    std::optional<std::uint8_t> errorStatus;  // every request answered with this general status
};

// Faults of the EtherNet/IP bridge itself, apart from the DeviceNet behind it.
struct BridgeFaults {
    // Every connection is closed as soon as it is accepted, as by a bridge out of connections.
    bool rejectConnections = false;
    // Closes the connection that carries this many more requests once it has handled them; then
    // the fault is spent.
    std::optional<int> closeAfterRequests;
    // An Unconnected Send that arrives while the answer to another is still due gets "resource
    // unavailable".
    bool oneRequestAtATime = false;
    // RegisterSession is answered after this many milliseconds; never when empty.
    std::optional<int> registerDelayMs = 0;
};

// Adapter status words of the serial line (the same codes the drivers report).
namespace status {
constexpr std::uint16_t Online = 4;
constexpr std::uint16_t BusOff = 8;
constexpr std::uint16_t DuplicateMac = 16;
constexpr std::uint16_t NoPower = 64;
}  // namespace status

// The simulated bus: up to 64 nodes by MAC ID plus the faults injected into it.
class SimNetwork {
public:
    enum class Outcome { Replied, NoNode, Dropped };
    struct Result {
        Outcome outcome = Outcome::NoNode;
        CipReply reply;
        int delayMs = 0;
    };

    void addNode(SimNode node);
    // False when no node is at macId.
    bool removeNode(std::uint8_t macId);
    SimNode* node(std::uint8_t macId);
    const std::map<std::uint8_t, SimNode>& nodes() const { return nodes_; }

    // Delivers one explicit request to the node at macId, applying the faults. A successful Set
    // of the DeviceNet MAC ID moves the node after its reply.
    Result request(std::uint8_t macId, const CipRequest& request);

    NodeFaults networkFaults;
    std::map<std::uint8_t, NodeFaults> nodeFaults;
    bool silentAdapter = false;
    std::optional<std::uint16_t> statusOverride;  // bus off, no power ... instead of online
    bool bridgeResourceUnavailable = false;
    BridgeFaults bridgeFaults;

    // The status word the serial adapter reports while online at its own MAC ID.
    std::uint16_t adapterStatus(std::uint8_t adapterMacId) const;

private:
    const NodeFaults& faultsOf(std::uint8_t macId) const;
    // Fills the status table's zero bytes of the scanner's active scan-list slaves: 72 for a
    // slave whose replies are dropped or that is not on the bus, 73 for one whose identity
    // differs from its entry's keys.
    void addLiveFaults(QByteArray& table, const SimScanner& scanner) const;

    std::map<std::uint8_t, SimNode> nodes_;
};

}  // namespace corvix::sim
