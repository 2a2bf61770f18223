#pragma once

#include <memory>

namespace corvix {

class TDeviceNetDevice;
class TDevScannerCfgClass;
class TDeviceNetWork;

// Copies what a user configures in a scanner (scan list, mappings, ADR data, Quick Connect
// flags, scanner-wide settings, linear table selections) from one configuration to another of
// the same scanner. Saved flags and transfer bookkeeping stay as they are.
void CopyScannerSettings(const TDevScannerCfgClass& from, TDevScannerCfgClass& to);

// Copies a device's name, Quick Connect flag, parameter values and scanner configuration into
// another device built from the same EDS file, without writing a section (which would mark the
// source saved). Parameter values are copied only when both devices have the same parameter
// count. Saved flags stay as they are; the caller decides what the copy means to its document.
void CopyDeviceSettings(const TDeviceNetDevice& from, TDeviceNetDevice& to);

// A second document that shares nothing with document: its own library object, devices,
// parameters and scanner configurations, with the same caption, driver settings, devices,
// names and values. It is offline, has no file path (a Save cannot overwrite the user's file)
// and counts as saved. This is what an upload from the network fills for a compare, and what
// a compare takes values from, so the user's document is touched only when a value is taken.
std::unique_ptr<TDeviceNetWork> DetachedCopy(const TDeviceNetWork& document);

}  // namespace corvix
