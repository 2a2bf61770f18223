#pragma once

namespace corvix {

class TDevScannerCfgClass;

// A node with I/O that the scanner visits less often than a third of the expected packet rate
// may time out its connections between two scans: the user is warned before adding it.
bool ScanRateNeedsWarning(const TDevScannerCfgClass& cfg, bool hasIo);

}  // namespace corvix
