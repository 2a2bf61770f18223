#pragma once

#include "core/EdsSource.h"
#include "core/SimNode.h"

#include <QJsonObject>

namespace corvix::sim {

// Fills a node from its EDS file: the identity (vendor, device type, product code, revisions,
// product name), whether it has Quick Connect ("DNetQC" bit 0), the Parameter object with every
// parameter the program reads from the file and the Parameter Group object; a scanner's file
// makes the node a scanner. Default, minimum and
// maximum are read as the file writes them and held in the network form of the parameter's CIP
// data type (CipValueCodec.h).
//
// values holds initial parameter values by instance ("3": "150") as raw texts: the integer that
// travels on the network, in decimal or as a "0x" bit pattern (for REAL and LREAL the
// floating-point number with a decimal point, for texts the text itself), not the scaled number
// or enumeration string the user sees. A value must lie within the parameter's limits. Raises
// ConversionError naming where for a bad value or an instance the file does not define.
void FillNodeFromEds(SimNode& node, const EdsSource& eds, const QJsonObject& values,
                     const QString& where);

// The identity an EDS file gives; minor revision 1 when the file has none.
SimIdentity IdentityFromEds(const EdsSource& eds);

}  // namespace corvix::sim
