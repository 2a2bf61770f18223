// The print command of the network window: the report is laid out with progress in the status
// bar, previewed page by page, and freed when the preview closes. Plus pictures of the printed
// pages.
#include "NetworkFixtures.h"
#include "device/DeviceNetDevice.h"
#include "network/report/NetworkReportBuilder.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "network/ui/ReportWindow.h"
#include "paint/ReportPainter.h"
#include "scanner/ScanListMapping.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

#include <tuple>

using namespace corvix;
using namespace corvix::test;

namespace {

// A scanner at MAC ID 0 serving an I/O block (3, named) and a drive (8), both polled and mapped,
// the inputs shown in linear addresses; the I/O block and the drive with their parameters.
std::unique_ptr<TDeviceNetWork> PlantNetwork(const ExampleLibrary& library)
{
    // Returned as a unique_ptr so a test can move the network into a window that then owns it.
    auto network = std::make_unique<TDeviceNetWork>(library.path());
    network->Caption = QStringLiteral("plant.net");
    TDevScannerCfgClass& cfg = *network->AddDevice(0, 1313, 12, 100, 1, {})->ScannerConfig;
    network->AddDevice(3, 1313, 7, 101, 1, QStringLiteral("Conveyor infeed"));
    network->AddDevice(8, 1313, 2, 202, 3, {});
    // Only inputs get a linear table; output offsets stay in byte.bit form.
    cfg.InputHitachiTables = {{QStringLiteral("Words"), 0, 0x100, 0, 0, QStringLiteral("%IW"), {}}};
    for (const int macId : {3, 8}) {
        TScanListEntry& entry = cfg.ScanList[macId];
        entry.Active = 1;
        entry.VendorKey = 1313;
        // The product-code keys match the example EDS keys of the I/O block (101) and the drive
        // (202).
        entry.ProductCodeKey = macId == 3 ? 101 : 202;
        entry.ConnectionFlags = ScanListPolled | ScanListChangeOfState;
        entry.PollRxSize = 4;
        entry.PollTxSize = 2;
        entry.CosRxSize = 1;
        // Takes macId + 1, matching the fixtures, where ScanList[FindEntryByMacId(macId) - 1] is a
        // node's entry.
        MapScanlistEntry(cfg, macId + 1);
    }
    network->SavedFlag = true;
    return network;
}

TEST(ReportWindow, PreviewShowsEveryPageAndIsFreedWhenClosed)
{
    ExampleLibrary library;
    auto network = PlantNetwork(library);
    QList<std::tuple<QString, int, int>> progress;
    // Connected before the network is moved into the window; the connection stays with the network
    // object.
    QObject::connect(network.get(), &TDeviceNetWork::progressChanged,
                     [&](const QString& text, int maximum, int position) {
                         progress.append({text, maximum, position});
                     });
    TDeviceNetWorkWindow window(std::move(network));
    window.resize(800, 500);
    window.show();

    // QPointer turns null once the report window is deleted, which the test later waits for.
    QPointer<Treportwindow> report = window.PrintReport();
    ASSERT_FALSE(report.isNull());
    EXPECT_EQ(report->parent(), &window);
    EXPECT_EQ(report->objectName(), QStringLiteral("Treportwindow"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // One step per node while laying out, and the status bar cleared at the end.
    ASSERT_GE(progress.size(), 4);
    EXPECT_EQ(progress.mid(0, 3),
              (QList<std::tuple<QString, int, int>>{{"Preparing print out for device: 1", 3, 1},
                                                    {"Preparing print out for device: 2", 3, 2},
                                                    {"Preparing print out for device: 3", 3, 3}}));
    EXPECT_EQ(progress.last(), std::make_tuple(QString(), 0, 0));

    QPrintPreviewDialog& preview = report->Preview();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.windowModality(), Qt::WindowModal);
    const auto* pages = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // One page per node: the scanner, the I/O block and the drive.
    EXPECT_EQ(pages->pageCount(), 3);
    EXPECT_EQ(report->Report().pages.size(), 3);

    preview.reject();
    // The report window does not go at once; WaitFor runs the event loop until it is deleted.
    EXPECT_TRUE(WaitFor([&] { return report.isNull(); }));
}

TEST(ReportWindow, ClosingTheNetworkWindowWithThePreviewOpenFreesBoth)
{
    ExampleLibrary library;
    auto window = std::make_unique<TDeviceNetWorkWindow>(PlantNetwork(library));
    window->show();
    QPointer<Treportwindow> report = window->PrintReport();
    QPointer<QPrintPreviewDialog> preview = &report->Preview();
    // The report window is a child of the network window, so deleting the network window frees the
    // report and its preview with it, at once, without an event loop.
    window.reset();
    EXPECT_TRUE(report.isNull());
    EXPECT_TRUE(preview.isNull());
}

TEST(ReportWindow, PrintedPagesScreenshot)
{
    ExampleLibrary library;
    const auto network = PlantNetwork(library);
    NetworkReportOptions options;
    // Lays out with the real text measure rather than the fixed-pitch one; pages are rendered at
    // 96 dpi.
    options.textWidth = ReportTextWidth();
    const NetworkReport report = BuildNetworkReport(*network, options);
    ASSERT_EQ(report.pages.size(), 3);
    SaveScreenshot(RenderReportPage(report, 0, 96), QStringLiteral("report_scanner_page"));
    SaveScreenshot(RenderReportPage(report, 1, 96), QStringLiteral("report_device_page"));

    TDeviceNetWorkWindow window(PlantNetwork(library));
    window.show();
    Treportwindow* preview = window.PrintReport();
    SaveScreenshot(preview->Preview(), QStringLiteral("report_preview"));
    // Closes the preview before the window goes out of scope.
    preview->Preview().reject();
}

}  // namespace
