// The Input page of a scanner whose 2048-byte table of bytes is full of mappings (63 nodes with
// three messages each, 189 mappings over 2016 bytes): the time until the page is first painted,
// and of each scroll step (a screen down, and a wheel step of three rows) with the grid's
// buttons rebuilt and painted. Target for both: under 50 ms.
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"
#include "network/DeviceNetWork.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListMapping.h"
#include "scanner/ui/MappingGrid.h"
#include "scanner/ui/ScannerMappingForm.h"
#include "support/PaintWatch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

using namespace corvix;

namespace {

constexpr int TableBytes = 2048;

// The network of 63 nodes and a scanner with one input table of 2048 bytes, every node
// polled (16 bytes), strobed (8 bytes) and sending changes of state (8 bytes), all placed by
// automatic mapping.
struct Load {
    Load()
    {
        SetLibrarySeedFolder(QStringLiteral(CORVIX_BIN_DIR "/data"));
        UserPrompt::setCurrent(&prompt);
        for (int mac = 1; mac < TDeviceNetWork::MaxDevices; ++mac) {
            network.AddDevice(mac, 1313, 7, 101, 1, QStringLiteral("Conveyor drive %1").arg(mac));
        }
        scanner->ScannerConfig = std::make_unique<TDevScannerCfgClass>(scanner.get(), "");
        TDevScannerCfgClass& cfg = *scanner->ScannerConfig;
        cfg.InputTableNames = {QStringLiteral("Input Bytes")};
        cfg.InputTableTypes = {QString()};
        cfg.InputTableSizes = {QString::number(TableBytes)};
        cfg.InputReadOnlyBits = {QStringLiteral("0")};
        cfg.InputElementWidth = 1;
        for (int mac = 1; mac < TDeviceNetWork::MaxDevices; ++mac) {
            TScanListEntry& entry = cfg.ScanList[size_t(mac)];
            entry.Active = 1;
            entry.ConnectionFlags = ScanListPolled | ScanListBitStrobed | ScanListChangeOfState;
            entry.PollRxSize = 16;
            entry.StrobeRxSize = 8;
            entry.CosRxSize = 8;
            MapScanlistEntry(cfg, mac + 1);
        }
    }
    ~Load() { UserPrompt::setCurrent(nullptr); }

    QTemporaryDir library;
    TDeviceNetWork network{library.path()};
    std::unique_ptr<TDeviceNetDevice> scanner =
        TDeviceNetDevice::CreateWithoutEds(nullptr, 0, 1313, 12, 100, 1);
    ScriptedPrompt prompt;
};

// Builds the page and shows it; returns it once the grid has been painted (nullptr when that
// did not happen within a second).
std::unique_ptr<TScannerMappingForm> ShowPage(Load& load)
{
    auto page = std::make_unique<TScannerMappingForm>(&load.network, load.scanner.get(),
                                                      MapDirection::Input);
    page->resize(760, 480);
    const bool painted = bench::ShowUntilPainted(*page, *page->Grid().viewport());
    return painted ? std::move(page) : nullptr;
}

void FirstPaintOfAFull2048ByteTable(benchmark::State& state)
{
    Load load;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto page = ShowPage(load);
        if (!page) {
            state.SkipWithError("the grid was not painted");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["buttons"] = double(page->Grid().Buttons().size());
    }
}
BENCHMARK(FirstPaintOfAFull2048ByteTable)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// Scrolls by `rows` grid rows per step (back to the top at the end), each step with the buttons
// rebuilt and the grid painted; reports the slowest step too.
void Scroll(benchmark::State& state, int rows)
{
    Load load;
    const auto page = ShowPage(load);
    if (!page) {
        state.SkipWithError("the grid was not painted");
        return;
    }
    TMappingGrid& grid = page->Grid();
    QScrollBar& bar = *grid.verticalScrollBar();
    const int step = rows > 0 ? rows * grid.rowHeight(0) : bar.pageStep();
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bar.setValue(bar.value() >= bar.maximum() ? 0 : bar.value() + step);
        grid.viewport()->repaint();
        QApplication::processEvents();
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
    }
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["buttons"] = double(grid.Buttons().size());
}

void ScrollAScreenOfAFull2048ByteTable(benchmark::State& state)
{
    Scroll(state, 0);
}
BENCHMARK(ScrollAScreenOfAFull2048ByteTable)->Unit(benchmark::kMillisecond)->UseManualTime();

void ScrollThreeRowsOfAFull2048ByteTable(benchmark::State& state)
{
    Scroll(state, 3);
}
BENCHMARK(ScrollThreeRowsOfAFull2048ByteTable)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
