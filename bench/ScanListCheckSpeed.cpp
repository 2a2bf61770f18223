// The scan list check runs every time its window opens and before every scan list download, so
// it has to take no time a person notices: well under 5 ms for a full scanner. Two scanners of
// the benchmark network: the first as the network has it (MAC IDs 2..32 polled), and the same
// scanner holding all 62 other nodes, each strobed, polled and sending on change of state, with
// every slot mapped, the second scanner still holding half of them (so every finding is looked
// for, and many are found). The benchmark prints the figures and findings of the first, and,
// when CORVIX_SCREENSHOT_DIR names a folder, writes its scan cycle picture there.
#include "network/DeviceNetWork.h"
#include "network/ScanListCheck.h"
#include "paint/ScanCyclePicture.h"
#include "scanner/ScanListMapping.h"
#include "support/BenchNetwork.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <cstdio>

namespace {

using corvix::TScanListCheck;

void printCheck(const TScanListCheck& check)
{
    for (const corvix::TScanTiming& t : check.Rates) {
        std::printf("%3d kbit/s: scan %.2f..%.2f ms, load %.1f..%.1f %%\n", t.RateKbit,
                    t.ScanMsBest, t.ScanMsWorst, t.LoadPercentBest, t.LoadPercentWorst);
    }
    std::printf("%lld connections, %lld findings\n", qlonglong(check.Connections.size()),
                qlonglong(check.Findings.size()));
}

// Every node but the two scanners in the first scanner's list with three connections each.
void fillScanner(corvix::TDeviceNetWork& network)
{
    corvix::TDevScannerCfgClass& cfg = *network.DeviceAt(0)->ScannerConfig;
    for (int macId = 2; macId < corvix::TDevScannerCfgClass::EntryCount; ++macId) {
        corvix::TScanListEntry& entry = cfg.ScanList[size_t(macId)];
        entry = {};
        entry.MacId = uint8_t(macId);
        entry.Active = 1;
        entry.ConnectionFlags =
            corvix::ScanListBitStrobed | corvix::ScanListPolled | corvix::ScanListChangeOfState;
        entry.StrobeRxSize = 1;
        entry.PollRxSize = 4;
        entry.PollTxSize = 2;
        entry.CosRxSize = 2;
        entry.HeartbeatTime = 250;
        entry.InhibitTime = 10;
        entry.AckTime = 16;
        corvix::MapScanlistEntry(cfg, macId + 1);
    }
}

void checkScanner(benchmark::State& state, bool full)
{
    const auto network = corvix::bench::LoadBenchNetworkWithScanLists();
    if (full) {
        fillScanner(*network);
    }
    const TScanListCheck first = corvix::CheckScanList(*network, 0);
    if (first.Connections.isEmpty()) {
        state.SkipWithError("the scanner has no connections");
        return;
    }
    // Google Benchmark runs the function more than once; the figures are told once.
    static bool told = false;
    if (!full && !told) {
        told = true;
        printCheck(first);
        const QString folder = qEnvironmentVariable("CORVIX_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            corvix::WriteScanCyclePng(
                first, first.RateKbit,
                QDir(folder).filePath(QStringLiteral("bench_scan_cycle.png")));
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvix::CheckScanList(*network, 0));
    }
}

void BM_CheckBenchNetworkScanner(benchmark::State& state)
{
    checkScanner(state, false);
}

void BM_CheckFullScanner(benchmark::State& state)
{
    checkScanner(state, true);
}

}  // namespace

BENCHMARK(BM_CheckBenchNetworkScanner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckFullScanner)->Unit(benchmark::kMicrosecond);
