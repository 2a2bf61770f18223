/*
 * A spin box whose text is stepped by StepNumberField. Each arrow is enabled only when a one-step
 * probe in its direction yields a value, and the text is re-checked on every edit. Return and
 * Enter are reported as returnPressed instead of being handled by the spin box.
 */
#include "device/ui/ClassInstanceNumberEdit.h"

#include "device/ClassInstanceFields.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace corvix {

TClassInstanceNumberEdit::TClassInstanceNumberEdit(const QString& text, QWidget* parent)
    : QAbstractSpinBox(parent)
{
    lineEdit()->setText(text);
    // The arrows show whether a step would change anything.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { update(); });
}

void TClassInstanceNumberEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

void TClassInstanceNumberEdit::stepBy(int steps)
{
    // When StepNumberField yields nothing, the text is left unchanged.
    if (const std::optional<QString> stepped = StepNumberField(text(), steps)) {
        lineEdit()->setText(*stepped);
    }
}

QAbstractSpinBox::StepEnabled TClassInstanceNumberEdit::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (StepNumberField(text(), 1)) {
        enabled |= StepUpEnabled;
    }
    if (StepNumberField(text(), -1)) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

void TClassInstanceNumberEdit::keyPressEvent(QKeyEvent* event)
{
    // Accepted here, so the base spin box never handles Return or Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT returnPressed();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

}  // namespace corvix
