#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace corvix {

// The time a sequence sees: the milliseconds since some start, and ticks while someone holds
// them, so that a step machine notices its time limits. Injected, so tests move time by hand.
class StepClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual qint64 NowMs() const = 0;
    // Ticks run while at least one holder wants them.
    virtual void Hold() = 0;
    virtual void Release() = 0;

Q_SIGNALS:
    void ticked();
};

// The real clock: ticks every TickMs from the event loop while held.
class SystemStepClock final : public StepClock {
    Q_OBJECT
public:
    static constexpr int TickMs = 10;
    static SystemStepClock& Instance();

    qint64 NowMs() const override { return elapsed_.elapsed(); }
    void Hold() override;
    void Release() override;

private:
    SystemStepClock();

    QElapsedTimer elapsed_;
    QTimer timer_;
    int holders_ = 0;
};

}  // namespace corvix
