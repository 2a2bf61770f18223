#include "scanner/ScannerStatus.h"

#include "base/StatusText.h"

#include <CorvixDriverContract.h>

namespace corvix {

namespace {

constexpr int MacIdCount = 64;
constexpr uint8_t RunModeByte = 0;
constexpr uint8_t ProgrammingModeByte = 0x50;
// An error reply has both of these bits of the reply service set (0x94).
constexpr uint8_t ErrorReplyBits = 0x14;

const QString NotAvailableText =
    QStringLiteral("The requested module was not available on the network");

}  // namespace

TScannerStatus DecodeScannerStatus(const QByteArray& data, int scannerMacId)
{
    TScannerStatus status;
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

TScannerStatusRead::TScannerStatusRead(RequestChannel* channel, StepClock& clock, QObject* parent)
    : StepMachine(clock, parent), channel_(channel)
{
}

TScannerStatusRead::~TScannerStatusRead() = default;

bool TScannerStatusRead::Read(int scannerMacId)
{
    if (Running() || !channel_ || !channel_->Usable() || !channel_->IsOpen()) {
        return false;
    }
    macId_ = scannerMacId;
    status_ = {};
    error_.clear();
    Start();
    const int number = ++sentNumber_;
    awaited_ = number;
    Await(ReplyTimeLimitMs);
    // The driver may let events run before the request goes out: this object may be gone
    // afterwards, or the wait may have ended meanwhile.
    const QPointer<TScannerStatusRead> alive(this);
    RequestHandle sent = channel_->Send(
        {ScannerStatusTag, macId_, ScannerStatusPath, CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, {}},
        [this, number](const ChannelReply& reply) { replied(number, reply); });
    if (!alive) {
        return true;
    }
    if (awaited_ == number && !sent.Pending()) {
        // Refused before it left: the link has told the user why.
        awaited_ = 0;
        endRun(false);
        return true;
    }
    pending_ = std::move(sent);
    return true;
}

void TScannerStatusRead::replied(int number, const ChannelReply& reply)
{
    if (number != awaited_ || !Running()) {
        return;
    }
    awaited_ = 0;
    EndWait();
    if (!online()) {
        endRun(false);
        return;
    }
    if (reply.transferStatus != CORVIX_TRANSFER_SUCCESS) {
        error_ = NotAvailableText;
        endRun(false);
        return;
    }
    if ((reply.service & ErrorReplyBits) == ErrorReplyBits) {
        error_ =
            QString::number(reply.data.size()) + QStringLiteral("  ") + ReplyStatusText(reply.data);
        endRun(false);
        return;
    }
    status_ = DecodeScannerStatus(reply.data, macId_);
    endRun(true);
}

void TScannerStatusRead::endRun(bool completed)
{
    if (Running()) {
        Finish(completed);
    }
}

void TScannerStatusRead::TimedOut()
{
    // Should the reply still come, nobody takes it.
    pending_.Cancel();
    replied(awaited_, {ScannerStatusTag, CORVIX_TRANSFER_DEVICE_TIMED_OUT, 0, {}});
}

void TScannerStatusRead::StopRequested()
{
    pending_.Cancel();
    awaited_ = 0;
    endRun(false);
}

void TScannerStatusRead::Ticked()
{
    if (!online()) {
        pending_.Cancel();
        awaited_ = 0;
        endRun(false);
    }
}

bool TScannerStatusRead::online() const
{
    return channel_ && channel_->IsOpen();
}

}  // namespace corvix
