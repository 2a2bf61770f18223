#pragma once

#include "network/report/ReportLayout.h"

#include <QObject>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace corvix {

class TDeviceNetWorkWindow;

// The printed report of a network, shown in a print preview from which the user prints. The
// network window creates it for its print command; it frees itself once the preview is closed,
// and nothing is kept between reports.
class Treportwindow : public QObject {
    Q_OBJECT
public:
    // Lays the report of the owner's network out, with the hourglass cursor and the owner's
    // progress display on meanwhile. Open() then shows the preview.
    explicit Treportwindow(TDeviceNetWorkWindow& owner);
    ~Treportwindow() override;

    // Shows the preview, modal to the owner's window; closing it frees this object.
    void Open();

    const NetworkReport& Report() const { return report_; }
    QPrintPreviewDialog& Preview() const { return *preview_; }

private:
    void paintPages(QPrinter* printer);

    TDeviceNetWorkWindow& owner_;
    NetworkReport report_;
    QPrinter printer_{QPrinter::HighResolution};
    // Owned, and freed before the printer it paints on; a child widget of the owner's window
    // (which may free it first when it closes).
    QPointer<QPrintPreviewDialog> preview_;
};

}  // namespace corvix
