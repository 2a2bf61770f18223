/*
 * Draws the timing picture of one scanner's scan cycle at a given bit rate. It shows a title, a
 * time axis, best-case and worst-case lanes of frame blocks followed by the interscan delay and
 * the change-of-state/cyclic share, then a note, the bus load bars and a legend. CyclePainter
 * first computes every row's rectangle in layout(), then fills those rows one painter method at a
 * time. placeLegend serves twice: once to count the legend's rows while laying out, and once to
 * draw them. RenderScanCycle paints onto a white image, and WriteScanCyclePng saves that image as
 * a PNG through a QSaveFile.
 */
#include "paint/ScanCyclePicture.h"

#include "network/ScanListCheck.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvix {

namespace {

const QColor Ink(32, 32, 32);
const QColor Faint(110, 110, 110);
const QColor GridLine(225, 225, 225);
const QColor LaneBackground(248, 248, 248);
const QColor StrobeRequestColour(123, 94, 167);
const QColor StrobeColour(52, 118, 196);
const QColor PollColour(38, 145, 96);
const QColor BackgroundPollColour(158, 212, 184);
const QColor DelayColour(236, 236, 236);
const QColor DelayHatch(185, 185, 185);
const QColor BetweenScansColour(232, 154, 60);
const QColor LoadTrack(226, 230, 236);
const QColor LoadColour(74, 128, 190);
const QColor OverLoadColour(214, 69, 65);

// Formatted in the user's locale, with two decimals below 10 and one above: 3.456 gives "3.46",
// 12.34 gives "12.3".
QString number(double value)
{
    return QLocale().toString(value, 'f', value < 10 ? 2 : 1);
}

// A tick step of 1, 2 or 5 times a power of ten that gives at most maxTicks ticks over span.
double tickStep(double span, int maxTicks)
{
    // Example: a span of 37 ms with at most 5 ticks gives raw 7.4 and magnitude 1. None of 1, 2 or
    // 5 reaches 7.4, so the step is 10, which gives ticks at 0, 10, 20 and 30.
    const double raw = span / std::max(maxTicks, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * magnitude >= raw) {
            return m * magnitude;
        }
    }
    return 10 * magnitude;
}

// How many scans a background poll waits for its turn: the inverse of its share.
int scansPerBackgroundPoll(const TScanListCheck& check)
{
    // Only the first background connection with a share counts: a PerScan of 0.25 gives 4 scans.
    // When there is none, the result is 0, and the note and legend then leave the count out.
    for (const TConnectionTiming& c : check.Connections) {
        if (c.Background && c.PerScan > 0) {
            return static_cast<int>(std::lround(1 / c.PerScan));
        }
    }
    return 0;
}

bool inScan(const TConnectionTiming& c)
{
    // A connection with no share of the scan is treated as change-of-state/cyclic traffic between
    // scans, and noteText counts it there.
    return c.PerScan > 0;
}

QColor blockColour(const TConnectionTiming& c)
{
    // Strobe request and strobe have their own colours; every other kind is a poll, drawn lighter
    // when it is a background poll.
    switch (c.Connection) {
        case TTimedConnection::StrobeRequest:
            return StrobeRequestColour;
        case TTimedConnection::Strobe:
            return StrobeColour;
        default:
            return c.Background ? BackgroundPollColour : PollColour;
    }
}

class CyclePainter {
public:
    // line_ is the height of the painter's font, and every margin, row and gap is a multiple of
    // it, so the picture scales with the font it is given.
    CyclePainter(QPainter& painter, const QRectF& rect, const TScanListCheck& check, int rateKbit)
        : p_(painter),
          rect_(rect),
          check_(check),
          timing_(check.AtRate(rateKbit)),
          font_(painter.font()),
          fm_(font_),
          line_(fm_.height())
    {
    }

    void paint()
    {
        // The painter's state is saved and restored, so the caller's pen, font and clip come back.
        // The new clip intersects any clip already set, so nothing draws outside rect.
        p_.save();
        p_.fillRect(rect_, Qt::white);
        p_.setClipRect(rect_, p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // Must come before any painting, because every paint step draws into the rectangles set
        // here.
        layout();
        paintTitle();
        // Without connections, a placeholder takes the place of the axis and both lanes; the note,
        // load bars and legend are still drawn.
        if (check_.Connections.isEmpty()) {
            paintEmpty();
        } else {
            paintAxis();
            paintLane(lanes_[0], QStringLiteral("Best case"), timing_.ScanBusUsBest,
                      timing_.ScanMsBest, timing_.BetweenScansPercentBest, false);
            paintLane(lanes_[1], QStringLiteral("Worst case"), timing_.ScanBusUsWorst,
                      timing_.ScanMsWorst, timing_.BetweenScansPercentWorst, true);
        }
        paintNote();
        paintLoad();
        paintLegend();
        p_.restore();
    }

private:
    // The rows top to bottom: title, time axis, two lanes, note, bus load, legend. The lanes
    // take what the fixed rows leave, within bounds; what is left over spaces the rows out.
    void layout()
    {
        // The usable area is inset by one line left and right, and by 0.6 of a line at top and
        // bottom.
        const QRectF area = rect_.adjusted(line_, line_ * 0.6, -line_, -line_ * 0.6);
        // The left label column is as wide as the wider of its two longest texts plus one line.
        // The axis and the lanes start after this column.
        labelWidth_ = std::max({fm_.horizontalAdvance(QStringLiteral("Worst case")),
                                fm_.horizontalAdvance(QStringLiteral("Time (ms)"))}) +
                      line_;
        left_ = area.left() + labelWidth_;
        right_ = area.right();
        const double title = line_ * 1.5;
        const double axis = line_ * 1.3;
        noteText_ = noteText();
        // The note is as tall as its text wrapped to the area's width plus 0.4 of a line, but
        // never less than 1.4 lines.
        const double note = std::max(line_ * 1.4, fm_.boundingRect(QRectF(0, 0, area.width(), 1e4),
                                                                   Qt::TextWordWrap, noteText_)
                                                          .height() +
                                                      line_ * 0.4);
        const double load = line_ * 3.8;
        // The callback does nothing here: the call only counts the legend's rows.
        const double legend = placeLegend([](const LegendItem&, QPointF) {}) * LegendRow * line_;
        const double laneGap = line_ * 0.5;
        const double fixed = title + axis + laneGap + note + load + legend;
        // Example: with line_ 15 and an area 400 high, fixed rows of 166.5 leave 116.75 per lane,
        // which is clamped to 82.5 (5.5 lines). That leaves a spare of (400 - 166.5 - 165) / 4 =
        // 17.125.
        const double lane = std::clamp((area.height() - fixed) / 2, line_ * 2.2, line_ * 5.5);
        // The spare room goes into four equal gaps: after the title, after the lanes, after the
        // note and after the load bars. When the area is too small, spare is 0 and the lower rows
        // run past the area, where the clip cuts them off.
        const double spare = std::max(0.0, area.height() - fixed - 2 * lane) / 4;
        double y = area.top();
        title_ = QRectF(area.left(), y, area.width(), title);
        y += title + spare;
        axis_ = QRectF(left_, y, right_ - left_, axis);
        y += axis;
        lanes_[0] = QRectF(left_, y, right_ - left_, lane);
        y += lane + laneGap;
        lanes_[1] = QRectF(left_, y, right_ - left_, lane);
        y += lane + spare;
        note_ = QRectF(area.left(), y, area.width(), note);
        y += note + spare;
        load_ = QRectF(area.left(), y, area.width(), load);
        y += load + spare;
        legend_ = QRectF(area.left(), y, area.width(), legend);
        // The axis runs to the longer of the two scan times. When both are zero it runs to 1 ms,
        // so x() never divides by zero.
        const double longest = std::max(timing_.ScanMsWorst, timing_.ScanMsBest);
        spanMs_ = longest > 0 ? longest : 1;
    }

    // Maps a time to a pixel column: 0 ms falls on left_ and spanMs_ on right_.
    double x(double ms) const { return left_ + (right_ - left_) * ms / spanMs_; }

    void paintTitle()
    {
        QFont bold = font_;
        bold.setBold(true);
        // A font set in pixels has no point size (pointSizeF is not positive), so the 15 %
        // enlargement goes through the pixel size instead.
        if (font_.pointSizeF() > 0) {
            bold.setPointSizeF(font_.pointSizeF() * 1.15);
        } else {
            bold.setPixelSize(static_cast<int>(std::lround(font_.pixelSize() * 1.15)));
        }
        p_.setFont(bold);
        p_.setPen(Ink);
        const QString title = QStringLiteral("Scan cycle of the scanner at MAC ID %1, %2 kbit/s")
                                  .arg(check_.ScannerMacId)
                                  .arg(timing_.RateKbit);
        p_.drawText(title_, Qt::AlignLeft | Qt::AlignVCenter, title);
        const double titleWidth = QFontMetricsF(bold).horizontalAdvance(title);
        p_.setFont(font_);
        QList<int> nodes;
        for (const TConnectionTiming& c : check_.Connections) {
            // Counts distinct MAC IDs among all connections except strobe requests. With none, no
            // summary is drawn.
            if (c.Connection != TTimedConnection::StrobeRequest && !nodes.contains(c.MacId)) {
                nodes.append(c.MacId);
            }
        }
        if (nodes.isEmpty()) {
            return;
        }
        const QString summary = QStringLiteral("Scan time %1 to %2 ms, %3 node%4")
                                    .arg(number(timing_.ScanMsBest), number(timing_.ScanMsWorst))
                                    .arg(nodes.size())
                                    .arg(nodes.size() == 1 ? QString() : QStringLiteral("s"));
        // The lanes say the scan times too: in a narrow picture the summary gives way.
        if (titleWidth + line_ * 2 + fm_.horizontalAdvance(summary) <= title_.width()) {
            p_.setPen(Faint);
            p_.drawText(title_, Qt::AlignRight | Qt::AlignVCenter, summary);
        }
    }

    void paintEmpty()
    {
        const QRectF box = lanes_[0].united(lanes_[1]);
        p_.fillRect(box, LaneBackground);
        p_.setPen(Faint);
        p_.drawText(box, Qt::AlignCenter, QStringLiteral("No I/O connections"));
    }

    void paintAxis()
    {
        // At most one tick per 80 pixels of axis. The decimals follow the step: 0.2 gives 1
        // decimal and 0.05 gives 2.
        const double step = tickStep(spanMs_, std::max(1, static_cast<int>(axis_.width() / 80)));
        const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
        const double top = axis_.bottom() - line_ * 0.3;
        const double bottom = lanes_[1].bottom();
        p_.setFont(font_);
        // The tolerance of a millionth of a step keeps the tick at exactly spanMs_ when i * step
        // rounds to just above it.
        for (int i = 0; i * step <= spanMs_ + step * 1e-6; ++i) {
            const double at = x(i * step);
            p_.setPen(GridLine);
            // A light grid line runs from the axis down through both lanes, with a short faint
            // tick mark above it.
            p_.drawLine(QPointF(at, axis_.bottom()), QPointF(at, bottom));
            p_.setPen(Faint);
            p_.drawLine(QPointF(at, top), QPointF(at, axis_.bottom()));
            const QString label = QLocale().toString(i * step, 'f', decimals);
            const double w = fm_.horizontalAdvance(label);
            // Each label is centred on its tick but clamped so that it stays within the axis, at
            // both ends.
            const double textLeft = std::clamp(at - w / 2, axis_.left(), axis_.right() - w);
            p_.drawText(QRectF(textLeft, axis_.top(), w, top - axis_.top()),
                        Qt::AlignCenter | Qt::TextDontClip, label);
        }
        p_.drawText(QRectF(rect_.left() + line_, axis_.top(), labelWidth_, top - axis_.top()),
                    Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Time (ms)"));
    }

    void paintLane(const QRectF& lane, const QString& name, double busUs, double scanMs,
                   double betweenPercent, bool worst)
    {
        p_.setPen(Ink);
        const QRectF label(rect_.left() + line_, lane.top(), labelWidth_, lane.height());
        // The lane's name sits in the upper half of the label column, and its scan time in the
        // lower half.
        p_.drawText(label.adjusted(0, 0, 0, -lane.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                    name);
        p_.setPen(Faint);
        p_.drawText(label.adjusted(0, lane.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    QStringLiteral("%1 ms").arg(number(scanMs)));

        // The frame blocks are laid end to end from 0 ms. Each block is a connection's frame time
        // at the rate times its share of a scan, so a background poll with a share of 0.25 takes a
        // quarter of its frame time.
        double at = 0;
        for (const TConnectionTiming& c : check_.Connections) {
            if (!inScan(c)) {
                continue;
            }
            const int bits = worst ? c.Cost.BitsWorst : c.Cost.BitsBest;
            const double ms = FrameTimeUs(bits, timing_.RateKbit) / 1000 * c.PerScan;
            paintFrameBlock(block(lane, at, at + ms), c);
            at += ms;
        }
        // The delay runs from the end of the bus traffic to the scan time, hatched over a light
        // fill.
        const double busMs = busUs / 1000;
        const QRectF delay = block(lane, busMs, scanMs);
        if (delay.width() > 0) {
            p_.fillRect(delay, DelayColour);
            p_.fillRect(delay, QBrush(DelayHatch, Qt::BDiagPattern));
        }
        // The change-of-state and cyclic traffic runs whenever the bus is free; drawn as its
        // share of one scan interval at the start of the delay, the room it takes from it.
        const double betweenMs = std::min(scanMs * betweenPercent / 100, scanMs - busMs);
        // Example: with a 10 ms scan, 4 ms of bus time and 20 %, the block spans 4 to 6 ms. The
        // min and the max keep it between nothing and the whole delay.
        const QRectF between = block(lane, busMs, busMs + std::max(0.0, betweenMs));
        if (between.width() > 0) {
            p_.fillRect(between, BetweenScansColour);
            const QString share = QStringLiteral("%1 %").arg(number(betweenPercent));
            blockText(between, {QStringLiteral("COS/cyclic ") + share, share}, Ink);
        }
        // The rest of the delay lies after the share block, and its label falls back from the long
        // text to the short one.
        const QRectF rest(between.right(), delay.top(), delay.right() - between.right(),
                          delay.height());
        const QString delayMs = QLocale().toString(scanMs - busMs, 'f', 0);
        blockText(rest,
                  {QStringLiteral("Interscan delay %1 ms").arg(delayMs),
                   QStringLiteral("%1 ms").arg(delayMs)},
                  Ink);
    }

    QRectF block(const QRectF& lane, double fromMs, double toMs) const
    {
        // Whole pixels, so that neighbours neither overlap nor leave seams.
        const double left = std::round(x(fromMs));
        // Both edges come from the same rounded mapping, so one block's right edge is exactly the
        // next block's left edge.
        const double right = std::round(x(toMs));
        return {left, lane.top(), std::max(0.0, right - left), lane.height()};
    }

    void paintFrameBlock(const QRectF& r, const TConnectionTiming& c)
    {
        // A block whose edges round to the same pixel is skipped, label included.
        if (r.width() <= 0) {
            return;
        }
        p_.fillRect(r, blockColour(c));
        if (c.Background) {
            p_.fillRect(r, QBrush(PollColour, Qt::FDiagPattern));
        }
        // Blocks narrower than 4 pixels get no seam, so they keep their colour.
        if (r.width() >= 4) {
            // A white seam on the left keeps neighbouring blocks of one colour apart.
            p_.fillRect(QRectF(r.left(), r.top(), 1, r.height()), Qt::white);
        }
        const QString id = QString::number(c.MacId);
        QList<QString> texts;
        // A background poll first tries the label with its scan count, then only its MAC ID.
        if (c.Background) {
            texts.append(
                QStringLiteral("%1 (1 of %2)").arg(id).arg(scansPerBackgroundPoll(check_)));
        }
        texts.append(id);
        // The text area skips the 1-pixel seam. Ink shows on the light background colour, white on
        // the darker ones.
        blockText(r.adjusted(1, 0, 0, 0), texts, c.Background ? Ink : QColor(Qt::white));
    }

    // The first text that fits the block with some room, or none: a label never spills over
    // into a neighbour.
    void blockText(const QRectF& r, const QList<QString>& texts, const QColor& colour)
    {
        for (const QString& text : texts) {
            // A text fits when its width plus 0.4 of a line is no wider than the block and the
            // block is at least one line tall.
            if (fm_.horizontalAdvance(text) + line_ * 0.4 <= r.width() && line_ <= r.height()) {
                p_.setPen(colour);
                p_.drawText(r, Qt::AlignCenter, text);
                return;
            }
        }
    }

    QString noteText() const
    {
        // Counts the connections outside the scan: one gives "connection", more give
        // "connections", and none leaves that sentence out.
        int between = 0;
        for (const TConnectionTiming& c : check_.Connections) {
            between += inScan(c) ? 0 : 1;
        }
        QStringList notes;
        if (between > 0) {
            notes.append(
                QStringLiteral("%1 change-of-state/cyclic connection%2 take %3 to %4 % of the bus "
                               "between scans.")
                    .arg(between)
                    .arg(between == 1 ? QString() : QStringLiteral("s"))
                    .arg(number(timing_.BetweenScansPercentBest),
                         number(timing_.BetweenScansPercentWorst)));
        }
        if (const int scans = scansPerBackgroundPoll(check_); scans > 0) {
            notes.append(
                QStringLiteral("Background polls go 1 of %1 scans, drawn at their share of a scan.")
                    .arg(scans));
        }
        // With neither note, the text is empty, and the note row keeps its minimum height.
        return notes.join(QLatin1Char(' '));
    }

    void paintNote()
    {
        p_.setPen(Faint);
        p_.drawText(note_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, noteText_);
    }

    void paintLoad()
    {
        // The value column is sized for "888.8 %" plus a line. The tracks run from the end of the
        // label column to the start of that column.
        const double valueWidth = fm_.horizontalAdvance(QStringLiteral("888.8 %")) + line_;
        const double left = rect_.left() + line_ + labelWidth_;
        const double right = rect_.right() - line_ - valueWidth;
        const double barHeight = line_ * 1.1;
        const double headerBottom = load_.top() + line_ * 1.2;
        // Example: a limit of 50 over a track from 100 to 900 puts the limit at x = 500.
        const double limitX = std::round(left + (right - left) * BusLoadLimitPercent / 100);
        p_.setPen(Ink);
        QFont bold = font_;
        bold.setBold(true);
        p_.setFont(bold);
        p_.drawText(QRectF(rect_.left() + line_, load_.top(), labelWidth_, line_ * 1.2),
                    Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bus load"));
        p_.setFont(font_);
        const QString limitText = QStringLiteral("%1 % limit").arg(BusLoadLimitPercent);
        // The limit text is centred in a 200-pixel box around the limit's position.
        p_.drawText(QRectF(limitX - 100, load_.top(), 200, line_ * 1.2), Qt::AlignCenter,
                    limitText);
        const struct {
            QString name;
            double percent;
        } bars[] = {{QStringLiteral("Best"), timing_.LoadPercentBest},
                    {QStringLiteral("Worst"), timing_.LoadPercentWorst}};
        double y = headerBottom;
        for (const auto& bar : bars) {
            const QRectF track(std::round(left), std::round(y), std::round(right - left),
                               std::round(barHeight));
            p_.fillRect(track, LoadTrack);
            // The percent is clamped to 0 to 100 so the bar stays within its track; the value text
            // still shows the unclamped percent.
            const double end =
                std::round(left + (right - left) * std::clamp(bar.percent, 0.0, 100.0) / 100);
            // The part below the limit is filled blue; only the part beyond it is filled red.
            p_.fillRect(QRectF(track.left(), track.top(), std::min(end, limitX) - track.left(),
                               track.height()),
                        LoadColour);
            if (end > limitX) {
                p_.fillRect(QRectF(limitX, track.top(), end - limitX, track.height()),
                            OverLoadColour);
            }
            // The value turns red only when it is strictly above the limit.
            const bool over = bar.percent > BusLoadLimitPercent;
            p_.setPen(Ink);
            p_.drawText(QRectF(rect_.left() + line_, track.top(), labelWidth_, track.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, bar.name);
            p_.setPen(over ? OverLoadColour : Ink);
            p_.drawText(
                QRectF(track.right() + line_ * 0.5, track.top(), valueWidth, track.height()),
                Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 %").arg(number(bar.percent)));
            y += barHeight + line_ * 0.4;
        }
        // The limit marker is 2 pixels wide and runs from just above the first bar to below the
        // last one.
        p_.fillRect(QRectF(limitX - 1, headerBottom - line_ * 0.2, 2, y - headerBottom), Ink);
    }

    struct LegendItem {
        QString text;
        QColor colour;
        // When a hatch is set, it is laid over the colour in hatchColour, as in the blocks and the
        // delay.
        Qt::BrushStyle hatch = Qt::NoBrush;
        QColor hatchColour;
    };

    QList<LegendItem> legendItems() const
    {
        const int scans = scansPerBackgroundPoll(check_);
        return {
            {QStringLiteral("Strobe request"), StrobeRequestColour, Qt::NoBrush, {}},
            {QStringLiteral("Strobe"), StrobeColour, Qt::NoBrush, {}},
            {QStringLiteral("Poll"), PollColour, Qt::NoBrush, {}},
            {scans > 0 ? QStringLiteral("Background poll (1 of %1 scans)").arg(scans)
                       : QStringLiteral("Background poll"),
             BackgroundPollColour, Qt::FDiagPattern, PollColour},
            {QStringLiteral("COS/cyclic"), BetweenScansColour, Qt::NoBrush, {}},
            {QStringLiteral("Interscan delay"), DelayColour, Qt::BDiagPattern, DelayHatch},
        };
    }

    // Lays the legend out in rows as wide as the picture: the swatch and text of each item
    // where it goes, relative to the legend's top left; the rows it takes.
    int placeLegend(const std::function<void(const LegendItem&, QPointF)>& place) const
    {
        // The rows are as wide as the picture minus one line on each side. An item moves to a new
        // row when it does not fit, except the first item of a row, which stays even when it is
        // too wide.
        const double width = rect_.width() - 2 * line_;
        double x = 0;
        int row = 0;
        for (const LegendItem& item : legendItems()) {
            // The 1.65 lines cover the 1.28-line swatch (0.8 lines times 1.6) and the 0.35-line
            // gap before the text.
            const double itemWidth = line_ * 1.65 + fm_.horizontalAdvance(item.text);
            if (x > 0 && x + itemWidth > width) {
                x = 0;
                ++row;
            }
            place(item, QPointF(x, row * LegendRow * line_));
            // Items in a row are 1.2 lines apart.
            x += itemWidth + line_ * 1.2;
        }
        // There is always at least one row, even when every item fits on the first.
        return row + 1;
    }

    void paintLegend()
    {
        const double swatch = line_ * 0.8;
        p_.setPen(Ink);
        placeLegend([&](const LegendItem& item, QPointF at) {
            const QPointF origin = legend_.topLeft() + at;
            // The swatch is centred vertically in its row.
            const QRectF box(origin.x(), origin.y() + (LegendRow * line_ - swatch) / 2,
                             swatch * 1.6, swatch);
            p_.fillRect(box, item.colour);
            if (item.hatch != Qt::NoBrush) {
                p_.fillRect(box, QBrush(item.hatchColour, item.hatch));
            }
            const double textLeft = box.right() + line_ * 0.35;
            p_.drawText(QRectF(textLeft, origin.y(), fm_.horizontalAdvance(item.text) + 1,
                               LegendRow * line_),
                        Qt::AlignLeft | Qt::AlignVCenter, item.text);
        });
    }

    // The height of a legend row, in lines; layout() and paintLegend both use it, so the row count
    // and the drawing agree.
    static constexpr double LegendRow = 1.3;  // lines

    QPainter& p_;
    QRectF rect_;
    const TScanListCheck& check_;
    const TScanTiming& timing_;
    QFont font_;
    QFontMetricsF fm_;
    double line_;
    double labelWidth_ = 0;
    double left_ = 0;
    double right_ = 0;
    double spanMs_ = 1;
    QRectF title_;
    QRectF axis_;
    QRectF lanes_[2];
    QRectF note_;
    // Built once in layout(), so the note is measured and drawn with the same text.
    QString noteText_;
    QRectF load_;
    QRectF legend_;
};

}  // namespace

QSize ScanCyclePictureSize()
{
    return {1000, 420};
}

void PaintScanCycle(QPainter& painter, const QRectF& rect, const TScanListCheck& check,
                    int rateKbit)
{
    CyclePainter(painter, rect, check, rateKbit).paint();
}

QImage RenderScanCycle(const TScanListCheck& check, int rateKbit, QSize size)
{
    // The image is filled white before painting, and only text antialiasing is switched on.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintScanCycle(painter, QRectF(QPointF(0, 0), size), check, rateKbit);
    return image;
}

bool WriteScanCyclePng(const TScanListCheck& check, int rateKbit, const QString& path,
                       QString* error)
{
    // Written to the side and put in place at the end, so a failed run leaves no half a file.
    QSaveFile file(path);
    // Records the reason when error is given and returns false, so every failure ends in a single
    // return.
    const auto fail = [&](const QString& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString());
    }
    if (!RenderScanCycle(check, rateKbit).save(&file, "PNG")) {
        // Cancelling drops the written part; the file at path is left as it was.
        file.cancelWriting();
        return fail(QStringLiteral("the PNG picture could not be written"));
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

}  // namespace corvix
