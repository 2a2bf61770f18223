#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace corvix {

class TDevScannerCfgClass;
class TDeviceNetDevice;

// One node of the ADR page's list.
struct TAdrViewItem {
    int MacId = 0;
    // "5, PowerFlex 70", or "12, Removed from Configuration" when no device has the MAC ID.
    QString Caption;
    const TDeviceNetDevice* Device = nullptr;  // nullptr for a removed node
    // "Both", "Configuration" or "-"; "-" also when the node has no records.
    QString Adr;
    // The node's ADR space in bytes, or "-" when it has no records.
    QString Bytes;
};

// The nodes of the ADR page, by MAC ID: those in the scan list (the scanner itself excepted)
// and those with configuration recovery set.
QList<TAdrViewItem> BuildAdrView(const TDevScannerCfgClass& cfg, int scannerMacId,
                                 const QList<TDeviceNetDevice*>& networkDevices);

// "Total:" and "Used:" as the page shows them: the number, and " est" while it is our estimate.
QString AdrSpaceText(uint16_t bytes, bool estimate);

// The edits of the page; each marks the configuration not saved. macIds are MAC IDs 0..63.
//
// Sets configuration recovery of the nodes whose flag differs. The used space grows by the
// space of each node turned on and shrinks by that of each turned off (whose address recovery
// is cleared with it), and becomes an estimate.
void SetAdrConfigurationRecovery(TDevScannerCfgClass& cfg, const QList<int>& macIds, bool on);
void SetAdrAddressRecovery(TDevScannerCfgClass& cfg, const QList<int>& macIds, bool on);
void SetAdrAutoAddressRecovery(TDevScannerCfgClass& cfg, bool on);

}  // namespace corvix
