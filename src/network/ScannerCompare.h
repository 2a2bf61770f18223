#pragma once

#include "network/NetworkCompare.h"

#include <QString>

#include <functional>

namespace corvix {

class TDevScannerCfgClass;

// Copies one differing item from the other side's configuration into the user's.
using ScannerTake = std::function<void(TDevScannerCfgClass& to, const TDevScannerCfgClass& from)>;
// Receives one difference of two scanner configurations.
using ScannerDifference =
    std::function<void(CompareKind kind, const QString& item, const QString& fileValue,
                       const QString& deviceValue, ScannerTake take)>;

// Reports every difference between two configurations of the same scanner: scanner-wide
// settings, scan-list entries (one difference per node that is in only one scan list, else one
// per differing field), mapping slots, ADR data and the Quick Connect flags, in that order.
// Entries that neither list holds are not compared: the scanner ignores them.
void CompareScannerConfigs(const TDevScannerCfgClass& file, const TDevScannerCfgClass& device,
                           const ScannerDifference& report);

}  // namespace corvix
