#pragma once

#include <QString>

#include <cstdint>

namespace corvix {

// What the user is told when a request ended without a reply. Most transfer states mean the
// node did not answer ("The requested module was not available on the network"); a request the
// interface refused before it reached the network (too long for the adapter) carries the
// driver's own reason instead, since the node is not to blame.
QString TransferFailureText(uint8_t transferStatus);

}  // namespace corvix
