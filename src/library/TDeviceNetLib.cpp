/*
 * Manages the DeviceNet library on disk. It installs EDS files into "eds/" under their identity
 * key, rebuilds Library.inf from the installed files, fills the tree model, and removes or reads
 * installed files. Installation checks the normalised text with the keyword check and then a test
 * device build, computes the key, writes the file and copies an icon beside it. The constructor
 * makes libraryPath_ end in a slash, creates the folder and seeds it, so every method can append
 * names directly. Messages go to the wizard log when one is attached and are otherwise dropped.
 */
#include "library/TDeviceNetLib.h"

#include "base/CorvixError.h"
#include "base/Files.h"
#include "base/UserPrompt.h"
#include "base/Windows1252.h"
#include "device/DeviceNetDevice.h"
#include "eds/EdsDeviceClasses.h"
#include "eds/EdsKeywordCheck.h"
#include "eds/EdsNormaliser.h"
#include "eds/EdsValueReaders.h"
#include "library/EdsTestDevice.h"
#include "library/EdsWizardLog.h"
#include "library/LibraryFolder.h"
#include "library/LibraryIndex.h"
#include "library/LibraryNames.h"
#include "library/LibraryTreeModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvix {

namespace {

const QString indexFileName = QStringLiteral("Library.inf");

// The bytes of a file, or nothing when it cannot be read.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile replaces the target only on commit, so a failed open or a short write leaves any
    // old file unchanged.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The lines of an index file; a missing one is created empty, as an empty list it stands for.
QByteArrayList loadOrCreate(const QString& path)
{
    // A file that exists but cannot be read gives an empty list and is left alone. Only a missing
    // file is created, by a temporary QFile that closes at the end of the statement.
    if (const auto bytes = readFile(path)) {
        return SplitTextLines(*bytes);
    }
    if (!QFileInfo::exists(path)) {
        QFile(path).open(QIODevice::WriteOnly);
    }
    return {};
}

}  // namespace

// Vendown.inf is read again on every call; an unreadable file acts as an empty one and gives
// nothing.
std::optional<QString> TDeviceNetLib::VendorName(int vendor) const
{
    return FindVendorName(
        SplitTextLines(
            readFile(libraryPath_ + QStringLiteral("Vendown.inf")).value_or(QByteArray())),
        vendor);
}

QString TDeviceNetLib::DeviceProfileName(int profile) const
{
    return ProfileName(
        SplitTextLines(
            readFile(libraryPath_ + QStringLiteral("Profiles.inf")).value_or(QByteArray())),
        profile);
}

// Accepts stems such as "eds\90_12_3_1.": the first part is "eds" in any case, there are at least
// two parts, no part is empty, "." or "..", and the stem ends in a dot.
bool IsInstalledFileStem(const QString& stem)
{
    const QStringList parts = QString(stem).replace(u'\\', u'/').split(u'/');
    return parts.size() >= 2 &&
           parts.first().compare(QLatin1String("eds"), Qt::CaseInsensitive) == 0 &&
           std::none_of(parts.begin(), parts.end(),
                        [](const QString& part) {
                            return part.isEmpty() || part == QLatin1String("..") ||
                                   part == QLatin1String(".");
                        }) &&
           stem.endsWith(u'.');
}

TDeviceNetLib::TDeviceNetLib(QObject* owner, UserPrompt* prompt, const QString& libraryPath)
    : TFieldbusLibAbstract(owner, prompt)
{
    // Example: "C:\lib" becomes "C:/lib/".
    QString path = libraryPath.isEmpty() ? DefaultLibraryPath() : libraryPath;
    path.replace(u'\\', u'/');
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    libraryPath_ = path;
    ForceFolder(libraryPath_);
    SeedLibraryFolder(libraryPath_, LibrarySeedFolder());
}

void TDeviceNetLib::log(const QString& line) const
{
    if (wizardLog_) {
        wizardLog_->AddLogLine(line);
    }
}

void TDeviceNetLib::RebuildLibrary()
{
    // An unreadable file is indexed as empty text. A conversion error aborts the rebuild before
    // the write, so the old Library.inf stays as it was.
    const QStringList files = FindFiles(libraryPath_ + QStringLiteral("eds/*.eds"), faAnyFile);
    const QDir library(libraryPath_);
    QByteArrayList lines;
    lines.reserve(files.size());
    for (const QString& file : files) {
        const QString relative = library.relativeFilePath(file);
        const QByteArray text = readFile(file).value_or(QByteArray());
        try {
            lines.append(LibraryIndexLine(relative, text));
        } catch (const ConversionError& error) {
            throw ConversionError(relative + QStringLiteral(": ") + error.message());
        }
    }
    SortLibraryIndex(lines);
    if (!writeFile(libraryPath_ + indexFileName, JoinTextLines(lines))) {
        throw FileError(QStringLiteral("Cannot write %1").arg(libraryPath_ + indexFileName));
    }
    Q_EMIT LibraryRebuilt();
}

bool TDeviceNetLib::InstallEdsFile(const QString& fileName)
{
    const auto raw = readFile(fileName);
    if (!raw) {
        log(QStringLiteral("Error : Cannot read %1").arg(fileName));
        return false;
    }
    // The checks and the written file both use the normalised text, not the raw bytes.
    return installNormalised(fileName, NormaliseEdsText(*raw));
}

bool TDeviceNetLib::installNormalised(const QString& fileName, const QByteArray& text)
{
    QString report;
    // Each failure is logged and returns before anything is written.
    if (!CheckEdsKeywords(text, report)) {
        log(report);
        return false;
    }
    QStringList errors;
    if (!CheckEdsTestDevice(text, errors)) {
        for (const QString& line : errors) {
            log(line);
        }
        return false;
    }
    QString key;
    try {
        key = EdsFileKey(text);
    } catch (const CorvixError& error) {
        log(error.message());
        return false;
    }
    const QString folder = libraryPath_ + QStringLiteral("eds/");
    ForceFolder(folder);
    // Files with the same vendor, type, code and major revision share one name, so overwriting an
    // existing one needs the user's confirmation.
    const QString target = folder + key + QStringLiteral(".eds");
    if (QFileInfo::exists(target) &&
        !prompt().confirmYesNo(QStringLiteral("This device does already exist. Do you want to "
                                              "proceed and overwrite the existing device?"))) {
        return false;
    }
    if (!writeFile(target, text)) {
        log(QStringLiteral("Error : Cannot write %1").arg(target));
        return false;
    }
    // Runs only after the EDS file was written; a missing or unwritable icon does not change the
    // result.
    storeIcon(fileName, text, key);
    // Installed all the same: the file may still be wanted, but the user should know that no
    // DeviceNet node will ever answer with this identity.
    if (DescribesNoDeviceNetDevice(text)) {
        log(QStringLiteral("Warning : %1 describes a device of another network (%2), not a "
                           "DeviceNet device")
                .arg(QFileInfo(fileName).fileName(),
                     QString::fromLatin1(EdsDeviceClasses(text).join(", "))));
    }
    return true;
}

void TDeviceNetLib::storeIcon(const QString& sourceFile, const QByteArray& text,
                              const QString& key) const
{
    const QFileInfo source(sourceFile);
    // The name comes from the normalised text, so "my_dev.ico" is looked for as "mydev.ico". It
    // may name a file in a sub-folder ("icons\drive.ico"), never one outside the EDS file's
    // folder: such a name copies nothing, not even the icon named after the EDS file.
    const QString named = DecodeWindows1252(ReadQuotedValue(text, "Icon=", 0, text.size()));
    if (!StaysInsideFolder(named)) {
        log(QStringLiteral("Icon not copied, it lies outside the folder of the EDS file: ") +
            named);
        return;
    }
    QString icon = FindLibraryFile(source.absolutePath(), named);
    if (icon.isEmpty()) {
        // Example: "Drive.eds" falls back to "Drive.ico", found in the same folder regardless of
        // case.
        const QString fallback =
            source.fileName().chopped(qMin(3, source.fileName().size())) + QStringLiteral("ico");
        icon = FindFileIgnoringCase(source.absolutePath(), fallback);
    }
    if (icon.isEmpty()) {
        return;
    }
    if (const auto bytes = readFile(icon)) {
        // Stored as key + ".ico" beside the installed EDS file, which is where the tree's device
        // stem finds it.
        writeFile(libraryPath_ + QStringLiteral("eds/") + key + QStringLiteral(".ico"), *bytes);
    }
}

int TDeviceNetLib::InstallEdsFiles(const QStringList& fileNames)
{
    int installed = 0;
    for (const QString& fileName : fileNames) {
        if (InstallEdsFile(fileName)) {
            ++installed;
            log(QStringLiteral("Successfully installed: ") + fileName);
        } else {
            log(QStringLiteral("Failed to install: ") + fileName);
        }
    }
    return installed;
}

void TDeviceNetLib::FillLibraryTree(LibraryTreeModel& model)
{
    const QString indexPath = libraryPath_ + indexFileName;
    model.Clear();
    // A missing index is rebuilt first, and rebuild exceptions propagate. An index that reads
    // empty triggers a rebuild when the file exists, and the model stays cleared for this call.
    if (!QFileInfo::exists(indexPath)) {
        RebuildLibrary();
    }
    const QByteArrayList index = SplitTextLines(readFile(indexPath).value_or(QByteArray()));
    if (index.isEmpty()) {
        if (QFileInfo::exists(indexPath)) {
            RebuildLibrary();
        }
        return;
    }
    // Missing Vendown.inf and Profiles.inf are created empty, so names fall back to the
    // unknown-vendor text and "Vendor Specific (n)".
    model.Build(libraryPath_, index, loadOrCreate(libraryPath_ + QStringLiteral("Vendown.inf")),
                loadOrCreate(libraryPath_ + QStringLiteral("Profiles.inf")));
}

bool TDeviceNetLib::RemoveLibraryDevice(const QStringList& nodeData)
{
    // The text comes from Library.inf, which may have been edited by hand: only files inside
    // "eds/" are ever deleted.
    if (nodeData.isEmpty() || !IsInstalledFileStem(nodeData.first())) {
        return false;
    }
    bool removed = false;
    for (const char* extension : {"eds", "ico"}) {
        const QString file =
            FindLibraryFile(libraryPath_, nodeData.first() + QLatin1String(extension));
        // The removal comes first in the expression, so the .ico is still tried after the .eds was
        // removed. The result is true if either file was removed.
        removed = (!file.isEmpty() && QFile::remove(file)) || removed;
    }
    return removed;
}

QByteArray TDeviceNetLib::ReadInstalledEds(const QString& relativePath) const
{
    const QString file = FindLibraryFile(libraryPath_, relativePath);
    // A path that leaves the library, names no file or cannot be read raises the same FileError.
    const auto bytes = file.isEmpty() ? std::nullopt : readFile(file);
    if (!bytes) {
        throw FileError(QStringLiteral("Cannot open file \"%1\".").arg(relativePath));
    }
    return *bytes;
}

std::unique_ptr<TDeviceNetDevice> TDeviceNetLib::CreateDeviceFromEdsFile(
    TDeviceOwner* owner, int macId, const QString& relativePath) const
{
    // A FileError from ReadInstalledEds is thrown before any device is built.
    return TDeviceNetDevice::CreateFromEds(owner, relativePath, ReadInstalledEds(relativePath),
                                           macId);
}

}  // namespace corvix
