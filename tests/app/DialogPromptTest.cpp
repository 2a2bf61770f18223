// The program's questions come up in front of the window the user works in, so closing them
// does not bring the main window up over a device window.
#include "app/ui/DialogPrompt.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace corvix;
using corvix::test::WaitFor;

namespace {

// Shows a message through the prompt and tells which widget the box came up over.
QWidget* ParentOfMessage(DialogPrompt& prompt)
{
    QPointer<QWidget> parent;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        box->reject();
    });
    prompt.message(QStringLiteral("Saved"));
    return parent.data();
}

}  // namespace

TEST(DialogPrompt, MessagesOpenInFrontOfTheActiveWindow)
{
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("main"));
    mainWindow.show();
    QWidget deviceWindow;
    deviceWindow.setWindowTitle(QStringLiteral("device"));
    DialogPrompt prompt(&mainWindow);

    const struct {
        const char* what;
        QWidget* active;
        QWidget* expectedParent;
    } cases[] = {
        {"the device window is active", &deviceWindow, &deviceWindow},
        {"the main window is active", &mainWindow, &mainWindow},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        row.active->show();
        row.active->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == row.active; }));
        EXPECT_EQ(ParentOfMessage(prompt), row.expectedParent);
    }
}

TEST(DialogPrompt, WithoutAnActiveWindowTheMainWindowIsTheParent)
{
    QWidget mainWindow;
    DialogPrompt prompt(&mainWindow);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(ParentOfMessage(prompt), &mainWindow);
}
