// The print command on the benchmark network (64 devices of 500 parameters, both scan lists
// filled): the report laid out and all its pages drawn into the print preview, until the
// preview shows. The user waits this long after Ctrl+P; the windows repaint meanwhile.
#include "network/ui/DeviceNetWorkWindow.h"
#include "network/ui/ReportWindow.h"
#include "support/BenchNetwork.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPrintPreviewWidget>

namespace {

void PrintPreview(benchmark::State& state)
{
    corvix::TDeviceNetWorkWindow window(corvix::bench::LoadBenchNetworkWithScanLists());
    window.show();
    for (auto _ : state) {
        corvix::Treportwindow* report = window.PrintReport();
        const auto* pages = report->Preview().findChild<QPrintPreviewWidget*>();
        if (pages == nullptr || pages->pageCount() != report->Report().pages.size()) {
            state.SkipWithError("the preview does not show every page");
        }
        state.counters["pages"] = double(report->Report().pages.size());
        report->Preview().reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(PrintPreview)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
