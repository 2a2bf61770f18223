#pragma once

// Going online the way the program does, through the real serial driver library, to the
// simulated adapter on a pseudo-terminal; and reading what the simulated nodes were asked.
#include "base/ScriptedPrompt.h"
#include "base/SharedLibrary.h"
#include "core/PtyFrontEnd.h"
#include "drivers/GatewayDriverHost.h"
#include "network/DeviceNetWork.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvix::test {

inline QString SerialDriverFile()
{
    return QStringLiteral(CORVIX_BIN_DIR "/Drivers/SerialAdapterDriver") +
           SharedLibrary::fileMask().mid(1);
}

// A request line of the simulator's log as "service/instance", both as the line gives them:
// "MAC 5 Set_Attribute_Single (10) class 0F instance 3 attribute 1 -> ..." gives "10/3".
inline QString ServiceAndInstance(const QString& logLine)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\((\\w\\w)\\) class \\w+ instance (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(logLine);
    return match.captured(1) + u'/' + match.captured(2);
}

// Points the network at the serial driver on the simulator's line and goes online; true once
// it is online and the browse that follows has gone through every MAC ID.
inline bool GoOnlineThroughSerialDriver(TDeviceNetWork& network, const sim::PtyFrontEnd& pty)
{
    network.ReleasePauseMs = 0;
    network.DriverFile = SerialDriverFile();
    network.DriverConfig = pty.slavePath() + QStringLiteral(",63,2");
    network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
    return WaitFor([&] { return network.IsOnline() && network.WhoAnswers == 64; });
}

// The same through the gateway driver to the simulated bridge on loopback.
inline bool GoOnlineThroughGatewayDriver(TDeviceNetWork& network, const sim::EnipFrontEnd& bridge)
{
    network.ReleasePauseMs = 0;
    network.DriverFile =
        QStringLiteral(CORVIX_BIN_DIR "/Drivers/GatewayDriver") + SharedLibrary::fileMask().mid(1);
    network.DriverConfig = QString::fromLatin1(GatewaySettingsFor(bridge.port(), 1000));
    network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
    return WaitFor([&] { return network.IsOnline() && network.WhoAnswers == 64; });
}

// The simulated network behind the serial adapter (serial) or behind the EtherNet/IP bridge on
// loopback, each request line a node sees handed to record.
inline void StartFrontEnd(sim::SimNetwork& simulated, bool serial,
                          std::optional<sim::PtyFrontEnd>& pty,
                          std::optional<sim::EnipFrontEnd>& bridge,
                          const std::function<void(const QString&)>& record)
{
    if (serial) {
        pty.emplace(simulated, false);
        pty->adapter().log = record;
    } else {
        bridge.emplace(simulated, sim::BridgeConfig::standard(), Loopback, 0);
        bridge->log = record;  // taken over by every connection the driver makes
    }
}

// Goes online through the front end StartFrontEnd started.
inline bool GoOnlineThroughFrontEnd(TDeviceNetWork& network,
                                    const std::optional<sim::PtyFrontEnd>& pty,
                                    const std::optional<sim::EnipFrontEnd>& bridge)
{
    return pty ? GoOnlineThroughSerialDriver(network, *pty)
               : GoOnlineThroughGatewayDriver(network, *bridge);
}

// A shown network window on the document that follows its network's online state as the main
// window makes it do (the state reaches the device windows as message 0x464).
inline std::unique_ptr<TDeviceNetWorkWindow> ShownNetworkWindow(
    std::unique_ptr<TDeviceNetWork> document)
{
    auto window = std::make_unique<TDeviceNetWorkWindow>(std::move(document));
    TDeviceNetWork& network = window->Network();
    QObject::connect(&network, &TDeviceNetWork::connectionStateChanged, window.get(),
                     [&network, shown = window.get()] {
                         shown->onConnectionStateChanged(network.IsOnline(),
                                                         int(network.NetworkStatus()));
                     });
    window->show();
    return window;
}

// A test whose network is online through the serial driver to the nodes Nodes() gives. The
// prompt answers going online; the test's own questions are answered by `asked`. Every request
// a node sees is recorded as ServiceAndInstance gives it, and onRequest runs on each.
class OnlineThroughSerialDriverTest : public ::testing::Test {
protected:
    virtual QList<sim::SimNode> Nodes() const = 0;

    void SetUp() override
    {
        UserPrompt::setCurrent(&goingOnline);
        for (const sim::SimNode& node : Nodes()) {
            simulated.addNode(node);
        }
        pty.emplace(simulated, false);
        pty->adapter().log = [this](const QString& line) {
            requests.append(ServiceAndInstance(line));
            if (onRequest) onRequest();
        };
        ASSERT_TRUE(GoOnlineThroughSerialDriver(network, *pty));
        requests.clear();
        UserPrompt::setCurrent(&asked);
    }
    void TearDown() override
    {
        network.ReleaseDriver();
        UserPrompt::setCurrent(nullptr);
    }

    ScriptedPrompt goingOnline;
    ScriptedPrompt asked;
    sim::SimNetwork simulated;
    std::optional<sim::PtyFrontEnd> pty;
    TDeviceNetWork network;
    QStringList requests;
    std::function<void()> onRequest;
};

}  // namespace corvix::test
