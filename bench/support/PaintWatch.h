#pragma once

// Window benchmarks time a window until its contents are on the screen: shown, laid out and
// painted once.

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QWidget>

namespace corvix::bench {

// Notes that a widget is being painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Shows window and runs the event loop until `contents` (a widget inside it) has been painted;
// false when that did not happen within a second.
inline bool ShowUntilPainted(QWidget& window, QWidget& contents)
{
    PaintWatch watch;
    contents.installEventFilter(&watch);
    window.show();
    const QDeadlineTimer limit(1000);
    while (!watch.painted && !limit.hasExpired()) {
        QApplication::processEvents();
    }
    contents.removeEventFilter(&watch);
    return watch.painted;
}

}  // namespace corvix::bench
