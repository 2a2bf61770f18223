#pragma once

namespace corvix {

class TDevScannerCfgClass;
class TDeviceNetDevice;

// Replaces the ADR records of the device's node (its MAC ID) with one Set_Attribute_Single per
// parameter that is not read-only, in order, carrying its path and current value; then, when
// bit 2 of the device's ParamClassDescriptor says the device keeps values only after a Save,
// a Save of the parameter class. The configuration is then not saved. Raises ConversionError
// when a parameter's request path is no hex byte text.
void LoadAdrDeviceSettings(TDevScannerCfgClass& cfg, const TDeviceNetDevice& device);

}  // namespace corvix
