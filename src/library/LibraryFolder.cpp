/*
 * Works out where the library and its seed folder are, and finds files inside the library. A
 * process-wide override, empty by default, replaces the "data" folder beside the executable as the
 * seed folder. SeedLibraryFolder copies the two index files and the ICONS tree into the library
 * without replacing anything. FindLibraryFile first refuses paths that StaysInsideFolder rejects.
 * It then walks the folder parts one by one, matching each without regard to case, and ends with
 * FindFileIgnoringCase for the file name.
 */
#include "library/LibraryFolder.h"

#include "platform/LibraryLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvix {

namespace {

// The function-local static is created on first use and starts empty; empty means the default
// folder is used.
QString& seedFolderOverride()
{
    static QString folder;
    return folder;
}

// Only adds, recursively: existing files are skipped, and a sub-folder that cannot be created is
// skipped with all its contents. Each copy gets owner write permission so the user can edit it
// later.
void copyMissing(const QDir& from, const QDir& to)
{
    for (const QFileInfo& entry :
         from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to.filePath(entry.fileName());
        if (entry.isDir()) {
            if (!to.exists(entry.fileName()) && !to.mkdir(entry.fileName())) {
                continue;
            }
            copyMissing(QDir(entry.absoluteFilePath()), QDir(target));
        } else if (!QFileInfo::exists(target)) {
            QFile::copy(entry.absoluteFilePath(), target);
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }
}

}  // namespace

QString DefaultLibraryPath()
{
    // The drivers look installed EDS files up there too: one definition serves both.
    return platform::ProgramLibraryFolder();
}

QString LibrarySeedFolder()
{
    if (!seedFolderOverride().isEmpty()) {
        return seedFolderOverride();
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

void SetLibrarySeedFolder(const QString& folder)
{
    seedFolderOverride() = folder;
}

void SeedLibraryFolder(const QString& libraryPath, const QString& seedFolder)
{
    const QDir seed(seedFolder);
    // An empty path is refused on its own: QDir("") means the current directory, which would pass
    // the exists() check.
    if (seedFolder.isEmpty() || !seed.exists()) {
        return;
    }
    const QDir library(libraryPath);
    for (const QString& name : {QStringLiteral("Vendown.inf"), QStringLiteral("Profiles.inf")}) {
        const QString target = library.filePath(name);
        if (seed.exists(name) && !QFileInfo::exists(target)) {
            QFile::copy(seed.filePath(name), target);
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }
    if (seed.exists(QStringLiteral("ICONS")) &&
        (library.exists(QStringLiteral("ICONS")) || library.mkdir(QStringLiteral("ICONS")))) {
        copyMissing(QDir(seed.filePath(QStringLiteral("ICONS"))),
                    QDir(library.filePath(QStringLiteral("ICONS"))));
    }
}

QString FindFileIgnoringCase(const QString& folder, const QString& fileName)
{
    if (fileName.isEmpty()) {
        return {};
    }
    const QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    if (QFileInfo(exact).isFile()) {
        return exact;
    }
    // Hidden files count too. Among names differing only in case, the first in listing order wins.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return {};
}

bool StaysInsideFolder(const QString& relativePath)
{
    // Example: "icons/../drive.ico" takes depth to 1, 0 and then 1, so it passes. "../x" drops to
    // -1 at once and is refused. A colon anywhere is refused, which covers drive letters.
    const QString path = QString(relativePath).replace(u'\\', u'/');
    if (path.startsWith(u'/') || path.contains(u':')) {
        return false;
    }
    int depth = 0;
    for (const QString& part : path.split(u'/')) {
        if (part == QLatin1String("..")) {
            if (--depth < 0) {
                return false;
            }
        } else if (!part.isEmpty() && part != QLatin1String(".")) {
            ++depth;
        }
    }
    return true;
}

QString FindLibraryFile(const QString& libraryPath, const QString& relativePath)
{
    if (!StaysInsideFolder(relativePath)) {
        return {};
    }
    const QStringList parts = QString(relativePath).replace(u'\\', u'/').split(u'/');
    QString folder = libraryPath;
    // Every part but the last is a folder. An exact name is used when it exists; otherwise it is
    // matched as a name filter, which ignores case because QDir::CaseSensitive is not set, and the
    // first match is taken.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QDir dir(folder);
        if (QFileInfo(dir.filePath(parts[i])).isDir()) {
            folder = dir.filePath(parts[i]);
            continue;
        }
        const QStringList matches =
            dir.entryList({parts[i]}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        if (matches.isEmpty()) {
            return {};
        }
        folder = dir.filePath(matches.first());
    }
    return FindFileIgnoringCase(folder, parts.last());
}

}  // namespace corvix
