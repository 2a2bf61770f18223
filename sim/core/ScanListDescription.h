#pragma once

#include "core/ScannerObjects.h"

#include <QJsonArray>

namespace corvix::sim {

// The "scanList" of a scanner in a network description: the entries the simulated scanner
// starts with, written as a person reads them and stored as the 100-byte records the scanner
// answers Get_Attributes_All of class 0x91 with (instance macId + 1). Entries left out stay
// empty. Example:
//
//   "scanList": [
//     {"macId": 5, "active": true,
//      "keys": {"vendorId": 1313, "deviceType": 2, "productCode": 202},
//      "polled": {"rxBytes": 4, "txBytes": 4, "background": false},
//      "inputs":  [{"message": "poll", "table": 0, "bitOffset": 32, "bitLength": 32}],
//      "outputs": [{"message": "poll", "bitOffset": 32, "bitLength": 32}]}
//   ]
//
// Per entry:
//   "macId"          0..63, required, once per list
//   "active"         the scanner scans the node ("Active Node"); true when left out
//   "keys"           identity the scanner verifies: "vendorId", "deviceType", "productCode";
//                    a key left out is 0, not checked
//   "strobed"        {"rxBytes" 0..8, "txBit" true/false}
//   "polled"         {"rxBytes", "txBytes" 0..255, "background": polled at the background
//                    rate instead of every scan}
//   "changeOfState"  {"rxBytes", "txBytes", "heartbeatMs", "ackMs", "inhibitMs"}
//   "cyclic"         {"rxBytes", "txBytes", "sendRateMs", "ackMs"}; not with "changeOfState"
//                    A connection is on when its object is there; sizes left out are 0.
//   "sharedInputs"   the node belongs to another scanner, this one only listens
//   "inputs", "outputs"  up to 4 mapped messages each: "message" ("strobe", "poll",
//                    "changeOfState" or "cyclic"), "table" (index into the scanner's memory
//                    tables of that direction, 0 when left out), "bitOffset" and "bitLength"
//                    (1..65535) in that table
// Unknown keys are refused, so a misspelt key does not silently leave a field empty. Raises
// ConversionError naming the offending entry ("nodes[0].scanner.scanList[1].polled.rxBytes").
void ParseScanList(SimScanner& scanner, const QJsonArray& entries, const QString& where);

}  // namespace corvix::sim
