/*
 * Builds the three 32 x 32 state icons on transparent pixmaps: a red cross, a yellow disc with a
 * question mark, and the same device picture the printed report draws. Each icon is drawn once, on
 * its function's first call, into a function-local static, and every later call returns that same
 * icon.
 */
#include "network/ui/StateImages.h"

#include "paint/ReportPainter.h"

#include <QPainter>
#include <QPixmap>

namespace corvix::StateImages {

namespace {

constexpr int size = 32;

QPixmap blank()
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon Missing()
{
    static const QIcon icon = [] {
        QPixmap pixmap = blank();
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(220, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
        // The 6-pixel inset keeps the round caps of the 4-pixel pen inside the pixmap.
        painter.drawLine(6, 6, size - 6, size - 6);
        painter.drawLine(size - 6, 6, 6, size - 6);
        return QIcon(pixmap);
    }();
    return icon;
}

QIcon NoEdsFile()
{
    static const QIcon icon = [] {
        QPixmap pixmap = blank();
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(120, 90, 0), 1));
        painter.setBrush(QColor(255, 210, 0));
        // The disc fills only the top-left 15 x 15 corner of the 32 x 32 pixmap, and the question
        // mark is centred in that same square.
        painter.drawEllipse(1, 1, 15, 15);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(1, 1, 15, 15), Qt::AlignCenter, QStringLiteral("?"));
        return QIcon(pixmap);
    }();
    return icon;
}

QIcon GenericDevice()
{
    static const QIcon icon = [] {
        QPixmap pixmap = blank();
        QPainter painter(&pixmap);
        PaintGenericDevice(painter, QRectF(0, 0, size, size));  // as the printed report shows it
        return QIcon(pixmap);
    }();
    return icon;
}

}  // namespace corvix::StateImages
