#pragma once

#include <QString>

namespace corvix::platform {

// The program's device library, which holds the installed EDS files a driver looks up: the
// folder CORVIX_LIBRARY_PATH names, otherwise "Tarnwell/Velmora Corvix for DeviceNet/lib/dev/"
// in the common application data folder. Ends in a slash.
QString ProgramLibraryFolder();

}  // namespace corvix::platform
