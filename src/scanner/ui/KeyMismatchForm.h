#pragma once

#include "scanner/ScanListView.h"

#include <QDialog>

class QTableWidget;

namespace corvix {

// Asks what to do with a scan-list entry whose identity keys no longer match the device at its
// MAC ID: the keys and the device's values side by side, and Update (take the device's values),
// Remove (take the node out of the scan list) or Ignore.
class TKeyMismatchForm : public QDialog {
    Q_OBJECT
public:
    TKeyMismatchForm(const TKeyMismatch& mismatch, QWidget* parent = nullptr);

    // Shows the dialog modally; closing it without a choice counts as Ignore.
    static KeyMismatchChoice Ask(const TKeyMismatch& mismatch, QWidget* parent);

    QTableWidget& Grid() const { return *grid_; }

private:
    QTableWidget* grid_;
};

}  // namespace corvix
