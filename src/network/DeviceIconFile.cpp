/*
 * Finds a device's icon in the library by trying file names from most to least specific and
 * returning the first one FindLibraryFile resolves.
 */
#include "network/DeviceIconFile.h"

#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"

#include <QStringList>

namespace corvix {

QString DeviceIconFile(const QString& libraryPath, const TDeviceNetDevice& device)
{
    QStringList candidates;
    // A device without an EDS file has no EDS icon, so its search starts at the profile icon. For
    // example, vendor 1, type 12, code 5 and major 2 give "EDS\1_12_5_2.ico".
    if (!device.WithoutEds) {
        candidates << QStringLiteral("EDS\\%1_%2_%3_%4.ico")
                          .arg(device.VendorCode)
                          .arg(device.ProductType)
                          .arg(device.ProductCode)
                          .arg(device.MajorRevision);
    }
    candidates << QStringLiteral("Icons\\profile%1.ico").arg(device.ProductType)
               << QStringLiteral("ICONS\\Default.ico");
    for (const QString& candidate : candidates) {
        const QString file = FindLibraryFile(libraryPath, candidate);
        if (!file.isEmpty()) {
            return file;
        }
    }
    return {};
}

}  // namespace corvix
