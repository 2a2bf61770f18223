// Opening and saving a full network: 64 devices whose EDS files have 500 parameters each, two of
// them scanners (the benchmark network of support/BenchNetwork.h).
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"
#include "support/BenchNetwork.h"

#include <benchmark/benchmark.h>

namespace {

using corvix::bench::BenchNetwork;

// The shared benchmark network: its folder is the library every document opens with, and its path
// is the network file.
BenchNetwork& Network()
{
    return corvix::bench::TheBenchNetwork();
}

// Each iteration opens a new document; the check on 64 devices, 500 parameters on the last one and
// a scanner on the first reports a load that stopped early.
void OpenNetwork(benchmark::State& state)
{
    for (auto _ : state) {
        corvix::TDeviceNetWork network(Network().folder.path());
        if (!network.LoadFromFile(Network().path) || network.Devices().size() != 64 ||
            network.Devices().back()->Parameters().size() != 500 ||
            !network.Devices().front()->ScannerConfig) {
            state.SkipWithError("network did not load");
        }
    }
}
BENCHMARK(OpenNetwork)->Unit(benchmark::kMillisecond);

void SaveNetwork(benchmark::State& state)
{
    // Loaded once before the loop, so only SaveToLines and the file write are timed; each
    // iteration overwrites the same saved.net.
    corvix::TDeviceNetWork network(Network().folder.path());
    network.LoadFromFile(Network().path);
    const QString path = Network().folder.filePath(QStringLiteral("saved.net"));
    for (auto _ : state) {
        corvix::WriteLinesToFile(path, network.SaveToLines());
    }
}
BENCHMARK(SaveNetwork)->Unit(benchmark::kMillisecond);

}  // namespace
