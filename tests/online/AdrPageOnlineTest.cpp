// The ADR page of an online scanner, end to end through the real serial driver to the
// simulated demo network: upload and download from its buttons with the progress window,
// closing that window mid-run, and a scanner that stops answering.
#include "base/ScriptedPrompt.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "device/ParameterFormFixture.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "network/NetworkFixtures.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "online/SimulatedSerialLine.h"
#include "scanner/AdrTransfer.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ui/AdrForm.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::test;

namespace {

constexpr int ScannerMac = 0;

// The demo network behind the serial adapter (its scanner keeps configuration and address
// recovery for the drive at 5) and the same nodes in an online network window, with the
// scanner's device window on its ADR page.
class AdrPageOnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        simulated =
            LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")).network;
        pty.emplace(simulated, false);
        pty->adapter().log = [this](const QString&) {
            ++requests;
            if (page && page->Progress() && page->Progress()->isVisible()) progressSeen = true;
            if (onRequest) onRequest();
        };
        auto document = std::make_unique<TDeviceNetWork>(library.path());
        document->AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        document->AddDevice(5, 1313, 2, 202, 3, QString());
        document->AddDevice(7, 1313, 7, 101, 1, QString());
        networkWindow = ShownNetworkWindow(std::move(document));
        ASSERT_TRUE(GoOnlineThroughSerialDriver(networkWindow->Network(), *pty));

        prompt.queueButton(PromptButton::No);  // the parameter page's question on entering
        window = networkWindow->OpenDeviceWindow(ScannerMac);
        ASSERT_TRUE(WaitFor([&] { return prompt.texts().contains(UploadQuestion); }));
        window->PageControl().setCurrentIndex(window->PageIndex(DevicePage::Adr));
        page = window->AdrPage();
        ASSERT_TRUE(page);
        told = int(prompt.texts().size());
    }
    void TearDown() override
    {
        onRequest = nullptr;
        networkWindow.reset();
        UserPrompt::setCurrent(nullptr);
        TAdrTransfer::ReplyTimeLimitMs = 10000;
    }

    TDevScannerCfgClass& cfg() const
    {
        return *networkWindow->Network().DeviceAt(ScannerMac)->ScannerConfig;
    }
    SimScanner& simScanner() { return *simulated.node(ScannerMac)->scanner; }
    QStringList newTexts() const { return prompt.texts().mid(told); }
    bool run(QPushButton& button)
    {
        requests = 0;
        progressSeen = false;
        button.click();
        return WaitFor([&] { return page->Idle() && !page->Progress(); }, 60000);
    }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    SimNetwork simulated;
    std::optional<PtyFrontEnd> pty;
    std::unique_ptr<TDeviceNetWorkWindow> networkWindow;
    QPointer<TDeviceNetDeviceGuiform> window;
    QPointer<TADRForm> page;
    std::function<void()> onRequest;
    int requests = 0;
    bool progressSeen = false;
    int told = 0;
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
