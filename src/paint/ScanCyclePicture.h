#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace corvix {

struct TScanListCheck;

// One scan cycle of a scan list check drawn to scale: the frames of each connection in the
// order the scanner sends them, in the best and the worst case, the interscan delay with the
// share the change-of-state and cyclic traffic takes of it, and the bus load against the limit
// the check warns at. The check window shows it, the command line writes it to a file; it needs
// a QGuiApplication (fonts), not a display.

// The size a picture file gets.
QSize ScanCyclePictureSize();
// Paints the picture of one scan cycle of the check at the rate (125, 250 or 500) into rect.
void PaintScanCycle(QPainter& painter, const QRectF& rect, const TScanListCheck& check,
                    int rateKbit);
QImage RenderScanCycle(const TScanListCheck& check, int rateKbit,
                       QSize size = ScanCyclePictureSize());
// Writes the picture as PNG; false with the reason in error when the file cannot be written.
bool WriteScanCyclePng(const TScanListCheck& check, int rateKbit, const QString& path,
                       QString* error = nullptr);

}  // namespace corvix
