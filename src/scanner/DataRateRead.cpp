/*
 * Sends one Get Attribute Single for a node's data rate and turns a one-byte reply into kbit/s.
 */
#include "scanner/DataRateRead.h"

#include "scanner/ScanTiming.h"

#include <CorvixDriverContract.h>

namespace corvix {

bool TDataRateRead::Read(int macId)
{
    if (Running()) {
        return false;
    }
    // Cleared first, so a failed read leaves 0 rather than the last node's rate.
    rateKbit_ = 0;
    return SendRequest({DataRateTag, macId, DataRatePath, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, {}});
}

void TDataRateRead::Replied(const QByteArray& data)
{
    rateKbit_ = data.size() == 1 ? RateKbitFromCode(uint8_t(data[0])) : 0;
}

}  // namespace corvix
