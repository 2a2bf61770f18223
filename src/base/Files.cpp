/*
 * Finds files by mask recursively and creates folders. FindFiles normalises the path, splits it
 * into folder and mask, and lets collect walk the tree depth-first, each folder's files before its
 * subfolders, both sorted by name ignoring case.
 */
#include "base/Files.h"

#include "base/CorvixError.h"

#include <QDir>
#include <QFileInfo>

namespace corvix {

namespace {

void collect(const QDir& folder, const QString& mask, QDir::Filters hidden, QStringList& result)
{
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    for (const QFileInfo& file : folder.entryInfoList({mask}, QDir::Files | hidden, order)) {
        result.append(file.absoluteFilePath());
    }
    // The hidden filter applies to subfolders too, so hidden folders are skipped unless faHidden
    // is given.
    for (const QFileInfo& sub :
         folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, order)) {
        collect(QDir(sub.absoluteFilePath()), mask, hidden, result);
    }
}

}  // namespace

QStringList FindFiles(const QString& maskPath, unsigned attributes)
{
    const QString path = QDir::fromNativeSeparators(QString(maskPath).replace(u'\\', u'/'));
    const QFileInfo info(path);
    QStringList result;
    const QDir folder(info.path());
    // A missing folder gives an empty list rather than an error.
    if (!folder.exists()) {
        return result;
    }
    const QDir::Filters hidden = (attributes & faHidden) ? QDir::Hidden : QDir::Filters();
    collect(folder, info.fileName().isEmpty() ? QStringLiteral("*") : info.fileName(), hidden,
            result);
    return result;
}

bool ForceFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        throw FileError(QStringLiteral("A directory could not be created as needed!"));
    }
    QString path = QString(folder).replace(u'\\', u'/');
    // E.g. "C:/" becomes "C:" and "/" becomes empty, both taken as existing.
    if (path.endsWith(u'/')) {
        path.chop(1);
    }
    // The root ("/" or "C:") always exists. Other short relative names are real folders here,
    // so they are created like any other rather than reported as made.
    if (path.isEmpty() || (path.size() == 2 && path[1] == u':') || QFileInfo(path).isDir()) {
        return true;
    }
    return QDir().mkpath(path);
}

}  // namespace corvix
