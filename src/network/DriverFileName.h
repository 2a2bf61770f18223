#pragma once

#include <QString>

namespace corvix {

// The network file names its driver by file name alone, so that the file still names the same
// driver on another machine or in another installation folder. Backslashes separate folders too:
// files written on Windows keep full paths in that form.
QString DriverFileName(const QString& driverFile);

// The driver library a stored driver file means here: an absolute path that exists as it is;
// otherwise the library of the same file name in driverFolder or its subfolders (where the driver
// choice finds drivers). Empty when there is none.
QString ResolveDriverFile(const QString& storedFile, const QString& driverFolder);

}  // namespace corvix
