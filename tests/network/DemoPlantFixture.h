#pragma once

// The example plant of data/networks as a user has it after adding its nodes to the scanner:
// the file keeps the scan list empty, so it shows no I/O of its own.
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/IoConfig.h"
#include "scanner/ScanListMapping.h"

#include <gtest/gtest.h>

namespace corvix::test {

inline constexpr int DemoScannerMac = 0;

// Loads the example plant and puts every other node into the scanner's scan list with the
// connections and sizes of its EDS file, mapped, as "Add" on the scan list page does.
inline void LoadScannedDemoPlant(TDeviceNetWork& network)
{
    ASSERT_TRUE(
        network.LoadFromFile(QStringLiteral(CORVIX_SOURCE_DIR "/data/networks/example_plant.net")));
    TDevScannerCfgClass& cfg = *network.DeviceAt(DemoScannerMac)->ScannerConfig;
    for (const auto& node : network.Devices()) {
        if (node->MacId == DemoScannerMac) {
            continue;
        }
        const TScanListEntry& entry = cfg.ScanList[cfg.FindEntryByMacId(node->MacId) - 1];
        TIoConfigValues values = IoConfigFromEntry(entry, *node, false);
        values.Active = true;
        MapScanlistEntry(cfg, ApplyIoConfig(values, true, cfg, *node));
    }
}

}  // namespace corvix::test
