/*
 * Builds the two lists of a scanner's scan list page and, optionally, reconciles stale identity
 * keys on the way. BuildScanListView first lists every network device as available. It then walks
 * the MAC IDs in order and moves each one the scanner scans into the added list, or adds a
 * "removed" item when no device sits at that ID. Last, it drops or marks the available nodes
 * another scanner holds. When a resolver is given, CheckKeys may rewrite or delete scan-list
 * entries, and it marks the configuration unsaved and not synchronized.
 */
#include "scanner/ScanListView.h"

#include "device/DeviceNetDevice.h"
#include "scanner/DevScannerCfg.h"

#include <algorithm>

namespace corvix {

namespace {

// A polled connection counts when either direction has a size; a strobed one only when its input
// size is non-zero. For example, a strobed-only entry with StrobeRxSize 0 gives false.
bool ExchangesIo(const TScanListEntry& entry)
{
    const bool polled = (entry.ConnectionFlags & ScanListPolled) != 0;
    const bool strobed = (entry.ConnectionFlags & ScanListBitStrobed) != 0;
    return (polled && (entry.PollRxSize > 0 || entry.PollTxSize > 0)) ||
           (strobed && entry.StrobeRxSize > 0);
}

// Returns the first device in network order with that MAC ID, or nullptr when none has it.
const TDeviceNetDevice* DeviceOfMacId(const QList<TDeviceNetDevice*>& devices, int macId)
{
    const auto found =
        std::find_if(devices.begin(), devices.end(),
                     [macId](const TDeviceNetDevice* d) { return d->MacId == macId; });
    return found == devices.end() ? nullptr : *found;
}

// Only the keys the entry verifies are compared: a key of 0 tells the scanner not to check
// that value, so a device differing there is no mismatch, and Update leaves it unchecked.
bool KeysMatch(const TKeyMismatch& keys)
{
    for (int i = 0; i < 3; ++i) {
        if (keys.EntryKeys[i] != 0 && keys.EntryKeys[i] != keys.DeviceValues[i]) {
            return false;
        }
    }
    return true;
}

// Puts a changed node to the resolver; false when the node was taken out of the scan list.
bool CheckKeys(TDevScannerCfgClass& cfg, const TDeviceNetDevice& device,
               const KeyMismatchResolver& resolve)
{
    // The lookup's result minus one is used as the index into ScanList; this is only called for
    // MAC IDs the scan list holds.
    TScanListEntry& entry = cfg.ScanList[cfg.FindEntryByMacId(device.MacId) - 1];
    // Entries that do not verify the product are never checked.
    if (entry.ProductTypeKey == 0 || entry.ProductCodeKey == 0) {
        return true;
    }
    TKeyMismatch mismatch;
    mismatch.MacId = device.MacId;
    // An unnamed device falls back to its product name, as NodeCaption does.
    mismatch.NodeName = device.Name.isEmpty() ? device.ProductName : device.Name;
    mismatch.EntryKeys[0] = entry.VendorKey;
    mismatch.EntryKeys[1] = entry.ProductTypeKey;
    mismatch.EntryKeys[2] = entry.ProductCodeKey;
    mismatch.DeviceValues[0] = device.VendorCode;
    mismatch.DeviceValues[1] = device.ProductType;
    mismatch.DeviceValues[2] = device.ProductCode;
    if (KeysMatch(mismatch)) {
        return true;
    }
    // Any of the three choices can follow; only Remove makes the caller skip the node.
    switch (resolve(mismatch)) {
        case KeyMismatchChoice::Update: {
            // Pointers let one loop write back the keys. Only non-zero keys are overwritten, the
            // same ones KeysMatch compared. For example, VendorKey 0 and ProductTypeKey 7 against
            // a device of type 12 end as 0 and 12, and each value is cut to 16 bits.
            uint16_t* keys[3] = {&entry.VendorKey, &entry.ProductTypeKey, &entry.ProductCodeKey};
            for (int i = 0; i < 3; ++i) {
                if (*keys[i] != 0) {
                    *keys[i] = uint16_t(mismatch.DeviceValues[i]);
                }
            }
            // Both flags are set so the changed configuration is seen as needing to be saved and
            // downloaded.
            cfg.Saved = false;
            cfg.NotSynchronized = true;
            return true;
        }
        case KeyMismatchChoice::Remove:
            // Every entry of that MAC ID goes. The node's item is then never moved out of
            // Available, so it shows as available.
            cfg.RemoveEntriesOfMacId(device.MacId);
            cfg.Saved = false;
            cfg.NotSynchronized = true;
            return false;
        // Ignore keeps the old keys, and the node is listed as added as usual.
        case KeyMismatchChoice::Ignore:
            break;
    }
    return true;
}

}  // namespace

// For example, "5, " followed by the name, or the product name when the name is empty.
QString NodeCaption(const TDeviceNetDevice& device)
{
    return QStringLiteral("%1, %2")
        .arg(device.MacId)
        .arg(device.Name.isEmpty() ? device.ProductName : device.Name);
}

QString RemovedNodeCaption(int macId)
{
    return QStringLiteral("%1, Removed from Configuration").arg(macId);
}

QString KeyMismatchText(const TKeyMismatch& mismatch)
{
    // Names up to 25 characters are kept whole. A 30-character name becomes its first 16
    // characters plus "...", 19 in all.
    const QString name = mismatch.NodeName.size() > 25
                             ? mismatch.NodeName.left(16) + QStringLiteral("...")
                             : mismatch.NodeName;
    return QStringLiteral("Verification of node %1 (%2) mismatched").arg(mismatch.MacId).arg(name);
}

bool HeldByAnotherScanner(const TDeviceNetDevice& scanner,
                          const QList<TDeviceNetDevice*>& networkDevices, int macId)
{
    // The scanner itself and devices without a scanner configuration are never counted.
    return std::any_of(networkDevices.begin(), networkDevices.end(), [&](const auto* other) {
        return other != &scanner && other->ScannerConfig && other->ScannerConfig->HoldsNode(macId);
    });
}

TScanListView BuildScanListView(TDeviceNetDevice& scanner,
                                const QList<TDeviceNetDevice*>& networkDevices,
                                const KeyMismatchResolver& resolveMismatch)
{
    TScanListView view;
    TDevScannerCfgClass* cfg = scanner.ScannerConfig.get();
    // A device without a scanner configuration gets two empty lists, and HasIo stays false.
    if (!cfg) {
        return view;
    }
    // Every device starts as available, in network order, with no shared-inputs mark.
    for (const TDeviceNetDevice* device : networkDevices) {
        TScanListViewItem item{device->MacId, NodeCaption(*device), device, false};
        // The scanner's own device may appear in its own lists, as a slave.
        if (device == &scanner) {
            item.Caption += QStringLiteral(" ( Slave Mode )");
        }
        view.Available.append(item);
    }
    // Walking the MAC IDs in rising order puts Added in MAC ID order, while Available keeps
    // network order.
    for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
        if (!cfg->IsInScanList(macId)) {
            continue;
        }
        const TDeviceNetDevice* device = DeviceOfMacId(networkDevices, macId);
        // Nothing on the network has this MAC ID, so the item keeps a null Device and
        // RemovedFromConfiguration() is true.
        if (!device) {
            TScanListViewItem removed;
            removed.MacId = macId;
            removed.Caption = RemovedNodeCaption(macId);
            view.Added.append(removed);
        } else {
            // When the node was removed, it is skipped here and in the HasIo step, because its
            // entry no longer exists.
            if (resolveMismatch && !CheckKeys(*cfg, *device, resolveMismatch)) {
                continue;
            }
            // A device at this MAC ID exists and each MAC ID is visited once, so its item is still
            // in Available to be found and moved.
            const auto available = std::find_if(
                view.Available.begin(), view.Available.end(),
                [macId](const TScanListViewItem& item) { return item.MacId == macId; });
            TScanListViewItem item = *available;
            view.Available.erase(available);
            if (cfg->HasSharedInputs(macId)) {
                item.Caption += QStringLiteral(" ( Shared inputs )");
                item.SharedInputsMark = true;
            }
            view.Added.append(item);
        }
        // Any node with I/O data makes the scan rate matter, not only the last one listed.
        view.HasIo = view.HasIo || ExchangesIo(cfg->ScanList[cfg->FindEntryByMacId(macId) - 1]);
    }
    // Erasing while iterating: erase returns the next position, so the iterator only advances by
    // hand in the branches that keep the item.
    for (auto item = view.Available.begin(); item != view.Available.end();) {
        // The scanner's own device and nodes no other scanner holds stay unmarked.
        if (item->Device == &scanner ||
            !HeldByAnotherScanner(scanner, networkDevices, item->MacId)) {
            ++item;
        } else if (cfg->SharedInputs) {
            item->Caption += QStringLiteral(" ( Shared Inputs )");
            item->SharedInputsMark = true;
            ++item;
        } else {
            item = view.Available.erase(item);
        }
    }
    return view;
}

}  // namespace corvix
