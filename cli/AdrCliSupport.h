#pragma once

namespace corvix {
class TDeviceNetWork;
class TDevScannerCfgClass;
}  // namespace corvix

namespace corvix::cli {

// Prints the ADR settings of the scanner at scannerMac (its configuration cfg in network): the
// space figures, auto-address recovery and one line per node; an exit code.
int PrintAdrSettings(const TDeviceNetWork& network, const TDevScannerCfgClass& cfg, int scannerMac,
                     bool json);

}  // namespace corvix::cli
