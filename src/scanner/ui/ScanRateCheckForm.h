#pragma once

#include <QDialog>

namespace corvix {

// Asks before a node with I/O goes into a scan list whose interscan delay is long compared
// with the expected packet rate (ScanRateNeedsWarning): the node's connections may time out
// between two scans.
class TScanRateEPRCheckForm : public QDialog {
    Q_OBJECT
public:
    explicit TScanRateEPRCheckForm(QWidget* owner = nullptr);

    // Shows the warning; true only when the user answers "Yes".
    static bool ConfirmScanRate(QWidget* owner);
};

}  // namespace corvix
