#pragma once

#include <QList>
#include <QString>
#include <Qt>

namespace corvix {

class TDeviceNetDevice;
class TDevScannerCfgClass;

// Bit 0 of the device's "DNetQC" value: the device has the Quick Connect attribute.
bool SupportsQuickConnect(const TDeviceNetDevice& device);
// The scanner configuration of a device that is a scanner with Quick Connect, else nullptr.
TDevScannerCfgClass* QuickConnectScannerOf(const TDeviceNetDevice& device);

// One item of the Quick Connect window's selection list: "<All Devices>", "<All Quick Connect
// Devices>", or a scanner with Quick Connect as "0, DNS100 DeviceNet Scanner".
struct TQuickConnectChoice {
    enum class Kind { AllDevices, QuickConnectDevices, Scanner };
    Kind What = Kind::AllDevices;
    int ScannerMacId = -1;
    QString Caption;
};

// The two fixed items, then one per scanner with Quick Connect, in the network's order.
QList<TQuickConnectChoice> QuickConnectChoices(const QList<TDeviceNetDevice*>& networkDevices);

// One row of the node list.
struct TQuickConnectRow {
    int MacId = 0;
    QString Caption;  // "5, Example AD-075 Drive" or "12, Removed from Configuration"
    // The network's device; nullptr for a node the scanner holds where the network has none.
    TDeviceNetDevice* Device = nullptr;
    // "Enabled", "Disabled" or "Not Supported"; empty for a removed node, whose device we do
    // not know.
    QString SlaveText;
    // "Enabled" or "Disabled" from the selected scanner's flag; empty without a scanner.
    QString ScannerText;

    bool RemovedFromConfiguration() const { return Device == nullptr; }
};

// The node list for a choice, by MAC ID: every device; only those with Quick Connect; or the
// nodes the chosen scanner holds (in its scan list, not only for shared inputs), with a
// "Removed from Configuration" row for each such node the network has no device for.
QList<TQuickConnectRow> QuickConnectRows(const QList<TDeviceNetDevice*>& networkDevices,
                                         const TQuickConnectChoice& choice);

// What the two check boxes show for the selected rows. "Enabled in Device" can be used when a
// selected device supports Quick Connect, "Enabled in Scanner" while a scanner is chosen.
// Each shows Checked when every selected node that counts has Quick Connect on, Unchecked when
// none has, and PartiallyChecked (which still reads as checked) for a mix.
struct TQuickConnectChecks {
    bool DeviceUsable = false;
    Qt::CheckState Device = Qt::Unchecked;
    bool ScannerUsable = false;
    Qt::CheckState Scanner = Qt::Unchecked;
};
TQuickConnectChecks QuickConnectChecks(const QList<TQuickConnectRow>& selectedRows,
                                       const TDevScannerCfgClass* scanner);

// Switches Quick Connect on or off in every selected device that supports it; true when a
// device changed (the network then has to be saved).
bool SetQuickConnectInDevices(const QList<TQuickConnectRow>& selectedRows, bool on);
// Sets the scanner's flag of every selected node; a change marks the configuration unsaved.
bool SetQuickConnectInScanner(TDevScannerCfgClass& scanner,
                              const QList<TQuickConnectRow>& selectedRows, bool on);

}  // namespace corvix
