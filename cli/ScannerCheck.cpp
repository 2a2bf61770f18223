// "corvix scanner check": the scan time, bus load and configuration faults of a scanner.
#include "CliCommand.h"
#include "CliSupport.h"
#include "ScannerCliSupport.h"
#include "network/ScanListCheck.h"
#include "paint/ScanCyclePicture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace corvix::cli {

namespace {

// Makes the display name of a connection into a lower-case, hyphen-joined JSON key; for example, a
// text "Bit Strobe" becomes "bit-strobe".
QString connectionKey(TTimedConnection connection)
{
    return TimedConnectionText(connection).toLower().replace(u' ', u'-');
}

// Fractions of a microsecond or a millisecond mean nothing to anybody reading the figures.
double rounded(double value, int decimals)
{
    // For example, rounded(12.3456, 2) scales by 100 to 1234.56, rounds to 1235 and divides back
    // to 12.35.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A positive worst per-second rate shows as a rate, or as a range when best and worst differ; for
// example, best 4 and worst 4 give "4/s". Other connections run per scan: either every scan, or
// once in backgroundRatio scans when they are in the background.
QString howOften(const TConnectionTiming& c, int backgroundRatio)
{
    if (c.PerSecondWorst > 0) {
        return c.PerSecondBest == c.PerSecondWorst
                   ? QStringLiteral("%1/s").arg(rounded(c.PerSecondBest, 1))
                   : QStringLiteral("%1 to %2/s")
                         .arg(rounded(c.PerSecondBest, 1))
                         .arg(rounded(c.PerSecondWorst, 1));
    }
    return c.Background ? QStringLiteral("1 in %1 scans").arg(backgroundRatio)
                        : QStringLiteral("every scan");
}

// The frame times come from FrameTimeUs at rateKbit and are not rounded. The rate fields and the
// per-scan fields exclude each other, so a reader sees one set or the other.
QJsonObject connectionJson(const TConnectionTiming& c, int rateKbit)
{
    QJsonObject object{
        {"node", c.MacId},
        {"connection", connectionKey(c.Connection)},
        {"tx_bytes", c.TxBytes},
        {"rx_bytes", c.RxBytes},
        {"frames", c.Cost.Frames},
        {"bits_best", c.Cost.BitsBest},
        {"bits_worst", c.Cost.BitsWorst},
        {"time_us_best", FrameTimeUs(c.Cost.BitsBest, rateKbit)},
        {"time_us_worst", FrameTimeUs(c.Cost.BitsWorst, rateKbit)},
    };
    if (c.PerSecondWorst > 0) {
        object["per_second_best"] = rounded(c.PerSecondBest, 3);
        object["per_second_worst"] = rounded(c.PerSecondWorst, 3);
        object["acknowledged"] = c.Acknowledged;
    } else {
        object["per_scan"] = rounded(c.PerScan, 4);
        object["background"] = c.Background;
    }
    return object;
}

// Times in ms are rounded to 3 decimals and percentages to 2, so the same timing always gives the
// same JSON.
QJsonObject timingJson(const TScanTiming& t)
{
    return {
        {"rate_kbit", t.RateKbit},
        {"scan_ms_best", rounded(t.ScanMsBest, 3)},
        {"scan_ms_worst", rounded(t.ScanMsWorst, 3)},
        {"load_percent_best", rounded(t.LoadPercentBest, 2)},
        {"load_percent_worst", rounded(t.LoadPercentWorst, 2)},
        {"between_scans_percent_best", rounded(t.BetweenScansPercentBest, 2)},
        {"between_scans_percent_worst", rounded(t.BetweenScansPercentWorst, 2)},
        {"explicit_ms_per_scan_best", rounded(t.ExplicitMsPerScanBest, 3)},
        {"explicit_ms_per_scan_worst", rounded(t.ExplicitMsPerScanWorst, 3)},
    };
}

// The top-level fields are the timing at the judged rate from Judged(). Then come the scanner's
// settings, one object per connection timed at check.RateKbit, one timing object per entry of
// check.Rates, and the findings.
QJsonObject checkJson(const TScanListCheck& check, const TDevScannerCfgClass& cfg)
{
    QJsonObject object = timingJson(check.Judged());
    object["scanner"] = check.ScannerMacId;
    object["settings"] = QJsonObject{{"expected_packet_rate_ms", cfg.ExpectedPacketRate},
                                     {"interscan_delay_ms", cfg.InterscanDelay},
                                     {"background_poll_ratio", cfg.BackgroundPollRatio}};
    QJsonArray connections;
    for (const TConnectionTiming& c : check.Connections) {
        connections.append(connectionJson(c, check.RateKbit));
    }
    object["connections"] = connections;
    QJsonArray rates;
    for (const TScanTiming& t : check.Rates) {
        rates.append(timingJson(t));
    }
    object["rates"] = rates;
    QJsonArray findings;
    for (const TScanListFinding& f : check.Findings) {
        // A negative MacId marks a finding about the scanner as a whole; it becomes JSON null here
        // and the word "scanner" in checkText.
        findings.append(QJsonObject{
            {"severity", FindingSeverityText(f.Severity)},
            {"code", f.Code},
            {"node", f.MacId < 0 ? QJsonValue() : QJsonValue(f.MacId)},
            {"text", f.Text},
        });
    }
    object["findings"] = findings;
    return object;
}

// Builds a fixed-width text table. In QString::arg, a negative field width left-aligns and a
// positive one right-aligns, so the header widths below must match those of each connection row
// for the columns to line up.
QString checkText(const TScanListCheck& check, const TDevScannerCfgClass& cfg)
{
    QStringList lines;
    lines << QStringLiteral("Scanner at MAC ID %1, judged at %2 kbit/s")
                 .arg(check.ScannerMacId)
                 .arg(check.RateKbit);
    lines << QStringLiteral(
                 "Expected packet rate %1 ms, interscan delay %2 ms, background poll ratio %3")
                 .arg(cfg.ExpectedPacketRate)
                 .arg(cfg.InterscanDelay)
                 .arg(cfg.BackgroundPollRatio);
    lines << QString();
    if (check.Connections.isEmpty()) {
        lines << QStringLiteral("No I/O connections.");
    } else {
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10")
                     .arg(QStringLiteral("Connection"), -16)
                     .arg(QStringLiteral("Node"), 4)
                     .arg(QStringLiteral("Tx"), 4)
                     .arg(QStringLiteral("Rx"), 4)
                     .arg(QStringLiteral("Frames"), 6)
                     .arg(QStringLiteral("Bits best"), 9)
                     .arg(QStringLiteral("Bits worst"), 10)
                     .arg(QStringLiteral("us best"), 9)
                     .arg(QStringLiteral("us worst"), 9)
                     .arg(QStringLiteral("How often"));
        for (const TConnectionTiming& c : check.Connections) {
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10")
                         .arg(TimedConnectionText(c.Connection), -16)
                         .arg(c.MacId, 4)
                         .arg(c.TxBytes, 4)
                         .arg(c.RxBytes, 4)
                         .arg(c.Cost.Frames, 6)
                         .arg(c.Cost.BitsBest, 9)
                         .arg(c.Cost.BitsWorst, 10)
                         .arg(FrameTimeUs(c.Cost.BitsBest, check.RateKbit), 9, 'f', 0)
                         .arg(FrameTimeUs(c.Cost.BitsWorst, check.RateKbit), 9, 'f', 0)
                         .arg(howOften(c, cfg.BackgroundPollRatio));
        }
    }
    lines << QString();
    // An empty 34-wide cell heads the caption column, so each 12-wide rate label sits over its
    // numbers.
    QString header = QStringLiteral("%1").arg(QString(), -34);
    for (const TScanTiming& t : check.Rates) {
        header += QStringLiteral("%1").arg(QStringLiteral("%1 kbit/s").arg(t.RateKbit), 12);
    }
    lines << header;
    // Each row pairs a caption with a pointer to a TScanTiming member, so one loop prints that
    // measure at every rate. The best values for between scans and left for explicit are not shown
    // here, though the JSON carries them.
    const struct {
        const char* caption;
        double TScanTiming::*value;
    } rows[] = {
        {"Scan time best (ms)", &TScanTiming::ScanMsBest},
        {"Scan time worst (ms)", &TScanTiming::ScanMsWorst},
        {"Bus load best (%)", &TScanTiming::LoadPercentBest},
        {"Bus load worst (%)", &TScanTiming::LoadPercentWorst},
        {"Between scans (COS/cyclic) worst (%)", &TScanTiming::BetweenScansPercentWorst},
        {"Left for explicit per scan worst (ms)", &TScanTiming::ExplicitMsPerScanWorst},
    };
    for (const auto& row : rows) {
        QString line = QStringLiteral("%1").arg(QLatin1String(row.caption), -34);
        for (const TScanTiming& t : check.Rates) {
            line += QStringLiteral("%1").arg(t.*row.value, 12, 'f', 2);
        }
        lines << line;
    }
    lines << QString();
    if (check.Findings.isEmpty()) {
        lines << QStringLiteral("No findings.");
    }
    for (const TScanListFinding& f : check.Findings) {
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(FindingSeverityText(f.Severity), -7)
                     .arg(f.Code, -16)
                     .arg(f.MacId < 0 ? QStringLiteral("scanner") : QString::number(f.MacId), -7)
                     .arg(f.Text);
    }
    return lines.join(u'\n');
}

}  // namespace

// A missing scanner or a failed PNG write means no check could be made and gives ExitUsage.
// Otherwise the result is printed, and HasErrors picks ExitFailed or ExitSuccess.
int CheckScanner(const TDeviceNetWork& network, int scannerMac, int rateKbit, bool json,
                 const QString& pngPath)
{
    const TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitUsage;
    }
    const TScanListCheck check = CheckScanList(network, scannerMac, rateKbit);
    if (!pngPath.isEmpty()) {
        QString error;
        // The picture uses the rate the check was judged at, and it is written before anything is
        // printed, so a failed write prints only the error.
        if (!WriteScanCyclePng(check, check.RateKbit, pngPath, &error)) {
            PrintError(error);
            return ExitUsage;
        }
    }
    PrintOut(json ? QString::fromUtf8(QJsonDocument(checkJson(check, *cfg)).toJson())
                  : checkText(check, *cfg));
    return check.HasErrors() ? ExitFailed : ExitSuccess;
}

}  // namespace corvix::cli
