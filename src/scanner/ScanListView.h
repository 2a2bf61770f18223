#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace corvix {

class TDeviceNetDevice;

// One node as the two lists of the scan list page show it.
struct TScanListViewItem {
    int MacId = 0;
    // "5, PowerFlex 70", with " ( Slave Mode )" or " ( Shared inputs )" where they apply, or
    // "12, Removed from Configuration" for an entry whose node is no longer in the network.
    QString Caption;
    // The network's device; nullptr for a removed node.
    const TDeviceNetDevice* Device = nullptr;
    // Drawn with the shared-inputs mark over its icon.
    bool SharedInputsMark = false;

    bool RemovedFromConfiguration() const { return Device == nullptr; }
};

// The page's two lists: the network's nodes the scanner does not scan, and those it does.
struct TScanListView {
    QList<TScanListViewItem> Available;
    QList<TScanListViewItem> Added;
    // A node in the scan list exchanges I/O data: a polled connection with a size, or a strobed
    // one with an input size. It decides whether a download warns about the scan rate.
    bool HasIo = false;
};

// "5, PowerFlex 70": the MAC ID and the device's name, or its product name when it has none.
QString NodeCaption(const TDeviceNetDevice& device);
// "12, Removed from Configuration": a node a scanner holds where the network has no device.
QString RemovedNodeCaption(int macId);

// A scan-list entry whose identity keys differ from the device now at its MAC ID.
struct TKeyMismatch {
    int MacId = 0;
    QString NodeName;            // the device's name, or its product name when it has none
    uint16_t EntryKeys[3] = {};  // vendor ID, product type, product code as the entry holds them
    int DeviceValues[3] = {};    // the same of the device
};

enum class KeyMismatchChoice { Update = 1, Remove = 2, Ignore = 3 };
using KeyMismatchResolver = std::function<KeyMismatchChoice(const TKeyMismatch&)>;

// "Verification of node 12 (Flow Sensor) mismatched"; a name over 25 characters is cut to its
// first 16 and "...".
QString KeyMismatchText(const TKeyMismatch& mismatch);

// Builds the lists of the scan list page of `scanner` (a device with a scanner configuration)
// from the network's devices in their order.
//
// With a resolver the identity keys are checked on the way: every entry that verifies product
// type and product code and no longer matches its device is put to the resolver. Update copies
// the device's identity into the keys, Remove takes the node out of the scan list (it is then
// available again), Ignore leaves both alone. Without a resolver nothing is checked and the
// configuration is not touched.
//
// A node another scanner of the network owns (holds in its scan list without shared inputs) is
// listed as available only when this scanner can share inputs, marked " ( Shared Inputs )".
TScanListView BuildScanListView(TDeviceNetDevice& scanner,
                                const QList<TDeviceNetDevice*>& networkDevices,
                                const KeyMismatchResolver& resolveMismatch = {});

// Whether another scanner of the network owns the node at macId.
bool HeldByAnotherScanner(const TDeviceNetDevice& scanner,
                          const QList<TDeviceNetDevice*>& networkDevices, int macId);

}  // namespace corvix
