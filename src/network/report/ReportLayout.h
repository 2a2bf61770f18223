#pragma once

#include <QLine>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

namespace corvix {

// The printed network report as positioned pieces, before anything is painted. Positions and
// sizes are report units: screen pixels at 100 % zoom, 96 to the inch, measured from the top
// left corner of the printable area of an A4 portrait page with 12.7 mm margins. The painter
// scales them to its device; nothing here knows about fonts beyond the width of a text.
namespace report {

inline constexpr int PageWidth = 794;    // A4: 210 mm
inline constexpr int PageHeight = 1123;  // A4: 297 mm
inline constexpr int Margin = 48;        // 12.7 mm on every side
inline constexpr int PrintableWidth = PageWidth - 2 * Margin;
inline constexpr int PrintableHeight = PageHeight - 2 * Margin;

// Every page has a header band with the title above a line and a footer band with the page
// number below a line; the nodes' texts go between them.
inline constexpr int HeaderHeight = 40;
inline constexpr int FooterHeight = 32;
inline constexpr int BodyTop = HeaderHeight;
inline constexpr int BodyHeight = PrintableHeight - HeaderHeight - FooterHeight;

// Every text is Courier 8 pt in a cell one row high; cells are 200 wide unless said otherwise.
inline constexpr double FontPointSize = 8.0;
inline constexpr int RowHeight = 13;
inline constexpr int CellWidth = 200;

}  // namespace report

// Which edges of a cell get a frame line.
enum ReportFrame : uint8_t {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
};

struct ReportCell {
    QRect rect;
    QString text;          // one line, already shortened to fit the cell
    bool centred = false;  // left-aligned otherwise; texts always sit at the top of the cell
    uint8_t frames = FrameNone;

    bool operator==(const ReportCell&) const = default;
};

// A device's icon: the library icon file, or empty for the plain device picture.
struct ReportImage {
    QRect rect;
    QString file;

    bool operator==(const ReportImage&) const = default;
};

struct ReportPage {
    QList<ReportCell> cells;
    QList<QLine> lines;  // the band lines under the header and above the footer
    QList<ReportImage> images;
};

struct NetworkReport {
    QString title;
    QList<ReportPage> pages;
};

}  // namespace corvix
