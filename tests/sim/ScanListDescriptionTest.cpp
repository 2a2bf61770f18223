// The scan list a simulated scanner starts with, from its readable form in the network
// description to the records the scanner answers with; and the demo network's scan list against
// the EDS files of its nodes.
#include "SimFixtures.h"
#include "core/EdsSource.h"
#include "core/NetworkDescription.h"
#include "device/DeviceNetDevice.h"
#include "scanner/ScanListRecords.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::sim::test;

namespace {

// A network of one scanner at MAC ID 0 whose scan list holds the given entry.
SimNetwork ScannerWithEntry(const QByteArray& entry)
{
    return ParseNetworkDescription(
               R"({"nodes":[{"macId":0,"identity":{"vendorId":1,"deviceType":12,"productCode":1},
                   "scanner":{"scanList":[)" +
               entry + "]}}]}")
        .network;
}

TEST(ScanListDescription, EntriesBecomeTheRecordsTheScannerAnswers)
{
    struct Case {
        const char* name;
        int macId;
        QByteArray entry;
        const char* record;
    } const cases[] = {
        {"every field", 12,
         R"({"macId": 12, "active": false,
             "keys": {"vendorId": 258, "deviceType": 7, "productCode": 772},
             "strobed": {"rxBytes": 2, "txBit": true},
             "polled": {"rxBytes": 4, "txBytes": 3, "background": true},
             "changeOfState": {"rxBytes": 5, "txBytes": 6, "heartbeatMs": 500, "ackMs": 20,
                               "inhibitMs": 3},
             "sharedInputs": true,
             "inputs": [{"message": "strobe", "bitOffset": 0, "bitLength": 16},
                        {"message": "poll", "table": 1, "bitOffset": 300, "bitLength": 32}],
             "outputs": [{"message": "changeOfState", "bitOffset": 16, "bitLength": 48}]})",
         "00 00 0C 0201 0700 0403"  // inactive, MAC ID, keys
         "06 01 02 01 04 05 03 06"  // strobed + polled + change of state, background, sizes
         "00 00 000000 1000 0000  01 01 000000 2000 2C01"
         "000000000000000000 000000000000000000"
         "02 00 000000 3000 1000"
         "000000000000000000 000000000000000000 000000000000000000"
         "0000 F401 1400 0300 01 0000"},  // heartbeat, ack, inhibit, shared inputs
        {"cyclic sends at its rate", 0,
         R"({"macId": 0, "cyclic": {"rxBytes": 2, "txBytes": 1, "sendRateMs": 1000, "ackMs": 16}})",
         "01 00 00 0000 0000 0000"
         "0B 00 00 00 00 02 00 01"
         "000000000000000000 000000000000000000 000000000000000000 000000000000000000"
         "000000000000000000 000000000000000000 000000000000000000 000000000000000000"
         "0000 E803 1000 0000 00 0000"},
        {"only a MAC ID: active, no connection", 63, R"({"macId": 63})",
         "01 00 3F 0000 0000 0000"
         "03 00 00 00 00 00 00 00"
         "000000000000000000 000000000000000000 000000000000000000 000000000000000000"
         "000000000000000000 000000000000000000 000000000000000000 000000000000000000"
         "0000 0000 0000 0000 00 0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimNetwork network = ScannerWithEntry(c.entry);
        const CipReply reply =
            network.node(0)->handle(Request(0x01, 0x91, static_cast<std::uint16_t>(c.macId + 1)));
        const QByteArray expected = Hex(c.record);
        ASSERT_EQ(expected.size(), 100);
        EXPECT_EQ(reply.data.toHex(' '), expected.toHex(' '));
    }
}

// The demo scanner scans the demo drive and the I/O block with the poll sizes and identity
// their EDS files give, mapped after the status area its tables reserve and apart from each
// other. The records are read with the program's own decoder: the simulator's encoder and it
// were written apart, so this also checks one against the other.
TEST(ScanListDescription, DemoScanListMatchesItsNodes)
{
    const SimDescription description =
        LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json"));
    SimNetwork network = description.network;
    const EdsSource scannerEds =
        ReadEdsSource(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/Velmora_DNS100_Scanner.eds"));
    const TDevScannerCfgClass& tables = *scannerEds.device->ScannerConfig;

    struct Node {
        int macId;
        const char* eds;
    } const nodes[] = {{5, "example_ac_drive.eds"}, {7, "example_io_block.eds"}};
    QList<std::pair<int, int>> usedInputs;
    QList<std::pair<int, int>> usedOutputs;
    for (const Node& n : nodes) {
        SCOPED_TRACE(n.eds);
        const EdsSource eds =
            ReadEdsSource(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(n.eds));
        const TDeviceNetDevice& device = *eds.device;
        TScanListEntry entry;
        ASSERT_TRUE(DecodeScanListRecord(
            entry, network.node(0)
                       ->handle(Request(0x01, 0x91, static_cast<std::uint16_t>(n.macId + 1)))
                       .data));
        EXPECT_EQ(entry.MacId, n.macId);
        EXPECT_EQ(entry.Active, 1);
        EXPECT_EQ(entry.VendorKey, device.VendorCode);
        EXPECT_EQ(entry.ProductTypeKey, device.ProductType);
        EXPECT_EQ(entry.ProductCodeKey, device.ProductCode);
        EXPECT_EQ(entry.ConnectionFlags, ScanListPolled);
        EXPECT_EQ(entry.PollRxSize, device.PollInputSize);
        EXPECT_EQ(entry.PollTxSize, device.PollOutputSize);

        for (const bool input : {true, false}) {
            const TScanListIoMap& map = input ? entry.InputMap[0] : entry.OutputMap[0];
            const int tableBits =
                (input ? tables.InputTableSizes : tables.OutputTableSizes)[0].toInt() * 8;
            const int reserved =
                (input ? tables.InputReadOnlyBits : tables.OutputReadOnlyBits)[0].toInt();
            EXPECT_EQ(map.MessageType, 1);
            EXPECT_EQ(map.TableIndex, 0);
            EXPECT_EQ(map.BitLength, (input ? device.PollInputSize : device.PollOutputSize) * 8);
            EXPECT_GE(map.BitOffset, reserved);
            EXPECT_LE(map.BitOffset + map.BitLength, tableBits);
            auto& used = input ? usedInputs : usedOutputs;
            for (const auto& [offset, length] : used) {
                EXPECT_TRUE(map.BitOffset >= offset + length ||
                            map.BitOffset + map.BitLength <= offset)
                    << "overlaps another node's data";
            }
            used.append({map.BitOffset, map.BitLength});
        }
    }
}

}  // namespace
