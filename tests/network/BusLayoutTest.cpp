// The bus view's layout without a window: names fit their slots, never cross the trunk and
// never run into each other, whatever their length, the number of devices or the font.
#include "network/DeviceLayout.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A font of fixed width: every character charWidth pixels.
TextWidth FixedWidth(int charWidth)
{
    return [charWidth](const QString& text) { return static_cast<int>(text.size()) * charWidth; };
}

// The trunk's segments are horizontal or vertical: each as the pixels it covers.
QRect Pixels(const QLine& line)
{
    // QRect built from two points includes both ends, so a horizontal segment from (10,50) to
    // (100,50) covers 91 by 1 pixels; normalized() keeps the rect non-empty when a segment runs
    // right to left or bottom to top, so intersects() still sees it.
    return QRect(line.p1(), line.p2()).normalized();
}

// The pattern's %1 takes the index 0 to count-1, so every caption differs and a name that overlaps
// another one is not hidden by equal text.
QStringList Captions(int count, const QString& pattern)
{
    QStringList result;
    for (int i = 0; i < count; ++i) {
        result.append(pattern.arg(i));
    }
    return result;
}

TEST(BusLayout, NamesCrossNeitherTheTrunkNorEachOther)
{
    const QString longName =
        QStringLiteral("Conveyor drive %1 of the north packaging line with spare motor");
    const struct {
        const char* name;
        QStringList captions;
        int listWidth, charWidth, lineHeight;
    } cases[] = {
        {"41 long names", Captions(41, longName), 700, 7, 15},
        {"41 long names, one column", Captions(41, longName), 100, 7, 15},
        {"41 long names, tall font", Captions(41, longName), 900, 8, 30},
        {"one word longer than the slot",
         {QStringLiteral("Pneumatikventilinselsteuerung")},
         700,
         7,
         15},
        {"64 short names", Captions(64, QStringLiteral("Node %1")), 1200, 7, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second value is twenty characters of the case's font, for example 140 px when
        // characters are 7 px wide. The width function is the one the checks below measure with.
        const BusMetrics metrics{c.listWidth, 20 * c.charWidth, c.lineHeight,
                                 FixedWidth(c.charWidth)};
        const BusLayout bus = LayOutBus(c.captions, metrics);
        // One rect and one list of lines per caption, in caption order, so index i pairs a caption
        // with its box and its lines.
        ASSERT_EQ(bus.nameRects.size(), c.captions.size());
        for (qsizetype i = 0; i < bus.nameRects.size(); ++i) {
            const QRect name = bus.nameRects[i];
            // An empty rect intersects nothing, so without this check every overlap test below
            // would pass trivially.
            ASSERT_FALSE(name.isEmpty()) << i;
            EXPECT_LE(bus.nameLines[i].size(), BusLayout::MaxNameLines) << i;
            // The lines drawn fit the box they are drawn in.
            for (const QString& line : bus.nameLines[i]) {
                EXPECT_LE(metrics.textWidth(line), name.width()) << i;
            }
            // The box is exactly as tall as the lines drawn in it: three lines at 15 px give 45
            // px.
            EXPECT_EQ(name.height(), bus.nameLines[i].size() * c.lineHeight) << i;
            EXPECT_LE(name.bottom(), bus.height) << i;
            for (const QLine& line : bus.trunk) {
                EXPECT_FALSE(name.intersects(Pixels(line)))
                    << "name " << i << " crosses the trunk from (" << line.x1() << "," << line.y1()
                    << ") to (" << line.x2() << "," << line.y2() << ")";
            }
            // Starting j at i + 1 checks each pair of names once.
            for (qsizetype j = i + 1; j < bus.nameRects.size(); ++j) {
                EXPECT_FALSE(name.intersects(bus.nameRects[j])) << i << " and " << j;
            }
        }
    }
}

TEST(BusLayout, ShortNamesKeepTheirRowsAndLongOnesAreShortened)
{
    const BusMetrics metrics{700, 140, 15, FixedWidth(7)};
    const BusLayout shortNames =
        LayOutBus({QStringLiteral("Valve 1"), QStringLiteral("Drive")}, metrics);
    EXPECT_EQ(shortNames.nameLines[0], QStringList{QStringLiteral("Valve 1")});
    // The two devices stand 140 px apart, the second metric value, on the same row.
    EXPECT_EQ(shortNames.devices.positions, (QList<QPoint>{{75, 50}, {215, 50}}));

    const BusLayout longName = LayOutBus(
        {QStringLiteral("Conveyor drive of the north packaging line with spare motor")}, metrics);
    // The name runs past the last allowed line, so the rest is dropped and the last line ends with
    // an ellipsis character.
    EXPECT_EQ(longName.nameLines[0],
              (QStringList{QStringLiteral("Conveyor drive"), QStringLiteral("of the north"),
                           QStringLiteral("packaging line\u2026")}));
}

}  // namespace
