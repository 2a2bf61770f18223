/*
 * Builds, identifies and manages one node of a network document. CreateFromEds fills a device
 * through readEds and then sets its file and state flags, while CreateWithoutEds sets only the
 * identity. Groups are reached by index with bounds checks that return 0 or nullptr. A MAC ID
 * change goes through the owner's channel, and the address is only adopted in macIdReply. AllSaved
 * combines the saved flags of the parameters and the scanner configuration.
 */
#include "device/DeviceNetDevice.h"

#include "base/StatusText.h"
#include "base/UserPrompt.h"
#include "link/TransferStatusText.h"

namespace corvix {

TDeviceNetDevice::TDeviceNetDevice(TDeviceOwner* owner, int macId) : MacId(macId), Owner(owner) {}

// Parameters go first: the groups only point at them.
TDeviceNetDevice::~TDeviceNetDevice()
{
    parameters_.clear();
    ScannerConfig.reset();
}

std::unique_ptr<TDeviceNetDevice> TDeviceNetDevice::CreateFromEds(TDeviceOwner* owner,
                                                                  const QString& edsFileName,
                                                                  const QByteArray& edsText,
                                                                  int macId)
{
    std::unique_ptr<TDeviceNetDevice> device(new TDeviceNetDevice(owner, macId));
    // If readEds throws, the unique_ptr frees the half-read device. The file name and flags are
    // set only after reading succeeded.
    device->readEds(edsText);
    device->EdsFileName = edsFileName;
    device->QuickConnectEnabled = false;
    device->WithoutEds = false;
    device->NotResponding = false;
    return device;
}

std::unique_ptr<TDeviceNetDevice> TDeviceNetDevice::CreateWithoutEds(TDeviceOwner* owner, int macId,
                                                                     int vendorCode,
                                                                     int productType,
                                                                     int productCode,
                                                                     int majorRevision)
{
    std::unique_ptr<TDeviceNetDevice> device(new TDeviceNetDevice(owner, macId));
    device->VendorCode = vendorCode;
    device->ProductType = productType;
    device->ProductCode = productCode;
    device->MajorRevision = majorRevision;
    device->ProductName = QStringLiteral("No EDS-file registered for this device");
    device->WithoutEds = true;
    return device;
}

// The argument order here is vendor, type, major revision, product code. CreateWithoutEds takes
// product code before major revision.
bool TDeviceNetDevice::HasIdentity(int vendorCode, int productType, int majorRevision,
                                   int productCode) const
{
    return VendorCode == vendorCode && ProductType == productType &&
           MajorRevision == majorRevision && ProductCode == productCode;
}

bool TDeviceNetDevice::SameIdentity(const TDeviceNetDevice& other) const
{
    return HasIdentity(other.VendorCode, other.ProductType, other.MajorRevision, other.ProductCode);
}

const TParameterGroup* TDeviceNetDevice::group(int groupIndex) const
{
    // Index 0 is "All Parameters" whenever the device has parameters.
    if (groupIndex < 0 || groupIndex >= ParameterGroups.size()) {
        return nullptr;
    }
    return &ParameterGroups[groupIndex];
}

int TDeviceNetDevice::ParameterCount(int groupIndex) const
{
    const TParameterGroup* g = group(groupIndex);
    return g ? int(g->Members.size()) : 0;
}

TDevParameterClass* TDeviceNetDevice::ParameterAt(int groupIndex, int position) const
{
    const TParameterGroup* g = group(groupIndex);
    if (!g || position < 0 || position >= g->Members.size()) {
        return nullptr;
    }
    return g->Members[position];
}

void TDeviceNetDevice::ShowIdentity() const
{
    const QString text = QStringLiteral(
                             "Vendor ID: %1\r\nProduct Type: %2\r\nProduct Code: %3\r\n"
                             "Major Revision: %4")
                             .arg(VendorCode)
                             .arg(ProductType)
                             .arg(ProductCode)
                             .arg(MajorRevision);
    // The dialog's caption is the product name, and it offers only an Ok button.
    UserPrompt::current().ask(text, PromptIcon::Information, {PromptButton::Ok}, ProductName);
}

void TDeviceNetDevice::ChangeMacId(QObject* notifyWindow, int newMacId)
{
    // The window is stored before any check, so it changes even when nothing else does.
    MacNotifyWindow = notifyWindow;
    if (!Owner) {
        return;
    }
    if (!Owner->IsOnline()) {
        // Offline, the address is taken without range or uniqueness checks.
        MacId = newMacId;
        return;
    }
    // The address travels in one byte and must stay unique in the document: another value
    // would be cut on the wire or put two devices at one address.
    if (newMacId < 0 || newMacId >= TDeviceOwner::MaxDevices ||
        (newMacId != MacId && Owner->DeviceAt(newMacId))) {
        return;
    }
    PendingMacId = newMacId;
    // The range check above keeps the value within one byte.
    const char data = char(newMacId);
    // The request goes to the current address. MacId changes only when macIdReply sees the
    // confirmation.
    macIdRequest_ = Owner->Channel().Send(
        {1, MacId, "20 03 24 01 30 01", CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE, QByteArray(1, data)},
        [this](const ChannelReply& reply) { macIdReply(reply); });
}

void TDeviceNetDevice::macIdReply(const ChannelReply& reply)
{
    const uint8_t service = reply.service;
    // Both failure branches only show a message and leave MacId as it was.
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        UserPrompt::current().message(TransferFailureText(reply.transferStatus), PromptIcon::Error);
    } else if (service == (CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE | CORVIX_SERVICE_REPLY_FLAG)) {
        // On success the address takes the pending value and the owner is told through
        // DeviceMoved.
        MacId = PendingMacId;
        if (Owner) {
            Owner->DeviceMoved();
        }
    } else {
        UserPrompt::current().message(
            QStringLiteral("Error setting new MAC-ID :  ") + ReplyStatusText(reply.data),
            PromptIcon::Error);
    }
}

bool TDeviceNetDevice::AllSaved() const
{
    // An empty parameter list counts as saved.
    for (const auto& parameter : parameters_) {
        if (!parameter->Saved()) {
            return false;
        }
    }
    // A device with no scanner configuration is judged by its parameters alone.
    return !ScannerConfig || ScannerConfig->Saved;
}

}  // namespace corvix
