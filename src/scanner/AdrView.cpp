/*
 * Builds the ADR page's rows from a scanner configuration and writes the page's edits back into
 * its AdrData. BuildAdrView walks all 64 MAC IDs and matches each against the network device list
 * to get its caption. The Set functions change per-node flags and keep AdrSpaceUsed as a running
 * estimate. Each Set function clears Saved, so the edit has to be written out with the scanner
 * block.
 */
#include "scanner/AdrView.h"

#include "device/DeviceNetDevice.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListView.h"

#include <algorithm>

namespace corvix {

namespace {

bool validMac(int macId)
{
    return macId >= 0 && macId < TDevScannerCfgClass::EntryCount;
}

}  // namespace

QList<TAdrViewItem> BuildAdrView(const TDevScannerCfgClass& cfg, int scannerMacId,
                                 const QList<TDeviceNetDevice*>& networkDevices)
{
    QList<TAdrViewItem> items;
    for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
        const TADRNodeRecord& node = cfg.AdrData.Nodes[size_t(macId)];
        // The scanner's own MAC ID never counts as scanned, but it is still listed when its
        // configuration recovery is set.
        const bool scanned = macId != scannerMacId && cfg.IsInScanList(macId);
        if (!scanned && !node.ConfigurationRecovery) {
            continue;
        }
        TAdrViewItem item;
        item.MacId = macId;
        const auto device = std::find_if(
            networkDevices.begin(), networkDevices.end(),
            [macId](const TDeviceNetDevice* candidate) { return candidate->MacId == macId; });
        if (device != networkDevices.end()) {
            item.Device = *device;
            item.Caption = NodeCaption(**device);
        } else {
            item.Caption = QStringLiteral("%1, Removed from Configuration").arg(macId);
        }
        // A node with no records shows "-" in both columns, even when its recovery flags are set.
        if (node.ParameterCount == 0) {
            item.Adr = item.Bytes = QStringLiteral("-");
        } else {
            // Address recovery shows only together with configuration recovery: a node with
            // AddressRecovery but not ConfigurationRecovery shows "-".
            item.Adr = !node.ConfigurationRecovery ? QStringLiteral("-")
                       : node.AddressRecovery      ? QStringLiteral("Both")
                                                   : QStringLiteral("Configuration");
            item.Bytes = QString::number(cfg.AdrNodeSpace(macId));
        }
        items.append(item);
    }
    return items;
}

QString AdrSpaceText(uint16_t bytes, bool estimate)
{
    return QString::number(bytes) + (estimate ? QStringLiteral(" est") : QString());
}

void SetAdrConfigurationRecovery(TDevScannerCfgClass& cfg, const QList<int>& macIds, bool on)
{
    TADRNodeDataType& adr = cfg.AdrData;
    // Summing in int lets the total leave 0..0xFFFF before the clamp at the end; e.g. used 100
    // with a 150-byte node turned off gives -50, stored as 0.
    int used = adr.AdrSpaceUsed;
    for (const int macId : macIds) {
        // Skipping nodes already at the wanted flag keeps a MAC ID listed twice, or a node already
        // on, from being counted twice.
        if (!validMac(macId) || adr.Nodes[size_t(macId)].ConfigurationRecovery == on) {
            continue;
        }
        TADRNodeRecord& node = adr.Nodes[size_t(macId)];
        node.ConfigurationRecovery = on;
        if (on) {
            used += cfg.AdrNodeSpace(macId);
        } else {
            used -= cfg.AdrNodeSpace(macId);
            node.AddressRecovery = false;
        }
    }
    adr.AdrSpaceUsed = uint16_t(std::clamp(used, 0, 0xFFFF));
    // This is set even when no node changed.
    adr.UsedIsEstimate = true;
    cfg.Saved = false;
}

void SetAdrAddressRecovery(TDevScannerCfgClass& cfg, const QList<int>& macIds, bool on)
{
    for (const int macId : macIds) {
        if (validMac(macId)) {
            cfg.AdrData.Nodes[size_t(macId)].AddressRecovery = on;
        }
    }
    cfg.Saved = false;
}

void SetAdrAutoAddressRecovery(TDevScannerCfgClass& cfg, bool on)
{
    cfg.AdrData.AutoAddressRecovery = on;
    cfg.Saved = false;
}

}  // namespace corvix
