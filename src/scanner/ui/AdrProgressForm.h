#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvix {

// Follows an ADR upload (64 steps) or download (129 steps): a line of text over a bar, and
// Cancel. While it is shown no other window of the program takes input. Cancel (or Escape)
// only asks its owner to stop; the owner closes the window.
class TADRProgressForm : public QDialog {
    Q_OBJECT
public:
    TADRProgressForm(int maximum, QWidget* parent);

    // Shows the text and moves the bar one step on.
    void Step(const QString& text);
    void SetText(const QString& text);
    int Position() const;
    bool Full() const;

    QLabel& TextLine() const { return *text_; }
    QProgressBar& Bar() const { return *bar_; }
    QPushButton& CancelButton() const { return *cancel_; }

    void reject() override;

Q_SIGNALS:
    void cancelled();

private:
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

}  // namespace corvix
