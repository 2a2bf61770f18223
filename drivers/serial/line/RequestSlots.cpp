/*
 * Manages the single request slot the session uses. allocate claims slot 1 and stamps its time,
 * free resets it while keeping the in-progress count, and releaseAged frees a request left
 * unanswered too long.
 */
#include "line/RequestSlots.h"

namespace corvix::serial {

int RequestSlotTable::allocate(std::int64_t nowMs)
{
    RequestSlot& request = slot(RequestSlotNumber);
    if (request.inUse) return -1;
    request.inUse = true;
    ++inProgress_;
    request.number = RequestSlotNumber;
    request.sentAtMs = nowMs;
    return RequestSlotNumber;
}

void RequestSlotTable::free(int number)
{
    RequestSlot& request = slot(number);
    if (request.inUse) --inProgress_;
    request = RequestSlot{};
}

void RequestSlotTable::freeOfMac(std::uint8_t macId)
{
    if (slot(RequestSlotNumber).macId == macId) free(RequestSlotNumber);
}

bool RequestSlotTable::releaseAged(std::int64_t nowMs)
{
    const RequestSlot& request = slot(RequestSlotNumber);
    // For example, a request sent at 1000 and checked at 12000 is exactly ReleaseAgeMs old, so it
    // is freed.
    if (inProgress_ == 0 || !request.inUse || nowMs - request.sentAtMs < ReleaseAgeMs) return false;
    freeOfMac(request.macId);
    return true;
}

}  // namespace corvix::serial
