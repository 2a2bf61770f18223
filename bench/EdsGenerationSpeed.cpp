// Generating the EDS file of the demo drive (MAC ID 5 of data/sim/demo.json: identity, ten
// parameters, an enumeration and three groups) through the real serial driver and the
// simulated adapter at the serial line rate. The run is timed against the serial floor (see
// support/OnlineDemoNetwork.h) plus the generator's own pacing: each request goes out on the
// next 10 ms tick after the reply before it, so "pacing_ms" is 10 ms per request.
//
// "ratio" is (run - pacing) over the floor and should stay at or below 1.3.
//   build/bench/bench_EdsGenerationSpeed

#include "library/EdsGenerator.h"
#include "library/TDeviceNetLib.h"
#include "support/OnlineDemoNetwork.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace corvix;
using namespace corvix::bench;

namespace {

constexpr int DriveMac = 5;
constexpr double PacingMs = 10.0;

void EdsGenerationSerial(benchmark::State& state)
{
    OnlineDemoNetwork online(Link::Serial);
    if (!online.online()) {
        state.SkipWithError("the network did not come online");
        return;
    }
    QTemporaryDir folder;
    TDeviceNetLib library(nullptr, nullptr, folder.filePath(QStringLiteral("lib")));
    // The floor and the pacing follow from what all runs together put on the line.
    double runMs = 0;
    const int requestsBefore = online.requests();
    const std::int64_t bytesBefore = online.lineBytes();
    for (auto _ : state) {
        TEdsGenerator generator(&online.channel(), DriveMac, {}, library);
        QElapsedTimer clock;
        clock.start();
        const bool completed = online.run(generator, [&generator] {
            generator.Begin();
            return true;
        });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!completed || !generator.Lines().contains(QStringLiteral("[Groups]"))) {
            state.SkipWithError("the generation did not complete");
            return;
        }
        state.SetIterationTime(ms / 1000);
        runMs += ms;
    }
    const int requests = online.requests() - requestsBefore;
    const double lineBytes = double(online.lineBytes() - bytesBefore);
    const double floorMs = SerialFloorMs(lineBytes, requests, 11);
    const double pacingMs = requests * PacingMs;
    const auto mean = benchmark::Counter::kAvgIterations;
    state.counters["requests"] = benchmark::Counter(requests, mean);
    state.counters["line_bytes"] = benchmark::Counter(lineBytes, mean);
    state.counters["floor_ms"] = benchmark::Counter(floorMs, mean);
    state.counters["pacing_ms"] = benchmark::Counter(pacingMs, mean);
    state.counters["ratio"] = (runMs - pacingMs) / floorMs;
}
BENCHMARK(EdsGenerationSerial)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
