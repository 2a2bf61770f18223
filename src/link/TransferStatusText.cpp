/*
 * Maps a transfer status to user text; only the too-much-data status keeps the driver's own
 * wording.
 */
#include "link/TransferStatusText.h"

#include <CorvixDriverContract.h>

namespace corvix {

QString TransferFailureText(uint8_t transferStatus)
{
    if (transferStatus == CORVIX_TRANSFER_TOO_MUCH_DATA) {
        return QString::fromLatin1(CorvixTransferStatusText(transferStatus));
    }
    return QStringLiteral("The requested module was not available on the network");
}

}  // namespace corvix
