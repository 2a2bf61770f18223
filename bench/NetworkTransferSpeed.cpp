// A network-wide upload of the demo network (the DNS100 scanner at MAC ID 0 with its scan list,
// ADR and Quick Connect settings, the drive at 5, the I/O block at 7, the sensor at 9) through
// the serial driver library, with the simulated adapter emulating the 38400 bit/s line. Timed
// against the least the line allows, reckoned as bench_ScanListTransferSpeed does: every byte
// the driver and the adapter put on the line during the run at 11 bits a character, plus the
// driver's 10 ms pause after each request. The closing pause of the progress window is left
// out (EndPauseMs = 0): it is for the eye, not the line.
//
// "ratio" is the run's time over its floor and should stay at or below 1.3.
// A compare with the network is this upload into a detached copy of the document, plus making
// that copy and comparing it with the document: "compare_ms" is those two, "compare_percent"
// their share of the upload (to stay under 5).
//   build/bench/bench_NetworkTransferSpeed

#include "base/ScriptedPrompt.h"
#include "base/SharedLibrary.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "eds/EdsNormaliser.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkCompare.h"
#include "network/NetworkCopy.h"
#include "network/NetworkTransfer.h"
#include "support/OnlineDemoNetwork.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace corvix;
using namespace corvix::bench;
using namespace corvix::sim;

namespace {

// A library folder with the EDS files of the demo nodes under their keys.
QString DemoLibrary(const QTemporaryDir& folder)
{
    QDir(folder.path()).mkpath(QStringLiteral("eds"));
    const std::pair<const char*, const char*> files[] = {
        {"Velmora_DNS100_Scanner.eds", "1313_12_100_1"},
        {"example_ac_drive.eds", "1313_2_202_3"},
        {"example_io_block.eds", "1313_7_101_1"},
        {"example_sensor_no_params.eds", "1313_6_305_1"}};
    for (const auto& [file, key] : files) {
        QFile in(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(file));
        QFile out(folder.filePath(QStringLiteral("eds/%1.eds").arg(QLatin1String(key))));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            out.write(NormaliseEdsText(in.readAll()));
        }
    }
    return folder.path();
}

void UploadDemoNetworkSerial(benchmark::State& state)
{
    ScriptedPrompt prompt;
    UserPrompt::setCurrent(&prompt);
    SimNetwork simulated =
        LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")).network;
    PtyFrontEnd pty(simulated, true);
    int requests = 0;
    pty.adapter().log = [&requests](const QString&) { ++requests; };
    QTemporaryDir library;
    TDeviceNetWork network(DemoLibrary(library));
    network.AddDevice(0, 1313, 12, 100, 1, QString());
    network.AddDevice(5, 1313, 2, 202, 3, QString());
    network.AddDevice(7, 1313, 7, 101, 1, QString());
    network.AddDevice(9, 1313, 6, 305, 1, QString());
    network.ReleasePauseMs = 0;
    network.DriverFile = QStringLiteral(CORVIX_BIN_DIR "/Drivers/SerialAdapterDriver") +
                         SharedLibrary::fileMask().mid(1);
    network.DriverConfig = pty.slavePath() + QStringLiteral(",63,2");
    // No browse after going online: the runs alone are on the line.
    prompt.queueButton(PromptButton::Cancel);
    network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
    QElapsedTimer waited;
    waited.start();
    Spin([&] { return network.IsOnline() || waited.elapsed() > 10000; });
    if (!network.IsOnline()) {
        state.SkipWithError("the network did not come online");
        UserPrompt::setCurrent(nullptr);
        return;
    }
    TNetworkTransfer::EndPauseMs = 0;
    TNetworkTransfer& transfer = network.Transfer();
    double runMs = 0;
    double floorMs = 0;
    double lineBytes = 0;
    double compareMs = 0;
    int runRequests = 0;
    for (auto _ : state) {
        std::optional<bool> completed;
        const QMetaObject::Connection watch = QObject::connect(
            &transfer, &TNetworkTransfer::finished, [&completed](bool done) { completed = done; });
        const int requestsBefore = requests;
        const std::int64_t bytesBefore = pty.adapter().bytesReceived() + pty.adapter().bytesSent();
        const qsizetype messages = prompt.texts().size();
        QElapsedTimer clock;
        clock.start();
        if (!transfer.UploadNetwork()) {
            state.SkipWithError("the upload did not start");
            break;
        }
        Spin([&completed] { return completed.has_value(); });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(watch);
        if (!*completed || prompt.texts().size() != messages) {
            state.SkipWithError("the upload did not complete");
            break;
        }
        state.SetIterationTime(ms / 1000);
        runRequests = requests - requestsBefore;
        const double bytes =
            double(pty.adapter().bytesReceived() + pty.adapter().bytesSent() - bytesBefore);
        runMs += ms;
        lineBytes += bytes;
        floorMs += SerialFloorMs(bytes, runRequests, 11);

        QElapsedTimer compareClock;
        compareClock.start();
        const TNetworkCompare compare(network, DetachedCopy(network));
        benchmark::DoNotOptimize(compare.Rows().size());
        compareMs += double(compareClock.nsecsElapsed()) / 1e6;
    }
    network.ReleaseDriver();
    UserPrompt::setCurrent(nullptr);
    const auto mean = benchmark::Counter::kAvgIterations;
    state.counters["requests"] = runRequests;
    state.counters["line_bytes"] = benchmark::Counter(lineBytes, mean);
    state.counters["floor_ms"] = benchmark::Counter(floorMs, mean);
    state.counters["ratio"] = floorMs > 0 ? runMs / floorMs : 0;
    state.counters["compare_ms"] = benchmark::Counter(compareMs, mean);
    state.counters["compare_percent"] = runMs > 0 ? 100 * compareMs / runMs : 0;
}
BENCHMARK(UploadDemoNetworkSerial)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
