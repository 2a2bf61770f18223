// A Parameter object instance's Get_Attributes_All reply as the EDS generator reads it: the
// first input byte is the data size the device reported (attribute 6), the rest the reply. Any
// bytes must give an entry, a gap for an unknown type, or a refusal, never a read out of bounds;
// an entry must be whole and must read back as one parameter definition with all its fields.
#include "eds/EdsNormaliser.h"
#include "library/EdsParameterEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvix;
    if (size == 0) {
        return 0;
    }
    const int valueSize = data[0];
    const QByteArray reply(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const ParameterEntry entry = BuildParameterEntry(3, valueSize, reply);
    if (entry.status != ParameterEntryStatus::Written) {
        if (!entry.lines.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    if (entry.lines.size() != 12 || entry.lines[0] != QLatin1String("Param3=") ||
        !entry.lines[11].contains(u';')) {
        std::abort();
    }
    // Quotes stay paired, so the entry ends at its own ";" in every reader.
    const QByteArray normalised =
        NormaliseEdsText(entry.lines.join(QStringLiteral("\r\n")).toLatin1());
    if (normalised.count('"') % 2 != 0 || !normalised.startsWith("Param3=")) {
        std::abort();
    }
    return 0;
}
