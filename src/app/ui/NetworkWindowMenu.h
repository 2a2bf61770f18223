#pragma once

#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace corvix {

// The "&Window" menu: every open network by its caption, the active one checked, so none is
// ever out of reach behind a maximised one, and "Next Network" (Ctrl+F6, Ctrl+Tab) to step
// through them from the keyboard.
class NetworkWindowMenu : public QObject {
    Q_OBJECT
public:
    NetworkWindowMenu(QMdiArea* area, QMenu* menu);

    // Lists windows, the open networks in order: again whenever one opens, closes, is renamed or
    // becomes active. The owner names them, as a window being closed may still be in the area.
    void Rebuild(const QList<QMdiSubWindow*>& windows);

private:
    QMdiArea* area_;
    QMenu* menu_;
    QAction* next_;
    // One of many: the entries show as radio items rather than check boxes.
    QActionGroup* entries_;
};

}  // namespace corvix
