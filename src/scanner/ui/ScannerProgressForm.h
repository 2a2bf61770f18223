#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvix {

// Follows an upload or download of a scan list: a line of text over a bar of the 64 entries,
// and Cancel. While it is shown no other window of the program takes input, so the scan list
// cannot be edited under the running transfer. Cancel (or Escape) only asks its owner to stop;
// the owner closes the window when the transfer has ended.
class TScannerProgressform : public QDialog {
    Q_OBJECT
public:
    static constexpr int EntryCount = 64;

    // The scan-list transfer's window; other transfers give their own title and number of steps.
    explicit TScannerProgressform(
        QWidget* parent, const QString& title = QStringLiteral("Scanlist Upload/Download progress"),
        int steps = EntryCount);

    // Shows text with the bar at the number of steps done.
    void Step(const QString& text, int entriesDone);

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
