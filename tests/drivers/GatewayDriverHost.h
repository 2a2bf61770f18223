#pragma once

// The real gateway driver library, loaded the way the program loads it, online through the
// simulator's bridge on a loopback address, with a host that records what the driver calls back.
#include "core/EnipFrontEnd.h"
#include "support/DriverHost.h"
#include "support/WaitFor.h"

namespace corvix::test {

inline const QHostAddress Loopback(QStringLiteral("127.0.0.1"));

struct GatewayDriverLibrary : DriverLibrary {
    GatewayDriverLibrary() : DriverLibrary(QStringLiteral(CORVIX_BIN_DIR "/Drivers/GatewayDriver"))
    {
    }

    CorvixLastFaultTextFn lastFaultText =
        library.function<CorvixLastFaultTextFn>(CORVIX_EXPORT_LAST_FAULT_TEXT);
};

// The settings text of a bridge on loopback at port, DeviceNet port 2.
inline QByteArray GatewaySettingsFor(quint16 port, int timeoutMs, const char* route = "02 00")
{
    return QByteArray("EtherNet/IP,127.0.0.1,") + QByteArray::number(port) + ',' + route + ',' +
           QByteArray::number(timeoutMs);
}

// A simulated network behind a bridge, and the driver that goes online through it.
struct GatewayOnline {
    explicit GatewayOnline(sim::SimNetwork simulated) : network(std::move(simulated)) {}

    sim::SimNetwork network;
    sim::EnipFrontEnd bridge{network, sim::BridgeConfig::standard(), Loopback, 0};
    GatewayDriverLibrary driver;
    RecordingHost host;
    int owner = 0;  // its address is the owner window
    CorvixDriverHandle handle = 0;
    QByteArray settings;

    // Hands the driver the settings text; the driver goes online in the background.
    void start(const QByteArray& text)
    {
        settings = text;
        int32_t length = int32_t(settings.size());
        const char* pointer = settings.constData();
        handle = driver.setUp(&owner, host.status.address(), &length, &pointer);
        settings = QByteArray(pointer, length);
    }

    // Starts and waits; true once the driver reported its first status.
    bool connect(const QByteArray& text)
    {
        start(text);
        return handle != 0 && WaitFor([&] { return !host.statuses.isEmpty(); });
    }

    QByteArray faultText() const { return QByteArray(driver.lastFaultText(handle)); }

    void send(uint32_t tag, uint8_t mac, const char* path, uint8_t service,
              const QByteArray& data = {})
    {
        driver.request(handle, tag, mac, path, service, uint32_t(data.size()),
                       reinterpret_cast<const uint8_t*>(data.constData()), host.reply.address());
    }

    ~GatewayOnline()
    {
        if (handle) driver.close(handle);
    }
};

}  // namespace corvix::test
