/*
 * Draws the network's devices hanging from the trunk that LayOutBus computes, and maps viewport
 * points back to devices for selection, tooltips, drags and activation. ArrangeDevices builds the
 * layout in content coordinates from the device captions, the viewport width and the font, and
 * keeps the captions it used. paintEvent compares the current captions with those and lays out
 * again when they differ, so a rename needs no explicit call. Painting and hit testing shift the
 * layout by the vertical scroll value only. Index i of the layout is read as index i of the
 * network's device list, so loops stop at the shorter of the two.
 */
#include "network/ui/BusView.h"

#include "base/StatusText.h"
#include "device/DeviceNetDevice.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceIconFile.h"
#include "network/DeviceNetWork.h"
#include "network/ui/StateImages.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace corvix {

namespace {

// The network status of a running bus: devices that do not answer are then really missing.
constexpr int busRunningStatus = 4;
// Used for both the frame around a faulted node's icon and its fault code, which share one 2-pixel
// pen.
const QColor FaultColor(220, 0, 0);

// A name given by the user wins, and a device never renamed shows its product name. The same text
// feeds the layout, the change check in paintEvent and the tooltip.
QString Caption(const TDeviceNetDevice& device)
{
    return device.Name.isEmpty() ? device.ProductName : device.Name;
}

}  // namespace

TBusView::TBusView(TDeviceNetWork& network, QWidget* parent)
    : QAbstractScrollArea(parent), network_(network)
{
    // Only the vertical bar scrolls, because the layout wraps to the viewport width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Node faults change colours but no sizes, so they repaint without laying out again.
    connect(&network_, &TDeviceNetWork::nodeFaultsChanged, viewport(),
            qOverload<>(&QWidget::update));
    // The first layout is made here, and again on every resize.
    ArrangeDevices();
}

void TBusView::ArrangeDevices()
{
    const QFontMetrics metrics = fontMetrics();
    // The column width is the advance of twenty capital letters. For a font whose capitals are 7
    // wide, that gives 140 pixels. It is the slot width given to the layout, and the margin
    // paintEvent adds on each side when culling.
    columnWidth_ = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // Kept so that paintEvent can tell when a caption changed since this layout.
    laidOutAs_ = captions();
    bus_ = LayOutBus(laidOutAs_,
                     {viewport()->width(), columnWidth_, metrics.height(),
                      [metrics](const QString& text) { return metrics.horizontalAdvance(text); }});
    // A selection whose device went away is dropped quietly, without selectionChanged.
    if (!network_.DeviceAt(selectedMacId_)) {
        selectedMacId_ = -1;
    }
    // The content height may have changed with the width or the number of devices.
    updateScrollRange();
    viewport()->update();
}

void TBusView::SetNetworkStatus(bool online, int status)
{
    online_ = online;
    status_ = status;
    viewport()->update();
}

void TBusView::SelectMacId(int macId)
{
    // An unknown MAC ID, -1 included, clears the selection. Only a real change repaints and emits,
    // so selecting the same device again is silent.
    const int selected = network_.DeviceAt(macId) ? macId : -1;
    if (selected == selectedMacId_) {
        return;
    }
    selectedMacId_ = selected;
    viewport()->update();
    Q_EMIT selectionChanged();
}

QStringList TBusView::captions() const
{
    QStringList result;
    for (const auto& device : network_.Devices()) {
        result.append(Caption(*device));
    }
    return result;
}

QPoint TBusView::scrolled() const
{
    // x stays 0 because there is no horizontal scrolling.
    return QPoint(0, verticalScrollBar()->value());
}

QRect TBusView::IconRect(int index) const
{
    // For an index past the layout, value() gives a null point, so the rectangle sits at the
    // content origin instead of failing.
    return QRect(bus_.devices.positions.value(index) - scrolled(), QSize(IconSize, IconSize));
}

QRect TBusView::itemBounds(int index) const
{
    // The icon with the name lines under it.
    return IconRect(index).united(bus_.nameRects.value(index).translated(-scrolled()));
}

TDeviceNetDevice* TBusView::DeviceAt(const QPoint& viewportPoint) const
{
    // The first hit in list order wins. The bound on both sizes guards against a device list that
    // changed since the last layout.
    const auto& devices = network_.Devices();
    for (int i = 0; i < bus_.devices.positions.size() && i < static_cast<int>(devices.size());
         ++i) {
        if (itemBounds(i).contains(viewportPoint)) {
            return devices[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

QPixmap TBusView::DeviceIcon(const TDeviceNetDevice& device)
{
    // The icon file name is the cache key, so devices sharing a library icon share one scaled
    // pixmap until ForgetIcons.
    const QString file = DeviceIconFile(network_.Library().LibraryPath(), device);
    if (!file.isEmpty()) {
        auto found = icons_.find(file);
        if (found == icons_.end()) {
            // Library icons are often 16 x 16 only; the bus view shows them at full icon size.
            const QPixmap image = QIcon(file).pixmap(QSize(IconSize, IconSize));
            found = icons_.insert(file, image.size() == QSize(IconSize, IconSize)
                                            ? image
                                            : image.scaled(IconSize, IconSize, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
        }
        return *found;
    }
    // Devices without an icon file get the generic picture, which is not put in the cache.
    return StateImages::GenericDevice().pixmap(QSize(IconSize, IconSize));
}

void TBusView::paintEvent(QPaintEvent* /*event*/)
{
    // A device renamed (or given another name by a loaded file) is laid out anew.
    if (captions() != laidOutAs_) {
        ArrangeDevices();
    }
    QPainter painter(viewport());
    const auto& devices = network_.Devices();
    const int count =
        std::min<int>(static_cast<int>(devices.size()), bus_.devices.positions.size());
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();
    // Only the online, running status lets unanswered devices count as missing.
    const bool busRunning = online_ && status_ == busRunningStatus;

    // The trunk first, so that icons lie on top of it where they meet.
    painter.setPen(QPen(online_ && !busRunning ? QColor(255, 0, 0) : QColor(128, 128, 128), 1));
    for (const QLine& line : bus_.trunk) {
        painter.drawLine(line.translated(-scrolled()));
    }

    const QColor base = palette().color(QPalette::Base);
    for (int i = 0; i < count; ++i) {
        const TDeviceNetDevice& device = *devices[static_cast<size_t>(i)];
        const QRect icon = IconRect(i);
        // The icon is widened by one column on each side so that the MAC ID text left of it
        // counts. Items wholly outside the viewport are skipped.
        if (!icon.adjusted(-columnWidth_, 0, columnWidth_, 0)
                 .united(itemBounds(i))
                 .intersects(viewport()->rect())) {
            continue;
        }
        // Off the bus, or with a faulted bus, a silent device may just be unreachable, so its
        // names are grayed instead of marked missing.
        const bool grayed = device.NotResponding && !busRunning;
        painter.setPen(
            palette().color(grayed ? QPalette::Disabled : QPalette::Active, QPalette::WindowText));
        const QRect names = bus_.nameRects.value(i).translated(-scrolled());
        // Filling the name area with the base colour keeps the trunk from showing through the
        // text.
        painter.fillRect(names, base);
        int y = names.top();
        for (const QString& line : bus_.nameLines.value(i)) {
            painter.drawText(QRect(names.left(), y, names.width(), lineHeight), Qt::AlignCenter,
                             line);
            y += lineHeight;
        }

        // Reset, since the name pen may have been the disabled colour.
        painter.setPen(palette().color(QPalette::WindowText));
        const QString mac = QString::number(device.MacId);
        const int macX =
            icon.left() - metrics.horizontalAdvance(QString::number(i) + QStringLiteral("000"));
        painter.drawText(QPoint(macX, icon.center().y() + metrics.ascent()), mac);
        const auto fault = network_.NodeFaults().constFind(device.MacId);
        if (fault != network_.NodeFaults().constEnd()) {
            // The scanner reports the node as faulted: a red frame and the fault code above
            // the MAC ID (the name lines take the room below).
            painter.setPen(QPen(FaultColor, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(icon.adjusted(-2, -2, 1, 1));
            painter.drawText(QPoint(macX, icon.center().y() + metrics.ascent() - lineHeight),
                             QString::number(*fault));
            painter.setPen(palette().color(QPalette::WindowText));
        }

        painter.drawPixmap(icon.topLeft(), DeviceIcon(device));
        if (device.WithoutEds) {
            // The no-EDS mark is drawn 25 pixels right of the icon's left edge.
            StateImages::NoEdsFile().paint(&painter, icon.translated(25, 0));
        }
        if (device.NotResponding && busRunning) {
            StateImages::Missing().paint(&painter, icon);
        }
        if (device.MacId == selectedMacId_) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // Drawn a few pixels outside the icon, beyond the 2-pixel fault frame.
            painter.drawRect(icon.adjusted(-3, -3, 2, 2));
        }
    }
}

void TBusView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ArrangeDevices();
}

void TBusView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Painting reads the scroll value itself, so the whole viewport is redrawn instead of its
    // pixels being moved.
    viewport()->update();
}

void TBusView::updateScrollRange()
{
    const int contentHeight = bus_.height;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(IconSize);
    // For example, content 900 high in a viewport 600 high scrolls over 0..300. Content shorter
    // than the viewport gives 0..0.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
}

bool TBusView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // Names are shortened to their slot; the tooltip gives the whole of it.
        auto* help = static_cast<QHelpEvent*>(event);
        if (const TDeviceNetDevice* device = DeviceAt(help->pos())) {
            QString tip = Caption(*device);
            const auto fault = network_.NodeFaults().constFind(device->MacId);
            if (fault != network_.NodeFaults().constEnd()) {
                tip += QStringLiteral("\nFault %1: %2").arg(*fault).arg(StatusText(*fault));
            }
            QToolTip::showText(help->globalPos(), tip, viewport());
        } else {
            QToolTip::hideText();
        }
        // The event counts as handled even when no device is under the pointer.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TBusView::mousePressEvent(QMouseEvent* event)
{
    // Kept for the drag threshold in mouseMoveEvent.
    pressPoint_ = event->position().toPoint();
    const TDeviceNetDevice* device = DeviceAt(pressPoint_);
    // A press on empty space clears the selection.
    SelectMacId(device ? device->MacId : -1);
    QAbstractScrollArea::mousePressEvent(event);
}

void TBusView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag needs the left button held, a device selected and a move of at least the platform
    // drag distance from the press. The move is then not passed on.
    if ((event->buttons() & Qt::LeftButton) && selectedMacId_ >= 0 &&
        (event->position().toPoint() - pressPoint_).manhattanLength() >=
            QApplication::startDragDistance()) {
        Q_EMIT dragStarted(selectedMacId_);
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TBusView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on empty space does nothing and is not passed on.
    if (const TDeviceNetDevice* device = DeviceAt(event->position().toPoint())) {
        SelectMacId(device->MacId);
        Q_EMIT deviceActivated(device->MacId);
    }
}

}  // namespace corvix
