/*
 * Builds a second network document that shares no objects with the user's, and copies
 * user-configured settings between devices and scanner configurations of the same shape.
 * DetachedCopy rebuilds each device from its identity through AddDevice, copies its settings with
 * CopyDeviceSettings, which hands the scanner tables to CopyScannerSettings, and then marks every
 * parameter, scanner configuration and the document itself saved, so only later changes count as
 * modifications.
 */
#include "network/NetworkCopy.h"

#include "device/DeviceNetDevice.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceNetWork.h"

namespace corvix {

void CopyScannerSettings(const TDevScannerCfgClass& from, TDevScannerCfgClass& to)
{
    to.ScanList = from.ScanList;
    to.QuickConnectInScanner = from.QuickConnectInScanner;
    to.AdrData = from.AdrData;
    to.ExpectedPacketRate = from.ExpectedPacketRate;
    to.InterscanDelay = from.InterscanDelay;
    to.TransmitRetries = from.TransmitRetries;
    to.BackgroundPollRatio = from.BackgroundPollRatio;
    to.HitachiInputSelection = from.HitachiInputSelection;
    to.HitachiOutputSelection = from.HitachiOutputSelection;
    to.MapAlignment = from.MapAlignment;
}

void CopyDeviceSettings(const TDeviceNetDevice& from, TDeviceNetDevice& to)
{
    to.Name = from.Name;
    to.QuickConnectEnabled = from.QuickConnectEnabled;
    const auto& source = from.Parameters();
    const auto& target = to.Parameters();
    // Values are matched by position, which holds only for parameter lists built from the same
    // description; with differing counts no value is copied, while the name and Quick Connect flag
    // above still are.
    if (source.size() == target.size()) {
        for (size_t i = 0; i < source.size(); ++i) {
            target[i]->DataType().SetValue(source[i]->DataType().Value());
        }
    }
    // A scanner configuration present on only one side is left as it is.
    if (from.ScannerConfig && to.ScannerConfig) {
        CopyScannerSettings(*from.ScannerConfig, *to.ScannerConfig);
    }
}

std::unique_ptr<TDeviceNetWork> DetachedCopy(const TDeviceNetWork& document)
{
    auto copy = std::make_unique<TDeviceNetWork>(document.Library().LibraryPath());
    copy->Caption = document.Caption;
    copy->DriverFolder = document.DriverFolder;
    copy->DriverFile = document.DriverFile;
    copy->DriverConfig = document.DriverConfig;
    for (const auto& original : document.Devices()) {
        // The same identity finds the same EDS file in the same library, so the copy has the
        // same parameters and scanner tables as the original.
        TDeviceNetDevice* device =
            copy->AddDevice(original->MacId, original->VendorCode, original->ProductType,
                            original->ProductCode, original->MajorRevision, original->Name);
        // A device that AddDevice does not create is left out of the copy, and the remaining
        // devices are still copied.
        if (!device) {
            continue;
        }
        CopyDeviceSettings(*original, *device);
        device->NotResponding = original->NotResponding;
        // Marking everything saved after copying makes the new devices count as unchanged, in line
        // with SavedFlag below.
        for (const auto& parameter : device->Parameters()) {
            parameter->SetSaved(true);
        }
        if (device->ScannerConfig) {
            device->ScannerConfig->Saved = true;
        }
    }
    copy->SavedFlag = true;
    return copy;
}

}  // namespace corvix
