// A long run of mixed traffic through both real drivers to the simulator, with faults injected
// the way a plant produces them: parameter reads and writes, identity reads, requests to a MAC
// ID where no node is, and browses, through the RS232 adapter and the EtherNet/IP bridge at the
// same time. It prints requests sent, replies, failures, time-outs, lost and doubled replies
// (both must stay 0) and the growth of resident memory after the warm-up (must stay under 2 MB).
// Not run by the tests: ten minutes by default, CORVIX_SOAK_SECONDS sets another length.
//   build/bench/bench_soak

#include "base/SharedLibrary.h"
#include "base/UserPrompt.h"
#include "core/EnipFrontEnd.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "link/RequestPathText.h"
#include "network/DeviceNetWork.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <unistd.h>
#include <utility>

using namespace corvix;
using namespace corvix::sim;

namespace {

constexpr int WarmUpSeconds = 60;
constexpr qint64 RequestLimitMs = 9000;  // longer than either driver waits for a reply
constexpr qint64 BrowseEveryMs = 30000;

qint64 ResidentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE) / 1024;
}

QString DriverFile(const char* name)
{
    return QStringLiteral(CORVIX_BIN_DIR "/Drivers/") + QLatin1String(name) +
           SharedLibrary::fileMask().mid(1);
}

// Questions and messages of the program: going online is confirmed (a browse follows), every
// other message is counted instead of shown.
class QuietPrompt : public UserPrompt {
public:
    PromptButton ask(const QString&, PromptIcon icon, const QList<PromptButton>& buttons,
                     const QString&) override
    {
        if (icon == PromptIcon::Error) ++errors;
        return buttons.value(0, PromptButton::Ok);
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QStringList chooseFiles(const FileDialogRequest&) override { return {}; }

    int errors = 0;
};

struct Tally {
    qint64 sent = 0;
    qint64 replies = 0;   // transfer status 1, a success or an error reply of the node
    qint64 failures = 0;  // another transfer status: node offline, connection error
    qint64 timeouts = 0;  // no answer while the session that took the request ended
    qint64 lost = 0;      // no answer although the driver's session went on
    qint64 doubled = 0;   // an answer for another request, or a second one
    qint64 browses = 0;
    qint64 onlineAgain = 0;  // times a lane had to go online again after a fault
    qint64 cameBack = 0;     // times the driver came back online by itself
};

// One network through one driver, keeping a few requests in flight all the time.
class Lane {
public:
    // inFlight: the requests the lane keeps going at once.
    Lane(const char* name, const QString& driverFile, const QString& settings, int inFlight)
        : name_(name), inFlight_(inFlight)
    {
        network_.ReleasePauseMs = 0;
        network_.DriverFile = driverFile;
        network_.DriverConfig = settings;
        QObject::connect(&network_, &TDeviceNetWork::browseFinished, [this] { ++tally.browses; });
    }

    void Tick(qint64 now)
    {
        expire(now);
        if (!network_.IsOnline()) {
            // A driver still loaded (a lost bridge connection) comes back by itself; one the
            // program closed (an interface time-out) is started again, as a user would.
            if (offlineSince_ < 0) offlineSince_ = now;
            const bool released = network_.DriverModule() == nullptr;
            if (now >= retryAt_ && (released || now - offlineSince_ > 15000)) {
                retryAt_ = now + 2000;
                ++tally.onlineAgain;
                network_.GoOnline([](const QList<DriverListEntry>&) { return 0; });
            }
            return;
        }
        if (offlineSince_ >= 0) {
            if (network_.DriverModule() != nullptr && retryAt_ <= offlineSince_) {
                ++tally.cameBack;
            }
            offlineSince_ = -1;
        }
        if (now >= nextBrowse_ && !network_.Browsing) {
            nextBrowse_ = now + BrowseEveryMs;
            network_.BrowseNetwork();
        }
        while (pending_.size() < size_t(inFlight_) && network_.IsOnline()) {
            send(now);
        }
    }

    // Lets the requests still in flight end as they would, each within its limit, before the
    // lane goes offline: a run that stops in the middle of a fault counts nothing as lost early.
    void Finish(const QElapsedTimer& clock)
    {
        const qint64 end = clock.elapsed() + RequestLimitMs + 1;
        while (!pending_.empty() && clock.elapsed() < end) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            expire(clock.elapsed());
        }
        expire(end);
        network_.ReleaseDriver();
    }

    const char* name_;
    Tally tally;

private:
    struct Pending {
        RequestHandle handle;
        qint64 deadline = 0;
        CorvixDriverHandle session = 0;
        int answers = 0;
        int readInstance = 0;  // a parameter read, whose value a later write sends back
    };

    void send(qint64 now)
    {
        int readInstance = 0;
        ChannelRequest request = pick(readInstance);
        // Clear of the tags the bridge driver keeps for its own browse reads.
        request.tag = nextTag_++ & 0x7FFFFF;
        auto pending = std::make_shared<Pending>();
        pending->deadline = now + RequestLimitMs;
        pending->session = network_.DriverHandle();
        pending->readInstance = readInstance;
        const uint32_t tag = request.tag;
        pending_[tag] = pending;
        ++tally.sent;
        pending->handle =
            network_.Channel().Send(request, [this, tag, pending](const ChannelReply& reply) {
                if (++pending->answers > 1 || reply.tag != tag) {
                    ++tally.doubled;
                    return;
                }
                if (reply.transferStatus == CORVIX_TRANSFER_SUCCESS) {
                    ++tally.replies;
                    if (pending->readInstance != 0 && reply.service == 0x8E) {
                        lastValues_[pending->readInstance] = reply.data;
                    }
                } else {
                    ++tally.failures;
                }
                pending_.erase(tag);
            });
        if (!pending->handle.Pending() && pending->answers == 0) {
            pending_.erase(tag);  // refused at once: the driver went away meanwhile
        }
    }

    // Requests no answer came for by their limit: lost when the driver's session is still the
    // one that took them, since a session that ended may drop what it held.
    void expire(qint64 now)
    {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (now < it->second->deadline) {
                ++it;
                continue;
            }
            if (it->second->session == network_.DriverHandle() && network_.IsOnline() &&
                answersEveryRequest()) {
                ++tally.lost;
            } else {
                ++tally.timeouts;
            }
            it = pending_.erase(it);
        }
    }

    // The bridge driver ends every request with an answer; the serial adapter may drop one it
    // never got a reply for, as real adapters do.
    bool answersEveryRequest() const { return QByteArray(name_) == "gateway"; }

    // A parameter read or write of the drive at MAC ID 5, an identity read of any node, or a
    // request to a MAC ID where no node is.
    ChannelRequest pick(int& readInstance)
    {
        const int instance = 1 + int(random_.bounded(10));
        const QByteArray parameter =
            BuildPathText({0x0F, uint16_t(instance), uint8_t(1)}).toLatin1();
        switch (random_.bounded(5)) {
            case 0:
            case 1:
                readInstance = instance;
                return {0, 5, parameter, 0x0E, {}};
            case 2:
                if (const auto value = lastValues_.find(instance); value != lastValues_.end()) {
                    return {0, 5, parameter, 0x10, value->second};
                }
                return {0, 5, parameter, 0x0E, {}};
            case 3:
                return {0, Nodes[random_.bounded(int(std::size(Nodes)))], "20 01 24 01", 0x01, {}};
            default:
                return {0, 20, "20 01 24 01 30 01", 0x0E, {}};
        }
    }

    static constexpr int Nodes[] = {0, 5, 7, 9};

    int inFlight_;
    TDeviceNetWork network_;
    std::map<uint32_t, std::shared_ptr<Pending>> pending_;
    std::map<int, QByteArray> lastValues_;
    QRandomGenerator random_{42};
    uint32_t nextTag_ = 1;
    qint64 nextBrowse_ = 0;
    qint64 retryAt_ = 0;
    qint64 offlineSince_ = -1;
};

// The faults of one minute, again and again: replies dropped, slow nodes, error replies, the
// adapter falling silent for five seconds and the bridge closing its connection.
class FaultSchedule {
public:
    explicit FaultSchedule(SimDescription& simulated) : simulated_(simulated) {}

    void Apply(qint64 now)
    {
        const int second = int((now / 1000) % 60);
        SimNetwork& network = simulated_.network;
        network.nodeFaults[5].dropReplies = second >= 10 && second < 13;
        network.networkFaults.delayMs = second >= 20 && second < 25 ? 300 : 0;
        network.nodeFaults[7].errorStatus =
            second >= 30 && second < 35 ? std::optional<std::uint8_t>(0x08) : std::nullopt;
        network.silentAdapter = second >= 40 && second < 45;
        // Once a minute the bridge drops its connection after a few more requests.
        if (second == 50 && !closeArmed_) {
            network.bridgeFaults.closeAfterRequests = 5;
        }
        closeArmed_ = second == 50;
    }

    void Clear()
    {
        simulated_.network.nodeFaults.clear();
        simulated_.network.networkFaults = {};
        simulated_.network.silentAdapter = false;
    }

private:
    SimDescription& simulated_;
    bool closeArmed_ = false;
};

void Soak(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIntValue("CORVIX_SOAK_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("CORVIX_SOAK_SECONDS")
                            : 600;
    QuietPrompt prompt;
    UserPrompt::setCurrent(&prompt);
    SimDescription simulated =
        LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json"));
    PtyFrontEnd pty(simulated.network, false);
    EnipFrontEnd bridge(simulated.network, simulated.bridge, QHostAddress::LocalHost, 0);
    // The adapter holds one request at a time (its driver waits, letting events run, for the
    // slot); the bridge takes several.
    Lane serial("serial", DriverFile("SerialAdapterDriver"),
                pty.slavePath() + QStringLiteral(",63,2"), 1);
    Lane gateway("gateway", DriverFile("GatewayDriver"),
                 QStringLiteral("EtherNet/IP,127.0.0.1,%1,02 00,1000").arg(bridge.port()), 4);
    FaultSchedule faults(simulated);

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 residentAfterWarmUp = 0;
        QTimer ticker;
        ticker.setInterval(20);
        bool ticking = false;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // A driver may let events run inside a request; the next tick waits for this one.
            if (std::exchange(ticking, true)) return;
            const qint64 now = clock.elapsed();
            faults.Apply(now);
            serial.Tick(now);
            gateway.Tick(now);
            if (residentAfterWarmUp == 0 && now >= WarmUpSeconds * 1000) {
                residentAfterWarmUp = ResidentKb();
            }
            ticking = false;
        });
        ticker.start();
        while (clock.elapsed() < qint64(seconds) * 1000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ticker.stop();
        const qint64 growthKb = residentAfterWarmUp > 0 ? ResidentKb() - residentAfterWarmUp : 0;
        faults.Clear();
        serial.Finish(clock);
        gateway.Finish(clock);

        bool sound = growthKb < 2048;
        for (const Lane* lane : {&serial, &gateway}) {
            const Tally& t = lane->tally;
            std::printf(
                "%-8s sent %lld, replies %lld, failures %lld, time-outs %lld, lost %lld, "
                "doubled %lld, browses %lld, online again %lld, came back by itself %lld\n",
                lane->name_, qlonglong(t.sent), qlonglong(t.replies), qlonglong(t.failures),
                qlonglong(t.timeouts), qlonglong(t.lost), qlonglong(t.doubled),
                qlonglong(t.browses), qlonglong(t.onlineAgain), qlonglong(t.cameBack));
            sound = sound && t.lost == 0 && t.doubled == 0;
            state.counters[std::string(lane->name_) + "_sent"] = double(t.sent);
            state.counters[std::string(lane->name_) + "_lost"] = double(t.lost);
            state.counters[std::string(lane->name_) + "_doubled"] = double(t.doubled);
        }
        std::printf("resident memory growth after %d s warm-up: %lld kB; messages shown: %d\n",
                    WarmUpSeconds, qlonglong(growthKb), prompt.errors);
        state.counters["rss_growth_kB"] = double(growthKb);
        if (!sound) state.SkipWithError("replies lost or doubled, or memory grew by 2 MB or more");
    }
    UserPrompt::setCurrent(nullptr);
}

}  // namespace

BENCHMARK(Soak)->Iterations(1)->Unit(benchmark::kSecond);
