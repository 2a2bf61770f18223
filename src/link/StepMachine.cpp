/*
 * Drives a sequence from the clock's ticks. Start holds the clock, and each tick of a running
 * machine calls TimedOut once the deadline set by Await has passed, or Ticked otherwise. Finish
 * releases the clock and signals finished once.
 */
#include "link/StepMachine.h"

namespace corvix {

StepMachine::StepMachine(StepClock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    connect(&clock_, &StepClock::ticked, this, &StepMachine::tick);
}

StepMachine::~StepMachine()
{
    if (holdingClock_) {
        clock_.Release();
    }
}

void StepMachine::Start()
{
    running_ = true;
    deadline_ = -1;
    if (!holdingClock_) {
        holdingClock_ = true;
        clock_.Hold();
    }
}

void StepMachine::Finish(bool completed)
{
    // A second Finish, or one without a Start, emits nothing.
    if (!running_) {
        return;
    }
    running_ = false;
    deadline_ = -1;
    if (holdingClock_) {
        holdingClock_ = false;
        clock_.Release();
    }
    Q_EMIT finished(completed);
}

void StepMachine::Stop()
{
    StopRequested();
}

void StepMachine::Await(qint64 limitMs)
{
    deadline_ = clock_.NowMs() + limitMs;
}

void StepMachine::tick()
{
    if (!running_) {
        return;
    }
    if (deadline_ >= 0 && clock_.NowMs() >= deadline_) {
        // Cleared before TimedOut so a wait fires only once, unless the handler calls Await again.
        deadline_ = -1;
        TimedOut();
        return;
    }
    Ticked();
}

}  // namespace corvix
