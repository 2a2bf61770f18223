#include "platform/LibraryLocation.h"

#include <QStandardPaths>

namespace corvix::platform {

namespace {

// Backslashes are taken as separators on every system, so a Windows-style setting names the same
// folder for the driver as for the program.
QString WithSlash(QString folder)
{
    folder.replace(u'\\', u'/');
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

}  // namespace

QString ProgramLibraryFolder()
{
    // A driver runs inside the program (or its tests), so it sees the same environment and
    // finds the same folder the program uses.
    const QString configured = qEnvironmentVariable("CORVIX_LIBRARY_PATH");
    if (!configured.isEmpty()) {
        return WithSlash(configured);
    }
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Tarnwell/Velmora Corvix for DeviceNet/lib/dev/");
}

}  // namespace corvix::platform
