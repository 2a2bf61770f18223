// Member data of a scanner's ADR records through the record decoder. Any bytes must be taken or
// refused with a reason, never read out of bounds; a record taken must have lengths that match
// its bytes, and the encoder must give back exactly the bytes it came from.
#include "scanner/AdrRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvix;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const AdrRecordResult read = DecodeAdrRecord(bytes);
    if (read.record.has_value() == !read.error.isEmpty()) {
        std::abort();
    }
    if (read.record) {
        const TADRNodeParameterRecord& record = *read.record;
        if (record.PathLength != record.Path.size() || record.DataLength != record.Data.size()) {
            std::abort();
        }
        if (EncodeAdrRecord(record) != bytes) {
            std::abort();
        }
    }
    return 0;
}
