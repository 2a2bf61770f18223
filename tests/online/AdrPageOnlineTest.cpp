// The ADR page of an online scanner, end to end through the real serial driver to the
// simulated demo network: upload and download from its buttons with the progress window,
// closing that window mid-run, and a scanner that stops answering.
#include "online/ScannerWindowOnline.h"
#include "scanner/AdrTransfer.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ui/AdrForm.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::test;

namespace {

// The demo network (its scanner keeps configuration and address recovery for the drive at 5)
// with the scanner's ADR page open; requests are counted, and whether the progress window was
// up while one went out.
class AdrPageOnlineTest : public ScannerWindowOnline {
protected:
    void SetUp() override
    {
        openScannerPage(DevicePage::Adr, [this](const QString&) {
            ++requests;
            if (page && page->Progress() && page->Progress()->isVisible()) progressSeen = true;
            if (onRequest) onRequest();
        });
        page = window->AdrPage();
        ASSERT_TRUE(page);
    }
    void TearDown() override
    {
        onRequest = nullptr;
        ScannerWindowOnline::TearDown();
        TAdrTransfer::ReplyTimeLimitMs = 10000;
    }

    TDevScannerCfgClass& cfg() const { return *network().DeviceAt(ScannerMac)->ScannerConfig; }
    sim::SimScanner& simScanner() { return *simulated.node(ScannerMac)->scanner; }
    bool run(QPushButton& button)
    {
        requests = 0;
        progressSeen = false;
        button.click();
        return WaitFor([&] { return page->Idle() && !page->Progress(); }, 60000);
    }

    QPointer<TADRForm> page;
    std::function<void()> onRequest;
    int requests = 0;
    bool progressSeen = false;
};

TEST_F(AdrPageOnlineTest, UploadThenDownloadFromTheButtons)
{
    ASSERT_TRUE(page->UploadButton().isEnabled());
    ASSERT_TRUE(run(page->UploadButton()));
    EXPECT_TRUE(progressSeen);
    EXPECT_TRUE(newTexts().isEmpty());
    const TADRNodeDataType& adr = cfg().AdrData;
    EXPECT_EQ(adr.AdrSpaceTotal, simScanner().adrSpaceTotal);
    EXPECT_FALSE(adr.TotalIsEstimate);
    EXPECT_TRUE(adr.Nodes[5].ConfigurationRecovery);
    EXPECT_TRUE(adr.Nodes[5].AddressRecovery);
    EXPECT_TRUE(page->UploadButton().isEnabled());

    // Two parameter writes to replay for the I/O block at 7, with recovery on.
    const QByteArray path = QByteArray::fromHex("200F24013001");
    cfg().AdrData.Nodes[7] = {
        true, false, 2, {{1, 0x10, 6, path, 1, "\x03"}, {2, 0x16, 6, path, 0, {}}}};
    ASSERT_TRUE(run(page->DownloadButton()));
    EXPECT_TRUE(progressSeen);
    EXPECT_TRUE(newTexts().isEmpty());
    EXPECT_EQ(simScanner().adrRecords[7].size(), 2);
    EXPECT_EQ(simScanner().configRecovery[7], 2);
    EXPECT_TRUE(simScanner().addressRecovery[5]);
    EXPECT_FALSE(simScanner().addressRecovery[7]);
}

TEST_F(AdrPageOnlineTest, ClosingTheProgressWindowStopsTheSteps)
{
    onRequest = [this] {
        if (requests == 5 && page->Progress()) page->Progress()->close();
    };
    // The fifth request is under way (the scanner answered, the reply is on its way back).
    ASSERT_TRUE(run(page->UploadButton()));
    EXPECT_FALSE(WaitFor([&] { return requests > 5; }, 500)) << "a request after the close";
    EXPECT_TRUE(newTexts().isEmpty());
    EXPECT_TRUE(page->UploadButton().isEnabled());
}

TEST_F(AdrPageOnlineTest, ASilentScannerEndsTheRunWithTheMessage)
{
    TAdrTransfer::ReplyTimeLimitMs = 300;
    simulated.nodeFaults[ScannerMac].dropReplies = true;
    ASSERT_TRUE(run(page->DownloadButton()));
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Unknown Download Error!")});
    EXPECT_TRUE(page->DownloadButton().isEnabled());
    EXPECT_TRUE(cfg().TransferError);
}

}  // namespace
