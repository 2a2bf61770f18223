// The lists of the scan list page: which nodes are available and added, their captions and
// marks, nodes another scanner owns, and the identity-key check with its three answers.
#include "device/DeviceNetDevice.h"
#include "scanner/ScanListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvix {
namespace {

// A network of a scanner at MAC ID 0, a second scanner at 1 and three nodes at 5, 7 and 12.
class ScanListViewTest : public ::testing::Test {
protected:
    // The two scanners go in first so that devices[0] is the scanner under test and devices[1] the
    // other one, which is what scanner(), cfg() and otherCfg() index. The three nodes follow at
    // indexes 2 to 4.
    void SetUp() override
    {
        for (int macId : {0, 1}) {
            auto scanner = TDeviceNetDevice::CreateWithoutEds(nullptr, macId, 1, 12, 100, 1);
            scanner->ProductName = QStringLiteral("Scanner");
            // Only the scanners get a ScannerConfig. cfg() and otherCfg() dereference it
            // unchecked, so they are used only on devices 0 and 1.
            scanner->ScannerConfig = std::make_unique<TDevScannerCfgClass>(scanner.get(), "");
            devices.push_back(std::move(scanner));
        }
        const struct {
            int macId, productType, productCode;
            const char* name;
        } nodes[] = {{5, 2, 20, "Drive"}, {7, 7, 70, "I/O block"}, {12, 6, 60, "Flow Sensor"}};
        for (const auto& node : nodes) {
            auto device = TDeviceNetDevice::CreateWithoutEds(nullptr, node.macId, 1,
                                                             node.productType, node.productCode, 1);
            device->ProductName = QString::fromLatin1(node.name);
            devices.push_back(std::move(device));
        }
    }

    TDeviceNetDevice& scanner() { return *devices[0]; }
    TDevScannerCfgClass& cfg() { return *scanner().ScannerConfig; }
    TDevScannerCfgClass& otherCfg() { return *devices[1]->ScannerConfig; }
    // The list holds raw pointers into devices, so it must be rebuilt after every devices.clear()
    // and SetUp(); each call site does that by calling network() again.
    QList<TDeviceNetDevice*> network()
    {
        QList<TDeviceNetDevice*> list;
        for (auto& device : devices) {
            list.append(device.get());
        }
        return list;
    }
    // Puts macId into a scan list, polled, with the keys of the product given.
    static TScanListEntry& Poll(TDevScannerCfgClass& cfg, int macId, uint16_t productType = 0,
                                uint16_t productCode = 0)
    {
        // FindEntryByMacId is treated as 1-based, hence the -1. The tests expect it to yield a
        // slot even for a MAC ID not yet in the list, such as 40 or a node re-added after Remove.
        TScanListEntry& entry = cfg.ScanList[cfg.FindEntryByMacId(macId) - 1];
        entry.MacId = uint8_t(macId);
        entry.Active = 1;
        entry.ConnectionFlags = ScanListPolled;
        // A poll receive size of 2 gives the entry input data. This is what makes HasIo true
        // unless a case zeroes it or switches the connection type.
        entry.PollRxSize = 2;
        // With no product type all three keys stay 0. The key-check test overwrites VendorKey
        // afterwards with its own value.
        entry.VendorKey = productType ? 1 : 0;
        entry.ProductTypeKey = productType;
        entry.ProductCodeKey = productCode;
        return entry;
    }
    // Appending " [mark]" lets one string comparison check both the caption and the shared-inputs
    // mark of every item.
    static QStringList Captions(const QList<TScanListViewItem>& items)
    {
        QStringList captions;
        for (const TScanListViewItem& item : items) {
            captions.append(item.Caption +
                            (item.SharedInputsMark ? QStringLiteral(" [mark]") : ""));
        }
        return captions;
    }

    std::vector<std::unique_ptr<TDeviceNetDevice>> devices;
};

TEST_F(ScanListViewTest, SplitsTheNetworkIntoAvailableAndAddedNodes)
{
    // Nodes 7 and 12 are added and node 5 belongs to the other scanner, so only the two scanners
    // remain available. The scanner under test appears with "( Slave Mode )" in its caption.
    Poll(cfg(), 7);
    // Entry 40 has no device in the network, so its caption becomes "Removed from Configuration"
    // instead of a product name.
    Poll(cfg(), 40);  // a node no longer in the network
    Poll(cfg(), 12).EntryFlags = ScanListSharedInputs;
    Poll(otherCfg(), 5);

    const TScanListView view = BuildScanListView(scanner(), network());
    EXPECT_EQ(Captions(view.Available), (QStringList{"0, Scanner ( Slave Mode )", "1, Scanner"}))
        << "the node owned by the other scanner is not offered to a scanner without shared inputs";
    EXPECT_EQ(Captions(view.Added),
              (QStringList{"7, I/O block", "12, Flow Sensor ( Shared inputs ) [mark]",
                           "40, Removed from Configuration"}));
    // Added is ordered by MAC ID (7, 12, 40), so index 2 is the entry for 40.
    EXPECT_TRUE(view.Added[2].RemovedFromConfiguration());
    EXPECT_TRUE(view.HasIo);

    // Once the scanner supports shared inputs, the other scanner's node 5 is offered with the
    // capitalised "( Shared Inputs )" caption and the mark. Added entries use "( Shared inputs )".
    cfg().SharedInputs = true;
    EXPECT_EQ(Captions(BuildScanListView(scanner(), network()).Available),
              (QStringList{"0, Scanner ( Slave Mode )", "1, Scanner",
                           "5, Drive ( Shared Inputs ) [mark]"}));
    // Node 5 is polled by otherCfg(). It counts as held by another scanner from the first
    // scanner's view, but not from the view of the scanner that polls it.
    EXPECT_TRUE(HeldByAnotherScanner(scanner(), network(), 5));
    EXPECT_FALSE(HeldByAnotherScanner(*devices[1], network(), 5)) << "its own node";
}

// HasIo looks at the receive size of the connection type actually chosen. In the change-of-state
// case the PollRxSize of 2 left by Poll does not count, because the CosRxSize stays 0.
TEST_F(ScanListViewTest, AnyNodeWithDataMakesTheScanRateMatter)
{
    struct Case {
        const char* name;
        std::function<void(TDevScannerCfgClass&)> setUp;
        bool hasIo;
    } const cases[] = {
        {"empty scan list", [](TDevScannerCfgClass&) {}, false},
        {"polled with input data", [](TDevScannerCfgClass& c) { Poll(c, 5); }, true},
        {"polled without sizes", [](TDevScannerCfgClass& c) { Poll(c, 5).PollRxSize = 0; }, false},
        {"strobed with input data",
         [](TDevScannerCfgClass& c) {
             TScanListEntry& e = Poll(c, 5);
             // The strobed case needs its own StrobeRxSize. The poll size alone would not count
             // once the flags say bit-strobed.
             e.ConnectionFlags = ScanListBitStrobed, e.StrobeRxSize = 1;
         },
         true},
        {"change of state only",
         [](TDevScannerCfgClass& c) { Poll(c, 5).ConnectionFlags = ScanListChangeOfState; }, false},
        {"a node with data before one without",
         [](TDevScannerCfgClass& c) {
             Poll(c, 5);
             // An entry without data does not clear the HasIo that an earlier entry with data has
             // already set.
             Poll(c, 12).PollRxSize = 0;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the scanner's configuration, so the devices are rebuilt. Without
        // clear() SetUp would append, and devices[0] would still be the scanner the previous case
        // changed.
        devices.clear();
        SetUp();
        c.setUp(cfg());
        EXPECT_EQ(BuildScanListView(scanner(), network()).HasIo, c.hasIo);
    }
}

// Node 12 is the Flow Sensor, created with product type 6 and code 60; the Update case shows its
// vendor as 1. A product type key of 0 or a vendor key of 0 is not compared. Only a real
// difference calls the resolver, and its answer keeps, overwrites or removes the entry.
TEST_F(ScanListViewTest, KeyCheckAsksAboutChangedDevicesOnly)
{
    struct Case {
        const char* name;
        uint16_t productType, productCode, vendorKey;
        KeyMismatchChoice answer;
        bool asked;
        bool stillAdded;
        // Vendor, product type and product code keys of entry 12 after the check, in that order.
        // All three read 0 once Remove has cleared the entry.
        uint16_t keysAfter[3];
    } const cases[] = {
        {"matching keys", 6, 60, 1, KeyMismatchChoice::Remove, false, true, {1, 6, 60}},
        {"product type key 0 is never checked",
         0,
         99,
         1,
         KeyMismatchChoice::Remove,
         false,
         true,
         {1, 0, 99}},
        {"Ignore keeps both", 6, 61, 1, KeyMismatchChoice::Ignore, true, true, {1, 6, 61}},
        {"Update takes the device's identity",
         9,
         61,
         3,
         KeyMismatchChoice::Update,
         true,
         true,
         {1, 6, 60}},
        {"Update leaves an unchecked vendor unchecked",
         9,
         61,
         0,
         KeyMismatchChoice::Update,
         true,
         true,
         {0, 6, 60}},
        {"an unchecked vendor is no mismatch",
         6,
         60,
         0,
         KeyMismatchChoice::Remove,
         false,
         true,
         {0, 6, 60}},
        {"Remove takes the node out", 6, 61, 1, KeyMismatchChoice::Remove, true, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        SetUp();
        TScanListEntry& entry = Poll(cfg(), 12, c.productType, c.productCode);
        entry.VendorKey = c.vendorKey;
        // NotSynchronized is cleared first so that the check further down sees only what the
        // answer did. Update and Remove set it; Ignore or no question leaves it false.
        cfg().NotSynchronized = false;
        QList<TKeyMismatch> asked;
        const TScanListView view =
            BuildScanListView(scanner(), network(), [&](const TKeyMismatch& mismatch) {
                asked.append(mismatch);
                return c.answer;
            });
        EXPECT_EQ(asked.size(), c.asked ? 1 : 0);
        if (!asked.isEmpty()) {
            EXPECT_EQ(KeyMismatchText(asked.first()),
                      QStringLiteral("Verification of node 12 (Flow Sensor) mismatched"));
            // DeviceValues uses the same order as keysAfter, so index 2 is the device's product
            // code, 60.
            EXPECT_EQ(asked.first().DeviceValues[2], 60);
        }
        EXPECT_EQ(cfg().IsInScanList(12), c.stillAdded);
        EXPECT_EQ(view.Added.size(), c.stillAdded ? 1 : 0);
        // Available holds the two scanners, 5 and 7, and also 12 once Remove has taken it out of
        // the scan list. That makes 4 or 5 items.
        EXPECT_EQ(view.Available.size(), c.stillAdded ? 4 : 5);
        const TScanListEntry& after = cfg().ScanList[cfg().FindEntryByMacId(12) - 1];
        EXPECT_EQ(after.VendorKey, c.keysAfter[0]);
        EXPECT_EQ(after.ProductTypeKey, c.keysAfter[1]);
        EXPECT_EQ(after.ProductCodeKey, c.keysAfter[2]);
        EXPECT_EQ(cfg().NotSynchronized, c.answer != KeyMismatchChoice::Ignore && c.asked);
        // Without a resolver the lists are built without asking or changing anything.
        Poll(cfg(), 12, 9, 99);
        // Re-adding 12 with mismatching keys (9 and 99) and giving no resolver must leave the
        // entry added. This holds even after a Remove case.
        EXPECT_EQ(BuildScanListView(scanner(), network()).Added.size(), 1);
    }
}

TEST(KeyMismatchText, LongNamesAreCut)
{
    TKeyMismatch mismatch;
    mismatch.MacId = 3;
    // Exactly 25 characters are kept whole, as the first expectation shows. The 26-character name
    // below is shortened and ends in "...".
    mismatch.NodeName = QStringLiteral("A name of exactly 25 char");
    EXPECT_EQ(KeyMismatchText(mismatch),
              QStringLiteral("Verification of node 3 (A name of exactly 25 char) mismatched"));
    mismatch.NodeName = QStringLiteral("A name of twenty-six chars");
    EXPECT_EQ(KeyMismatchText(mismatch),
              QStringLiteral("Verification of node 3 (A name of twenty...) mismatched"));
}

}  // namespace
}  // namespace corvix
