#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace corvix {

// The networks an EDS file says its device is for: the first field of every "ClassN=" entry of
// its [Device Classification] section, in order ("DeviceNet", "EtherNetIP", ...). Files of
// older DeviceNet devices have no such section: the list is empty then. Reads normalised text.
QByteArrayList EdsDeviceClasses(const QByteArray& normalised);

// The file names networks and DeviceNet is not among them: an EtherNet/IP-only device, say,
// whose file a user picked up by mistake.
bool DescribesNoDeviceNetDevice(const QByteArray& normalised);

}  // namespace corvix
