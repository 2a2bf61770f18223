// The diagnostics page of an online scanner, end to end through the real serial driver to the
// simulated demo network: the faulted I/O block and the scanner's mode, the marks of the bus
// view, slaves going silent, run mode, a silent scanner, auto refresh and going offline.
#include "core/ControlCommand.h"
#include "network/ui/BusView.h"
#include "online/ScannerWindowOnline.h"
#include "scanner/ScannerStatus.h"
#include "scanner/ui/ScannerStatusForm.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::test;

namespace {

const QString Stopped = QStringLiteral("Device stopped communicating.");
const QString NotAvailable =
    QStringLiteral("The requested module was not available on the network");

QList<QStringList> Rows(const QTreeWidget& list)
{
    QList<QStringList> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        rows.append({list.topLevelItem(i)->text(0), list.topLevelItem(i)->text(1)});
    }
    return rows;
}

// The demo network (its scanner idles in program mode and reports the I/O block at 7 as stopped
// communicating) with the scanner's diagnostics page open; status reads are counted.
class DiagnosticsPageOnlineTest : public ScannerWindowOnline {
protected:
    void SetUp() override
    {
        openScannerPage(DevicePage::Diagnostics, [this](const QString& line) {
            if (line.contains(QStringLiteral("(0E) class 90"))) ++statusReads;
        });
        page = window->DiagnosticsPage();
        ASSERT_TRUE(page);
    }
    void TearDown() override
    {
        ScannerWindowOnline::TearDown();
        TScannerStatusRead::ReplyTimeLimitMs = 10000;
        TScannerStatusForm::AutoRefreshMs = 2000;
    }

    bool update()
    {
        page->UpdateButton().click();
        return WaitFor([&] { return page->Idle(); }, 20000);
    }

    QPointer<TScannerStatusForm> page;
    int statusReads = 0;
};

TEST_F(DiagnosticsPageOnlineTest, ShowsTheFaultedNodesAndMarksThemOnTheBus)
{
    EXPECT_FALSE(page->FaultGroup().isEnabled());
    EXPECT_FALSE(page->ModeGroup().isEnabled());
    EXPECT_TRUE(page->UpdateButton().isEnabled());
    EXPECT_EQ(page->StatusLabel().text(), QStringLiteral("Scanner Status : "));

    ASSERT_TRUE(update());
    EXPECT_EQ(Rows(page->FaultList()), (QList<QStringList>{{"7", Stopped}}));
    EXPECT_EQ(page->StatusLabel().text(), QStringLiteral("Scanner Status : Programming Mode"));
    EXPECT_TRUE(page->FaultGroup().isEnabled());
    EXPECT_TRUE(page->ModeGroup().isEnabled());
    EXPECT_TRUE(page->UpdateButton().isEnabled());
    EXPECT_EQ(network().NodeFaults(), (QMap<int, int>{{7, 72}}));
    EXPECT_TRUE(newTexts().isEmpty());

    // A double click points the network window at the node.
    QTreeWidgetItem* row = page->FaultList().topLevelItem(0);
    Q_EMIT page->FaultList().itemDoubleClicked(row, 0);
    EXPECT_EQ(networkWindow->BusView().SelectedMacId(), 7);

    // The drive at 5 falls silent and the scanner is switched to run mode.
    ApplyControlCommand(simulated, QStringLiteral("drop 5 on"));
    ApplyControlCommand(simulated, QStringLiteral("mode 0 run"));
    ASSERT_TRUE(update());
    EXPECT_EQ(Rows(page->FaultList()), (QList<QStringList>{{"5", Stopped}, {"7", Stopped}}));
    EXPECT_EQ(page->ModeText(), QStringLiteral("Run Mode"));
    EXPECT_EQ(network().NodeFaults(), (QMap<int, int>{{5, 72}, {7, 72}}));

    // Going offline takes the marks and the status text away and disables Update.
    network().ReleaseDriver();
    ASSERT_TRUE(WaitFor([&] { return !network().IsOnline(); }));
    ASSERT_TRUE(WaitFor([&] { return !page->UpdateButton().isEnabled(); }));
    EXPECT_TRUE(network().NodeFaults().isEmpty());
    EXPECT_EQ(page->StatusLabel().text(), QStringLiteral("Scanner Status : "));
}

TEST_F(DiagnosticsPageOnlineTest, ASilentScannerEndsTheUpdateWithTheMessage)
{
    TScannerStatusRead::ReplyTimeLimitMs = 300;
    ASSERT_TRUE(update());
    simulated.nodeFaults[ScannerMac].dropReplies = true;
    ASSERT_TRUE(update());
    EXPECT_EQ(newTexts(), QStringList{NotAvailable});
    EXPECT_TRUE(page->FaultList().topLevelItemCount() == 0);
    EXPECT_TRUE(page->UpdateButton().isEnabled());
    // The marks of the last update that answered stay until the next one.
    EXPECT_EQ(network().NodeFaults(), (QMap<int, int>{{7, 72}}));
}

TEST_F(DiagnosticsPageOnlineTest, AutoRefreshRepeatsOneReadAtATimeUntilItFails)
{
    TScannerStatusForm::AutoRefreshMs = 20;
    TScannerStatusRead::ReplyTimeLimitMs = 300;
    page->AutoRefreshCheck().setChecked(true);
    // The list is cleared as each read starts: look between reads.
    ASSERT_TRUE(WaitFor([&] { return statusReads >= 4 && page->Idle(); }, 20000));
    EXPECT_EQ(Rows(page->FaultList()).value(0), (QStringList{"7", Stopped}));

    // A scanner that stops answering is reported once and ends the repetition.
    simulated.nodeFaults[ScannerMac].dropReplies = true;
    ASSERT_TRUE(WaitFor([&] { return !page->AutoRefreshCheck().isChecked(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return page->Idle(); }));
    EXPECT_EQ(newTexts(), QStringList{NotAvailable});
}

TEST_F(DiagnosticsPageOnlineTest, Screenshot)
{
    ASSERT_TRUE(update());
    SaveScreenshot(*window, QStringLiteral("diagnostics-page"));
    networkWindow->BusView().SelectMacId(-1);
    networkWindow->resize(760, 300);  // every node in sight, the I/O block at 7 marked
    ASSERT_TRUE(WaitFor([&] { return networkWindow->BusView().viewport()->width() > 600; }));
    SaveScreenshot(*networkWindow, QStringLiteral("bus-view-faulted-node"));
}

}  // namespace
