// ADR download of 63 nodes with 10 records each through the serial driver library, with the
// network online as the program has it and the demo scanner (MAC ID 0) simulated in process
// with ADR memory enough for them all. The run is timed against the least the 38400 bit/s line
// allows (see support/OnlineDemoNetwork.h); "ratio" is the run's time over that floor and
// should stay at or below 1.3. "ratio_10bit" reckons the same bytes at 10 bits a character.
// An upload of the same settings is timed the same way.
//   build/bench/bench_AdrTransferSpeed

#include "core/SimNetwork.h"
#include "scanner/AdrTransfer.h"
#include "scanner/DevScannerCfg.h"
#include "support/OnlineDemoNetwork.h"

#include <benchmark/benchmark.h>

using namespace corvix;
using namespace corvix::bench;

namespace {

constexpr int ScannerMac = 0;
constexpr int RecordsPerNode = 10;

// Every node but the scanner's own with recovery on and ten parameter writes to replay.
void FillAdrData(TDevScannerCfgClass& cfg)
{
    cfg.AdrData = {};
    for (int mac = 1; mac < TDevScannerCfgClass::EntryCount; ++mac) {
        TADRNodeRecord& node = cfg.AdrData.Nodes[size_t(mac)];
        node.ConfigurationRecovery = true;
        node.AddressRecovery = mac % 2 == 0;
        for (int i = 1; i <= RecordsPerNode; ++i) {
            // Set Attribute Single of parameter instance i's value, two bytes.
            const QByteArray path = QByteArray::fromHex("200F24") + char(i) + '\x30' + '\x01';
            node.Parameters.append({uint16_t(i), 0x10, uint16_t(path.size()), path, uint16_t(2),
                                    QByteArray(2, char(mac))});
        }
        node.ParameterCount = uint16_t(node.Parameters.size());
    }
}

// state.range(0): 0 upload, 1 download.
void AdrSerial(benchmark::State& state)
{
    const bool upload = state.range(0) == 0;
    OnlineDemoNetwork online(Link::Serial);
    if (!online.online()) {
        state.SkipWithError("the network did not come online");
        return;
    }
    online.simulated().node(ScannerMac)->scanner->adrSpaceTotal = 0xFFFF;
    TDevScannerCfgClass full(nullptr, {});
    FillAdrData(full);
    const auto run = [&online](TDevScannerCfgClass& cfg, bool up) {
        TAdrTransfer transfer(cfg, &online.channel());
        return online.run(transfer, [&] {
            return up ? transfer.StartAdrUpload(ScannerMac, nullptr)
                      : transfer.StartAdrDownload(ScannerMac, nullptr);
        });
    };
    // An upload reads back the full settings, written once beforehand.
    if (upload && !run(full, false)) {
        state.SkipWithError("the settings could not be written");
        return;
    }
    double runMs = 0;
    double floorMs = 0;
    double tenBitFloorMs = 0;
    double lineBytes = 0;
    int requests = 0;
    for (auto _ : state) {
        TDevScannerCfgClass cfg(nullptr, {});
        if (!upload) FillAdrData(cfg);
        const int requestsBefore = online.requests();
        const std::int64_t bytesBefore = online.lineBytes();
        QElapsedTimer clock;
        clock.start();
        const bool completed = run(cfg, upload);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!completed) {
            state.SkipWithError("the transfer did not complete");
            return;
        }
        if (upload && cfg.AdrData.Nodes != full.AdrData.Nodes) {
            state.SkipWithError("the upload read other settings than were written");
            return;
        }
        state.SetIterationTime(ms / 1000);
        requests = online.requests() - requestsBefore;
        const double bytes = double(online.lineBytes() - bytesBefore);
        runMs += ms;
        lineBytes += bytes;
        floorMs += SerialFloorMs(bytes, requests, 11);
        tenBitFloorMs += SerialFloorMs(bytes, requests, 10);
    }
    const auto mean = benchmark::Counter::kAvgIterations;
    state.counters["requests"] = requests;
    state.counters["line_bytes"] = benchmark::Counter(lineBytes, mean);
    state.counters["floor_ms"] = benchmark::Counter(floorMs, mean);
    state.counters["ratio"] = runMs / floorMs;
    state.counters["ratio_10bit"] = runMs / tenBitFloorMs;
}
BENCHMARK(AdrSerial)
    ->ArgName("download")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
