// "corvix network diff" of two full networks (64 devices whose EDS files have 500 parameters
// each, two of them scanners): the whole command as a user runs it, and the same path inside
// one process (loading both files and comparing them), which is what the window waits for.
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"
#include "network/NetworkCompare.h"
#include "support/BenchNetwork.h"

#include <benchmark/benchmark.h>

#include <QProcess>

namespace {

using corvix::bench::TheBenchNetwork;

// The benchmark network with filled scan lists as file A, and as file B the same network with
// every tenth parameter of every device but the scanners changed and one scanner setting changed:
// 3,100 rows.
struct DiffFiles {
    QString a;
    QString b;
    DiffFiles()
    {
        auto network = corvix::bench::LoadBenchNetworkWithScanLists();
        a = TheBenchNetwork().folder.filePath(QStringLiteral("a.net"));
        b = TheBenchNetwork().folder.filePath(QStringLiteral("b.net"));
        corvix::WriteLinesToFile(a, network->SaveToLines());
        for (const auto& device : network->Devices()) {
            if (device->ScannerConfig) {
                continue;
            }
            const auto& parameters = device->Parameters();
            for (size_t i = 0; i < parameters.size(); i += 10) {
                parameters[i]->DataType().SetValue(QStringLiteral("7"));
            }
        }
        network->DeviceAt(0)->ScannerConfig->InterscanDelay = 20;
        corvix::WriteLinesToFile(b, network->SaveToLines());
    }
};

const DiffFiles& Files()
{
    static const DiffFiles files;
    return files;
}

void NetworkDiffInProcess(benchmark::State& state)
{
    const QString library = TheBenchNetwork().folder.path();
    for (auto _ : state) {
        corvix::TDeviceNetWork a(library);
        auto b = std::make_unique<corvix::TDeviceNetWork>(library);
        if (!a.LoadFromFile(Files().a) || !b->LoadFromFile(Files().b)) {
            state.SkipWithError("network did not load");
            break;
        }
        const corvix::TNetworkCompare compare(a, std::move(b));
        if (compare.Rows().size() != 62 * 50 + 1) {
            state.SkipWithError("unexpected differences");
        }
    }
}
BENCHMARK(NetworkDiffInProcess)->Unit(benchmark::kMillisecond);

void NetworkDiffCommand(benchmark::State& state)
{
    const QStringList arguments = {
        QStringLiteral("network"),   QStringLiteral("diff"),         Files().a, Files().b,
        QStringLiteral("--library"), TheBenchNetwork().folder.path()};
    for (auto _ : state) {
        QProcess corvix;
        corvix.start(QStringLiteral(CORVIX_BIN_DIR "/corvix"), arguments);
        if (!corvix.waitForFinished(60000) || corvix.exitCode() != 1) {
            state.SkipWithError("corvix network diff did not answer 'different'");
            break;
        }
        corvix.readAllStandardOutput();
    }
}
BENCHMARK(NetworkDiffCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
