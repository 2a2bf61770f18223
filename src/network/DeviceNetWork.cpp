/*
 * Holds the network document's devices in a vector sorted by MAC ID. Each device is built from the
 * library's installed EDS file, or without one when the library lacks it. Adding, pasting and
 * dropping devices all go through AddDevice, and each structural edit goes through edited(), which
 * clears SavedFlag and emits changed and deviceListChanged. The driver session and the request
 * channel built on it live as long as the network. The network transfer is made on first use and
 * destroyed before the session closes.
 */
#include "network/DeviceNetWork.h"

#include "base/CorvixError.h"
#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceSectionHeader.h"
#include "network/NetworkTransfer.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvix {

namespace {

// A pasted clipboard must begin with exactly this line; a marker with other spacing or case is
// refused.
const QString DeviceBeginMarker = QStringLiteral("$Device Begin");

// Joins an identity into the library's file key; for example, vendor 1, type 12, code 5 and major
// 2 give "1_12_5_2".
QString EdsKey(int vendorId, int deviceType, int productCode, int majorRevision)
{
    return QStringLiteral("%1_%2_%3_%4")
        .arg(vendorId)
        .arg(deviceType)
        .arg(productCode)
        .arg(majorRevision);
}

}  // namespace

// Only the first character is tested for "$", so a name such as "A$B" is accepted; an empty name
// passes.
bool IsFileSafeName(const QString& name)
{
    return !name.startsWith(u'$') && !name.contains(u'\r') && !name.contains(u'\n');
}

// The session's browse-answer callback forwards to HandleWhoAnswer. The channel is built on the
// session, which is declared before it, so the session exists first.
TDeviceNetWork::TDeviceNetWork(const QString& libraryFolder, QObject* parent)
    : QObject(parent),
      library_(std::make_unique<TDeviceNetLib>(this, nullptr, libraryFolder)),
      session_(this,
               [this](int32_t length, const uint8_t* data) { HandleWhoAnswer(length, data); }),
      channel_(session_)
{
}

TDeviceNetWork::~TDeviceNetWork()
{
    // A transfer still running ends without another request.
    transfer_.reset();
    // No pause and no status message: nobody is left to show them. The session ends before
    // the channel's reply ports go, so no driver can call into a freed port.
    session_.Close();
}

// Made on first use and kept until the network is destroyed, so every caller shares one transfer
// and its progress.
TNetworkTransfer& TDeviceNetWork::Transfer()
{
    if (!transfer_) {
        transfer_ = std::make_unique<TNetworkTransfer>(*this, channel_);
    }
    return *transfer_;
}

bool TDeviceNetWork::UploadNetwork()
{
    return Transfer().UploadNetwork();
}

bool TDeviceNetWork::DownloadNetwork()
{
    return Transfer().DownloadNetwork();
}

// A transfer never made counts as idle.
bool TDeviceNetWork::TransferIdle() const
{
    return !transfer_ || transfer_->TransferIdle();
}

// A linear search that returns the first device at that MAC ID, or nullptr when there is none.
TDeviceNetDevice* TDeviceNetWork::DeviceAt(int macId) const
{
    for (const auto& device : devices_) {
        if (device->MacId == macId) {
            return device.get();
        }
    }
    return nullptr;
}

// Emits only when the map differs, so a repeated identical report causes no redraw.
void TDeviceNetWork::SetNodeFaults(const QMap<int, int>& codes)
{
    if (codes != nodeFaults_) {
        nodeFaults_ = codes;
        Q_EMIT nodeFaultsChanged();
    }
}

// Walking 0 to MaxDevices-1 gives the ascending order; each step searches the device list again.
QList<int> TDeviceNetWork::FreeMacIds() const
{
    QList<int> free;
    for (int macId = 0; macId < MaxDevices; ++macId) {
        if (!DeviceAt(macId)) {
            free.append(macId);
        }
    }
    return free;
}

namespace {

// The library-relative name of the installed EDS file of an identity.
QString InstalledEdsName(int vendorId, int deviceType, int productCode, int majorRevision)
{
    // For example, "eds\1_12_5_2.eds"; FindLibraryFile gets this relative name as it stands.
    return QStringLiteral("eds\\") + EdsKey(vendorId, deviceType, productCode, majorRevision) +
           QStringLiteral(".eds");
}

}  // namespace

QString TDeviceNetWork::installedEdsFile(int vendorId, int deviceType, int productCode,
                                         int majorRevision) const
{
    return FindLibraryFile(library_->LibraryPath(),
                           InstalledEdsName(vendorId, deviceType, productCode, majorRevision));
}

std::unique_ptr<TDeviceNetDevice> TDeviceNetWork::createDevice(int macId, int vendorId,
                                                               int deviceType, int productCode,
                                                               int majorRevision)
{
    const QString edsFile = installedEdsFile(vendorId, deviceType, productCode, majorRevision);
    if (edsFile.isEmpty()) {
        return TDeviceNetDevice::CreateWithoutEds(this, macId, vendorId, deviceType, productCode,
                                                  majorRevision);
    }
    // The library gets the relative name, not the resolved path that installedEdsFile found.
    return library_->CreateDeviceFromEdsFile(
        this, macId, InstalledEdsName(vendorId, deviceType, productCode, majorRevision));
}

TDeviceNetDevice* TDeviceNetWork::AddDevice(int macId, int vendorId, int deviceType,
                                            int productCode, int majorRevision, const QString& name)
{
    // An occupied address only updates the present device's missing mark and emits changed; the
    // list itself is unchanged, so deviceListChanged stays silent.
    if (TDeviceNetDevice* present = DeviceAt(macId)) {
        // Another identity at this address means the node we placed is not the one there.
        present->SetNotResponding(
            !present->HasIdentity(vendorId, deviceType, majorRevision, productCode));
        Q_EMIT changed();
        return nullptr;
    }
    // No device is built outside 0 to MaxDevices-1.
    if (macId < 0 || macId >= MaxDevices) {
        return nullptr;
    }
    auto device = createDevice(macId, vendorId, deviceType, productCode, majorRevision);
    // A name that fails IsFileSafeName is dropped and the device is still added, without this
    // name.
    if (IsFileSafeName(name)) {
        device->Name = name;
    }
    TDeviceNetDevice* added = device.get();
    devices_.push_back(std::move(device));
    // Sorting right after push_back restores MAC ID order before edited() tells the views.
    sortDevices();
    edited();
    return added;
}

QList<TDeviceNetDevice*> TDeviceNetWork::DeviceList() const
{
    QList<TDeviceNetDevice*> devices;
    for (const auto& device : devices_) {
        devices.append(device.get());
    }
    return devices;
}

bool TDeviceNetWork::DeleteDevice(int macId)
{
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [macId](const auto& device) { return device->MacId == macId; });
    if (found == devices_.end()) {
        return false;
    }
    // Erasing destroys the device, so any pointer to it from DeviceAt or DeviceList dangles
    // afterwards; removal keeps the order, so no sort is needed.
    devices_.erase(found);
    edited();
    return true;
}

bool TDeviceNetWork::RenameDevice(int macId, const QString& name)
{
    TDeviceNetDevice* device = DeviceAt(macId);
    // An empty name passes IsFileSafeName and is stored, which clears the user name.
    if (!device || !IsFileSafeName(name)) {
        return false;
    }
    device->Name = name;
    edited();
    return true;
}

QStringList TDeviceNetWork::CopyDevice(int macId) const
{
    TDeviceNetDevice* device = DeviceAt(macId);
    // Nothing is copied from a device without an EDS file, one marked not responding, or one with
    // neither parameters nor a scanner configuration.
    if (!device || device->WithoutEds || device->NotResponding ||
        (device->Parameters().empty() && !device->ScannerConfig)) {
        return {};
    }
    return device->WriteSection();
}

TDeviceNetDevice* TDeviceNetWork::PasteDevice(const QStringList& clipboard, int macId)
{
    // The header is read from the line after the marker; the identity and name come from there.
    if (clipboard.isEmpty() || clipboard.first() != DeviceBeginMarker ||
        int(devices_.size()) >= MaxDevices || DeviceAt(macId)) {
        return nullptr;
    }
    const DeviceSectionHeader header = ReadDeviceSectionHeader(clipboard, 1);
    TDeviceNetDevice* device = AddDevice(macId, header.vendorId, header.deviceType,
                                         header.productCode, header.majorRevision, header.name);
    // AddDevice can still return nullptr, for example for an out-of-range macId, so the section is
    // only loaded into a device that was actually added.
    if (device) {
        device->ReadSection(clipboard);
    }
    return device;
}

TDeviceNetDevice* TDeviceNetWork::DropLibraryFile(const QString& edsFilePath, int macId)
{
    // The library names its files by key; a file name of another form cannot say what it holds.
    static const QRegularExpression keyName(
        QStringLiteral("^(\\d{1,5})_(\\d{1,5})_(\\d{1,5})_(\\d{1,3})\\.[^.]*$"));
    // Takes what follows the last backslash or slash; with neither, lastIndexOf gives -1 and the
    // whole path is used. For example, "C:\lib/eds\1_12_5_2.eds" gives "1_12_5_2.eds".
    const QString fileName = edsFilePath.mid(
        std::max(edsFilePath.lastIndexOf(u'\\'), edsFilePath.lastIndexOf(u'/')) + 1);
    const QRegularExpressionMatch match = keyName.match(fileName);
    // Each field is capped at five digits, and the major at three, so toInt stays in range. A name
    // that does not match throws even when the network is full, because this test comes before the
    // room check.
    if (!match.hasMatch()) {
        throw ConversionError(
            QStringLiteral("'%1' is not a library EDS file name (vendor_type_code_major.eds).")
                .arg(fileName));
    }
    if (int(devices_.size()) >= MaxDevices) {
        return nullptr;
    }
    return AddDevice(macId, match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt(), match.captured(4).toInt(), QString());
}

bool TDeviceNetWork::CopyDeviceData(TDeviceNetDevice& source, TDeviceNetDevice& target)
{
    // Copying a device onto itself is refused, as is copying across identities; the data goes
    // through WriteSection and then ReadSection.
    if (&source == &target || !source.SameIdentity(target)) {
        return false;
    }
    target.ReadSection(source.WriteSection());
    edited();
    return true;
}

bool TDeviceNetWork::ChangeMacId(int macId, int newMacId)
{
    TDeviceNetDevice* device = DeviceAt(macId);
    // Allowed only while offline and only to an in-range address that no device holds.
    if (!device || newMacId < 0 || newMacId >= MaxDevices || DeviceAt(newMacId) || IsOnline()) {
        return false;
    }
    device->ChangeMacId(nullptr, newMacId);
    // The device's MAC ID has changed, so re-sorting restores the list order before the views are
    // told.
    sortDevices();
    edited();
    return true;
}

void TDeviceNetWork::DeviceMoved()
{
    sortDevices();
    edited();
}

int TDeviceNetWork::OwningScanner(int macId) const
{
    // Later matches overwrite earlier ones; for example, if scanners at 0 and 1 both hold node 5,
    // the result is 1. A scanner never counts as owning its own address.
    int owner = -1;
    for (const auto& device : devices_) {
        const auto& scanner = device->ScannerConfig;
        if (scanner && device->MacId != macId && scanner->HoldsNode(macId)) {
            owner = device->MacId;
        }
    }
    return owner;
}

void TDeviceNetWork::RelinkDevices()
{
    // Collect first: rebuilding changes the list being walked.
    QList<int> stale;
    for (const auto& device : devices_) {
        const bool fileExists = !installedEdsFile(device->VendorCode, device->ProductType,
                                                  device->ProductCode, device->MajorRevision)
                                     .isEmpty();
        // A device is stale when its file's presence disagrees with WithoutEds: either it was
        // built without a file that now exists, or its file has gone.
        if (fileExists == device->WithoutEds) {
            stale.append(device->MacId);
        }
    }
    for (int macId : stale) {
        const TDeviceNetDevice* old = DeviceAt(macId);
        // Copied out before DeleteDevice destroys the device that old points to.
        const int identity[4] = {old->VendorCode, old->ProductType, old->ProductCode,
                                 old->MajorRevision};
        DeleteDevice(macId);
        // Re-added at the same MAC ID with an empty name, so the user name and parameter values
        // are lost; AddDevice sorts and marks the network edited again.
        AddDevice(macId, identity[0], identity[1], identity[2], identity[3], QString());
    }
}

bool TDeviceNetWork::IsSaved() const
{
    // Needs both the network's flag and each device's own saved state; an empty network is saved
    // exactly when SavedFlag is.
    return SavedFlag && std::all_of(devices_.begin(), devices_.end(),
                                    [](const auto& device) { return device->AllSaved(); });
}

void TDeviceNetWork::MarkModified()
{
    // Unlike edited(), this leaves deviceListChanged silent, so the layout is not rebuilt.
    SavedFlag = false;
    Q_EMIT changed();
}

void TDeviceNetWork::ShowProgress(const QString& text, int maximum, int position)
{
    // ShowProgress and SetProgress emit the same signal with the same arguments.
    Q_EMIT progressChanged(text, maximum, position);
}

void TDeviceNetWork::SetProgress(const QString& text, int maximum, int position)
{
    Q_EMIT progressChanged(text, maximum, position);
}

void TDeviceNetWork::sortDevices()
{
    // Stable, so devices with equal MAC IDs keep their order.
    std::stable_sort(devices_.begin(), devices_.end(),
                     [](const auto& a, const auto& b) { return a->MacId < b->MacId; });
}

void TDeviceNetWork::edited()
{
    // Each structural edit marks the document unsaved and asks for both command updates and a
    // layout rebuild.
    SavedFlag = false;
    Q_EMIT changed();
    Q_EMIT deviceListChanged();
}

}  // namespace corvix
