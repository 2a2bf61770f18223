/*
 * Decodes the scanner's per-MAC-ID status bytes into its mode text and its faulted slaves, and
 * sends the one-shot request that fetches them. Read stores the scanner MAC ID and clears the old
 * status before sending, so Replied decodes with the MAC ID of the request it answers.
 */
#include "scanner/ScannerStatus.h"

#include "base/StatusText.h"

#include <CorvixDriverContract.h>

namespace corvix {

namespace {

constexpr int MacIdCount = 64;
constexpr uint8_t RunModeByte = 0;
constexpr uint8_t ProgrammingModeByte = 0x50;

}  // namespace

TScannerStatus DecodeScannerStatus(const QByteArray& data, int scannerMacId)
{
    TScannerStatus status;
    // Only the bytes the reply holds are read, capped at 64; a 10-byte reply with scanner MAC ID
    // 20 leaves modeText empty.
    const int count = std::min<int>(int(data.size()), MacIdCount);
    for (int macId = 0; macId < count; ++macId) {
        const auto code = uint8_t(data[macId]);
        if (macId == scannerMacId) {
            status.modeText = code == ProgrammingModeByte ? QStringLiteral("Programming Mode")
                              : code == RunModeByte       ? QStringLiteral("Run Mode")
                                                          : StatusText(code);
        } else if (code != 0) {
            status.faulted.append({macId, code, StatusText(code)});
        }
    }
    return status;
}

bool TScannerStatusRead::Read(int scannerMacId)
{
    if (Running()) {
        return false;
    }
    macId_ = scannerMacId;
    status_ = {};
    return SendRequest({ScannerStatusTag,
                        scannerMacId,
                        ScannerStatusPath,
                        CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE,
                        {}});
}

void TScannerStatusRead::Replied(const QByteArray& data)
{
    status_ = DecodeScannerStatus(data, macId_);
}

}  // namespace corvix
