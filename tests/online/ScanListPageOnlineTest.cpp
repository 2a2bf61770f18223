// The scan list page of an online scanner, end to end through the real serial driver to the
// simulated demo network: upload, edit, download and upload again; the key check after an
// upload; and transfers that end early (run mode, a silent scanner, Cancel, going offline).
#include "base/ScriptedPrompt.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "device/DeviceNetDevice.h"
#include "device/ParameterFormFixture.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "network/NetworkFixtures.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "online/SimulatedSerialLine.h"
#include "scanner/ScanListTransfer.h"
#include "scanner/ui/IoConfigForm.h"
#include "scanner/ui/KeyMismatchForm.h"
#include "scanner/ui/ScanListForm.h"
#include "scanner/ui/ScannerProgressForm.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace corvix;
using namespace corvix::sim;
using namespace corvix::test;

namespace {

constexpr int ScannerMac = 0;
const QString ScanListUploadQuestion = QStringLiteral(
    "The scanlist may not be synchronized, do you want to upload this before entering?");
const QString RunMode = QStringLiteral("Unable to download scanlist - Scanner is in Run Mode");

QStringList Captions(const QListWidget& list)
{
    QStringList captions;
    for (int row = 0; row < list.count(); ++row) {
        captions.append(list.item(row)->text());
    }
    return captions;
}

QPushButton* ButtonOf(QWidget& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// The demo network of the simulator behind the serial adapter, and the same nodes in the
// document of a network window that is online.
class ScanListPageOnlineTest : public ::testing::Test {
public:  // the fault table's lambdas reach into the fixture
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        simulated =
            LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")).network;
        pty.emplace(simulated, false);
        pty->adapter().log = [this](const QString& line) {
            if (line.contains(QStringLiteral("class 91"))) {
                ++entryRequests;
                if (onEntryRequest) onEntryRequest();
            }
        };
        auto document = std::make_unique<TDeviceNetWork>(library.path());
        document->AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        document->AddDevice(5, 1313, 2, 202, 3, QString());
        document->AddDevice(7, 1313, 7, 101, 1, QString());
        document->AddDevice(9, 1313, 6, 305, 1, QString());
        networkWindow = ShownNetworkWindow(std::move(document));
        ASSERT_TRUE(GoOnlineThroughSerialDriver(networkWindow->Network(), *pty));
    }
    void TearDown() override
    {
        networkWindow.reset();
        UserPrompt::setCurrent(nullptr);
        TScanListTransfer::ReplyTimeLimitMs = 10000;
    }

    TDeviceNetWork& network() const { return networkWindow->Network(); }
    TDevScannerCfgClass& cfg() const { return *network().DeviceAt(ScannerMac)->ScannerConfig; }

    // Opens the scanner's window on its scan list page, answering the question on entering
    // (the parameter page, shown first, asks its own one before).
    TScanListForm* openScanList(PromptButton uploadAnswer)
    {
        prompt.queueButton(PromptButton::No);
        window = networkWindow->OpenDeviceWindow(ScannerMac);
        EXPECT_TRUE(WaitFor([&] { return prompt.texts().contains(UploadQuestion); }));
        prompt.queueButton(uploadAnswer);
        window->PageControl().setCurrentIndex(window->PageIndex(DevicePage::ScanList));
        EXPECT_TRUE(WaitFor([&] { return prompt.texts().contains(ScanListUploadQuestion); }));
        told = int(prompt.texts().size());
        return window->ScanListPage();
    }
    static bool RunToEnd(TScanListForm& page)
    {
        return WaitFor([&] { return page.Idle() && !page.Progress(); }, 30000);
    }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    SimNetwork simulated;
    std::optional<PtyFrontEnd> pty;
    std::unique_ptr<TDeviceNetWorkWindow> networkWindow;
    QPointer<TDeviceNetDeviceGuiform> window;
    int entryRequests = 0;
    std::function<void()> onEntryRequest;
    int told = 0;  // questions and messages before the test's own
};

// The device window stops its transfer on the way out, while the document is still there.
TEST_F(ScanListPageOnlineTest, ClosingTheNetworkWindowMidUploadStopsTheTransfer)
{
    TScanListForm* page = openScanList(PromptButton::Yes);
    ASSERT_TRUE(WaitFor([&] { return entryRequests >= 3; }));
    ASSERT_FALSE(page->Idle());
    networkWindow.reset();
    QCoreApplication::processEvents();
}

TEST_F(ScanListPageOnlineTest, UploadAddTheSensorDownloadAndUploadAgain)
{
    TScanListForm* page = openScanList(PromptButton::Yes);
    // The upload the answer started begins once the page is on the screen.
    ASSERT_TRUE(WaitFor([&] { return page->Progress() != nullptr; }));
    ASSERT_TRUE(RunToEnd(*page));
    EXPECT_EQ(entryRequests, 64);
    QStringList added = Captions(page->AddedList());
    ASSERT_EQ(added.size(), 2) << added.join(u'|').toStdString();
    EXPECT_TRUE(added[0].startsWith(QStringLiteral("5, ")));
    EXPECT_TRUE(added[1].startsWith(QStringLiteral("7, ")));
    EXPECT_TRUE(page->UploadButton().isEnabled());
    EXPECT_FALSE(cfg().NotSynchronized);

    // The sensor with a polled connection of one input byte.
    page->AvailableList().clearSelection();
    for (int row = 0; row < page->AvailableList().count(); ++row) {
        if (page->AvailableList().item(row)->text().startsWith(QStringLiteral("9, "))) {
            page->AvailableList().item(row)->setSelected(true);
        }
    }
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TIOConfigForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
            if (group->title() == QStringLiteral("Polled")) {
                QCheckBox* enable = group->findChild<QCheckBox*>();
                ASSERT_NE(enable, nullptr);
                if (!enable->isChecked()) enable->click();
            }
        }
        ButtonOf(*dialog, QStringLiteral("&Ok"))->click();
    });
    page->AddSelected();
    EXPECT_EQ(Captions(page->AddedList()).size(), 3);
    const TScanListEntry sensor = cfg().ScanList[cfg().FindEntryByMacId(9) - 1];
    EXPECT_TRUE(sensor.ConnectionFlags & ScanListPolled);

    entryRequests = 0;
    page->DownloadButton().click();
    ASSERT_TRUE(RunToEnd(*page));
    EXPECT_EQ(entryRequests, 65) << "64 entries and the closing request";
    EXPECT_FALSE(cfg().NotSynchronized);
    const auto written = cfg().ScanList;

    // Forget the list here, then read it back from the scanner.
    for (int index = 1; index <= TDevScannerCfgClass::EntryCount; ++index) {
        cfg().ClearEntry(index);
    }
    page->UploadButton().click();
    ASSERT_TRUE(RunToEnd(*page));
    for (int i = 0; i < TDevScannerCfgClass::EntryCount; ++i) {
        TScanListEntry expected = written[size_t(i)];
        expected.CarriedByteF = cfg().ScanList[size_t(i)].CarriedByteF;  // not read back
        expected.EntryFlags |= 0xC0;  // what every written record carries
        EXPECT_EQ(cfg().ScanList[size_t(i)], expected) << "entry " << i + 1;
    }
    EXPECT_EQ(Captions(page->AddedList()).size(), 3);
    EXPECT_EQ(prompt.texts().mid(told), QStringList{}) << "no error on the way";
}

TEST_F(ScanListPageOnlineTest, DemoScanListScreenshot)
{
    TScanListForm* page = openScanList(PromptButton::Yes);
    ASSERT_TRUE(WaitFor([&] { return page->Progress() != nullptr; }));
    SaveScreenshot(*page->Progress(), QStringLiteral("scan-list-progress"));
    ASSERT_TRUE(RunToEnd(*page));
    SaveScreenshot(*window, QStringLiteral("scan-list-page-demo"));
}

TEST_F(ScanListPageOnlineTest, ClosingOffersTheDownloadAndWaitsForIt)
{
    openScanList(PromptButton::No);
    ASSERT_TRUE(cfg().NotSynchronized);
    entryRequests = 0;
    prompt.queueButton(PromptButton::No);   // the parameters
    prompt.queueButton(PromptButton::Yes);  // the scan list
    window->close();
    EXPECT_EQ(prompt.texts().mid(told),
              (QStringList{DownloadQuestion,
                           QStringLiteral("The scanlist may not be synchronized, do you want to "
                                          "download this before exiting?")}));
    EXPECT_FALSE(window.isNull()) << "the window waits for the download";
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }, 30000));
    EXPECT_EQ(entryRequests, 65);
    EXPECT_FALSE(cfg().NotSynchronized);
}

TEST_F(ScanListPageOnlineTest, KeyMismatchAfterUploadAsksUntilUpdatedOrRemoved)
{
    // The scanner expects another product at MAC ID 7 than the network has there.
    simulated.node(ScannerMac)->scanner->scanList[7][7] = 0x55;  // product code key, low byte
    int asked = 0;
    QString answer = QStringLiteral("Ignore");
    std::function<void()> answerMismatch;
    answerMismatch = [&] {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TKeyMismatchForm*>(QApplication::activeModalWidget());
            if (!dialog) {
                answerMismatch();  // not yet there: the upload is still running
                return;
            }
            ++asked;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Verification mismatched"));
            ButtonOf(*dialog, answer)->click();
        });
    };
    answerMismatch();
    TScanListForm* page = openScanList(PromptButton::Yes);
    ASSERT_TRUE(RunToEnd(*page));
    ASSERT_TRUE(WaitFor([&] { return asked == 1; }));

    // Ignored: asked again when the page becomes active again; Remove takes the node out.
    answer = QStringLiteral("Remove");
    answerMismatch();
    page->PageRefresh();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(cfg().IsInScanList(7));
    EXPECT_EQ(Captions(page->AddedList()).size(), 1);
    page->PageRefresh();
    EXPECT_EQ(asked, 2) << "nothing left to ask about";
}

TEST_F(ScanListPageOnlineTest, TransfersThatEndEarlyLeaveThePageUsable)
{
    struct Case {
        const char* name;
        bool download;
        std::function<void(ScanListPageOnlineTest&)> fault;
        QStringList told;
        int maxEntryRequests;
    } const cases[] = {
        // The silent scanner comes late: the serial driver holds the unanswered request for a
        // while and sends nothing more to that node meanwhile; going offline ends that.
        {"run mode refuses the download once",
         true,
         [](ScanListPageOnlineTest& t) { t.simulated.node(ScannerMac)->scanner->runMode = true; },
         {RunMode},
         2},
        {"Cancel in the progress window",
         false,
         [](ScanListPageOnlineTest& t) {
             t.onEntryRequest = [&t] {
                 if (t.entryRequests == 10) {
                     QTimer::singleShot(
                         0, [&t] { t.window->ScanListPage()->Progress()->CancelButton().click(); });
                 }
             };
         },
         {},
         11},
        {"a silent scanner",
         false,
         [](ScanListPageOnlineTest& t) {
             TScanListTransfer::ReplyTimeLimitMs = 300;
             t.onEntryRequest = [&t] {
                 if (t.entryRequests == 3) t.simulated.nodeFaults[ScannerMac].dropReplies = true;
             };
         },
         {QStringLiteral("Unknown Download Error!")},
         4},
        {"the network goes offline",
         true,
         [](ScanListPageOnlineTest& t) {
             // Right after the download has sent its first request.
             QTimer::singleShot(0, [&t] { t.network().ReleaseDriver(); });
         },
         {},
         1},
    };
    TScanListForm* page = openScanList(PromptButton::No);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault(*this);
        entryRequests = 0;
        told = int(prompt.texts().size());
        (c.download ? page->DownloadButton() : page->UploadButton()).click();
        ASSERT_TRUE(RunToEnd(*page));
        EXPECT_LE(entryRequests, c.maxEntryRequests);
        EXPECT_EQ(prompt.texts().mid(told), c.told);
        EXPECT_TRUE(cfg().NotSynchronized);
        EXPECT_EQ(page->UploadButton().isEnabled(), network().IsOnline());
        EXPECT_EQ(QApplication::activeModalWidget(), window.data()) << "only the device window";
        simulated.node(ScannerMac)->scanner->runMode = false;
        simulated.nodeFaults.clear();
        onEntryRequest = nullptr;
        TScanListTransfer::ReplyTimeLimitMs = 10000;
    }
}

}  // namespace
