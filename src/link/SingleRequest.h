#pragma once

#include "link/RequestChannel.h"
#include "link/StepMachine.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

namespace corvix {

// One explicit request with its own time limit, so a silent node ends it instead of hanging it.
// finished(true) when a success reply came: ReplyData() holds its data, and Replied() has seen
// it. finished(false) otherwise, with ErrorText() saying why:
//   - no reply (the driver's failure or our time limit): "The requested module was not
//     available on the network";
//   - an error reply: its data length in decimal, two blanks and the status text of its first
//     data byte.
// Stop() and the network going offline end the request without a word (empty ErrorText); a
// reply that comes afterwards is ignored.
class TSingleRequest : public StepMachine {
    Q_OBJECT
public:
    explicit TSingleRequest(RequestChannel* channel, StepClock& clock = SystemStepClock::Instance(),
                            QObject* parent = nullptr);
    ~TSingleRequest() override;

    const QByteArray& ReplyData() const { return data_; }
    const QString& ErrorText() const { return error_; }

    static inline int ReplyTimeLimitMs = 10000;

protected:
    // Sends the request; false (and nothing sent) while one is on, when the channel cannot send
    // (the link has told the user why) or the network is offline.
    bool SendRequest(const ChannelRequest& request);
    // A success reply came, before finished(true) is signalled.
    virtual void Replied(const QByteArray& data) { (void)data; }

    void TimedOut() override;
    void StopRequested() override;
    void Ticked() override;

private:
    void replied(int number, const ChannelReply& reply);
    void endRun(bool completed);
    bool online() const;

    QPointer<RequestChannel> channel_;
    uint32_t tag_ = 0;
    int sentNumber_ = 0;
    int awaited_ = 0;
    RequestHandle pending_;
    QByteArray data_;
    QString error_;
};

}  // namespace corvix
