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

    explicit TScannerProgressform(QWidget* parent);

    // Shows text with the bar at the number of entries done (of the bar's maximum, 64 unless
    // a window derived from this one counts other steps).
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
