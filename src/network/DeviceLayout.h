#pragma once

#include "network/DeviceNameLines.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

namespace corvix {

// Where the bus view puts its device icons. Devices hang from the bus in pairs of rows, by
// default 150 px apart: the first row of a pair runs left to right, the second right to left, so
// that the trunk line snakes from one device to the next.
struct DeviceLayout {
    int columnsPerRow = 1;
    QList<QPoint> positions;  // top-left of each icon, in list order
};

// The layout of count devices in a list view listWidth pixels wide, with columnWidth the text
// width the window allots to one device (that of "ABCDEFGHIJKLMNOPQRST" in its font).
DeviceLayout ArrangeDevices(int count, int listWidth, int columnWidth, int rowPitch = 150);

// What the bus view needs to know of its font and width to lay out the names.
struct BusMetrics {
    int listWidth = 0;
    int columnWidth = 0;  // see ArrangeDevices
    int lineHeight = 0;
    TextWidth textWidth;
};

// Everything the bus view draws, in content coordinates: the icons, each device's name under
// its icon, and the trunk. A name keeps to its device's slot (at most three lines, no wider
// than the column, shortened with "…" where needed), the trunk runs in the gaps between the
// name boxes, and the rows move apart when the names need more room, so that no name crosses
// the trunk or another name.
struct BusLayout {
    static constexpr int IconSize = 32;
    static constexpr int MaxNameLines = 3;

    DeviceLayout devices;
    QList<QStringList> nameLines;  // per device
    QList<QRect> nameRects;        // per device; empty for a device without name
    QList<QLine> trunk;            // from each device's icon, device to device
    int height = 0;                // of the whole content, with room below the last names
};

BusLayout LayOutBus(const QStringList& captions, const BusMetrics& metrics);

}  // namespace corvix
