#include "network/DriverFileName.h"

#include "base/Files.h"

#include <QFileInfo>

#include <algorithm>

namespace corvix {

QString DriverFileName(const QString& driverFile)
{
    const qsizetype separator =
        std::max(driverFile.lastIndexOf(u'/'), driverFile.lastIndexOf(u'\\'));
    return driverFile.mid(separator + 1);
}

QString ResolveDriverFile(const QString& storedFile, const QString& driverFolder)
{
    const QFileInfo stored(storedFile);
    if (stored.isAbsolute() && stored.isFile()) {
        return storedFile;
    }
    const QString name = DriverFileName(storedFile);
    // The name is looked up as a mask: wildcards would pick whichever library comes first.
    if (name.isEmpty() || name.contains(u'*') || name.contains(u'?')) {
        return {};
    }
    const QStringList found = FindFiles(driverFolder + u'/' + name, faAnyFile);
    return found.value(0);
}

}  // namespace corvix
