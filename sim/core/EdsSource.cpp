/*
 * Finds an EDS file and loads it as an EdsSource: ResolveEdsFile turns a name into a path, and
 * ReadEdsSource reads the file, normalises its text and builds the DeviceNet device model from
 * that text. The normalised text is kept beside the model so later readers can take raw entries
 * from it. Failures are thrown as FileError or ConversionError naming the file.
 */
#include "core/EdsSource.h"

#include "base/CorvixError.h"
#include "device/DeviceNetDevice.h"
#include "eds/EdsNormaliser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvix::sim {

QString ResolveEdsFile(const QString& name, const QString& descriptionFolder)
{
    if (name.isEmpty()) throw FileError(QStringLiteral("an EDS file name is empty"));
    // An absolute name is used as given, without any search.
    if (QFileInfo(name).isAbsolute()) {
        if (QFileInfo(name).isFile()) return name;
        throw FileError(QStringLiteral("EDS file %1 not found").arg(name));
    }
    // A relative name is tried first in the description folder (the working directory when none is
    // given), then in data/eds beside the executable; the first existing file wins, and the error
    // lists both folders.
    const QStringList folders = {
        descriptionFolder.isEmpty() ? QDir::currentPath() : descriptionFolder,
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/eds"),
    };
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) return QDir::cleanPath(path);
    }
    throw FileError(QStringLiteral("EDS file %1 not found in %2")
                        .arg(name, folders.join(QStringLiteral(" or "))));
}

EdsSource ReadEdsSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // The model is built from the normalised text, not the raw bytes; device stays null until the
    // next step sets it.
    EdsSource source{path, NormaliseEdsText(file.readAll()), nullptr};
    const QString fileName = QFileInfo(path).fileName();
    try {
        source.device = TDeviceNetDevice::CreateFromEds(nullptr, fileName, source.text, 0);
    } catch (const CorvixError& error) {
        throw ConversionError(QStringLiteral("%1: %2").arg(fileName, error.message()));
    }
    // A node that silently lacks a parameter of its file would mislead whoever tests against
    // it, so every definition fault stops the simulator.
    if (!source.device->DefinitionErrors.isEmpty())
        throw ConversionError(
            QStringLiteral("%1: %2").arg(fileName, source.device->DefinitionErrors.first()));
    // Only both codes being zero counts as a missing identity; one zero code alone passes.
    if (source.device->VendorCode == 0 && source.device->ProductCode == 0)
        throw ConversionError(
            QStringLiteral("%1: no device identity (VendCode, ProdCode)").arg(fileName));
    return source;
}

}  // namespace corvix::sim
