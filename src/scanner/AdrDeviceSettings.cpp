/*
 * Turns a device's writable parameters into the ADR records of its node in the scanner
 * configuration, which the ADR transfer later writes to the scanner. Records are numbered as they
 * are appended and carry lengths taken from their own bytes, so they pass EncodeAdrRecord's length
 * checks.
 */
#include "scanner/AdrDeviceSettings.h"

#include "base/Conversions.h"
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"
#include "scanner/DevScannerCfg.h"

#include <CorvixDriverContract.h>

namespace corvix {

namespace {

// Bit 2 of a ParamClassDescriptor: the device keeps parameter values only after a Save.
constexpr int64_t SaveNeededBit = 0x04;
// A Save of the device's parameter class, replayed after the parameters.
constexpr char ParameterClassSavePath[] = "20 0F 24 00 30 FF";

TADRNodeParameterRecord recordOf(uint16_t sequence, uint8_t service, const QByteArray& path,
                                 const QByteArray& data)
{
    return {sequence, service, uint16_t(path.size()), path, uint16_t(data.size()), data};
}

}  // namespace

void LoadAdrDeviceSettings(TDevScannerCfgClass& cfg, const TDeviceNetDevice& device)
{
    if (device.MacId < 0 || device.MacId >= TDevScannerCfgClass::EntryCount) {
        return;
    }
    QList<TADRNodeParameterRecord> records;
    for (const auto& parameter : device.Parameters()) {
        if (parameter->IsReadOnly()) {
            continue;
        }
        // Numbers follow the records appended, so read-only parameters leave no gap: writable A,
        // read-only B and writable C give sequences 1 and 2.
        records.append(recordOf(uint16_t(records.size() + 1), CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE,
                                HexTextToBytes(parameter->RequestPath().trimmed()),
                                parameter->DataType().ConvertValueToNetWorkFormat()));
    }
    // A descriptor of 0x05 has the bit set, so the Save is appended as the last sequence; a
    // descriptor of 0x03 does not have it.
    if (device.ParamClassDescriptor & SaveNeededBit) {
        records.append(recordOf(uint16_t(records.size() + 1), CORVIX_SERVICE_SAVE,
                                HexTextToBytes(QLatin1String(ParameterClassSavePath)), {}));
    }
    TADRNodeRecord& node = cfg.AdrData.Nodes[size_t(device.MacId)];
    node.Parameters = records;
    node.ParameterCount = uint16_t(records.size());
    cfg.Saved = false;
}

}  // namespace corvix
