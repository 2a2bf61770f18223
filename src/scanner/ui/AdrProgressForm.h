#pragma once

#include "scanner/ui/ScannerProgressForm.h"

namespace corvix {

// Follows an ADR upload (64 steps) or download (129 steps), one step per progress message.
// Cancel (or Escape) only asks its owner to stop; the owner closes the window.
class TADRProgressForm : public TScannerProgressform {
    Q_OBJECT
public:
    TADRProgressForm(int steps, QWidget* parent);

    // Shows the text and moves the bar one step on.
    void Advance(const QString& text);
    int Position() const;
    bool Full() const;
};

}  // namespace corvix
