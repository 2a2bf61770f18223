// The ADR page's list and the edits of its check boxes, on a configuration without windows.
#include "device/DeviceNetDevice.h"
#include "scanner/AdrView.h"
#include "scanner/DevScannerCfg.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Records of 6 path bytes and count data bytes each: 16 bytes for 2 data bytes, 14 for 1.
TADRNodeRecord nodeOf(bool configuration, bool address, QList<int> dataSizes)
{
    // The third field is the number of parameter records, so it always matches the length of
    // Parameters once the loop below has filled it.
    TADRNodeRecord node{configuration, address, uint16_t(dataSizes.size()), {}};
    uint16_t sequence = 0;
    for (const int size : dataSizes) {
        // Sequence numbers start at 1. Each record gets 6 path bytes of spaces and a zeroed data
        // block of the requested size, so only the sizes and the two flags differ between nodes.
        node.Parameters.append(
            {++sequence, 0x10, 6, QByteArray(6, '\x20'), uint16_t(size), QByteArray(size, '\0')});
    }
    return node;
}

// A node is listed when it is active in the scan list or has ADR records, and nodes with records
// but no device are marked as removed. Nodes 9 and 30 are both inactive, but only 9 has records,
// so 30 never appears.
TEST(AdrView, ListsScannedNodesAndRecoveryNodesByMacId)
{
    TDevScannerCfgClass cfg(nullptr, {});
    const auto scanner = TDeviceNetDevice::CreateWithoutEds(nullptr, 0, 1, 12, 1, 1);
    const auto drive = TDeviceNetDevice::CreateWithoutEds(nullptr, 5, 1, 2, 3, 1);
    const auto valve = TDeviceNetDevice::CreateWithoutEds(nullptr, 9, 1, 2, 4, 1);
    const auto idle = TDeviceNetDevice::CreateWithoutEds(nullptr, 30, 1, 2, 4, 1);
    drive->Name = QStringLiteral("Drive");
    // The valve has only a product name, and its caption is expected to show it.
    valve->ProductName = QStringLiteral("Valve");
    idle->Name = QStringLiteral("Not scanned");
    cfg.ScanList[0].Active = 1;  // the scanner's own entry is never listed
    cfg.ScanList[5].Active = 1;
    // Connection flags alone do not make the entry active; node 9 is listed only because it has
    // ADR records.
    cfg.ScanList[9].ConnectionFlags = 0x02;
    cfg.AdrData.Nodes[5] = nodeOf(true, true, {2, 1});
    cfg.AdrData.Nodes[9] = nodeOf(false, true, {2});  // records, but recovery off
    // With configuration recovery but no address recovery, the ADR column reads "Configuration"
    // rather than "Both".
    cfg.AdrData.Nodes[12] = nodeOf(true, false, {2});
    // A node with no records shows "-" for its bytes, not 0.
    cfg.AdrData.Nodes[20] = nodeOf(true, true, {});

    const QList<TAdrViewItem> items =
        BuildAdrView(cfg, 0, {scanner.get(), drive.get(), valve.get(), idle.get()});

    struct Row {
        int macId;
        const char* caption;
        const char* adr;
        const char* bytes;
        bool removed;
    } const rows[] = {
        {5, "5, Drive", "Both", "30", false},
        {9, "9, Valve", "-", "16", false},
        {12, "12, Removed from Configuration", "Configuration", "16", true},
        {20, "20, Removed from Configuration", "-", "-", true},
    };
    // The rows come back ordered by MAC ID: 5, 9, 12, 20.
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].caption);
        EXPECT_EQ(items[i].MacId, rows[i].macId);
        EXPECT_EQ(items[i].Caption, QLatin1String(rows[i].caption));
        EXPECT_EQ(items[i].Adr, QLatin1String(rows[i].adr));
        EXPECT_EQ(items[i].Bytes, QLatin1String(rows[i].bytes));
        // Nodes 12 and 20 have no device in the list passed in, so their items carry a null
        // Device.
        EXPECT_EQ(items[i].Device == nullptr, rows[i].removed);
    }
}

TEST(AdrView, ConfigurationRecoveryMovesTheUsedSpaceAndMakesItAnEstimate)
{
    TDevScannerCfgClass cfg(nullptr, {});
    cfg.AdrData.AdrSpaceUsed = 100;
    cfg.AdrData.Nodes[3] = nodeOf(true, true, {2, 2, 1});  // 16 + 16 + 14 = 46
    cfg.AdrData.Nodes[4] = nodeOf(false, false, {1});      // 14
    cfg.AdrData.Nodes[6] = nodeOf(true, true, {2, 2, 2});  // 48

    // Turning off node 3 and on node 4; node 6 is already on and does not count.
    SetAdrConfigurationRecovery(cfg, {3, 6}, false);
    // Both nodes had configuration recovery on, so both sizes are taken off: 100 - 46 - 48 = 6.
    EXPECT_EQ(cfg.AdrData.AdrSpaceUsed, 100 - 46 - 48);
    // Turning configuration recovery off also turns address recovery off.
    EXPECT_FALSE(cfg.AdrData.Nodes[3].AddressRecovery);
    EXPECT_TRUE(cfg.AdrData.UsedIsEstimate);
    EXPECT_FALSE(cfg.Saved);
    // An estimate is shown with the suffix " est".
    EXPECT_EQ(AdrSpaceText(cfg.AdrData.AdrSpaceUsed, true), QStringLiteral("6 est"));

    SetAdrConfigurationRecovery(cfg, {4, 6, 3}, true);
    // From 6, the space of all three nodes is added back: 6 + 14 + 48 + 46 = 114.
    EXPECT_EQ(cfg.AdrData.AdrSpaceUsed, 6 + 14 + 48 + 46);
    EXPECT_FALSE(cfg.AdrData.Nodes[3].AddressRecovery);  // not turned back on

    // What cannot be taken away is not: the estimate stays at 0.
    cfg.AdrData.AdrSpaceUsed = 10;
    SetAdrConfigurationRecovery(cfg, {3}, false);
    // 10 - 46 would be negative, so the used space is clamped at 0.
    EXPECT_EQ(cfg.AdrData.AdrSpaceUsed, 0);
    EXPECT_EQ(AdrSpaceText(4000, false), QStringLiteral("4000"));
}

TEST(AdrView, AddressRecoveryOfTheSelectedNodesAndTheScannerSwitch)
{
    TDevScannerCfgClass cfg(nullptr, {});
    // MAC IDs 64 and -1 are outside the node table and must be passed over without effect.
    SetAdrAddressRecovery(cfg, {1, 63, 64, -1}, true);
    EXPECT_TRUE(cfg.AdrData.Nodes[1].AddressRecovery);
    EXPECT_TRUE(cfg.AdrData.Nodes[63].AddressRecovery);
    EXPECT_FALSE(cfg.AdrData.Nodes[2].AddressRecovery);
    EXPECT_FALSE(cfg.Saved);
    // Saved is set again so the scanner switch is shown to clear it on its own.
    cfg.Saved = true;
    SetAdrAutoAddressRecovery(cfg, true);
    EXPECT_TRUE(cfg.AdrData.AutoAddressRecovery);
    EXPECT_FALSE(cfg.Saved);
}

}  // namespace
