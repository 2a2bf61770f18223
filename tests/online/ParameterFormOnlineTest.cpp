// The parameter page online, end to end through the real serial driver library and the
// simulated adapter: the upload offered on entering, the progress window and what ends a group
// transfer, the pictures of single transfers, and the download offered on leaving.
#include "base/ScriptedPrompt.h"
#include "core/PtyFrontEnd.h"
#include "device/ParameterFormFixture.h"
#include "device/ui/ParameterForm.h"
#include "device/ui/ParameterProgressDialog.h"
#include "device/ui/ParameterTableModel.h"
#include "network/DeviceNetWork.h"
#include "online/SimulatedSerialLine.h"
#include "support/SimulatedNodes.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace corvix;
using namespace corvix::sim;
using corvix::test::DownloadQuestion;
using corvix::test::IdentityNode;
using corvix::test::OnlineThroughSerialDriverTest;
using corvix::test::UnsignedParameter;
using corvix::test::UploadQuestion;
using corvix::test::WaitFor;
using Column = TParameterTableModel::Column;

namespace {

// The node behind the page's test device: USINTs P1..P3 hold 5, 1 (of 0..2) and 7, P3 read-only;
// the UINT P4 holds 8.
SimNode Node()
{
    // The node is given MAC ID 5, and the download test reads it back at that ID; the read-only
    // flag on index 2 is what keeps P3 out of every write further down.
    SimNode node = IdentityNode(5);
    node.parameters.parameters = {UnsignedParameter(1, 5, 10), UnsignedParameter(2, 1, 2),
                                  UnsignedParameter(3, 7, 10), UnsignedParameter(4, 8, 100, 2)};
    node.parameters.parameters[2].readOnly = true;
    return node;
}

// Each test opens the page once per case through open(), and the fixture's requests list and
// onRequest hook let a test act at the moment a given request reaches the simulated adapter.
class ParameterFormOnlineTest : public OnlineThroughSerialDriverTest {
protected:
    QList<SimNode> Nodes() const override { return {Node()}; }
    void TearDown() override
    {
        // The tab widget owns the page, and the page was built on the fixture's network, so the
        // window is destroyed before the base class tears the network and driver down.
        window.reset();
        OnlineThroughSerialDriverTest::TearDown();
    }

    // The page as the first of two pages of a device window on the screen, once the question
    // on entering has been answered. The device asks for a save after a download.
    void open(PromptButton answerOnEntry)
    {
        // Each open() adds a new device rather than replacing the last one, so a device from an
        // earlier case stays alive while the driver may still hold its request.
        devices.push_back(corvix::test::ParameterPageDevice("0x0004"));
        device = devices.back().get();
        window = std::make_unique<QTabWidget>();
        // The form is created with new; addTab hands it to the tab widget, which deletes it when
        // window is reset.
        form = new TParameterForm(&network, device);
        window->addTab(form, TParameterForm::Caption());
        // This second tab gives the tests a page to switch to without hiding the device window.
        window->addTab(new QWidget, QStringLiteral("&EDS"));
        QObject::connect(form, &TParameterForm::idleChanged,
                         [this](bool idle) { idleChanges.append(idle); });
        window->resize(500, 480);
        // The answer is queued before show() because showing the page is what asks the upload
        // question.
        asked.queueButton(answerOnEntry);
        window->show();
        // The list must hold exactly one upload question, so asking twice also fails here.
        ASSERT_TRUE(WaitFor([&] { return asked.texts() == QStringList{UploadQuestion}; }));
        // With No the page is idle almost at once; with Yes this waits until the whole group
        // upload has ended.
        ASSERT_TRUE(WaitFor([&] { return form->Idle(); }));
    }
    QString value(int row) const
    {
        return form->Model().index(row, Column::ValueColumn).data().toString();
    }
    bool settled(int row) const
    {
        // Rows are gray while their value is unsettled, and the tests wait on this to know a reply
        // has reached the parameter.
        return device->ParameterAt(0, row)->GetStateColour() != StateColour::Gray;
    }
    void click(const QModelIndex& index)
    {
        QWidget* viewport = form->Grid().viewport();
        // The cell centre in viewport coordinates is where the view expects a mouse position for
        // hit testing.
        const QPoint at = form->Grid().visualRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Both press and release are sent because an item view reports a click only on the release
        // that ends a press on the same cell.
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &release);
    }

    // Devices outlive their pages: a stopped run leaves its last request with the driver.
    std::vector<std::unique_ptr<TDeviceNetDevice>> devices;
    TDeviceNetDevice* device = nullptr;
    std::unique_ptr<QTabWidget> window;
    TParameterForm* form = nullptr;
    QList<bool> idleChanges;
};

TEST_F(ParameterFormOnlineTest, EnteringUploadsTheGroupWhenTheUserAgrees)
{
    struct During {
        bool idle;
        bool uploadEnabled;
        bool progressModal;
        QString progressText;
    };
    QList<During> during;
    // The adapter runs this hook once per request, so each snapshot shows the page while a
    // transfer is under way.
    onRequest = [&] {
        const TParameteprogressdialog* progress = form->ProgressDialog();
        during.append(During{form->Idle(), form->ParameterUploadButton().isEnabled(),
                             progress && QApplication::activeModalWidget() == progress,
                             progress ? progress->Label1().text() : QString()});
    };
    open(PromptButton::Yes);

    // The group is read in parameter order, one Get request per parameter, and the read-only P3 is
    // read like the others.
    EXPECT_EQ(requests, (QStringList{"0E/1", "0E/2", "0E/3", "0E/4"}));
    ASSERT_EQ(during.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(during[i].idle);
        EXPECT_FALSE(during[i].uploadEnabled);
        EXPECT_TRUE(during[i].progressModal);
        // The progress label counts from 1, so the first request shows 1/4 and the last 4/4.
        EXPECT_EQ(during[i].progressText,
                  QStringLiteral("Processing parameter request %1/4").arg(i + 1));
    }
    EXPECT_EQ(value(0), QStringLiteral("5 Hz"));
    EXPECT_EQ(value(1), QStringLiteral("Slow "));
    EXPECT_EQ(value(3), QStringLiteral("8 s"));
    // A run of four requests makes exactly one change to busy and one back to idle, not one pair
    // per request.
    EXPECT_EQ(idleChanges, (QList<bool>{false, true}));
    EXPECT_EQ(form->ProgressDialog(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form->ParameterUploadButton().isEnabled());
    // Every value is as the device has it: leaving asks nothing.
    EXPECT_FALSE(form->SameAsNetWork());
    EXPECT_EQ(asked.texts(), QStringList{UploadQuestion});
}

TEST_F(ParameterFormOnlineTest, CancelOrHidingTheWindowEndsTheRunButAnotherPageDoesNot)
{
    // Cancelling or hiding the window stops the run after its first request, while switching tabs
    // lets all four reads finish.
    const struct {
        const char* name;
        std::function<void()> onFirstRequest;
        QStringList requests;
    } cases[] = {
        {"cancel in the progress window",
         [this] { form->ProgressDialog()->Button1().click(); },
         {"0E/1"}},
        {"device window hidden", [this] { window->hide(); }, {"0E/1"}},
        {"another page of the device window",
         [this] { window->setCurrentIndex(1); },
         {"0E/1", "0E/2", "0E/3", "0E/4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(PromptButton::No);
        // The requests from open() are cleared so that only the button's run is compared.
        requests.clear();
        idleChanges.clear();
        onRequest = [&] {
            // The action fires while the first request is in flight, so its reply is still
            // received after the run has been told to end.
            if (requests.size() == 1) c.onFirstRequest();
        };
        form->ParameterUploadButton().click();
        // Ending a run can wait for the reply that is under way, so the limit here is a generous
        // 20 seconds.
        ASSERT_TRUE(WaitFor([&] { return form->Idle(); }, 20000));
        onRequest = nullptr;

        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(idleChanges, (QList<bool>{false, true}));
        EXPECT_EQ(form->ProgressDialog(), nullptr);
        EXPECT_TRUE(form->ParameterUploadButton().isEnabled());
        // The reply under way when the run ended is still shown.
        EXPECT_TRUE(WaitFor([&] { return settled(0); }));
        EXPECT_EQ(value(0), QStringLiteral("5 Hz"));
    }
}

TEST_F(ParameterFormOnlineTest, PicturesReadOrWriteOneParameter)
{
    open(PromptButton::No);
    const struct {
        const char* name;
        int row;
        Column column;
        bool keyboard;  // moved onto the picture with the arrow key instead of a click
        QStringList requests;
    } cases[] = {
        {"upload", 0, Column::UploadColumn, false, {"0E/1"}},
        {"download, then the save the device asks for",
         3,
         Column::DownloadColumn,
         false,
         {"10/4", "16/0"}},
        {"upload of a read-only value", 2, Column::UploadColumn, false, {"0E/3"}},
        {"no download of a read-only value", 2, Column::DownloadColumn, false, {}},
        {"upload chosen with the keyboard", 1, Column::UploadColumn, true, {"0E/2"}},
    };
    // The row 3 value is changed before the loop so that the download case writes 42 and not the 8
    // the node holds.
    device->ParameterAt(0, 3)->SetFromUserText(QStringLiteral("42"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        if (c.keyboard) {
            form->Grid().setFocus();
            // The current cell is put one column to the left of the picture, so a single Right key
            // press lands on it.
            form->Grid().selectionModel()->setCurrentIndex(form->Model().index(c.row, c.column - 1),
                                                           QItemSelectionModel::NoUpdate);
            requests.clear();  // the value cell starts nothing
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(&form->Grid(), &right);
        } else {
            click(form->Model().index(c.row, c.column));
        }
        // The wait's result is ignored because the read-only download case sends nothing; the
        // expectation that follows checks the list either way.
        WaitFor([&] { return requests.size() >= c.requests.size() && settled(c.row); }, 3000);
        EXPECT_EQ(requests, c.requests);
    }
    EXPECT_EQ(value(0), QStringLiteral("5 Hz"));
    // The UINT 42 reaches the node as two bytes, low byte first: 0x2A, then 0x00.
    EXPECT_EQ(simulated.node(5)->parameters.find(4)->value, QByteArray("\x2A\x00", 2));
    EXPECT_EQ(asked.texts(), QStringList{UploadQuestion});
}

TEST_F(ParameterFormOnlineTest, LeavingDownloadsTheGroupWhenTheUserAgrees)
{
    open(PromptButton::No);
    // Changing P1 from 5 to 7 makes the page differ from the device, which is what makes leaving
    // ask about a download.
    device->ParameterAt(0, 0)->SetFromUserText(QStringLiteral("7"));
    asked.queueButton(PromptButton::Yes);
    // Asking whether the page matches the network is what puts the download question to the user.
    EXPECT_FALSE(form->SameAsNetWork());
    EXPECT_EQ(asked.texts(), (QStringList{UploadQuestion, DownloadQuestion}));
    WaitFor([&] { return requests.size() >= 4; }, 3000);
    // Only P1, P2 and P4 are written, since the read-only P3 is skipped, and the save the device
    // asks for follows them.
    EXPECT_EQ(requests, (QStringList{"10/1", "10/2", "10/4", "16/0"}));
    // P1 is a USINT, so the node holds a single byte with the value 7.
    EXPECT_EQ(simulated.node(5)->parameters.find(1)->value, QByteArray(1, 7));
}

}  // namespace
