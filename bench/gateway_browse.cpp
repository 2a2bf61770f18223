// A browse through the gateway driver against the simulated bridge, next to five single
// request round trips, both with a DeviceNet delay per explicit request (2 ms unless a benchmark
// says otherwise). The identity reads of all MAC IDs run in parallel, as many at once as the
// driver's request window allows, so a browse of ten present nodes should take about as long as
// the five reads of one node: BrowseAgainstFiveRoundTrips prints both and their ratio, which
// should stay below 1.5.

#include "base/CallbackThunk.h"
#include "base/SharedLibrary.h"
#include "core/EnipFrontEnd.h"

#include <CorvixDriverContract.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace corvix;
using namespace corvix::sim;

namespace {

constexpr int PresentNodes = 10;
constexpr int DelayMs = 2;

void Spin(const std::function<bool()>& done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Fixture {
    SimNetwork network;
    std::unique_ptr<EnipFrontEnd> bridge;
    SharedLibrary library{QStringLiteral(CORVIX_BIN_DIR "/Drivers/GatewayDriver") +
                          SharedLibrary::fileMask().mid(1)};
    CorvixNetWorkWhoFn who = library.function<CorvixNetWorkWhoFn>(CORVIX_EXPORT_NETWORK_WHO);
    CorvixNetWorkRequestFn request =
        library.function<CorvixNetWorkRequestFn>(CORVIX_EXPORT_NETWORK_REQUEST);
    CorvixCloseDriverFn close = library.function<CorvixCloseDriverFn>(CORVIX_EXPORT_CLOSE_DRIVER);
    int statuses = 0;
    CallbackThunk<CorvixStatusCallback> status{[this](uint32_t) { ++statuses; }};
    int owner = 0;
    CorvixDriverHandle handle = 0;

    explicit Fixture(int delayMs = DelayMs)
    {
        for (int i = 0; i < PresentNodes; ++i) {
            SimNode node;
            node.macId = std::uint8_t(3 + i * 6);
            node.identity = {1, 12, 100, 1, 1, 0, std::uint32_t(i), QStringLiteral("Node")};
            network.addNode(node);
        }
        network.networkFaults.delayMs = delayMs;
        bridge = std::make_unique<EnipFrontEnd>(network, BridgeConfig::standard(),
                                                QHostAddress(QStringLiteral("127.0.0.1")), 0);
        const QByteArray settings =
            "EtherNet/IP,127.0.0.1," + QByteArray::number(bridge->port()) + ",02 00,7000";
        int32_t length = int32_t(settings.size());
        const char* text = settings.constData();
        auto setUp = library.function<CorvixSetUpAndGoOnlineFn>(CORVIX_EXPORT_SET_UP_AND_GO_ONLINE);
        handle = setUp(&owner, status.address(), &length, &text);
        Spin([this] { return statuses > 0; });
    }
    ~Fixture() { close(handle); }
};

// Five reads of one node, each sent when the one before is answered.
struct FiveReads {
    Fixture& f;
    int replies = 0;
    CallbackThunk<CorvixReplyCallback> reply{
        [this](uint32_t, uint8_t, uint8_t, uint32_t, const uint8_t*) { ++replies; }};

    void run()
    {
        for (int i = 0; i < 5; ++i) {
            const int before = replies;
            f.request(f.handle, 1, 3, "20 01 24 01 30 01", 0x0E, 0, nullptr, reply.address());
            Spin([&] { return replies > before; });
        }
    }
};

// One browse of the whole network, until the 64th record.
struct Browse {
    Fixture& f;
    int records = 0;
    CallbackThunk<CorvixBrowseCallback> browse{[this](int32_t, const uint8_t*) { ++records; }};

    void run()
    {
        records = 0;
        f.who(f.handle, browse.address());
        Spin([&] { return records == CORVIX_MAC_ID_COUNT; });
    }
};

void FiveRoundTrips(benchmark::State& state)
{
    Fixture f;
    FiveReads reads{f};
    for (auto _ : state) reads.run();
}
BENCHMARK(FiveRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

void BrowseTenNodes(benchmark::State& state)
{
    Fixture f;
    Browse browse{f};
    for (auto _ : state) browse.run();
}
BENCHMARK(BrowseTenNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both on one simulated network with the latency of the argument (ms per request), each timed on
// its own in every iteration.
void BrowseAgainstFiveRoundTrips(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    FiveReads reads{f};
    Browse browse{f};
    double readsMs = 0;
    double browseMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        reads.run();
        readsMs += double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        browse.run();
        browseMs += double(clock.nsecsElapsed()) / 1e6;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["browse_ms"] = benchmark::Counter(browseMs, average);
    state.counters["five_round_trips_ms"] = benchmark::Counter(readsMs, average);
    state.counters["browse_per_five_round_trips"] = browseMs / readsMs;
}
BENCHMARK(BrowseAgainstFiveRoundTrips)
    ->Arg(2)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
