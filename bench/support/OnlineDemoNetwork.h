#pragma once

// The simulator's demo network behind one real driver library, online through the program's
// network document, for benchmarks that time transfers against the least their link allows.
//
//   Serial: the simulated adapter emulates the 38400 bit/s line. The floor of a run is the line
//   time of every byte the driver and the adapter put on the line during it, as the adapter
//   counts them (11 bits a character: start, 8 data, odd parity, stop), plus the driver's 10 ms
//   pause after each request. The adapter's 6-byte status frame once a second is on the line
//   too. The same bytes at 10 bits a character give a second, lower floor.
//   Gateway: the simulated bridge answers each request after BridgeDelayMs.

#include "base/ScriptedPrompt.h"
#include "base/SharedLibrary.h"
#include "core/EnipFrontEnd.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "link/StepMachine.h"
#include "network/DeviceNetWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace corvix::bench {

enum class Link { Serial, Gateway };

inline constexpr int BridgeDelayMs = 2;
// drivers/serial: the adapter gets this pause after every request.
inline constexpr double DriverPauseMs = 10.0;

inline void Spin(const std::function<bool()>& done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The serial floor of a run that put lineBytes on the line in that many requests, at
// bitsPerByte bits a character.
inline double SerialFloorMs(double lineBytes, int requests, double bitsPerByte)
{
    return lineBytes * bitsPerByte * 1000 / 38400 + requests * DriverPauseMs;
}

class OnlineDemoNetwork {
public:
    explicit OnlineDemoNetwork(Link link)
        : simulated_(
              sim::LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json"))
                  .network)
    {
        UserPrompt::setCurrent(&prompt_);
        const auto count = [this](const QString&) { ++requests_; };
        network_.ReleasePauseMs = 0;
        if (link == Link::Serial) {
            pty_.emplace(simulated_, true);
            pty_->adapter().log = count;
            network_.DriverFile = driverFile("SerialAdapterDriver");
            network_.DriverConfig = pty_->slavePath() + QStringLiteral(",63,2");
        } else {
            simulated_.networkFaults.delayMs = BridgeDelayMs;
            bridge_.emplace(simulated_, sim::BridgeConfig::standard(),
                            QHostAddress(QStringLiteral("127.0.0.1")), 0);
            bridge_->log = count;
            network_.DriverFile = driverFile("GatewayDriver");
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
    ~OnlineDemoNetwork()
    {
        network_.ReleaseDriver();
        UserPrompt::setCurrent(nullptr);
    }

    bool online() const { return network_.IsOnline(); }
    RequestChannel& channel() { return network_.Channel(); }
    sim::SimNetwork& simulated() { return simulated_; }
    // Requests the simulator answered so far.
    int requests() const { return requests_; }
    // What the adapter and the driver put on the serial line so far.
    std::int64_t lineBytes()
    {
        return pty_ ? pty_->adapter().bytesReceived() + pty_->adapter().bytesSent() : 0;
    }

    // Runs one transfer, started by start(), to its end; false when it did not start, did not
    // complete or a message came up.
    bool run(StepMachine& transfer, const std::function<bool()>& start)
    {
        std::optional<bool> completed;
        const QMetaObject::Connection watch = QObject::connect(
            &transfer, &StepMachine::finished, [&completed](bool done) { completed = done; });
        const qsizetype messages = prompt_.texts().size();
        const bool started = start();
        if (started) Spin([&completed] { return completed.has_value(); });
        QObject::disconnect(watch);
        return started && *completed && prompt_.texts().size() == messages;
    }

private:
    static QString driverFile(const char* name)
    {
        return QStringLiteral(CORVIX_BIN_DIR "/Drivers/") + QLatin1String(name) +
               SharedLibrary::fileMask().mid(1);
    }

    ScriptedPrompt prompt_;
    sim::SimNetwork simulated_;
    std::optional<sim::PtyFrontEnd> pty_;
    std::optional<sim::EnipFrontEnd> bridge_;
    TDeviceNetWork network_;
    int requests_ = 0;
};

}  // namespace corvix::bench
