#pragma once

#include "scanner/ScanTiming.h"

#include <QList>
#include <QString>

#include <array>

namespace corvix {

class TDeviceNetWork;

// The check of a scanner's configuration a user runs before downloading it: the timing of its
// scan at each data rate, and the faults that would show only after the download (nodes timing
// out, size mismatches, a wrong replacement device accepted, bad mappings), each said in words a
// technician follows.

enum class TFindingSeverity { Error, Warning };
// "error" or "warning".
QString FindingSeverityText(TFindingSeverity severity);

struct TScanListFinding {
    TFindingSeverity Severity = TFindingSeverity::Warning;
    QString Code;    // stable, for scripts: "epr-timeout", "map-overlap", ...
    int MacId = -1;  // the scan-list node it is about; -1 for the scanner's settings
    QString Text;

    bool operator==(const TScanListFinding&) const = default;
};

// Worst-case bus load above which a finding warns: the rest is what explicit messages,
// retries and a busy moment need.
inline constexpr double BusLoadLimitPercent = 70;
// An interscan delay below this leaves configuration tools too little bus time.
inline constexpr int ShortInterscanDelayMs = 5;

struct TScanListCheck {
    int ScannerMacId = 0;
    int RateKbit = DefaultRateKbit;  // the rate the findings were judged at
    QList<TConnectionTiming> Connections;
    std::array<TScanTiming, DeviceNetRatesKbit.size()> Rates{};  // in DeviceNetRatesKbit order
    QList<TScanListFinding> Findings;

    // The timing at the rate; the judged rate's when the rate is none of the three.
    const TScanTiming& AtRate(int rateKbit) const;
    const TScanTiming& Judged() const { return AtRate(RateKbit); }
    bool HasErrors() const;
};

// Checks the scanner at scannerMacId of the network at the data rate (125, 250 or 500 kbit/s;
// another value is taken as 125). A MAC ID without a scanner gives an empty check.
TScanListCheck CheckScanList(const TDeviceNetWork& network, int scannerMacId,
                             int rateKbit = DefaultRateKbit);

}  // namespace corvix
