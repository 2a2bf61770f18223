// Reply data of a scanner through the scan-list record and settings decoders. Any bytes must be
// taken or refused, never read out of bounds; and what is taken must come back unchanged through
// the encoder, so a field the encoder and the decoder place differently shows at once.
#include "scanner/ScanListRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvix;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    TScanListEntry entry;
    if (DecodeScanListRecord(entry, bytes)) {
        const QByteArray written = EncodeScanListRecord(entry);
        TScanListEntry again;
        if (written.size() != ScanListRecordWriteSize ||
            !DecodeScanListRecord(again, written.left(ScanListRecordWriteSize - 1))) {
            std::abort();
        }
        entry.EntryFlags |= 0xC0;  // what every written record carries
        if (!(again == entry)) {
            std::abort();
        }
    }

    if (const auto settings = DecodeScannerSettings(bytes)) {
        if (DecodeScannerSettings(EncodeScannerSettings(*settings)) != settings) {
            std::abort();
        }
    }
    return 0;
}
