/*
 * Finds driver libraries in a folder and reads how each presents itself. Each library is loaded
 * only for the time it takes to call its name export and, if present, its help-text export. Texts
 * from the driver are decoded from Windows-1252 and copied into an entry. An icon file with the
 * same base name beside the library is added when one exists.
 */
#include "link/DriverList.h"

#include "base/Files.h"
#include "base/SharedLibrary.h"
#include "base/Windows1252.h"

#include <CorvixDriverContract.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace corvix {

namespace {

QString TextOf(const char* text)
{
    // A null pointer from the driver gives an empty string.
    return text ? DecodeWindows1252(QByteArray(text)) : QString();
}

// A driver's icon lives beside it under the same base name.
QString IconBeside(const QString& file)
{
    const QFileInfo info(file);
    // ".png" is tried before ".ico"; "Drivers/Eth.dll" yields "Drivers/Eth.png" when both exist.
    for (const char* suffix : {".png", ".ico"}) {
        const QString icon = info.path() + u'/' + info.completeBaseName() + QLatin1String(suffix);
        if (QFileInfo::exists(icon)) {
            return icon;
        }
    }
    return {};
}

}  // namespace

QString DefaultDriverFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Drivers");
}

bool ReadDriverEntry(const QString& file, DriverListEntry& entry)
{
    // The library object lives only for this call, so texts must be copied out before it returns.
    SharedLibrary library;
    if (!library.load(file)) {
        return false;
    }
    const auto name = library.function<CorvixDriverNameFn>(CORVIX_EXPORT_DRIVER_NAME);
    // Only the name export makes a library a driver; the help text is optional.
    if (!name) {
        return false;
    }
    entry.file = file;
    entry.caption = TextOf(name());
    if (const auto help = library.function<CorvixGetHelpTextFn>(CORVIX_EXPORT_HELP_TEXT)) {
        entry.helpText = TextOf(help());
    }
    entry.iconFile = IconBeside(file);
    return true;
}

QList<DriverListEntry> ListDrivers(const QString& folder)
{
    QList<DriverListEntry> entries;
    // Files that fail to load or lack the name export are skipped silently.
    for (const QString& file : FindFiles(folder + u'/' + SharedLibrary::fileMask(), faAnyFile)) {
        DriverListEntry entry;
        if (ReadDriverEntry(file, entry)) {
            entries.append(entry);
        }
    }
    return entries;
}

}  // namespace corvix
