#pragma once

// A small plant and the helpers the compare tests change it with.
#include "NetworkFixtures.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"

#include <stdexcept>

namespace corvix::test {

inline TDeviceNetDevice* AddByKey(TDeviceNetWork& network, int macId, const char* key,
                                  const QString& name = {})
{
    const QStringList parts = QString::fromLatin1(key).split(u'_');
    return network.AddDevice(macId, parts[0].toInt(), parts[1].toInt(), parts[2].toInt(),
                             parts[3].toInt(), name);
}

inline TDevParameterClass& Parameter(TDeviceNetWork& network, int macId, int number)
{
    for (const auto& parameter : network.DeviceAt(macId)->Parameters()) {
        if (parameter->Number() == number) {
            return *parameter;
        }
    }
    throw std::runtime_error("no such parameter");
}

inline TDevScannerCfgClass& Scanner(TDeviceNetWork& network)
{
    return *network.DeviceAt(0)->ScannerConfig;
}

// The plant: a scanner at 0 polling the I/O block at 12, a drive at 7, a sensor at 20.
// It counts as saved, as a document freshly loaded from its file does.
inline void BuildPlant(TDeviceNetWork& network)
{
    AddByKey(network, 0, ScannerKey, QStringLiteral("Main scanner"));
    AddByKey(network, 7, DriveKey);
    AddByKey(network, 12, IoBlockKey, QStringLiteral("Belt"));
    AddByKey(network, 20, SensorKey);
    TDevScannerCfgClass& scanner = Scanner(network);
    AddPolledNode(scanner, 12);
    scanner.AdrSupported = true;
    network.SaveToLines();
    network.SavedFlag = true;
}

}  // namespace corvix::test
