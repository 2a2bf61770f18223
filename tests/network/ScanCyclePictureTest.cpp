// The picture of one scan cycle: the bus load bars end where the check's figures say, turn red
// only beyond the 70 % limit, and the picture is written to a PNG file or says why not.
#include "CompareFixtures.h"
#include "DemoPlantFixture.h"
#include "base/ScriptedPrompt.h"
#include "network/ScanListCheck.h"
#include "paint/ScanCyclePicture.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <iterator>

using namespace corvix;
using namespace corvix::test;

namespace {

// The bus load bar's colours as the picture paints them: the track from 0 to 100 %, the load up
// to the limit and the load beyond it.
const QRgb Track = qRgb(226, 230, 236);
const QRgb Load = qRgb(74, 128, 190);
const QRgb OverLoad = qRgb(214, 69, 65);
const QRgb LimitLine = qRgb(32, 32, 32);

// One load bar as found in a picture, in pixels: where its track starts and ends, and where the
// load and the part beyond the limit end (-1 when not painted).
struct FoundBar {
    int row = 0;
    int left = -1;
    int right = -1;
    int loadEnd = -1;
    int overEnd = -1;
};

bool IsBarPixel(QRgb pixel)
{
    return pixel == Track || pixel == Load || pixel == OverLoad;
}

// The bars are the runs of rows that are more than a third bar colours; each is measured in its
// middle row.
QList<FoundBar> FindLoadBars(const QImage& picture)
{
    QList<QPair<int, int>> runs;  // first and last row
    for (int y = 0; y < picture.height(); ++y) {
        int count = 0;
        for (int x = 0; x < picture.width(); ++x) {
            count += IsBarPixel(picture.pixel(x, y)) ? 1 : 0;
        }
        if (count > picture.width() / 3) {
            if (!runs.isEmpty() && runs.last().second == y - 1) {
                runs.last().second = y;
            } else {
                runs.append({y, y});
            }
        }
    }
    QList<FoundBar> bars;
    for (const auto& [first, last] : runs) {
        FoundBar bar;
        bar.row = (first + last) / 2;
        // From the first bar pixel through the limit line to the end of the track; the load
        // figure beside it may be written in the same red.
        int x = 0;
        while (x < picture.width() && !IsBarPixel(picture.pixel(x, bar.row))) {
            ++x;
        }
        bar.left = x;
        for (; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, bar.row);
            if (!IsBarPixel(pixel) && pixel != LimitLine) {
                break;
            }
            if (pixel == Load) {
                bar.loadEnd = x + 1;
            }
            if (pixel == OverLoad) {
                bar.overEnd = x + 1;
            }
        }
        bar.right = x;
        bars.append(bar);
    }
    return bars;
}

// A scanner at 0 with all 63 other MAC IDs in its list, 8 bytes each way: the first ten
// strobed, the rest polled, the last twenty at the background rate (1 of 4 scans), and two
// of them also sending changes of state.
std::unique_ptr<TDeviceNetWork> FullScannerNetwork(const ExampleLibrary& library)
{
    auto network = std::make_unique<TDeviceNetWork>(library.path());
    AddByKey(*network, 0, ScannerKey, QStringLiteral("Line scanner"));
    TDevScannerCfgClass& cfg = Scanner(*network);
    cfg.BackgroundPollRatio = 4;
    for (int macId = 1; macId < 64; ++macId) {
        AddPolledNode(cfg, macId);
        TScanListEntry& entry = cfg.ScanList[cfg.FindEntryByMacId(macId) - 1];
        entry.PollRxSize = entry.PollTxSize = 8;
        if (macId <= 10) {
            entry.ConnectionFlags = ScanListBitStrobed;
            entry.StrobeRxSize = 8;
        }
        entry.PollRate = macId > 43 ? 1 : 0;
        if (macId == 30 || macId == 31) {
            entry.ConnectionFlags |= ScanListChangeOfState;
            entry.CosRxSize = 4;
            entry.HeartbeatTime = 250;
            entry.InhibitTime = 20;
        }
    }
    return network;
}

std::unique_ptr<TDeviceNetWork> DemoNetwork(const ExampleLibrary& library)
{
    auto network = std::make_unique<TDeviceNetWork>(library.path());
    LoadScannedDemoPlant(*network);
    return network;
}

std::unique_ptr<TDeviceNetWork> EmptyScannerNetwork(const ExampleLibrary& library)
{
    auto network = std::make_unique<TDeviceNetWork>(library.path());
    AddByKey(*network, 0, ScannerKey);
    return network;
}

class ScanCyclePicture : public testing::Test {
protected:
    ScanCyclePicture() { UserPrompt::setCurrent(&prompt_); }
    ~ScanCyclePicture() override { UserPrompt::setCurrent(nullptr); }

    ScriptedPrompt prompt_;
    ExampleLibrary library_;
};

TEST_F(ScanCyclePicture, LoadBarsEndAtTheLoadAndTurnRedOnlyBeyondTheLimit)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<TDeviceNetWork>(const ExampleLibrary&)> network;
        int rateKbit;
        QSize size;
        int barsOverTheLimit;  // what the fixture is there for: kept so by this test
    } cases[] = {
        {"demo plant", DemoNetwork, 125, ScanCyclePictureSize(), 0},
        {"63 nodes, both over", FullScannerNetwork, 125, ScanCyclePictureSize(), 2},
        {"63 nodes, worst over", FullScannerNetwork, 500, ScanCyclePictureSize(), 1},
        {"63 nodes, small window", FullScannerNetwork, 250, QSize(640, 330), 2},
        {"no connections", EmptyScannerNetwork, 125, ScanCyclePictureSize(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto network = c.network(library_);
        const TScanListCheck check = CheckScanList(*network, 0, c.rateKbit);
        const QImage picture = RenderScanCycle(check, c.rateKbit, c.size);
        ASSERT_EQ(picture.size(), c.size);
        const QList<FoundBar> bars = FindLoadBars(picture);
        ASSERT_EQ(bars.size(), 2);
        const TScanTiming& timing = check.AtRate(c.rateKbit);
        const double loads[] = {timing.LoadPercentBest, timing.LoadPercentWorst};
        EXPECT_EQ(std::count_if(std::begin(loads), std::end(loads),
                                [](double load) { return load > BusLoadLimitPercent; }),
                  c.barsOverTheLimit);
        for (int i = 0; i < 2; ++i) {
            const FoundBar& bar = bars[i];
            const double width = bar.right - bar.left;
            const auto at = [&](double percent) {
                return bar.left + width * std::min(percent, 100.0) / 100;
            };
            const double load = loads[i];
            if (load <= BusLoadLimitPercent) {
                if (load > 0) {
                    EXPECT_NEAR(bar.loadEnd, at(load), 2) << "bar " << i << " at " << load;
                } else {
                    EXPECT_EQ(bar.loadEnd, -1);
                }
                EXPECT_EQ(bar.overEnd, -1) << "bar " << i << " at " << load;
            } else {
                // The limit line covers the last pixel or so of the load below it.
                EXPECT_NEAR(bar.loadEnd, at(BusLoadLimitPercent), 2) << "bar " << i;
                EXPECT_NEAR(bar.overEnd, at(load), 2) << "bar " << i << " at " << load;
            }
        }
        // The limit line runs through both bars and the gap between them.
        const int limitX =
            static_cast<int>(std::lround(bars[0].left + (bars[0].right - bars[0].left) * 0.7));
        for (int y = bars[0].row; y <= bars[1].row; ++y) {
            const bool onLine =
                picture.pixel(limitX, y) == LimitLine || picture.pixel(limitX - 1, y) == LimitLine;
            ASSERT_TRUE(onLine) << "row " << y;
        }
    }
}

TEST_F(ScanCyclePicture, WritesAPngOrSaysWhyNot)
{
    const auto network = DemoNetwork(library_);
    const TScanListCheck check = CheckScanList(*network, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cycle.png"));
    QString error;
    ASSERT_TRUE(WriteScanCyclePng(check, 250, path, &error)) << error.toStdString();
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), ScanCyclePictureSize());

    const QString nowhere = folder.filePath(QStringLiteral("missing/cycle.png"));
    EXPECT_FALSE(WriteScanCyclePng(check, 250, nowhere, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(ScanCyclePicture, Screenshot)
{
    const auto demo = DemoNetwork(library_);
    SaveScreenshot(RenderScanCycle(CheckScanList(*demo, 0), 125),
                   QStringLiteral("scan_cycle_demo"));
    const auto full = FullScannerNetwork(library_);
    const TScanListCheck check = CheckScanList(*full, 0, 500);
    SaveScreenshot(RenderScanCycle(check, 125), QStringLiteral("scan_cycle_63_nodes_125"));
    SaveScreenshot(RenderScanCycle(check, 500), QStringLiteral("scan_cycle_63_nodes_500"));
    SaveScreenshot(RenderScanCycle(check, 250, QSize(640, 330)),
                   QStringLiteral("scan_cycle_63_nodes_small"));
    const auto empty = EmptyScannerNetwork(library_);
    SaveScreenshot(RenderScanCycle(CheckScanList(*empty, 0), 125),
                   QStringLiteral("scan_cycle_empty"));
}

}  // namespace
