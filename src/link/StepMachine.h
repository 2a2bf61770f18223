#pragma once

#include "link/StepClock.h"

#include <QObject>
#include <QPointer>

namespace corvix {

// The shape every request sequence shares: it starts, takes one step whenever something it
// waits for arrives (a reply, a clock tick, a stop request) and finishes once. It never waits
// inside a step: the program's own event loop runs between steps, so windows stay alive and
// nothing is re-entered.
//
// A sequence waits for one thing at a time with a time limit (Await); the clock's ticks end the
// wait when the limit has passed (TimedOut). Stop() asks the sequence to end after the step
// under way.
class StepMachine : public QObject {
    Q_OBJECT
public:
    explicit StepMachine(StepClock& clock = SystemStepClock::Instance(), QObject* parent = nullptr);
    ~StepMachine() override;

    bool Running() const { return running_; }
    // Asks the run to end; a waiting run hears of it at once (StopRequested).
    void Stop();

Q_SIGNALS:
    // The sequence has ended, whether it ran through or not.
    void finished(bool completed);

protected:
    // Subclasses begin a run with Start and end it with Finish (once per Start).
    void Start();
    void Finish(bool completed);
    // Waits up to limitMs from now.
    void Await(qint64 limitMs);
    void EndWait() { deadline_ = -1; }

    // The wait's limit passed before what it waited for arrived.
    virtual void TimedOut() = 0;
    // Stop() was asked, running or not.
    virtual void StopRequested() = 0;
    // Every tick of a running sequence, for conditions no message announces.
    virtual void Ticked() {}

private:
    void tick();

    StepClock& clock_;
    bool running_ = false;
    bool holdingClock_ = false;
    qint64 deadline_ = -1;
};

}  // namespace corvix
