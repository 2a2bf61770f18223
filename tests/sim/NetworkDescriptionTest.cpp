/*
 * Checks that network descriptions in JSON become a simulated network and bridge, and that bad
 * input is refused with an error naming the entry at fault. Checks also that text control commands
 * change fault injection on a running network. Descriptions come either from the demo file through
 * LoadNetworkDescription or from inline text through ParseNetworkDescription; both hand back a
 * SimDescription holding the network and the bridge settings. Every failure is expected to be a
 * ConversionError, whose message is searched for a fragment.
 */
#include "SimFixtures.h"
#include "base/CorvixError.h"
#include "core/ControlCommand.h"
#include "core/NetworkDescription.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::sim::test;

namespace {

TEST(NetworkDescription, DemoNetworkLoads)
{
    const SimDescription description =
        LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json"));
    // A copy is taken so that calling handle, which may change node state, leaves the loaded
    // description as it was.
    SimNetwork network = description.network;
    ASSERT_NE(network.node(5), nullptr);
    ASSERT_NE(network.node(0), nullptr);
    EXPECT_TRUE(network.node(0)->scanner.has_value());
    ASSERT_NE(network.node(7), nullptr);
    ASSERT_NE(network.node(9), nullptr);
    // Initial values from the description override the defaults of the EDS file.
    EXPECT_EQ(network.node(5)->handle(Request(0x0E, 0x0F, 3, 1)).data, Hex("32 00"));
    // Instance 2 is not given a value in the description, so it keeps the value from the EDS,
    // unlike instance 3 above.
    EXPECT_EQ(network.node(5)->handle(Request(0x0E, 0x0F, 2, 1)).data, Hex("00 00"));
    // A write is checked against the parameter's limits. This value is refused with general status
    // 0x09, the same status the node objects tests use for out-of-range values.
    EXPECT_EQ(network.node(5)->handle(Request(0x10, 0x0F, 3, 1, "A1 8C")).generalStatus(), 0x09);
    EXPECT_EQ(network.node(5)->identity.serialNumber, 4660u);
    EXPECT_EQ(network.node(0)->handle(Request(0x0E, 0x91, 6, 0x18)).data, Hex("01"));
    // The demo bridge's own port list is expected to hold two ports.
    EXPECT_EQ(description.bridge.ports.size(), 2);
}

// A module's deviceNetPort is kept on the module and adds no entry to the bridge's ports. The
// single listed port stays the only one.
TEST(NetworkDescription, BridgeWithBackplaneModulesFromItsOwnPortList)
{
    const SimDescription description = ParseNetworkDescription(R"({"bridge":{
        "identity":{"vendorId":1,"deviceType":12,"productCode":256},
        "ports":[{"number":1,"type":"Backplane","name":"Backplane","path":"20 66 24 01"}],
        "modules":[{"slot":2,"identity":{"vendorId":1,"deviceType":12,"productCode":512},
                    "deviceNetPort":2}]}})");
    ASSERT_EQ(description.bridge.modules.size(), 1);
    EXPECT_EQ(description.bridge.modules[0].slot, 2);
    EXPECT_EQ(description.bridge.modules[0].deviceNetPort, std::optional<std::uint16_t>(2));
    EXPECT_EQ(description.bridge.ports.size(), 1);
}

// Each case must throw, and the message must contain the given fragment. Most fragments are the
// JSON path of the offending entry, such as nodes[0].macId or scanList[0].outputs[0].message, so a
// user can find it in a large file. A parse that returns normally is reported with the input that
// was accepted. An exception of any other type is not caught and fails the test.
TEST(NetworkDescription, RejectsBadDescriptionsNamingTheEntry)
{
    struct Case {
        const char* json;
        const char* messagePart;
    };
    const Case cases[] = {
        {"", "not a network description"},
        {"[1]", "expected a JSON object"},
        {R"({"nodes":[{"identity":{"vendorId":1,"deviceType":1,"productCode":1}}]})",
         "\"macId\" is missing"},
        {R"({"nodes":[{"macId":64,"identity":{}}]})", "nodes[0].macId"},
        {R"({"nodes":[{"macId":1.5}]})", "whole number"},
        {R"({"nodes":[{"macId":1,"identity":{"vendorId":70000,"deviceType":1,"productCode":1}}]})",
         "vendorId"},
        {R"({"nodes":[{"macId":1,"identity":{"vendorId":1,"deviceType":1,"productCode":1}},
                      {"macId":1,"identity":{"vendorId":1,"deviceType":1,"productCode":1}}]})",
         "used twice"},
        {R"({"nodes":[{"macId":1,"identity":{"vendorId":1,"deviceType":1,"productCode":1},
                      "scanner":{"settings":"00"}}]})",
         "expected 12 bytes"},
        {R"({"nodes":[{"macId":1,"identity":{"vendorId":1,"deviceType":1,"productCode":1},
                      "scanner":{"faultTable":{"x":1}}}]})",
         "not a MAC ID"},
        {R"({"nodes":[{"macId":1,"eds":"a.eds"}]})", "a.eds not found"},
        {R"({"faults":{"status":"sleepy"}})", "faults.status"},
        {R"({"bridge":{"ports":[{"number":1,"path":"20 66 24"}]}})", "bridge.ports[0].path"},
        {R"({"bridge":{"modules":[{"slot":1}]}})", "bridge.modules[0].identity"},
        {R"({"faults":{"delayMs":-1}})", "faults.delayMs"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":{"5":"00"}}}]})",
         "scanner.scanList: expected a list of entries"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"active":true}]}}]})",
         "scanList[0]: \"macId\" is missing"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5,"poled":{}}]}}]})",
         "scanList[0]: unknown key \"poled\""},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5,"polled":{"rx":4}}]}}]})",
         "scanList[0].polled: unknown key \"rx\""},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5},{"macId":5}]}}]})",
         "scanList[1]: MAC ID 5 has an entry already"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5,"changeOfState":{},"cyclic":{}}]}}]})",
         "exclude each other"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5,"strobed":{"rxBytes":9}}]}}]})",
         "scanList[0].strobed.rxBytes"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5,"inputs":[
                          {"message":"poll","bitOffset":0,"bitLength":0}]}]}}]})",
         "scanList[0].inputs[0].bitLength"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5,"outputs":[
                          {"message":"pol","bitOffset":0,"bitLength":8}]}]}}]})",
         "scanList[0].outputs[0].message"},
        {R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                      "scanner":{"scanList":[{"macId":5,"inputs":[{},{},{},{},{}]}]}}]})",
         "at most 4 mapped messages"},
    };
    // Cases cover empty and non-object input, missing and out-of-range fields, a fractional MAC
    // ID, duplicate MAC IDs inside nodes and inside a scan list, unknown keys, connection types
    // that exclude each other, and five mapped inputs where at most four are allowed.
    for (const Case& c : cases) {
        try {
            ParseNetworkDescription(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ConversionError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.messagePart)))
                << error.message().toStdString() << " / expected " << c.messagePart;
        }
    }
}

// Applies commands in sequence to one network and checks the fields they set, then checks that the
// clear command resets them.
TEST(ControlCommand, ChangesFaultsAtRunTime)
{
    SimNetwork network;
    network.addNode(SmallNode(5));
    ApplyControlCommand(network, QStringLiteral("delay all 20"));
    // The network-wide delay is set first on purpose: node 5's fault record is created from the
    // network's faults, so it inherits the 20 ms delay along with its own dropReplies.
    ApplyControlCommand(network, QStringLiteral("drop 5 on"));
    EXPECT_TRUE(network.nodeFaults[5].dropReplies);
    EXPECT_EQ(network.nodeFaults[5].delayMs, 20) << "a node's faults start from the network's";
    ApplyControlCommand(network, QStringLiteral("error 0x05 0x0C"));
    EXPECT_EQ(network.nodeFaults[5].errorStatus, std::optional<std::uint8_t>(0x0C));
    // The doubled space is accepted, so words may be separated by more than one blank.
    ApplyControlCommand(network, QStringLiteral("status  busoff"));
    EXPECT_EQ(network.adapterStatus(63), status::BusOff);
    ApplyControlCommand(network, QStringLiteral("silent on"));
    ApplyControlCommand(network, QStringLiteral("resource on"));
    EXPECT_TRUE(network.silentAdapter && network.bridgeResourceUnavailable);
    ApplyControlCommand(network, QStringLiteral("clear"));
    EXPECT_TRUE(network.nodeFaults.empty());
    EXPECT_EQ(network.adapterStatus(63), status::Online);
    EXPECT_FALSE(network.silentAdapter);

    // Every malformed command must throw ConversionError. The list covers an empty command, a
    // missing argument, MAC ID 64, a switch value other than on or off, a negative delay, a status
    // of 256 that does not fit a byte, an unknown status name, and an unknown verb.
    for (const char* bad : {"", "drop", "drop 64 on", "drop 5 maybe", "delay 5 -1", "error all 256",
                            "status asleep", "shout"})
        EXPECT_THROW(ApplyControlCommand(network, QString::fromLatin1(bad)), ConversionError)
            << bad;
}

}  // namespace
