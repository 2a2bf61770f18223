#pragma once

#include <QString>

namespace corvix {

class TDeviceNetDevice;

// The library icon file of a device: its EDS file's icon, else its profile's, else the
// library's default; empty when the library has none of them.
QString DeviceIconFile(const QString& libraryPath, const TDeviceNetDevice& device);

}  // namespace corvix
