// The scan list check of an online scanner, end to end through the real serial driver to the
// simulated demo network: the check window takes the data rate the scanner reports, asks for it
// once, and a scanner that does not answer leaves the chosen rate without a word.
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

    TScanListCheckForm& openCheck()
    {
        page->CheckButton().click();
        EXPECT_TRUE(page->CheckWindow());
        return *page->CheckWindow();
    }

    QPointer<TScanListForm> page;
    int rateReads = 0;
};

TEST_F(ScanListCheckOnlineTest, TakesTheRateTheScannerRunsAtAndAsksOnce)
{
    simulated.node(ScannerMac)->dataRate = 1;  // 250 kbit/s
    TScanListCheckForm& check = openCheck();
    ASSERT_TRUE(WaitFor([&] { return check.RateKbit() == 250; }));
    EXPECT_EQ(check.RateSourceLabel().text(), QStringLiteral("read from the scanner"));
    EXPECT_EQ(check.Check().RateKbit, 250);

    check.Refresh();
    page->RefreshScanner();
    QCoreApplication::processEvents();
    EXPECT_EQ(rateReads, 1);
    EXPECT_TRUE(newTexts().isEmpty());
}

TEST_F(ScanListCheckOnlineTest, ASilentScannerKeepsTheChosenRateWithoutAWord)
{
    TDataRateRead::ReplyTimeLimitMs = 200;
    simulated.node(ScannerMac)->dataRate = 2;
    simulated.nodeFaults[ScannerMac].dropReplies = true;
    TScanListCheckForm& check = openCheck();
    ASSERT_TRUE(WaitFor([&] {
        const auto* read = check.findChild<TDataRateRead*>();
        return rateReads == 1 && read && !read->Running();
    }));
    EXPECT_EQ(check.RateKbit(), 125);
    EXPECT_EQ(check.RateSourceLabel().text(), QStringLiteral("chosen"));
    EXPECT_TRUE(newTexts().isEmpty());
    check.Refresh();
    EXPECT_EQ(rateReads, 1);
}

}  // namespace
