#pragma once

#include <QString>

#include <cstdint>

namespace corvix::nodesetup {

// The text the Node Commissioning window shows for a node's error reply (CIP general status).
// The window keeps its own wording, with full stops, and one text for every code it has no
// explanation for.
QString NodeGeneralStatusText(std::uint8_t code);

// The text for a transfer status other than success; a code the contract has no text for is
// shown with its number, so a technician can still look it up.
QString NodeTransferStatusText(std::uint32_t code);

}  // namespace corvix::nodesetup
