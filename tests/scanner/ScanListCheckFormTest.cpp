// The scan list check window: the figures and connection times follow the rate chosen or read
// from the scanner, the findings are counted and lead to their node, F1 opens its help page,
// and the question a download with errors puts.
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "network/DemoPlantFixture.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkFixtures.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListMapping.h"
#include "scanner/ui/ScanListCheckForm.h"
#include "support/HelpProbe.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QTreeWidget>

namespace corvix {
namespace {

using test::ExampleLibrary;

// The scanner's and the drive's MAC IDs; cfg() and entry() find their devices by them, and the
// findings test expects the drive's edit request to carry DriveMac.
constexpr int ScannerMac = 0;
constexpr int DriveMac = 5;

// The connection table's column of the best-case time of one exchange, in µs.
constexpr int TimeBestColumn = 7;

// The columns of the figures table that are highlighted as the chosen rate.
QList<int> HighlightedColumns(const QTableWidget& figures)
{
    // Only row 0 is looked at: a column counts as highlighted when its first cell has any brush,
    // so each rate is expected to leave exactly one such column.
    QList<int> columns;
    for (int column = 0; column < figures.columnCount(); ++column) {
        if (figures.item(0, column)->background().style() != Qt::NoBrush) {
            columns.append(column);
        }
    }
    return columns;
}

void ChooseRate(TScanListCheckForm& form, int index)
{
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a user's
    // pick, so the signal is emitted by hand to make the form react as if the user chose the rate.
    form.RateBox().setCurrentIndex(index);
    Q_EMIT form.RateBox().activated(index);
}

// A scanner named "Line scanner" at 0 polling the drive at 5 (4 bytes each way) and the I/O block
// at 7 with the sizes of their EDS files, keys checked and mapped: nothing to find.
class ScanListCheckFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Prompts go to the scripted prompt; TearDown clears it again so no pointer to this
        // fixture's prompt outlives the test.
        UserPrompt::setCurrent(&prompt);
        network.AddDevice(ScannerMac, 1313, 12, 100, 1, QStringLiteral("Line scanner"));
        network.AddDevice(DriveMac, 1313, 2, 202, 3, QString());
        network.AddDevice(7, 1313, 7, 101, 1, QString());
        // Sizes and keys are copied from each device's EDS values and the entry is mapped, so the
        // base configuration gives the check nothing to report.
        for (const int macId : {DriveMac, 7}) {
            test::AddPolledNode(cfg(), macId);
            TScanListEntry& node = entry(macId);
            const TDeviceNetDevice& device = *network.DeviceAt(macId);
            node.PollRxSize = uint8_t(device.PollInputSize);
            node.PollTxSize = uint8_t(device.PollOutputSize);
            node.VendorKey = uint16_t(device.VendorCode);
            node.ProductTypeKey = uint16_t(device.ProductType);
            node.ProductCodeKey = uint16_t(device.ProductCode);
            MapScanlistEntry(cfg(), cfg().FindEntryByMacId(macId));
        }
        // The same rate the "nothing to find" case sets, so the fixture alone also yields no
        // findings.
        cfg().ExpectedPacketRate = 500;
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    TDevScannerCfgClass& cfg() const { return *network.DeviceAt(ScannerMac)->ScannerConfig; }
    TScanListEntry& entry(int macId) const
    {
        // FindEntryByMacId counts from 1, so the array index is one less.
        return cfg().ScanList[cfg().FindEntryByMacId(macId) - 1];
    }

    ScriptedPrompt prompt;
    // Members are built in declaration order and the network takes library.path(), so the library
    // must stay declared before the network.
    ExampleLibrary library;
    TDeviceNetWork network{library.path()};
};

TEST_F(ScanListCheckFormTest, FiguresAndTimesFollowTheChosenRate)
{
    TScanListCheckForm form(&network, network.DeviceAt(ScannerMac), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Scan List Check - Line scanner"));
    // With no rate read from the scanner the form starts at 125 kbit/s as a chosen rate; the time
    // at that rate is the baseline for the loop.
    EXPECT_EQ(form.RateKbit(), 125);
    EXPECT_EQ(form.RateSourceLabel().text(), QStringLiteral("chosen"));
    ASSERT_GT(form.ConnectionTable().rowCount(), 0);
    const double timeAt125 =
        QLocale().toDouble(form.ConnectionTable().item(0, TimeBestColumn)->text());

    const struct {
        int index;
        int rateKbit;
    } rates[] = {{1, 250}, {2, 500}, {0, 125}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.rateKbit);
        ChooseRate(form, r.index);
        EXPECT_EQ(form.RateKbit(), r.rateKbit);
        // The findings are judged at the rate shown.
        EXPECT_EQ(form.Check().RateKbit, r.rateKbit);
        EXPECT_EQ(HighlightedColumns(form.FiguresTable()), QList<int>{r.index});
        EXPECT_EQ(form.FiguresTable().horizontalHeaderItem(r.index)->text(),
                  QStringLiteral("%1 kbit/s").arg(r.rateKbit));
        // A frame takes half as long at twice the rate.
        const double time =
            QLocale().toDouble(form.ConnectionTable().item(0, TimeBestColumn)->text());
        // For example at 250 kbit/s the expected time is timeAt125 * 125 / 250, half the baseline;
        // 0.1 µs allows for the rounding of the shown text.
        EXPECT_NEAR(time, timeAt125 * 125 / r.rateKbit, 0.1);
        EXPECT_EQ(form.RateSourceLabel().text(), QStringLiteral("chosen"));
    }
}

TEST_F(ScanListCheckFormTest, TheScannersRateIsShownAsReadFromIt)
{
    TScanListCheckForm form(&network, network.DeviceAt(ScannerMac), nullptr);
    // 500 kbit/s selects combo index 2, the same column a user's choice of index 2 highlights, and
    // the findings are judged at it.
    form.SetRateFromScanner(500);
    EXPECT_EQ(form.RateKbit(), 500);
    EXPECT_EQ(form.RateBox().currentText(), QStringLiteral("500 kbit/s"));
    EXPECT_EQ(form.RateSourceLabel().text(), QStringLiteral("read from the scanner"));
    EXPECT_EQ(HighlightedColumns(form.FiguresTable()), QList<int>{2});
    EXPECT_EQ(form.Check().RateKbit, 500);

    // A rate the scanner cannot have leaves the shown one.
    form.SetRateFromScanner(0);
    EXPECT_EQ(form.RateKbit(), 500);

    // Choosing a rate by hand says so again.
    ChooseRate(form, 1);
    EXPECT_EQ(form.RateSourceLabel().text(), QStringLiteral("chosen"));
}

TEST_F(ScanListCheckFormTest, FindingsAreCountedAndANodesFindingAsksForItsEntry)
{
    const struct {
        const char* name;
        int expectedPacketRate;
        int driveRxSize;
        int interscanDelay;
        QString summary;
        QStringList nodes;
    } cases[] = {
        {"nothing to find", 500, 4, 10, QStringLiteral("No findings."), {}},
        {"one error on the drive", 500, 6, 10, QStringLiteral("1 error"), {"5"}},
        {"errors and a warning",
         3,
         6,
         2,
         QStringLiteral("2 errors, 1 warning"),
         {"Scanner", "Scanner", "5"}},
    };
    // Every case sets all three values it changes, so what one case leaves in the shared
    // configuration cannot reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cfg().ExpectedPacketRate = uint16_t(c.expectedPacketRate);
        cfg().InterscanDelay = uint16_t(c.interscanDelay);
        // The drive's EDS input size is 4 bytes, so 6 gives the one error on the drive; the third
        // case's low packet rate and interscan delay add the two scanner findings.
        entry(DriveMac).PollRxSize = uint8_t(c.driveRxSize);
        // The form is built after the changes because it judges the configuration when it is made.
        TScanListCheckForm form(&network, network.DeviceAt(ScannerMac), nullptr);
        EXPECT_EQ(form.SummaryLabel().text(), c.summary);
        QTreeWidget& list = form.FindingsList();
        QStringList nodes;
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            nodes.append(list.topLevelItem(row)->text(1));
            EXPECT_FALSE(list.topLevelItem(row)->icon(0).isNull());
        }
        EXPECT_EQ(nodes, c.nodes);

        QList<int> asked;
        QObject::connect(&form, &TScanListCheckForm::editEntryRequested,
                         [&asked](int macId) { asked.append(macId); });
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            // Every row is double-clicked; only rows whose node column reads "5" ask for an entry,
            // so the expected list holds one DriveMac per such row.
            Q_EMIT list.itemDoubleClicked(list.topLevelItem(row), 2);
        }
        // Only the drive's finding has an entry to edit; the scanner's settings are on the page.
        EXPECT_EQ(asked, QList<int>(c.nodes.count(QStringLiteral("5")), DriveMac));
    }
}

TEST_F(ScanListCheckFormTest, RefreshFollowsTheConfiguration)
{
    TScanListCheckForm form(&network, network.DeviceAt(ScannerMac), nullptr);
    const double scanMs = form.Check().Judged().ScanMsBest;
    // The added node makes the scan longer as well, so the best scan time must grow by more than
    // the 40 ms of added delay.
    cfg().InterscanDelay = uint16_t(cfg().InterscanDelay + 40);
    test::AddPolledNode(cfg(), 9);
    form.Refresh();
    EXPECT_GT(form.Check().Judged().ScanMsBest, scanMs + 40);
    // Three rows after Refresh: the drive, the block and the new node 9.
    EXPECT_EQ(form.ConnectionTable().rowCount(), 3);
}

TEST_F(ScanListCheckFormTest, F1OpensTheCheckHelpPage)
{
    TScanListCheckForm form(&network, network.DeviceAt(ScannerMac), nullptr);
    // The form is shown so it can take the F1 key press.
    form.show();
    test::PressF1(form);
    EXPECT_TRUE(test::HelpShowsAndCloses(QStringLiteral("scanlistcheck.htm")));
}

TEST(ScanListErrorsQuestion, ListsAtMostFiveErrorsAndNoWarnings)
{
    // Builds a finding of the given severity whose text is "Finding n.", so the question's list
    // can be compared line by line.
    const auto finding = [](TFindingSeverity severity, int n) {
        return TScanListFinding{severity, QStringLiteral("code"), n,
                                QStringLiteral("Finding %1.").arg(n)};
    };
    const struct {
        const char* name;
        int errors;
        QString list;
    } cases[] = {
        {"one error", 1, QStringLiteral("Finding 1.")},
        {"five errors", 5,
         QStringLiteral("Finding 1.\nFinding 2.\nFinding 3.\nFinding 4.\nFinding 5.")},
        {"seven errors", 7,
         QStringLiteral("Finding 1.\nFinding 2.\nFinding 3.\nFinding 4.\nFinding 5.\n...")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScanListCheck check;
        // A warning is put first to show it is neither listed nor counted; with seven errors only
        // the first five are listed, then "...", while the heading still says 7.
        check.Findings.append(finding(TFindingSeverity::Warning, 99));
        for (int n = 1; n <= c.errors; ++n) {
            check.Findings.append(finding(TFindingSeverity::Error, n));
        }
        EXPECT_EQ(ScanListErrorsQuestion(check),
                  QStringLiteral("The scan list check found %1 error(s):\n\n%2\n\nDownload anyway?")
                      .arg(c.errors)
                      .arg(c.list));
    }
}

TEST(ScanListCheckForm, DemoScannerScreenshot)
{
    ScriptedPrompt prompt;
    UserPrompt::setCurrent(&prompt);
    ExampleLibrary library;
    TDeviceNetWork network(library.path());
    test::LoadScannedDemoPlant(network);
    {
        TScanListCheckForm form(&network, network.DeviceAt(test::DemoScannerMac), nullptr);
        form.show();
        test::SaveScreenshot(form, QStringLiteral("scan-list-check"));
        form.SetRateFromScanner(500);
        test::SaveScreenshot(form, QStringLiteral("scan-list-check-500"));
    }
    // Unset before the local prompt goes out of scope, so no pointer to it remains.
    UserPrompt::setCurrent(nullptr);
}

}  // namespace
}  // namespace corvix
