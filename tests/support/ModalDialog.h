#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace corvix::test {

// The push button of a dialog with that text ("&Ok"), nullptr when it has none.
inline QPushButton* ButtonOf(QWidget& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Answers the next modal dialog of type Dialog once the event loop runs it: `act` gets it (and
// may change it), then the button `press` is clicked. Counts the dialogs answered.
template <typename Dialog>
void AnswerNextDialog(
    int& answered, const QString& press, std::function<void(Dialog&)> act = [](Dialog&) {})
{
    QTimer::singleShot(0, [&answered, press, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ++answered;
        act(*dialog);
        QPushButton* button = ButtonOf(*dialog, press);
        ASSERT_NE(button, nullptr) << press.toStdString();
        button->click();
    });
}

}  // namespace corvix::test
