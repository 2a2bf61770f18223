/*
 * Creates a label, owned by the given parent, whose font is the label's inherited font made bold.
 */
#include "scanner/ui/BoldCaption.h"

#include <QLabel>

namespace corvix {

QLabel* BoldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

}  // namespace corvix
