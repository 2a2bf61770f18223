/*
 * Runs one shared clock: time counts from first use, and a precise timer ticks every 10 ms only
 * while the hold count is above zero.
 */
#include "link/StepClock.h"

namespace corvix {

SystemStepClock& SystemStepClock::Instance()
{
    static SystemStepClock clock;
    return clock;
}

SystemStepClock::SystemStepClock()
{
    elapsed_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(TickMs);
    connect(&timer_, &QTimer::timeout, this, &StepClock::ticked);
}

void SystemStepClock::Hold()
{
    if (holders_++ == 0) {
        timer_.start();
    }
}

void SystemStepClock::Release()
{
    // An unmatched Release leaves the count at zero instead of making it negative.
    if (holders_ > 0 && --holders_ == 0) {
        timer_.stop();
    }
}

}  // namespace corvix
