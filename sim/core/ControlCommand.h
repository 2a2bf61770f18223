#pragma once

#include "core/SimNetwork.h"

namespace corvix::sim {

// Changes the injected faults at run time, one text command a line:
//   drop  <mac|all> on|off      delay <mac|all> <ms>      error <mac|all> <status|off>
//   silent on|off               status online|busoff|duplicate|nopower
//   resource on|off             clear
//   mode <scanner mac> run|program   (the scanner's run or program/idle mode)
//   remove <mac>                (the node leaves the network, as if unplugged)
// and those of the EtherNet/IP bridge (see BridgeFaults):
//   reject on|off               close <requests>|off      single on|off
//   register <ms>|never
// A delay of an unused MAC ID delays the bridge's answer that no node is there.
// Returns a confirmation text; raises ConversionError for a command it does not understand.
QString ApplyControlCommand(SimNetwork& network, const QString& line);

}  // namespace corvix::sim
