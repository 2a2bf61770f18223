/*
 * Turns the network's devices and their scanner configurations into what the Quick Connect window
 * shows, and writes the window's check box changes back. QuickConnectChoices fills the selection
 * list, and QuickConnectRows builds the node rows for the chosen item by MAC ID.
 * QuickConnectChecks derives both check boxes from the selected rows. The two setters change the
 * devices' QuickConnectEnabled and the scanner's per-node flags, which later rows and checks read
 * again.
 */
#include "scanner/QuickConnectView.h"

#include "device/DeviceNetDevice.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListView.h"

#include <array>

namespace corvix {

namespace {

const QString EnabledText = QStringLiteral("Enabled");
const QString DisabledText = QStringLiteral("Disabled");

QString OnOffText(bool on)
{
    return on ? EnabledText : DisabledText;
}

using DevicesByMacId = std::array<TDeviceNetDevice*, TDevScannerCfgClass::EntryCount>;

// Indexes the devices by MAC ID so rows come out in MAC ID order, whatever the network's order. A
// device with a MAC ID outside 0..EntryCount-1 is left out, and of two devices with the same MAC
// ID the later one in the list wins.
DevicesByMacId ByMacId(const QList<TDeviceNetDevice*>& devices)
{
    DevicesByMacId byMacId{};
    for (TDeviceNetDevice* device : devices) {
        if (device->MacId >= 0 && device->MacId < TDevScannerCfgClass::EntryCount) {
            byMacId[device->MacId] = device;
        }
    }
    return byMacId;
}

// Checked when all are on, Unchecked when none (or nothing counts), PartiallyChecked between.
Qt::CheckState StateOf(int on, int counted)
{
    // Nothing on gives Unchecked even when counted is 0, so an empty selection never reads as
    // Checked; 2 on of 3 counted gives PartiallyChecked.
    if (on == 0) {
        return Qt::Unchecked;
    }
    return on == counted ? Qt::Checked : Qt::PartiallyChecked;
}

}  // namespace

bool SupportsQuickConnect(const TDeviceNetDevice& device)
{
    return (device.QuickConnectSupport & 1) != 0;
}

TDevScannerCfgClass* QuickConnectScannerOf(const TDeviceNetDevice& device)
{
    TDevScannerCfgClass* cfg = device.ScannerConfig.get();
    return cfg && cfg->QuickConnectSupported ? cfg : nullptr;
}

QList<TQuickConnectChoice> QuickConnectChoices(const QList<TDeviceNetDevice*>& networkDevices)
{
    QList<TQuickConnectChoice> choices{
        {TQuickConnectChoice::Kind::AllDevices, -1, QStringLiteral("<All Devices>")},
        {TQuickConnectChoice::Kind::QuickConnectDevices, -1,
         QStringLiteral("<All Quick Connect Devices>")}};
    // Scanner items keep the network list's order, not MAC ID order, and store the MAC ID that
    // QuickConnectRows looks up again.
    for (const TDeviceNetDevice* device : networkDevices) {
        if (QuickConnectScannerOf(*device)) {
            choices.append(
                {TQuickConnectChoice::Kind::Scanner, device->MacId, NodeCaption(*device)});
        }
    }
    return choices;
}

QList<TQuickConnectRow> QuickConnectRows(const QList<TDeviceNetDevice*>& networkDevices,
                                         const TQuickConnectChoice& choice)
{
    const DevicesByMacId devices = ByMacId(networkDevices);
    const bool scannerChosen = choice.What == TQuickConnectChoice::Kind::Scanner;
    // The chosen MAC ID is looked up in the current network, so a choice still finds its scanner
    // only while a device at that MAC ID has a Quick Connect scanner configuration.
    const TDeviceNetDevice* scannerDevice =
        scannerChosen && choice.ScannerMacId >= 0 && choice.ScannerMacId < int(devices.size())
            ? devices[choice.ScannerMacId]
            : nullptr;
    const TDevScannerCfgClass* scanner =
        scannerDevice ? QuickConnectScannerOf(*scannerDevice) : nullptr;
    if (scannerChosen && !scanner) {
        return {};  // the scanner has left the network
    }
    QList<TQuickConnectRow> rows;
    for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
        TDeviceNetDevice* device = devices[macId];
        // With a scanner the scan list decides, so a node may be listed with no device. Otherwise
        // only devices are listed: every one for AllDevices, only supporting ones for
        // QuickConnectDevices.
        const bool listed = scanner
                                ? scanner->HoldsNode(macId)
                                : device && (choice.What == TQuickConnectChoice::Kind::AllDevices ||
                                             SupportsQuickConnect(*device));
        if (!listed) {
            continue;
        }
        TQuickConnectRow row;
        row.MacId = macId;
        row.Device = device;
        if (device) {
            row.Caption = NodeCaption(*device);
            row.SlaveText = SupportsQuickConnect(*device) ? OnOffText(device->QuickConnectEnabled)
                                                          : QStringLiteral("Not Supported");
        } else {
            row.Caption = RemovedNodeCaption(macId);
        }
        if (scanner) {
            row.ScannerText = OnOffText(scanner->QuickConnectInScanner[macId]);
        }
        rows.append(row);
    }
    return rows;
}

TQuickConnectChecks QuickConnectChecks(const QList<TQuickConnectRow>& selectedRows,
                                       const TDevScannerCfgClass* scanner)
{
    TQuickConnectChecks checks;
    int supporting = 0;
    int enabled = 0;
    int scannerOn = 0;
    for (const TQuickConnectRow& row : selectedRows) {
        // The device box counts only supporting devices, while the scanner box counts every
        // selected row, removed nodes included; 3 selected rows with 1 flag on give
        // PartiallyChecked.
        if (row.Device && SupportsQuickConnect(*row.Device)) {
            ++supporting;
            enabled += row.Device->QuickConnectEnabled ? 1 : 0;
        }
        if (scanner && scanner->QuickConnectInScanner[row.MacId]) {
            ++scannerOn;
        }
    }
    checks.DeviceUsable = supporting > 0;
    checks.Device = StateOf(enabled, supporting);
    checks.ScannerUsable = scanner != nullptr;
    checks.Scanner = StateOf(scannerOn, int(selectedRows.size()));
    return checks;
}

bool SetQuickConnectInDevices(const QList<TQuickConnectRow>& selectedRows, bool on)
{
    bool changed = false;
    for (const TQuickConnectRow& row : selectedRows) {
        if (row.Device && SupportsQuickConnect(*row.Device) &&
            row.Device->QuickConnectEnabled != on) {
            row.Device->QuickConnectEnabled = on;
            changed = true;
        }
    }
    return changed;
}

bool SetQuickConnectInScanner(TDevScannerCfgClass& scanner,
                              const QList<TQuickConnectRow>& selectedRows, bool on)
{
    bool changed = false;
    for (const TQuickConnectRow& row : selectedRows) {
        // row.MacId indexes the flag array directly, so rows are expected from QuickConnectRows,
        // whose MAC IDs lie in 0..EntryCount-1.
        bool& flag = scanner.QuickConnectInScanner[row.MacId];
        if (flag != on) {
            flag = on;
            changed = true;
        }
    }
    // Saved is cleared only when a flag changed, so setting flags to their current values leaves
    // the configuration saved.
    if (changed) {
        scanner.Saved = false;
    }
    return changed;
}

}  // namespace corvix
