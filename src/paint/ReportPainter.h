#pragma once

#include "network/DeviceNameLines.h"
#include "network/report/ReportLayout.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace corvix {

// The report's font: Courier 8 pt, or the fixed-pitch face the system offers in its place.
QFont ReportFont();
// The width of a text in ReportFont(), in report units: what BuildNetworkReport fits texts with
// when they are painted here.
TextWidth ReportTextWidth();

// A4 portrait with the report's margins; set before a painter begins on the device.
void SetReportPageLayout(QPagedPaintDevice& device);

// Told after each page painted, with its number from 1 and the page count.
using ReportPageDone = std::function<void(int page, int pageCount)>;

// Paints every page of the report with a painter active on a paged device laid out by
// SetReportPageLayout, starting a new device page for each report page.
void PaintReport(const NetworkReport& report, QPainter& painter, QPagedPaintDevice& device,
                 const ReportPageDone& pageDone = {});

// Writes the report to a PDF file; false, with the reason in error, when the file cannot be
// written. Needs a QGuiApplication (fonts), not a display or a printer.
bool WriteReportPdf(const NetworkReport& report, const QString& path, QString* error = nullptr);

// One page (from 0) as a white picture of the whole A4 sheet at the given resolution.
QImage RenderReportPage(const NetworkReport& report, int page, int dotsPerInch = 96);

// The plain device picture: a grey box with a green light, for devices without an icon file.
void PaintGenericDevice(QPainter& painter, const QRectF& rect);

}  // namespace corvix
