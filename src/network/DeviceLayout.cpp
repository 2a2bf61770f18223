#include "network/DeviceLayout.h"

#include <algorithm>

namespace corvix {

namespace {

// Room kept between a name box and the trunk or the next column's name.
constexpr int Gap = 4;
// The trunk hangs this far below the icon centres of the first row and above those of the
// others, as long as the names leave room for it.
constexpr int TrunkDrop = 50;
constexpr int DefaultRowPitch = 150;
constexpr int FirstRowTop = 50;

}  // namespace

DeviceLayout ArrangeDevices(int count, int listWidth, int columnWidth, int rowPitch)
{
    DeviceLayout layout;
    // A font without width must not divide by zero; one column per row is the narrowest view.
    layout.columnsPerRow = columnWidth > 0 ? std::max(1, (listWidth - 50) / columnWidth) : 1;
    const int columns = layout.columnsPerRow;
    layout.positions.reserve(std::max(0, count));
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int place = i % columns;
        const bool rightToLeft = row % 2 == 1;
        const int column = rightToLeft ? columns - 1 - place : place;
        layout.positions.append(QPoint(column * columnWidth + 75, FirstRowTop + rowPitch * row));
    }
    return layout;
}

BusLayout LayOutBus(const QStringList& captions, const BusMetrics& metrics)
{
    BusLayout bus;
    constexpr int iconSize = BusLayout::IconSize;
    const int half = metrics.columnWidth / 2;
    // A name box stays clear of the trunk's drops at the column edges and of its neighbours.
    const int slotWidth = std::max(1, metrics.columnWidth - 2 * Gap - 2);
    int mostLines = 0;
    for (const QString& caption : captions) {
        bus.nameLines.append(
            FitDeviceName(caption, slotWidth, BusLayout::MaxNameLines, metrics.textWidth));
        mostLines = std::max(mostLines, static_cast<int>(bus.nameLines.last().size()));
    }
    const int namesHeight = mostLines * metrics.lineHeight;
    // Below the first row the trunk runs under its names; every later row has it above its
    // icons, under the names of the row before. The rows move apart as far as that needs.
    const int firstDrop = std::max(TrunkDrop, iconSize / 2 + namesHeight + Gap);
    const int rowPitch = std::max({DefaultRowPitch, firstDrop + TrunkDrop + Gap,
                                   iconSize + namesHeight + Gap + TrunkDrop - iconSize / 2});
    bus.devices = ArrangeDevices(static_cast<int>(captions.size()), metrics.listWidth,
                                 metrics.columnWidth, rowPitch);

    QPoint previous;
    for (int i = 0; i < bus.devices.positions.size(); ++i) {
        const QPoint top = bus.devices.positions[i];
        const QPoint mid = top + QPoint(iconSize / 2, iconSize / 2);
        const bool firstRow = i < bus.devices.columnsPerRow;
        const QPoint edge(mid.x() + half, mid.y());
        const QPoint drop(edge.x(), firstRow ? mid.y() + firstDrop : mid.y() - TrunkDrop);
        bus.trunk.append(QLine(mid, edge));
        bus.trunk.append(QLine(edge, drop));
        if (i > 0) {
            bus.trunk.append(QLine(drop, previous));
        }
        previous = drop;

        const QStringList& lines = bus.nameLines[i];
        int width = 0;
        for (const QString& line : lines) {
            width = std::max(width, metrics.textWidth(line));
        }
        bus.nameRects.append(lines.isEmpty()
                                 ? QRect()
                                 : QRect(mid.x() - width / 2 - 1, top.y() + iconSize, width + 2,
                                         static_cast<int>(lines.size()) * metrics.lineHeight));
    }
    const int lastTop = bus.devices.positions.isEmpty() ? 0 : bus.devices.positions.last().y();
    bus.height = lastTop + std::max(firstDrop + iconSize / 2, iconSize + namesHeight) + Gap;
    return bus;
}

}  // namespace corvix
