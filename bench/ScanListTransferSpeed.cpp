// Upload and download of a full scan list (all 64 entries in use) through each real driver
// library, with the network online as the program has it and the demo scanner (MAC ID 0)
// simulated in process. Each run is timed against the least its link allows (see
// support/OnlineDemoNetwork.h for the serial floor). Requests are STX, LEN, nine header bytes
// and the data (101 bytes for an entry write); replies STX, LEN, six header bytes and the data
// (100 bytes for an entry read). "ratio_10bit" reckons the same bytes at 10 bits a character.
//   Gateway: the floor is the run's requests times one round trip, measured before each run as
//   the mean of sequential entry reads through the same channel; "delay_floor_ms" is the
//   bridge's 2 ms times the requests.
//
// "ratio" is the run's time over its floor and should stay at or below 1.3.
//   build/bench/bench_ScanListTransferSpeed

#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListTransfer.h"
#include "support/OnlineDemoNetwork.h"

#include <CorvixDriverContract.h>

#include <benchmark/benchmark.h>

using namespace corvix;
using namespace corvix::bench;

namespace {

constexpr int ScannerMac = 0;
constexpr int RoundTripSamples = 16;

// Every entry in use and each a little different, so no record is the scanner's empty one.
void FillScanList(TDevScannerCfgClass& cfg)
{
    for (int i = 0; i < TDevScannerCfgClass::EntryCount; ++i) {
        TScanListEntry& entry = cfg.ScanList[i];
        entry.Active = 1;
        entry.VendorKey = 1313;
        entry.ProductTypeKey = uint16_t(i % 8);
        entry.ProductCodeKey = uint16_t(100 + i);
        entry.ConnectionFlags = i % 2 ? ScanListPolled : ScanListChangeOfState;
        entry.PollRxSize = uint8_t(1 + i % 8);
        entry.PollTxSize = uint8_t(1 + i % 4);
        entry.InputMap[0] = {1, 0, 0, 0, uint16_t(8 * entry.PollRxSize), uint16_t(64 * i)};
        entry.OutputMap[0] = {1, 0, 0, 0, uint16_t(8 * entry.PollTxSize), uint16_t(32 * i)};
        entry.HeartbeatTime = uint16_t(250 + i);
        entry.EntryFlags = 0xC0;  // as every written record has them, so a read gives them back
    }
}

// Runs one scan-list transfer to its end; false when it did not complete or a message came up.
bool RunTransfer(OnlineDemoNetwork& online, TDevScannerCfgClass& cfg, bool upload)
{
    TScanListTransfer transfer(cfg, &online.channel());
    return online.run(transfer, [&] {
        return upload ? transfer.UploadScanList(ScannerMac, nullptr)
                      : transfer.DownloadScanList(ScannerMac, nullptr);
    });
}

// Milliseconds of one request and its reply, the mean of sequential entry reads.
double RoundTripMs(OnlineDemoNetwork& online)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < RoundTripSamples; ++i) {
        bool answered = false;
        const RequestHandle handle = online.channel().Send(
            {EntryReadTag + 1, ScannerMac, "20 91 24 01", CORVIX_SERVICE_GET_ATTRIBUTES_ALL, {}},
            [&answered](const ChannelReply&) { answered = true; });
        Spin([&answered] { return answered; });
    }
    return double(clock.nsecsElapsed()) / 1e6 / RoundTripSamples;
}

// state.range(0): 0 upload, 1 download.
void TimeTransfers(benchmark::State& state, Link link)
{
    const bool upload = state.range(0) == 0;
    OnlineDemoNetwork scanner(link);
    if (!scanner.online()) {
        state.SkipWithError("the network did not come online");
        return;
    }
    TDevScannerCfgClass full(nullptr, {});
    FillScanList(full);
    // An upload reads back a full list, written once beforehand.
    if (upload && !RunTransfer(scanner, full, false)) {
        state.SkipWithError("the full list could not be written");
        return;
    }
    // Sums over the iterations; the counters show their means.
    double runMs = 0;
    double floorMs = 0;
    double tenBitFloorMs = 0;
    double roundTripMs = 0;
    double lineBytes = 0;
    int requests = 0;
    for (auto _ : state) {
        const double roundTrip = link == Link::Gateway ? RoundTripMs(scanner) : 0;
        TDevScannerCfgClass cfg(nullptr, {});
        if (!upload) FillScanList(cfg);
        const int requestsBefore = scanner.requests();
        const std::int64_t bytesBefore = scanner.lineBytes();
        QElapsedTimer clock;
        clock.start();
        const bool completed = RunTransfer(scanner, cfg, upload);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!completed) {
            state.SkipWithError("the transfer did not complete");
            return;
        }
        if (upload && cfg.ScanList != full.ScanList) {
            state.SkipWithError("the upload read another list than was written");
            return;
        }
        state.SetIterationTime(ms / 1000);
        requests = scanner.requests() - requestsBefore;
        const double bytes = double(scanner.lineBytes() - bytesBefore);
        runMs += ms;
        lineBytes += bytes;
        roundTripMs += roundTrip;
        if (link == Link::Serial) {
            floorMs += SerialFloorMs(bytes, requests, 11);
            tenBitFloorMs += SerialFloorMs(bytes, requests, 10);
        } else {
            floorMs += requests * roundTrip;
        }
    }
    const auto mean = benchmark::Counter::kAvgIterations;
    state.counters["requests"] = requests;
    state.counters["floor_ms"] = benchmark::Counter(floorMs, mean);
    state.counters["ratio"] = runMs / floorMs;
    if (link == Link::Serial) {
        state.counters["line_bytes"] = benchmark::Counter(lineBytes, mean);
        state.counters["ratio_10bit"] = runMs / tenBitFloorMs;
    } else {
        state.counters["round_trip_ms"] = benchmark::Counter(roundTripMs, mean);
        state.counters["delay_floor_ms"] = requests * BridgeDelayMs;
    }
}

void ScanListSerial(benchmark::State& state)
{
    TimeTransfers(state, Link::Serial);
}
void ScanListGateway(benchmark::State& state)
{
    TimeTransfers(state, Link::Gateway);
}
BENCHMARK(ScanListSerial)
    ->ArgName("download")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(ScanListGateway)
    ->ArgName("download")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
