#include "network/ui/ReportWindow.h"

#include "network/report/NetworkReportBuilder.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "paint/ReportPainter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QScreen>

#include <algorithm>

namespace corvix {

namespace {

// While the report is built and drawn, the owner's status bar shows how far it is, repainted at
// least this often (in ms).
constexpr int RepaintIntervalMs = 100;

// The hourglass and the progress display stay only while the report is being built, also
// when building fails.
class BusyWhileBuilding {
public:
    explicit BusyWhileBuilding(TDeviceNetWork& network) : network_(network)
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyWhileBuilding()
    {
        network_.ShowProgress({}, 0, 0);
        QGuiApplication::restoreOverrideCursor();
    }
    BusyWhileBuilding(const BusyWhileBuilding&) = delete;
    BusyWhileBuilding& operator=(const BusyWhileBuilding&) = delete;

private:
    TDeviceNetWork& network_;
};

// Runs an update of the display when RepaintIntervalMs have passed since the last one.
class Throttle {
public:
    Throttle() { sinceLast_.start(); }
    template <typename Update>
    void operator()(const Update& update)
    {
        if (sinceLast_.elapsed() >= RepaintIntervalMs) {
            update();
            sinceLast_.restart();
        }
    }

private:
    QElapsedTimer sinceLast_;
};

}  // namespace

Treportwindow::Treportwindow(TDeviceNetWorkWindow& owner) : QObject(&owner), owner_(owner)
{
    setObjectName(QStringLiteral("Treportwindow"));
    TDeviceNetWork& network = owner.Network();
    {
        // The network must not change while it is read, so no events are handled meanwhile;
        // the status bar is repainted directly.
        const BusyWhileBuilding busy(network);
        Throttle repaint;
        NetworkReportOptions options;
        options.textWidth = ReportTextWidth();
        options.progress = [&](const QString& text, int maximum, int position) {
            network.ShowProgress(text, maximum, position);
            repaint([&owner] { owner.repaint(); });
        };
        report_ = BuildNetworkReport(network, options);
    }
    SetReportPageLayout(printer_);
    printer_.setDocName(network.Caption);
    preview_ = new QPrintPreviewDialog(&printer_, &owner);
    preview_->setObjectName(QStringLiteral("ReportPreview"));
    connect(preview_, &QPrintPreviewDialog::paintRequested, this, &Treportwindow::paintPages);
    connect(preview_, &QDialog::finished, this, &QObject::deleteLater);
}

Treportwindow::~Treportwindow()
{
    delete preview_;
}

void Treportwindow::Open()
{
    // Tall enough to read a whole A4 page at once.
    if (const QScreen* screen = owner_.screen()) {
        const QRect room = screen->availableGeometry();
        const int height = room.height() * 9 / 10;
        preview_->resize(std::min(room.width(), height * 4 / 5), height);
    }
    preview_->open();
}

void Treportwindow::paintPages(QPrinter* printer)
{
    // The preview asks for all pages at once, and hundreds of them take a while. They are drawn
    // from the finished report, so events may be handled in between: the windows keep
    // repainting, while the user's input waits until the pages are done.
    TDeviceNetWork& network = owner_.Network();
    Throttle repaint;
    QPainter painter(printer);
    PaintReport(report_, painter, *printer, [&](int page, int pageCount) {
        repaint([&] {
            network.ShowProgress(QStringLiteral("Drawing page %1 of %2").arg(page).arg(pageCount),
                                 pageCount, page);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    network.ShowProgress({}, 0, 0);
}

}  // namespace corvix
