// The network report of the benchmark network (64 devices of 500 parameters, two scanners that
// share the other 62 nodes between their scan lists, every node polled and mapped) as a PDF
// file, as `corvix report` writes it. Limits: under 5 s, peak memory (RSS) under 300 MB; both
// are printed as counters (seconds per iteration in the time column, "peak_rss_MB").
#include "network/DeviceNetWork.h"
#include "network/report/NetworkReportBuilder.h"
#include "paint/ReportPainter.h"
#include "support/BenchNetwork.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <sys/resource.h>

namespace {

double PeakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void ReportToPdf(benchmark::State& state)
{
    const auto network = corvix::bench::LoadBenchNetworkWithScanLists();
    const QString pdf = corvix::bench::TheBenchNetwork().folder.filePath(QStringLiteral("r.pdf"));
    int pages = 0;
    for (auto _ : state) {
        corvix::NetworkReportOptions options;
        options.textWidth = corvix::ReportTextWidth();
        const corvix::NetworkReport report = corvix::BuildNetworkReport(*network, options);
        pages = int(report.pages.size());
        if (!corvix::WriteReportPdf(report, pdf)) {
            state.SkipWithError("the PDF could not be written");
        }
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = QFileInfo(pdf).size() / 1048576.0;
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}
BENCHMARK(ReportToPdf)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// The layout alone: what the print command does before the preview paints.
void BuildReportLayout(benchmark::State& state)
{
    const auto network = corvix::bench::LoadBenchNetworkWithScanLists();
    const corvix::TextWidth textWidth = corvix::ReportTextWidth();
    for (auto _ : state) {
        corvix::NetworkReportOptions options;
        options.textWidth = textWidth;
        benchmark::DoNotOptimize(corvix::BuildNetworkReport(*network, options));
    }
}
BENCHMARK(BuildReportLayout)->Unit(benchmark::kMillisecond);

}  // namespace
