#include "paint/ReportPainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace corvix {

namespace {

using namespace report;

// Frame and band lines: 0.6 units, about 0.16 mm, thin but solid on paper and in the preview.
constexpr double LineWidth = 0.6;

QPageLayout ReportPageLayout()
{
    const double marginMm = Margin * 25.4 / 96.0;
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
}

// Paints report pages on one device: report units scaled to the device's resolution by hand,
// so the font keeps its point size (a scaling transform would scale it a second time).
class PagePainter {
public:
    PagePainter(QPainter& painter, double dotsPerInchX, double dotsPerInchY)
        : painter_(painter), sx_(dotsPerInchX / 96.0), sy_(dotsPerInchY / 96.0)
    {
        painter_.setFont(ReportFont());
        painter_.setPen(QPen(Qt::black, LineWidth * sy_, Qt::SolidLine, Qt::FlatCap));
        painter_.setBrush(Qt::NoBrush);
    }

    void paint(const ReportPage& page)
    {
        for (const QLine& line : page.lines) {
            painter_.drawLine(QLineF(point(line.p1()), point(line.p2())));
        }
        for (const ReportImage& image : page.images) {
            const QImage& picture = icon(image.file);
            if (picture.isNull()) {
                PaintGenericDevice(painter_, rect(image.rect));
            } else {
                painter_.drawImage(rect(image.rect), picture);
            }
        }
        for (const ReportCell& cell : page.cells) {
            const QRectF area = rect(cell.rect);
            if (!cell.text.isEmpty()) {
                painter_.drawText(area,
                                  Qt::TextSingleLine | Qt::AlignTop |
                                      (cell.centred ? Qt::AlignHCenter : Qt::AlignLeft),
                                  cell.text);
            }
            frame(area, cell.frames);
        }
    }

private:
    QPointF point(const QPoint& p) const { return {p.x() * sx_, p.y() * sy_}; }
    QRectF rect(const QRect& r) const
    {
        return {r.x() * sx_, r.y() * sy_, r.width() * sx_, r.height() * sy_};
    }

    void frame(const QRectF& area, uint8_t frames)
    {
        if (frames & FrameLeft) {
            painter_.drawLine(area.topLeft(), area.bottomLeft());
        }
        if (frames & FrameTop) {
            painter_.drawLine(area.topLeft(), area.topRight());
        }
        if (frames & FrameRight) {
            painter_.drawLine(area.topRight(), area.bottomRight());
        }
        if (frames & FrameBottom) {
            painter_.drawLine(area.bottomLeft(), area.bottomRight());
        }
    }

    // Library icons hold several sizes; the largest prints best. Each file is read once, and
    // the PDF keeps one copy of a picture drawn many times.
    const QImage& icon(const QString& file)
    {
        auto found = icons_.find(file);
        if (found == icons_.end()) {
            QImage best;
            if (!file.isEmpty()) {
                QImageReader reader(file);
                do {
                    const QImage image = reader.read();
                    if (image.width() > best.width()) {
                        best = image;
                    }
                } while (reader.jumpToNextImage());
            }
            found = icons_.insert(file, best);
        }
        return *found;
    }

    QPainter& painter_;
    double sx_;
    double sy_;
    QHash<QString, QImage> icons_;
};

}  // namespace

QFont ReportFont()
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(FontPointSize);
    return font;
}

TextWidth ReportTextWidth()
{
    // Measured at 16 times the report's resolution, where hinting no longer rounds widths, then
    // scaled back and rounded up: a text never turns out wider on paper than measured here.
    constexpr int scale = 16;
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(int(std::lround(96.0 * scale / 0.0254)));
    device.setDotsPerMeterY(device.dotsPerMeterX());
    const auto metrics = std::make_shared<QFontMetricsF>(ReportFont(), &device);
    return [metrics](const QString& text) {
        return int(std::ceil(metrics->horizontalAdvance(text) / scale));
    };
}

void SetReportPageLayout(QPagedPaintDevice& device)
{
    device.setPageLayout(ReportPageLayout());
}

void PaintReport(const NetworkReport& report, QPainter& painter, QPagedPaintDevice& device,
                 const ReportPageDone& pageDone)
{
    PagePainter pages(painter, device.logicalDpiX(), device.logicalDpiY());
    const int count = int(report.pages.size());
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            device.newPage();
        }
        pages.paint(report.pages[n]);
        if (pageDone) {
            pageDone(n + 1, count);
        }
    }
}

bool WriteReportPdf(const NetworkReport& report, const QString& path, QString* error)
{
    // Written to the side and put in place at the end, so a failed run leaves no half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Velmora Corvix for DeviceNet"));
        writer.setTitle(report.title);
        SetReportPageLayout(writer);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error) {
                *error = QStringLiteral("the PDF could not be started");
            }
            file.cancelWriting();
            return false;
        }
        PaintReport(report, painter, writer);
        painter.end();
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

QImage RenderReportPage(const NetworkReport& report, int page, int dotsPerInch)
{
    const double scale = dotsPerInch / 96.0;
    QImage image(int(std::lround(PageWidth * scale)), int(std::lround(PageHeight * scale)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dotsPerInch / 0.0254)));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    image.fill(Qt::white);
    if (page < 0 || page >= report.pages.size()) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(Margin * scale, Margin * scale);
    PagePainter(painter, dotsPerInch, dotsPerInch).paint(report.pages[page]);
    return image;
}

void PaintGenericDevice(QPainter& painter, const QRectF& rect)
{
    // Drawn on a 32 x 32 grid and scaled to the rectangle.
    const double unit = rect.width() / 32.0;
    const auto box = [&](double x, double y, double w, double h) {
        return QRectF(rect.x() + x * unit, rect.y() + y * unit, w * unit, h * unit);
    };
    painter.save();
    painter.setPen(QPen(QColor(60, 60, 60), unit));
    painter.setBrush(QColor(200, 200, 210));
    painter.drawRect(box(4, 6, 23, 19));
    painter.setBrush(QColor(0, 160, 0));
    painter.drawRect(box(8, 10, 4, 4));
    painter.restore();
}

}  // namespace corvix
