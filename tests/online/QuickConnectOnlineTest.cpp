// The Quick Connect window end to end through the real serial driver to the simulated demo
// network: upload and download of every setting, a scanner in run mode, a scanner that stops
// answering, going offline and closing the window while a transfer runs.
#include "base/ScriptedPrompt.h"
#include "core/ControlCommand.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "device/DeviceNetDevice.h"
#include "network/NetworkFixtures.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "online/SimulatedSerialLine.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/QuickConnectTransfer.h"
#include "scanner/ui/QuickConnectForm.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <array>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::test;

namespace {

constexpr int ScannerMac = 0;
const QString UnknownError = QStringLiteral("Unknown Download Error!");
const QString RunMode =
    QStringLiteral("Unable to enable Quick Connect in scanner - Scanner is in Run Mode");

// A request line of the simulator's log as "MAC service class/instance/attribute":
// "serial MAC 5 Get_Attribute_Single (0E) class 03 instance 1 attribute 10 -> ..." gives
// "5 0E 03/1/10"; without attribute "0 50 91/0".
QString Request(const QString& logLine)
{
    static const QRegularExpression pattern(QStringLiteral(
        "MAC (\\d+) .*\\((\\w\\w)\\) class (\\w+) instance (\\d+)(?: attribute (\\d+))?"));
    const QRegularExpressionMatch match = pattern.match(logLine);
    QString text = match.captured(1) + u' ' + match.captured(2) + u' ' + match.captured(3) + u'/' +
                   match.captured(4);
    if (match.hasCaptured(5)) text += u'/' + match.captured(5);
    return text;
}

QStringList DeviceReads(int macId)
{
    return {QStringLiteral("%1 0E 01/1/1").arg(macId), QStringLiteral("%1 0E 03/1/10").arg(macId)};
}
QStringList FlagRequests(const char* service, int count = 64)
{
    QStringList list;
    for (int node = 1; node <= count; ++node) {
        list.append(QStringLiteral("0 %1 91/%2/24").arg(QLatin1String(service)).arg(node));
    }
    return list;
}
const QStringList DriveWriteAndSave{"5 10 03/1/10", "5 16 03/0"};

// The demo network of the simulator behind the serial adapter (its scanner at 0 has Quick
// Connect on for the drive at 5, which has it on too), and the same nodes in the document of
// an online network window with its Quick Connect window open.
class QuickConnectOnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&goingOnline);
        simulated =
            LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")).network;
        pty.emplace(simulated, false);
        pty->adapter().log = [this](const QString& line) {
            requests.append(Request(line));
            if (onRequest) onRequest();
        };
        auto document = std::make_unique<TDeviceNetWork>(library.path());
        document->AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        document->AddDevice(5, 1313, 2, 202, 3, QString());
        document->AddDevice(7, 1313, 7, 101, 1, QString());
        document->AddDevice(9, 1313, 6, 305, 1, QString());
        // The scan list as the simulated scanner holds it.
        AddPolledNode(*document->DeviceAt(ScannerMac)->ScannerConfig, 5);
        AddPolledNode(*document->DeviceAt(ScannerMac)->ScannerConfig, 7);
        networkWindow = ShownNetworkWindow(std::move(document));
        ASSERT_TRUE(GoOnlineThroughSerialDriver(networkWindow->Network(), *pty));
        UserPrompt::setCurrent(&prompt);
        requests.clear();
        form = networkWindow->OpenQuickConnectWindow();
    }
    void TearDown() override
    {
        onRequest = nullptr;
        networkWindow.reset();
        UserPrompt::setCurrent(nullptr);
        TQuickConnectTransfer::ReplyTimeLimitMs = 10000;
    }

    TDeviceNetWork& network() const { return networkWindow->Network(); }
    TDevScannerCfgClass& cfg() const { return *network().DeviceAt(ScannerMac)->ScannerConfig; }
    SimScanner& simScanner() { return *simulated.node(ScannerMac)->scanner; }
    // Clicks Upload or Download and waits until the window is back: no progress window, the
    // buttons as the online state wants them.
    void transfer(QPushButton& button) const
    {
        ASSERT_TRUE(button.isEnabled());
        button.click();
        EXPECT_FALSE(button.isEnabled());
        ASSERT_TRUE(
            WaitFor([&] { return !form->Transfer().Running() && !form->Progress(); }, 60000));
        EXPECT_EQ(form->UploadButton().isEnabled(), network().IsOnline());
    }

    ScriptedPrompt goingOnline;
    ScriptedPrompt prompt;
    ExampleLibrary library;
    SimNetwork simulated;
    std::optional<PtyFrontEnd> pty;
    std::unique_ptr<TDeviceNetWorkWindow> networkWindow;
    QPointer<TQuickConnectForm> form;
    QStringList requests;
    std::function<void()> onRequest;
};

TEST_F(QuickConnectOnlineTest, UploadThenDownloadEverySetting)
{
    bool progressSeen = false;
    onRequest = [&] {
        progressSeen = progressSeen || (form->Progress() && form->Progress()->isVisible());
    };
    transfer(form->UploadButton());
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(requests, DeviceReads(0) + DeviceReads(5) + DeviceReads(7) + DeviceReads(9) +
                            FlagRequests("0E"));
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_TRUE(network().DeviceAt(5)->QuickConnectEnabled);
    std::array<bool, 64> flags{};
    flags[5] = true;
    EXPECT_EQ(cfg().QuickConnectInScanner, flags);
    EXPECT_FALSE(network().IsSaved());

    // Off in the drive, on for the I/O block in the scanner, through the check boxes.
    form->SelectionList().setCurrentIndex(2);
    QTreeWidget& nodes = form->NodeList();
    ASSERT_EQ(nodes.topLevelItemCount(), 2);
    nodes.topLevelItem(0)->setSelected(false);
    nodes.topLevelItem(1)->setSelected(true);
    form->ScannerCheck().click();
    nodes.clearSelection();
    nodes.topLevelItem(0)->setSelected(true);
    form->DeviceCheck().click();
    ASSERT_FALSE(network().DeviceAt(5)->QuickConnectEnabled);

    requests.clear();
    transfer(form->DownloadButton());
    EXPECT_EQ(requests, DriveWriteAndSave + FlagRequests("10") + QStringList{"0 50 91/0"});
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_FALSE(simulated.node(5)->quickConnect);
    std::array<bool, 64> written{};
    written[5] = written[7] = true;
    EXPECT_EQ(simScanner().quickConnect, written);
}

TEST_F(QuickConnectOnlineTest, AScannerInRunModeRefusesItsFirstFlag)
{
    simScanner().runMode = true;
    cfg().QuickConnectInScanner[9] = true;
    const auto before = simScanner().quickConnect;
    transfer(form->DownloadButton());
    EXPECT_EQ(prompt.texts(), QStringList{RunMode});
    EXPECT_EQ(requests, DriveWriteAndSave + FlagRequests("10", 1));
    EXPECT_EQ(simScanner().quickConnect, before);
}

TEST_F(QuickConnectOnlineTest, ASilentScannerEndsTheTransfer)
{
    TQuickConnectTransfer::ReplyTimeLimitMs = 300;
    ApplyControlCommand(simulated, QStringLiteral("drop 0 on"));
    transfer(form->DownloadButton());
    // The scanner is asked once; the drive was written before.
    EXPECT_EQ(requests, DriveWriteAndSave + FlagRequests("10", 1));
    EXPECT_EQ(prompt.texts(), QStringList{UnknownError});
    EXPECT_TRUE(network().IsOnline());
}

TEST_F(QuickConnectOnlineTest, GoingOfflineEndsTheUploadAndTheButtonsWait)
{
    onRequest = [&] {
        if (requests.size() == 4) network().ReleaseDriver();
    };
    transfer(form->UploadButton());
    EXPECT_EQ(requests, DeviceReads(0) + DeviceReads(5));
    EXPECT_FALSE(form->UploadButton().isEnabled());
    EXPECT_FALSE(form->DownloadButton().isEnabled());
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(QuickConnectOnlineTest, ClosingDuringAnUploadHidesOnlyThisWindow)
{
    bool hiddenWhileWaiting = false;
    onRequest = [&] {
        if (requests.size() == 3 && form) {
            form->close();
            hiddenWhileWaiting = form && form->isHidden() && form->Transfer().Running();
        }
    };
    form->UploadButton().click();
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, 30000));
    EXPECT_TRUE(hiddenWhileWaiting);
    EXPECT_EQ(requests, DeviceReads(0) + DeviceReads(5).mid(0, 1)) << "nothing after Close";
    EXPECT_TRUE(networkWindow->isVisible());
    EXPECT_TRUE(prompt.texts().isEmpty());
}

}  // namespace
