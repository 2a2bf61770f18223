#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvix {

class TNetworkTransfer;

// Follows a network-wide upload or download: the upper bar over the devices with the node in
// process above it, the lower bar over the steps of that device with what is being done and
// how far. It stays on top but leaves the program usable, so the user can still go offline or
// close the network. Cancel, or closing the window in any way, cancels the transfer; the window
// frees itself when it closes, and closes when the transfer ends.
class TNetworkProgressForm : public QDialog {
    Q_OBJECT
public:
    TNetworkProgressForm(TNetworkTransfer& transfer, QWidget* parent = nullptr);

    QLabel& Label1() const { return *label1_; }
    QProgressBar& ProgressBar1() const { return *bar1_; }
    QLabel& Label2() const { return *label2_; }
    QProgressBar& ProgressBar2() const { return *bar2_; }
    QPushButton& CancelButton() const { return *cancel_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void refresh();

    QPointer<TNetworkTransfer> transfer_;
    QLabel* label1_;
    QProgressBar* bar1_;
    QLabel* label2_;
    QProgressBar* bar2_;
    QPushButton* cancel_;
    bool transferEnded_ = false;
};

}  // namespace corvix
