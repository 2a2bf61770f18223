#pragma once

#include <QStringList>

#include <cstdint>

namespace corvix {

// The I/O connection sizes in bytes a user gives for a device that cannot report them: strobed
// input (0..8), polled, change-of-state and cyclic input and output (0..255 each).
struct EdsIoSizes {
    int strobeInput = 0;
    int pollInput = 0;
    int pollOutput = 0;
    int cosInput = 0;
    int cosOutput = 0;
    int cyclicInput = 0;
    int cyclicOutput = 0;
};

// The connection types that have a size: 0x01 polled, 0x02 strobed, 0x04 change of state,
// 0x08 cyclic.
uint8_t EdsIoTypeMask(const EdsIoSizes& sizes);

// The "[IO_Info]" section for the sizes: the default connections, one info line per connection
// type with a size, then the Input and Output entries they refer to. Empty when no size is given.
QStringList BuildEdsIoLines(const EdsIoSizes& sizes);

}  // namespace corvix
