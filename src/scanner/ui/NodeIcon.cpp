/*
 * Makes node icons for the scanner pages' lists. NodeListIcon loads the icon file, or a generic
 * device picture, at the asked square size. It can pass the result to WithSharedInputsMark, which
 * paints a badge of two overlapping rings over the lower right quarter of the picture.
 */
#include "scanner/ui/NodeIcon.h"

#include "network/ui/StateImages.h"

#include <QPainter>

namespace corvix {

QPixmap WithSharedInputsMark(const QPixmap& icon)
{
    QPixmap marked = icon;
    QPainter painter(&marked);
    painter.setRenderHint(QPainter::Antialiasing);
    // The badge is half the icon's width. A 16 px icon gets an 8 × 8 square at (8, 8).
    const qreal size = marked.width() * 0.5;
    const QRectF badge(marked.width() - size, marked.height() - size, size, size);
    painter.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setBrush(Qt::NoBrush);
    // The ring pen grows with the badge but stays at least 1.5 px. For an 8 px badge, size / 9 is
    // 0.89, so 1.5 is used.
    painter.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), qMax(1.5, size / 9)));
    const qreal ring = size * 0.42;
    const QPointF centre = badge.center();
    painter.drawEllipse(QRectF(centre.x() - ring * 0.85, centre.y() - ring / 2, ring, ring));
    painter.drawEllipse(QRectF(centre.x() - ring * 0.15, centre.y() - ring / 2, ring, ring));
    return marked;
}

QIcon NodeListIcon(const QString& iconFile, int size, bool sharedInputsMark)
{
    const QIcon icon = iconFile.isEmpty() ? StateImages::GenericDevice() : QIcon(iconFile);
    QPixmap pixmap = icon.pixmap(QSize(size, size));
    // QIcon::pixmap can return a picture of another size than asked, so only then is it scaled to
    // fit.
    if (pixmap.size() != QSize(size, size)) {
        pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return QIcon(sharedInputsMark ? WithSharedInputsMark(pixmap) : pixmap);
}

}  // namespace corvix
