// The network file of a network document: its frame, loading and saving.
#include "base/CorvixError.h"
#include "base/Registry.h"
#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/DeviceSectionHeader.h"
#include "network/DriverFileName.h"
#include "network/FileLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvix {

namespace {

const QString NetworkBegin = QStringLiteral("$Network Begin");
const QString NetworkEnd = QStringLiteral("$NetWork End");
const QString DriverBegin = QStringLiteral("$Driver Begin");
const QString DriverEnd = QStringLiteral("$Driver End");
const QString DeviceBegin = QStringLiteral("$Device Begin");
const QString DeviceEnd = QStringLiteral("$Device End");

void ShowError(const QString& text)
{
    UserPrompt::current().message(text, PromptIcon::Error);
}

}  // namespace

QStringList TDeviceNetWork::SaveToLines()
{
    QStringList lines = {NetworkBegin, Caption,  DriverBegin, DriverFileName(DriverFile),
                         DriverConfig, DriverEnd};
    for (const auto& device : devices_) {
        lines += device->WriteSection();
    }
    lines.append(NetworkEnd);
    Q_EMIT changed();
    return lines;
}

bool TDeviceNetWork::LoadFromLines(const QStringList& lines)
{
    return loadLines(lines, QString());
}

bool TDeviceNetWork::loadLines(const QStringList& lines, const QString& source)
{
    try {
        readLines(lines);
    } catch (const CorvixError& error) {
        // The known first line for every damaged file, then where it is damaged, so that the
        // user can find the faulty line (and, when opening, which file it was).
        const QString where = source.isEmpty()
                                  ? error.message()
                                  : QStringLiteral("%1: %2").arg(source, error.message());
        ShowProgress(QString(), int(lines.size()), 0);
        ShowError(QStringLiteral("The selected file was of wrong format or was not compatible "
                                 "with the actual device!\n") +
                  where);
        return false;
    }
    ShowProgress(QString(), int(lines.size()), 0);
    return true;
}

void TDeviceNetWork::readLines(const QStringList& lines)
{
    for (const QString& marker : {NetworkBegin, NetworkEnd}) {
        if (FindMarkerLine(lines, marker) < 0) {
            throw CorvixError(QStringLiteral("There is no \"%1\" line.").arg(marker));
        }
    }
    devices_.clear();
    // Loaded values are the file's, not the network's.
    UploadedInSession = false;
    ComparedInSession = false;
    DriverFile.clear();
    DriverConfig.clear();
    Q_EMIT deviceListChanged();
    const qsizetype driver = FindMarkerLine(lines, DriverBegin);
    if (driver >= 0) {
        if (driver + 2 >= lines.size()) {
            throw CorvixError(QStringLiteral("The driver section at line %1 ends before its driver "
                                             "file and driver settings lines.")
                                  .arg(driver + 1));
        }
        // A driver not installed here keeps its stored name, so saving again does not lose it.
        const QString storedFile = lines.at(driver + 1);
        const QString found = ResolveDriverFile(storedFile, DriverFolder);
        DriverFile = found.isEmpty() ? storedFile : found;
        DriverConfig = lines.at(driver + 2);
    }
    readDeviceSections(lines);
}

void TDeviceNetWork::readDeviceSections(const QStringList& lines)
{
    const int total = int(lines.size());
    for (qsizetype begin = FindMarkerLine(lines, DeviceBegin); begin >= 0;
         begin = FindMarkerLine(lines, DeviceBegin, begin + 1)) {
        const qsizetype end = FindMarkerLine(lines, DeviceEnd, begin + 1);
        if (end < 0) {
            throw CorvixError(
                QStringLiteral("The device section at line %1 has no \"$Device End\" line.")
                    .arg(begin + 1));
        }
        ShowProgress(QStringLiteral("Loading"), total, int(end + 1));
        const QStringList section = lines.mid(begin, end - begin + 1);
        const DeviceSectionHeader header = ReadDeviceSectionHeader(section, begin + 1);
        // A MAC ID given twice keeps the first device and skips the later section; as for a
        // browse answer, the first device is marked missing when the identities differ.
        if (TDeviceNetDevice* device =
                AddDevice(header.macId, header.vendorId, header.deviceType, header.productCode,
                          header.majorRevision, header.name)) {
            device->ReadSection(section);
        }
        begin = end;
    }
}

bool TDeviceNetWork::LoadFromFile(const QString& path)
{
    FilePath = path;
    Caption = QFileInfo(path).fileName();
    bool loaded = false;
    try {
        loaded = loadLines(ReadLinesFromFile(path), path);
    } catch (const FileError& error) {
        ShowError(error.message());
    }
    SavedFlag = true;
    Q_EMIT changed();
    return loaded;
}

bool TDeviceNetWork::writeFile(const QString& path, const QStringList& lines)
{
    try {
        WriteLinesToFile(path, lines);
    } catch (const FileError& error) {
        ShowError(error.message());
        return false;
    }
    SavedFlag = true;
    Q_EMIT changed();
    return true;
}

bool TDeviceNetWork::SaveNetwork()
{
    // An unchanged network is not written.
    if (IsSaved()) {
        return true;
    }
    const bool saved = !FilePath.isEmpty() && QFileInfo(FilePath).isFile()
                           ? writeFile(FilePath, SaveToLines())
                           : SaveNetworkAs();
    IsStartupNetwork = false;
    Q_EMIT changed();
    return saved;
}

bool TDeviceNetWork::SaveNetworkAs()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    // A saved network goes beside its file again; a new one where the last network was saved,
    // else among the user's documents. Never in the program's folder, which may be read-only
    // and is replaced by an update.
    QString lastFolder;
    ReadRegString(QStringLiteral("LastNetWorkDataLocation"), lastFolder);
    const QString programFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    const QString lastCanonical = QDir(lastFolder).canonicalPath();
    const bool lastUsable = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() &&
                            lastCanonical != programFolder &&
                            !lastCanonical.startsWith(programFolder + u'/');
    request.folder = !FilePath.isEmpty() ? QFileInfo(FilePath).absolutePath()
                     : lastUsable
                         ? lastFolder
                         : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    request.fileName = Caption;
    request.filter = QStringLiteral("Saved network data files (*.net)");
    request.defaultSuffix = QStringLiteral("net");
    const QStringList chosen = UserPrompt::current().chooseFiles(request);
    if (chosen.isEmpty()) {
        // The network keeps no path it was never saved under, so the next Save asks again.
        Q_EMIT changed();
        return false;
    }
    // The caption line holds the caption the network had when the user chose to save it.
    const QStringList lines = SaveToLines();
    const QString path = chosen.first();
    FilePath = path;
    Caption = QFileInfo(path).fileName();
    if (!writeFile(path, lines)) {
        return false;
    }
    WriteRegString(QStringLiteral("LastNetWorkDataLocation"),
                   QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    return true;
}

}  // namespace corvix
