#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace corvix {

// The mark of a node whose inputs this scanner shares with the scanner that owns it: two
// linked rings in the icon's lower right corner.
QPixmap WithSharedInputsMark(const QPixmap& icon);

// A node's icon as the scanner pages' lists show it: the picture of the icon file (a generic
// device when there is no file) at size × size, with the shared-inputs mark when asked.
QIcon NodeListIcon(const QString& iconFile, int size, bool sharedInputsMark);

}  // namespace corvix
