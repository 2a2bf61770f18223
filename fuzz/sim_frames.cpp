// Feeds arbitrary bytes to the simulator's receivers: the serial adapter's framing and commands,
// an EtherNet/IP session's stream and the bridge's message router parser.

#include "core/EnipSession.h"
#include "core/SerialAdapter.h"

#include <cstddef>
#include <cstdint>

using namespace corvix::sim;

namespace {

// Builds a network of two nodes: MAC ID 5 with one parameter (instance 1, two zero bytes, one enum
// string) listed in one group, and MAC ID 0 holding a scanner. Requests in the input can then
// reach both a parameter and a scanner.
SimNetwork MakeNetwork()
{
    SimNetwork network;
    SimNode node;
    node.macId = 5;
    SimParameter p;
    p.instance = 1;
    p.value = QByteArray(2, '\0');
    p.enumStrings = {QStringLiteral("A")};
    node.parameters.parameters = {p};
    node.parameters.groups = {SimGroup{QStringLiteral("G"), {1}}};
    network.addNode(node);
    SimNode scanner;
    scanner.macId = 0;
    scanner.scanner.emplace();
    network.addNode(scanner);
    return network;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Each run builds its own network, so what one input changes cannot reach the next.
    SimNetwork network = MakeNetwork();

    SerialAdapter adapter(network);
    adapter.receive(QByteArray::fromHex("0203073F02"), 0);  // online, so requests are served
    adapter.receive(bytes, 1);
    // Both calls get times far later than the receive at time 1, so work the input left waiting on
    // time is also driven.
    adapter.tick(2'000'000);
    adapter.takeDue(120'000'000);

    const BridgeConfig config = BridgeConfig::standard();
    EnipSession session(config, network, 1);
    // The session gets its fixed opening bytes at time 0 before the input arrives at time 1, as
    // the serial adapter does above.
    session.receive(QByteArray::fromHex("650004000000000000000000000000000000000000000000"
                                        "01000000"),
                    0);
    session.receive(bytes, 1);
    session.takeDue(120'000'000);

    // The same bytes also go straight to the message router parser, without any session framing.
    HandleMessageRouterRequest(config, network, bytes);
    return 0;
}
