#include "scanner/ScanRateCheck.h"

#include "scanner/DevScannerCfg.h"

namespace corvix {

bool ScanRateNeedsWarning(const TDevScannerCfgClass& cfg, bool hasIo)
{
    // A connection times out after four expected packet intervals without traffic; more than
    // three between two scans leaves no room for a single lost message.
    return hasIo && int(cfg.InterscanDelay) > 3 * int(cfg.ExpectedPacketRate);
}

}  // namespace corvix
