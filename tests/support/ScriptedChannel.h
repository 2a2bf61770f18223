#pragma once

#include "link/RequestChannel.h"
#include "link/StepClock.h"

#include <CorvixDriverContract.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvix::test {

// A clock that moves only when the test says so. Ticks come every 10 ms of its time while a
// sequence holds it, as the real clock's do.
class ManualStepClock final : public StepClock {
    Q_OBJECT
public:
    qint64 NowMs() const override { return now_; }
    void Hold() override { ++holders_; }
    void Release() override { --holders_; }
    int Holders() const { return holders_; }

    void Advance(qint64 ms);

Q_SIGNALS:
    // Time moved, held or not: scripted delays fall due on it.
    void moved();

private:
    qint64 now_ = 0;
    int holders_ = 0;
};

// What the scripted network does with one request: answer it (now or after a delay on the
// clock) or drop it, as a driver may.
struct ScriptedAnswer {
    std::optional<ChannelReply> reply;  // nothing: dropped
    qint64 delayMs = 0;
};

ChannelReply SuccessReply(uint8_t requestService, const QByteArray& data = {});
ChannelReply ErrorReply(uint8_t generalStatus);
ChannelReply NoReply(uint8_t transferStatus = CORVIX_TRANSFER_DEVICE_TIMED_OUT);
// The tags of the requests, in their order.
QList<uint32_t> Tags(const QList<ChannelRequest>& requests);

// A request channel for core tests: no driver library, no simulator. It records every request
// ("0E 20 0F 24 01 30 01 @5": service, path and MAC ID) and answers it as respond says; replies
// arrive from the event loop as the real channel's do.
class ScriptedChannel final : public RequestChannel {
    Q_OBJECT
public:
    explicit ScriptedChannel(ManualStepClock& clock);

    RequestHandle Send(const ChannelRequest& request, ReplyHandler handler) override;
    bool Usable() const override { return usable; }
    bool IsOpen() const override { return open; }

    // Answers request number index (0 = the first sent) now.
    void Answer(int index, const ChannelReply& reply);
    // Starts counting requests anew.
    void Forget();

    std::function<ScriptedAnswer(const ChannelRequest&)> respond;
    bool usable = true;
    bool open = true;
    QStringList sent;

private:
    struct Held {
        qint64 due;
        ChannelReply reply;
        std::weak_ptr<channel_detail::PendingReply> pending;
    };
    void deliverDue();

    ManualStepClock& clock_;
    QList<std::weak_ptr<channel_detail::PendingReply>> pending_;
    QList<Held> held_;
};

}  // namespace corvix::test
