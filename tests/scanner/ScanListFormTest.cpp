// The scan list page offline: its lists, moving nodes through the I/O configuration dialog
// (one dialog for many nodes), the settings boxes, and the scan-rate question before a
// download and before saving the device file.
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkFixtures.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ui/IoConfigForm.h"
#include "scanner/ui/KeyMismatchForm.h"
#include "scanner/ui/ScanListCheckForm.h"
#include "scanner/ui/ScanListForm.h"
#include "scanner/ui/ScanRateCheckForm.h"
#include "scanner/ui/ScannerProgressForm.h"
#include "support/ModalDialog.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <optional>

namespace corvix {
namespace {

using test::AnswerNextDialog;
using test::ExampleLibrary;
using test::SaveScreenshot;

constexpr int ScannerMac = 0;

QStringList Captions(const QListWidget& list)
{
    QStringList captions;
    for (int row = 0; row < list.count(); ++row) {
        captions.append(list.item(row)->text());
    }
    return captions;
}

void Select(QListWidget& list, const QList<int>& macIds)
{
    list.clearSelection();
    for (int row = 0; row < list.count(); ++row) {
        if (macIds.contains(list.item(row)->data(Qt::UserRole).toInt())) {
            list.item(row)->setSelected(true);
            list.setCurrentItem(list.item(row), QItemSelectionModel::Select);
        }
    }
}

// The example network offline: the DNS100 scanner at 0 holding the drive at 5, the I/O block
// at 7 and the sensor at 9 not in its scan list.
class ScanListFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        network.AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        network.AddDevice(5, 1313, 2, 202, 3, QString());
        network.AddDevice(7, 1313, 7, 101, 1, QString());
        network.AddDevice(9, 1313, 6, 305, 1, QStringLiteral("Line sensor"));
        TScanListEntry& drive = cfg().ScanList[cfg().FindEntryByMacId(5) - 1];
        drive.MacId = 5;
        drive.Active = 1;
        drive.ConnectionFlags = ScanListPolled;
        drive.PollRxSize = drive.PollTxSize = 4;
        drive.VendorKey = 1313, drive.ProductTypeKey = 2, drive.ProductCodeKey = 202;
        page = std::make_unique<TScanListForm>(&network, scanner());
    }
    void TearDown() override
    {
        page.reset();
        UserPrompt::setCurrent(nullptr);
    }

    TDeviceNetDevice* scanner() const { return network.DeviceAt(ScannerMac); }
    TDevScannerCfgClass& cfg() const { return *scanner()->ScannerConfig; }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    TDeviceNetWork network{library.path()};
    std::unique_ptr<TScanListForm> page;
};

TEST_F(ScanListFormTest, ListsTheNetworkAndEnablesEditSlaveForAnAddedNode)
{
    EXPECT_EQ(Captions(page->AvailableList()).size(), 3);
    EXPECT_TRUE(
        Captions(page->AvailableList()).first().endsWith(QStringLiteral(" ( Slave Mode )")));
    EXPECT_TRUE(Captions(page->AvailableList()).contains(QStringLiteral("9, Line sensor")));
    ASSERT_EQ(page->AddedList().count(), 1);
    EXPECT_TRUE(page->AddedList().item(0)->text().startsWith(QStringLiteral("5, ")));
    EXPECT_FALSE(page->UploadButton().isEnabled()) << "offline";
    EXPECT_FALSE(page->EditSlaveButton().isEnabled());
    Select(page->AddedList(), {5});
    EXPECT_TRUE(page->EditSlaveButton().isEnabled());

    // A node removed from the network stays in the scan list until the user removes it.
    network.DeleteDevice(5);
    EXPECT_EQ(Captions(page->AddedList()), QStringList{"5, Removed from Configuration"});
    Select(page->AddedList(), {5});
    EXPECT_FALSE(page->EditSlaveButton().isEnabled()) << "nothing to configure";
    page->RemoveSelected();
    EXPECT_EQ(page->AddedList().count(), 0);
    EXPECT_FALSE(cfg().IsInScanList(5));
}

TEST_F(ScanListFormTest, AddingSeveralNodesShowsOneDialogAndGivesAllTheSameSettings)
{
    // Saved is set and NotSynchronized cleared first, so the two checks after the add show that
    // adding nodes flipped both flags.
    cfg().Saved = true;
    cfg().NotSynchronized = false;
    int dialogs = 0;
    // AnswerNextDialog counts each TIOConfigForm it answers in dialogs and presses the button with
    // this caption; a count of 1 after adding two nodes proves both shared one dialog.
    AnswerNextDialog<TIOConfigForm>(dialogs, QStringLiteral("&Ok"));
    Select(page->AvailableList(), {7, 9});
    page->AddSelected();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(cfg().IsInScanList(7));
    EXPECT_TRUE(cfg().IsInScanList(9));
    const TScanListEntry& block = cfg().ScanList[cfg().FindEntryByMacId(7) - 1];
    const TScanListEntry& sensor = cfg().ScanList[cfg().FindEntryByMacId(9) - 1];
    // Connection flags and sizes come from the single dialog and so match across both nodes, while
    // the identity keys below stay per node.
    EXPECT_EQ(block.ConnectionFlags, sensor.ConnectionFlags);
    EXPECT_EQ(block.PollRxSize, sensor.PollRxSize);
    EXPECT_EQ(block.StrobeRxSize, sensor.StrobeRxSize);
    EXPECT_EQ(sensor.ProductCodeKey, 305) << "each node keeps its own identity keys";
    EXPECT_EQ(block.ProductCodeKey, 101);
    // Three rows: the drive from SetUp plus the block at 7 and the sensor at 9.
    EXPECT_EQ(page->AddedList().count(), 3);
    EXPECT_FALSE(cfg().Saved);
    EXPECT_TRUE(cfg().NotSynchronized);
    // "Automap on add" placed the new nodes' data in the tables.
    EXPECT_GT(sensor.InputMap[0].BitLength + block.InputMap[0].BitLength, 0);

    // Cancel adds nothing.
    AnswerNextDialog<TIOConfigForm>(dialogs, QStringLiteral("C&ancel"));
    page->AddAll();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(page->AddedList().count(), 3);

    // RemoveAll also takes out the drive that SetUp placed, leaving the list and the configuration
    // empty.
    page->RemoveAll();
    EXPECT_EQ(page->AddedList().count(), 0);
    EXPECT_FALSE(cfg().IsInScanList(5));
}

TEST_F(ScanListFormTest, ANodeOfAnotherScannerIsAddedWithSharedInputs)
{
    // A second scanner at MAC ID 1 whose own scan list polls the sensor at 9, so 9 becomes a node
    // already held by another scanner.
    TDeviceNetDevice* second = network.AddDevice(1, 1313, 12, 100, 1, QString());
    TScanListEntry& owned = second->ScannerConfig->ScanList[0];
    owned.MacId = 9, owned.Active = 1, owned.ConnectionFlags = ScanListPolled;
    owned.PollRxSize = owned.PollTxSize = 2;

    cfg().SharedInputs = false;
    // RefreshScanner follows each direct change to the configuration so the page's lists are
    // rebuilt from it.
    page->RefreshScanner();
    EXPECT_FALSE(Captions(page->AvailableList()).join(u'|').contains(QStringLiteral("9, ")))
        << "a scanner that cannot share inputs is not offered the node";

    cfg().SharedInputs = true;
    page->RefreshScanner();
    // The available list writes "Shared Inputs" and the added list "Shared inputs"; each check
    // uses the casing of its own list.
    EXPECT_TRUE(Captions(page->AvailableList())
                    .contains(QStringLiteral("9, Line sensor ( Shared Inputs )")));
    int dialogs = 0;
    // The callback runs on the open dialog before Ok is pressed: the node is offered with
    // SharedInputs set and both transmit sizes at 0.
    AnswerNextDialog<TIOConfigForm>(dialogs, QStringLiteral("&Ok"), [](TIOConfigForm& dialog) {
        EXPECT_TRUE(dialog.Values().SharedInputs);
        EXPECT_EQ(dialog.Values().PollTxSize, 0);
        EXPECT_EQ(dialog.Values().CosTxSize, 0);
    });
    Select(page->AvailableList(), {9});
    page->AddSelected();
    ASSERT_EQ(dialogs, 1);
    const TScanListEntry& entry = cfg().ScanList[cfg().FindEntryByMacId(9) - 1];
    EXPECT_TRUE(cfg().HasSharedInputs(9));
    EXPECT_EQ(entry.PollTxSize, 0);
    EXPECT_TRUE(
        Captions(page->AddedList()).contains(QStringLiteral("9, Line sensor ( Shared inputs )")));
}

TEST_F(ScanListFormTest, SettingsBoxesWriteTheConfiguration)
{
    cfg().Saved = true;
    // Values go in through the spin boxes, so these checks cover each box's write-back; 300 is
    // stored as its low byte, 300 − 256 = 44, while 65535 fits the packet-rate field whole.
    page->TransmitRetriesBox().setValue(300);
    page->InterscanDelayBox().setValue(20);
    page->BackgroundPollRatioBox().setValue(10000);
    page->ExpectedPacketRateBox().setValue(65535);
    EXPECT_EQ(cfg().TransmitRetries, 44) << "one byte of 300";
    EXPECT_EQ(cfg().InterscanDelay, 20);
    EXPECT_EQ(cfg().BackgroundPollRatio, 10000);
    EXPECT_EQ(cfg().ExpectedPacketRate, 65535);
    EXPECT_FALSE(cfg().Saved);
    EXPECT_EQ(page->BackgroundPollRatioBox().maximum(), 10000);
}

TEST_F(ScanListFormTest, ScanRateQuestionGuardsDownloadAndSave)
{
    // Each case sets the expected packet rate to 75 and an interscan delay; the question comes
    // only when the delay exceeds three packet intervals, 3 × 75 = 225, and some node exchanges
    // data: 300 asks, 225 does not, and 300 with no I/O node does not.
    struct Case {
        const char* name;
        int interscanDelay;
        bool withIo;
        bool asked;
    } const cases[] = {
        {"delay over three packet intervals with I/O", 300, true, true},
        {"delay of three packet intervals", 225, true, false},
        {"no node exchanges data", 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.withIo) {
            // The drive's entry is removed and not restored inside the loop, so this case must
            // stay last.
            cfg().RemoveEntriesOfMacId(5);
        }
        page->ExpectedPacketRateBox().setValue(75);
        page->InterscanDelayBox().setValue(c.interscanDelay);
        page->RefreshScanner();
        int asked = 0;
        // Only asking cases queue an answer; "No" makes ScanRateAccepted return false, and a case
        // that does not ask must return true with the counter left at 0.
        if (c.asked) {
            AnswerNextDialog<TScanRateEPRCheckForm>(asked, QStringLiteral("No"));
        }
        EXPECT_EQ(page->ScanRateAccepted(), !c.asked);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
    }

    // Saving the device file asks first; "No" saves nothing.
    page->InterscanDelayBox().setValue(300);
    // The last case removed the drive, so its polled entry is written back by hand to give the
    // save some I/O to warn about at the 300 delay.
    TScanListEntry& drive = cfg().ScanList[cfg().FindEntryByMacId(5) - 1];
    drive.MacId = 5, drive.Active = 1, drive.ConnectionFlags = ScanListPolled, drive.PollRxSize = 4;
    // A full device window is built over the same network and scanner; its own scan list page is
    // refreshed so it sees the restored entry.
    TDeviceNetDeviceGuiform window(&network, scanner(), QIcon(), nullptr);
    window.ScanListPage()->RefreshScanner();
    int asked = 0;
    AnswerNextDialog<TScanRateEPRCheckForm>(asked, QStringLiteral("No"));
    // With "No" the save stops before any file name is requested, which the empty file-request
    // list of the prompt shows.
    window.SaveToFile();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(prompt.fileRequests().isEmpty());
}

TEST_F(ScanListFormTest, DownloadAsksFirstWhenTheCheckFindsErrors)
{
    // A download opens its progress window first; offline it ends at once and the window waits
    // for the event loop to delete it, so it still shows whether the download began.
    const auto downloadBegan = [this] {
        // The progress form is searched among the page's children; sending the deferred deletes
        // afterwards destroys it so the next case starts with none.
        const bool began = !page->findChildren<TScannerProgressform*>().isEmpty();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return began;
    };
    // The expected opening of the question for a drive polled with 6 receive bytes; it is compared
    // by prefix only.
    const QString driveError = QStringLiteral(
        "The scan list check found 1 error(s):\n\nNode 5: poll connection with Rx 6 bytes");
    // Receive size 4 passes the check and 6 fails; a rate of 11 fails only at 125 kbit/s, so the
    // last case sets another rate in the check window and the download goes ahead unasked.
    struct Case {
        const char* name;
        int driveRxSize;
        int expectedPacketRate;
        int checkWindowRate;  // 0: the check window is closed
        std::optional<PromptButton> answer;
        QString question;
        bool downloads;
    } const cases[] = {
        {"no errors", 4, 75, 0, {}, {}, true},
        {"an error, No", 6, 75, 0, PromptButton::No, driveError, false},
        {"an error, Yes", 6, 75, 0, PromptButton::Yes, driveError, true},
        // A worst-case scan of 11.5 ms outlasts the expected packet rate at 125 kbit/s only.
        {"too slow at 125 kbit/s", 4, 11, 0, PromptButton::No,
         QStringLiteral("The scan list check found 1 error(s):\n\nThe expected packet rate"),
         false},
        {"fast enough at the window's rate", 4, 11, 500, {}, {}, true},
    };
    // All cases share one page and run in order; each sets the drive size and the packet rate
    // afresh, and the check window opened by the last case stays open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg().ScanList[cfg().FindEntryByMacId(5) - 1].PollRxSize = uint8_t(c.driveRxSize);
        page->ExpectedPacketRateBox().setValue(c.expectedPacketRate);
        if (c.checkWindowRate != 0) {
            page->OpenCheck();
            page->CheckWindow()->SetRateFromScanner(c.checkWindowRate);
        }
        if (c.answer) {
            // The answer is queued before the download so the scripted prompt presses it when the
            // question comes.
            prompt.queueButton(*c.answer);
        }
        // The number of questions already asked is used as the start index into the prompt texts,
        // so only this case's messages are filtered.
        const qsizetype asked = prompt.questions().size();
        page->DownloadScanList();
        // Offline, a download that begins also tells that there is no driver: not asked here.
        const QStringList texts = prompt.texts().mid(asked).filter(
            QRegularExpression(QStringLiteral("^The scan list check")));
        // A case without an expected question must see none; otherwise exactly one, opening with
        // the expected findings and closing with the download question.
        if (c.question.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts[0].startsWith(c.question)) << texts[0].toStdString();
            EXPECT_TRUE(texts[0].endsWith(QStringLiteral("\n\nDownload anyway?")));
        }
        EXPECT_EQ(downloadBegan(), c.downloads);
    }
}

TEST_F(ScanListFormTest, CheckWindowFollowsThePageAndLeadsToTheNodesIoDialog)
{
    cfg().ScanList[cfg().FindEntryByMacId(5) - 1].PollRxSize = 6;  // more than the drive sends
    page->RefreshScanner();
    // A second click on Check keeps the same window rather than opening another.
    page->CheckButton().click();
    TScanListCheckForm* window = page->CheckWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    page->CheckButton().click();
    EXPECT_EQ(page->CheckWindow(), window);

    // An edit on the page shows in the window at once.
    const double scanMs = window->Check().Judged().ScanMsBest;
    // Raising the interscan delay by 20 raises the best-case scan time by exactly 20, so the
    // window recomputes on every edit and the delay adds one for one.
    page->InterscanDelayBox().setValue(page->InterscanDelayBox().value() + 20);
    EXPECT_NEAR(window->Check().Judged().ScanMsBest, scanMs + 20, 1e-6);

    // The drive's finding opens the drive's I/O configuration, as a double click on it does.
    QTreeWidget& findings = window->FindingsList();
    QTreeWidgetItem* driveFinding = nullptr;
    // The finding whose second column reads "5" is the drive's; if several matched, the last one
    // would be kept.
    for (int row = 0; row < findings.topLevelItemCount(); ++row) {
        if (findings.topLevelItem(row)->text(1) == QStringLiteral("5")) {
            driveFinding = findings.topLevelItem(row);
        }
    }
    ASSERT_NE(driveFinding, nullptr);
    int answered = 0;
    int shownRxSize = 0;
    // Cancel leaves the entry unchanged; the callback records the poll receive size shown, and 6
    // proves the dialog opened on the drive's entry.
    AnswerNextDialog<TIOConfigForm>(
        answered, QStringLiteral("C&ancel"),
        [&](TIOConfigForm& dialog) { shownRxSize = dialog.Values().PollRxSize; });
    // The signal is emitted directly, with column 2, just as a real double click would emit it.
    Q_EMIT findings.itemDoubleClicked(driveFinding, 2);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(shownRxSize, 6);
}

TEST_F(ScanListFormTest, Screenshot)
{
    cfg().SharedInputs = true;
    // The block at 7 is given a 1-byte polled entry flagged for shared inputs, so the picture
    // shows a shared-input row beside the drive.
    TScanListEntry& block = cfg().ScanList[cfg().FindEntryByMacId(7) - 1];
    block.MacId = 7, block.Active = 1, block.ConnectionFlags = ScanListPolled;
    block.PollRxSize = block.PollTxSize = 1, block.EntryFlags = ScanListSharedInputs;
    page->RefreshScanner();
    // A fixed size keeps the saved screenshots the same from run to run.
    page->resize(560, 420);
    page->show();
    SaveScreenshot(*page, QStringLiteral("scan-list-page"));
}

TEST(KeyMismatchForm, ShowsBothSidesAndAnswersWithItsButtonsScreenshot)
{
    // Entry keys and device values differ only in the product code, 305 against 306; grid row 2
    // shows that row's name with both values.
    TKeyMismatch mismatch;
    mismatch.MacId = 12;
    mismatch.NodeName = QStringLiteral("Flow Sensor FS-200 with display");
    mismatch.EntryKeys[0] = 1313, mismatch.EntryKeys[1] = 6, mismatch.EntryKeys[2] = 305;
    mismatch.DeviceValues[0] = 1313, mismatch.DeviceValues[1] = 6, mismatch.DeviceValues[2] = 306;
    TKeyMismatchForm form(mismatch);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Verification mismatched"));
    EXPECT_EQ(form.Grid().item(2, 0)->text(), QStringLiteral("Product Code"));
    EXPECT_EQ(form.Grid().item(2, 1)->text(), QStringLiteral("305"));
    EXPECT_EQ(form.Grid().item(2, 2)->text(), QStringLiteral("306"));
    // The form is shown only for the screenshot and hidden before the modal Ask calls below.
    form.show();
    SaveScreenshot(form, QStringLiteral("key-mismatch-dialog"));
    form.hide();

    const struct {
        const char* press;
        KeyMismatchChoice choice;
    } answers[] = {{"Update", KeyMismatchChoice::Update},
                   {"Remove", KeyMismatchChoice::Remove},
                   {"Ignore", KeyMismatchChoice::Ignore}};
    // Each press must return its own choice, and Ask must show exactly one dialog per call.
    for (const auto& answer : answers) {
        int shown = 0;
        AnswerNextDialog<TKeyMismatchForm>(shown, QString::fromLatin1(answer.press));
        EXPECT_EQ(TKeyMismatchForm::Ask(mismatch, nullptr), answer.choice) << answer.press;
        EXPECT_EQ(shown, 1);
    }
}

}  // namespace
}  // namespace corvix
