#include <benchmark/benchmark.h>

#include <QApplication>

// The one main() of every benchmark program. Drivers, the simulator and the windows all need a
// Qt application and its event loop; it is a QApplication, so that window benchmarks can show
// and paint, on the offscreen platform unless QT_QPA_PLATFORM names another, so that no display
// is needed. What a benchmark needs beyond that it sets up itself.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
