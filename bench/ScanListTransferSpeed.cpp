// Upload and download of a full scan list (all 64 entries in use) through each real driver
// library, with the network online as the program has it and the demo scanner (MAC ID 0)
// simulated in process. Each run is timed against the least its link allows:
//
//   Serial: the simulated adapter emulates the 38400 bit/s line. The floor is the line time of
//   every byte the driver and the adapter put on the line during the run, as the adapter counts
//   them (11 bits a character: start, 8 data, odd parity, stop), plus the driver's 10 ms pause
//   after each request. Requests are STX, LEN, nine header bytes and the data (101 bytes for an
//   entry write); replies STX, LEN, six header bytes and the data (100 bytes for an entry
//   read); the adapter's 6-byte status frame once a second is on the line too.
//   "ratio_10bit" reckons the same bytes at 10 bits a character.
//   Gateway: the simulated bridge answers each request after 2 ms. The floor is the run's
//   requests times one round trip, measured before each run as the mean of sequential entry
//   reads through the same channel; "delay_floor_ms" is the bridge's 2 ms times the requests.
//
// "ratio" is the run's time over its floor and should stay at or below 1.3.
//   build/bench/bench_ScanListTransferSpeed

#include "base/ScriptedPrompt.h"
#include "base/SharedLibrary.h"
#include "core/EnipFrontEnd.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "network/DeviceNetWork.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListTransfer.h"

#include <CorvixDriverContract.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace corvix;
using namespace corvix::sim;

namespace {

constexpr int ScannerMac = 0;
constexpr int BridgeDelayMs = 2;
// drivers/serial: the adapter gets this pause after every request.
constexpr double DriverPauseMs = 10.0;
constexpr int RoundTripSamples = 16;

enum class Link { Serial, Gateway };

void Spin(const std::function<bool()>& done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QString DriverFile(const char* name)
{
    return QStringLiteral(CORVIX_BIN_DIR "/Drivers/") + QLatin1String(name) +
           SharedLibrary::fileMask().mid(1);
}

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

// The demo network behind one driver, online through the program's network document.
class OnlineScanner {
public:
    explicit OnlineScanner(Link link)
        : simulated_(LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json"))
                         .network)
    {
        UserPrompt::setCurrent(&prompt_);
        const auto count = [this](const QString&) { ++requests_; };
        network_.ReleasePauseMs = 0;
        if (link == Link::Serial) {
            pty_.emplace(simulated_, true);
            pty_->adapter().log = count;
            network_.DriverFile = DriverFile("SerialAdapterDriver");
            network_.DriverConfig = pty_->slavePath() + QStringLiteral(",63,2");
        } else {
            simulated_.networkFaults.delayMs = BridgeDelayMs;
            bridge_.emplace(simulated_, BridgeConfig::standard(),
                            QHostAddress(QStringLiteral("127.0.0.1")), 0);
            bridge_->log = count;
            network_.DriverFile = DriverFile("GatewayDriver");
            network_.DriverConfig =
                QStringLiteral("EtherNet/IP,127.0.0.1,%1,02 00,1000").arg(bridge_->port());
        }
        // No browse after going online: the runs alone are on the line.
        prompt_.queueButton(PromptButton::Cancel);
        network_.GoOnline([](const QList<DriverListEntry>&) { return 0; });
        QElapsedTimer waited;
        waited.start();
        Spin([this, &waited] { return network_.IsOnline() || waited.elapsed() > 10000; });
    }
    ~OnlineScanner()
    {
        network_.ReleaseDriver();
        UserPrompt::setCurrent(nullptr);
    }

    bool online() const { return network_.IsOnline(); }
    int requests() const { return requests_; }
    // What the adapter and the driver put on the serial line so far.
    std::int64_t lineBytes()
    {
        return pty_ ? pty_->adapter().bytesReceived() + pty_->adapter().bytesSent() : 0;
    }

    // Runs one transfer to its end; false when it did not complete or a message came up.
    bool run(TDevScannerCfgClass& cfg, bool upload)
    {
        TScanListTransfer transfer(cfg, &network_.Channel());
        std::optional<bool> completed;
        QObject::connect(&transfer, &TScanListTransfer::finished,
                         [&completed](bool done) { completed = done; });
        const bool started = upload ? transfer.UploadScanList(ScannerMac, nullptr)
                                    : transfer.DownloadScanList(ScannerMac, nullptr);
        if (!started) return false;
        const qsizetype messages = prompt_.texts().size();
        Spin([&completed] { return completed.has_value(); });
        return *completed && prompt_.texts().size() == messages;
    }

    // Milliseconds of one request and its reply, the mean of sequential entry reads.
    double roundTripMs()
    {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < RoundTripSamples; ++i) {
            bool answered = false;
            const RequestHandle handle =
                network_.Channel().Send({EntryReadTag + 1,
                                         ScannerMac,
                                         "20 91 24 01",
                                         CORVIX_SERVICE_GET_ATTRIBUTES_ALL,
                                         {}},
                                        [&answered](const ChannelReply&) { answered = true; });
            Spin([&answered] { return answered; });
        }
        return double(clock.nsecsElapsed()) / 1e6 / RoundTripSamples;
    }

private:
    ScriptedPrompt prompt_;
    SimNetwork simulated_;
    std::optional<PtyFrontEnd> pty_;
    std::optional<EnipFrontEnd> bridge_;
    TDeviceNetWork network_;
    int requests_ = 0;
};

// state.range(0): 0 upload, 1 download.
void TimeTransfers(benchmark::State& state, Link link)
{
    const bool upload = state.range(0) == 0;
    OnlineScanner scanner(link);
    if (!scanner.online()) {
        state.SkipWithError("the network did not come online");
        return;
    }
    TDevScannerCfgClass full(nullptr, {});
    FillScanList(full);
    // An upload reads back a full list, written once beforehand.
    if (upload && !scanner.run(full, false)) {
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
        const double roundTrip = link == Link::Gateway ? scanner.roundTripMs() : 0;
        TDevScannerCfgClass cfg(nullptr, {});
        if (!upload) FillScanList(cfg);
        const int requestsBefore = scanner.requests();
        const std::int64_t bytesBefore = scanner.lineBytes();
        QElapsedTimer clock;
        clock.start();
        const bool completed = scanner.run(cfg, upload);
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
            floorMs += bytes * SerialAdapter::ByteTimeUs / 1000 + requests * DriverPauseMs;
            tenBitFloorMs += bytes * 10 * 1000 / 38400 + requests * DriverPauseMs;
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
