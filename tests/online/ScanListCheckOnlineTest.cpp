// The scan list check of an online scanner, end to end through the real serial driver to the
// simulated demo network: the scan list page asks the scanner for its data rate once per online
// session and the check window takes it; a scanner that does not tell it leaves the chosen rate
// without a word.
#include "online/ScannerWindowOnline.h"
#include "scanner/DataRateRead.h"
#include "scanner/ui/ScanListCheckForm.h"
#include "scanner/ui/ScanListForm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace corvix;
using namespace corvix::test;

namespace {

class ScanListCheckOnlineTest : public ScannerWindowOnline {
protected:
    void SetUp() override
    {
        openScannerPage(DevicePage::ScanList, [this](const QString& line) {
            if (line.contains(QStringLiteral("(0E) class 03"))) ++rateReads;
        });
        page = window->ScanListPage();
        ASSERT_TRUE(page);
    }
    void TearDown() override
    {
        ScannerWindowOnline::TearDown();
        TDataRateRead::ReplyTimeLimitMs = 10000;
    }

    // Goes offline and online again: a new session, in which the page asks the rate again.
    void reconnect()
    {
        network().ReleaseDriver();
        ASSERT_TRUE(WaitFor([&] { return !network().IsOnline(); }));
        ASSERT_TRUE(GoOnlineThroughSerialDriver(network(), *pty));
        told = int(prompt.texts().size());  // going online says so
    }
    bool rateReadEnded(int reads)
    {
        return WaitFor([&] {
            const auto* read = page->findChild<TDataRateRead*>();
            return rateReads == reads && read && !read->Running();
        });
    }

    TScanListCheckForm& openCheck()
    {
        page->CheckButton().click();
        EXPECT_TRUE(page->CheckWindow());
        return *page->CheckWindow();
    }

    QPointer<TScanListForm> page;
    int rateReads = 0;
};

TEST_F(ScanListCheckOnlineTest, TakesTheRateTheScannerRunsAtAndAsksOncePerSession)
{
    // The page asked as it opened; the demo scanner runs at 125 kbit/s.
    ASSERT_TRUE(rateReadEnded(1));
    simulated.node(ScannerMac)->dataRate = 1;  // 250 kbit/s from the next power-up
    reconnect();
    ASSERT_TRUE(rateReadEnded(2));
    TScanListCheckForm& check = openCheck();
    EXPECT_EQ(check.RateKbit(), 250);
    EXPECT_EQ(check.RateSourceLabel().text(), QStringLiteral("read from the scanner"));
    EXPECT_EQ(check.Check().RateKbit, 250);

    check.Refresh();
    page->PageRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(rateReads, 2);
    EXPECT_TRUE(newTexts().isEmpty()) << newTexts().join(u'|').toStdString();
}

TEST_F(ScanListCheckOnlineTest, AScannerThatDoesNotTellItsRateLeavesTheChosenOneWithoutAWord)
{
    ASSERT_TRUE(rateReadEnded(1));
    simulated.node(ScannerMac)->dataRate = 2;
    simulated.nodeFaults[ScannerMac].errorStatus = 0x08;  // service not supported
    reconnect();
    ASSERT_TRUE(rateReadEnded(2));
    TScanListCheckForm& check = openCheck();
    EXPECT_EQ(check.RateKbit(), 125);
    EXPECT_EQ(check.RateSourceLabel().text(), QStringLiteral("chosen"));
    EXPECT_TRUE(newTexts().isEmpty()) << newTexts().join(u'|').toStdString();
}

}  // namespace
