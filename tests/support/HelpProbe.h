#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

namespace corvix::test {

// Runs what the window's F1 key runs: the action that carries the key.
inline void PressF1(QWidget& window)
{
    for (QAction* action : window.actions()) {
        if (action->shortcut() == QKeySequence(Qt::Key_F1)) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no F1 key";
}

// Whether the program's help window is open at topic; closes it, so the next check starts
// afresh. The test binaries have no help folder beside them, so a missing page names its topic.
inline bool HelpShowsAndCloses(const QString& topic)
{
    QTextBrowser* browser = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == QLatin1String("Velmora Corvix Help")) {
            browser = top->findChild<QTextBrowser*>();
        }
    }
    if (!browser) {
        return false;
    }
    const bool shows =
        browser->source().fileName() == topic || browser->toPlainText().contains(topic);
    browser->window()->close();
    return shows;
}

}  // namespace corvix::test
