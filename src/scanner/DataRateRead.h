#pragma once

#include "link/SingleRequest.h"

namespace corvix {

// The request's channel tag and the path of the DeviceNet object's data rate attribute.
inline constexpr uint32_t DataRateTag = 1;
inline constexpr char DataRatePath[] = "20 03 24 01 30 02";

// Reads the data rate a node runs at from its DeviceNet object (TSingleRequest says how it
// ends). RateKbit() is 125, 250 or 500 after finished(true), and 0 when the reply held no
// rate code we know (the read still completed: the node answered).
class TDataRateRead final : public TSingleRequest {
    Q_OBJECT
public:
    using TSingleRequest::TSingleRequest;

    // Sends the request; false (and nothing sent) while a read is on, when the channel cannot
    // send (the link has told the user why) or the network is offline.
    bool Read(int macId);

    int RateKbit() const { return rateKbit_; }

protected:
    void Replied(const QByteArray& data) override;

private:
    int rateKbit_ = 0;
};

}  // namespace corvix
