/*
 * Keeps a menu's list of network windows in step with an MDI area: the constructor adds Next
 * Network and a separator once, and each Rebuild replaces the radio entries below them.
 */
#include "app/ui/NetworkWindowMenu.h"

#include "app/ui/MenuText.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace corvix {

NetworkWindowMenu::NetworkWindowMenu(QMdiArea* area, QMenu* menu)
    : QObject(menu), area_(area), menu_(menu), entries_(new QActionGroup(this))
{
    next_ = menu_->addAction(QStringLiteral("&Next Network"));
    next_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    connect(next_, &QAction::triggered, area_, &QMdiArea::activateNextSubWindow);
    menu_->addSeparator();
    // Stays off until Rebuild is given two or more windows.
    next_->setEnabled(false);
}

void NetworkWindowMenu::Rebuild(const QList<QMdiSubWindow*>& windows)
{
    // Deleting the old entries also takes them out of the menu, so rebuilds do not pile entries
    // up.
    qDeleteAll(entries_->actions());
    next_->setEnabled(windows.size() > 1);
    for (QMdiSubWindow* window : windows) {
        auto* entry = new QAction(MenuText(window->windowTitle()), entries_);
        entry->setCheckable(true);
        entry->setChecked(window == area_->currentSubWindow());
        // The window is the connection's context, so the entry stops acting once that window is
        // destroyed.
        connect(entry, &QAction::triggered, window,
                [this, window] { area_->setActiveSubWindow(window); });
        menu_->addAction(entry);
    }
}

}  // namespace corvix
