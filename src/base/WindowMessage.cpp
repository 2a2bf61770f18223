/*
 * Carries an id and two arguments on one registered QEvent type. Post queues a heap event that Qt
 * deletes after delivery; Send delivers a stack event at once and reads back the result the
 * handler set.
 */
#include "base/WindowMessage.h"

#include <QCoreApplication>

namespace corvix {

QEvent::Type WindowMessage::eventType()
{
    // The static makes every message share the one process-unique type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const WindowMessage* AsWindowMessage(const QEvent* event)
{
    return event != nullptr && event->type() == WindowMessage::eventType()
               ? static_cast<const WindowMessage*>(event)
               : nullptr;
}

void PostWindowMessage(QObject* target, int id, quintptr wParam, qintptr lParam)
{
    if (target != nullptr) {
        QCoreApplication::postEvent(target, new WindowMessage(id, wParam, lParam));
    }
}

qintptr SendWindowMessage(QObject* target, int id, quintptr wParam, qintptr lParam)
{
    if (target == nullptr) {
        // A null target gives 0, the same result as a handler that never sets one.
        return 0;
    }
    WindowMessage message(id, wParam, lParam);
    QCoreApplication::sendEvent(target, &message);
    return message.result();
}

}  // namespace corvix
