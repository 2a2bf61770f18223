// The Node Commissioning window offscreen, with a driver stand-in that records what the window
// sends and answers the way the window's reply entry point is called by a driver.
#include "nodesetup/CNodeCommissioningDlg.h"
#include "nodesetup/NodeStatusText.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

using corvix::nodesetup::CNodeCommissioningDlg;
using corvix::nodesetup::NodeGeneralStatusText;
using corvix::test::WaitFor;

namespace {

// One call of the recording request function. The path and data are copied out of the caller's
// buffers so they outlive the call. reply keeps the callback the window passed, so Answer can call
// it later as a driver would.
struct SentRequest {
    CorvixDriverHandle handle;
    uint32_t tag;
    uint8_t macId;
    QByteArray path;
    uint8_t service;
    QByteArray data;
    CorvixReplyCallback reply;
};

// A function-local static shared by every test in the binary; SetUp empties it so each test starts
// at request 0.
QList<SentRequest>& Sent()
{
    static QList<SentRequest> sent;
    return sent;
}

// Has the signature of the driver's request export, so the window can be given it in place of a
// driver. It only records the call and returns 0, leaving every answer to the test.
uint8_t CORVIX_STDCALL RecordingNetWorkRequest(CorvixDriverHandle handle, uint32_t tag,
                                               uint8_t macId, const char* pathText, uint8_t service,
                                               uint32_t dataLength, const uint8_t* data,
                                               CorvixReplyCallback reply)
{
    Sent().append({handle, tag, macId, QByteArray(pathText), service,
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(dataLength)), reply});
    return 0;
}

class NodeCommissioningDlgTest : public ::testing::Test {
protected:
    // Without clearing, requests from an earlier test would shift the indices, such as Sent()[2],
    // that these tests check.
    void SetUp() override { Sent().clear(); }

    // A window for MAC ID 5 of driver session 7; netWorkRequest null for a driver without it.
    std::unique_ptr<CNodeCommissioningDlg> Open(
        CorvixNetWorkRequestFn netWorkRequest = &RecordingNetWorkRequest, int timeLimitMs = 5000)
    {
        auto window =
            std::make_unique<CNodeCommissioningDlg>(7, netWorkRequest, 5, nullptr, timeLimitMs);
        // By the time Open returns, the two reads have been sent, as the first test checks right
        // after opening.
        window->OnInitDialog();
        window->show();
        return window;
    }
    // The driver answers the request with this tag through the callback it was given.
    static void Answer(uint32_t tag, uint8_t status, uint8_t service, const QByteArray& data)
    {
        // Finds the callback recorded with that tag and calls it synchronously, so the window's
        // state can be checked on the next line. A tag that was never sent fails the test.
        for (const SentRequest& request : Sent())
            if (request.tag == tag)
                return request.reply(tag, status, service, uint32_t(data.size()),
                                     reinterpret_cast<const uint8_t*>(data.constData()));
        FAIL() << "no request with tag " << tag;
    }
    static QString Text(CNodeCommissioningDlg& window, const char* label)
    {
        return window.findChild<QLabel*>(QString::fromLatin1(label))->text();
    }
    static QPushButton* Button(CNodeCommissioningDlg& window, const char* name)
    {
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static void Choose(CNodeCommissioningDlg& window, const QString& rate)
    {
        auto* box = window.findChild<QComboBox*>(QStringLiteral("NewDataRate"));
        box->setCurrentIndex(box->findText(rate));
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice.
        // The test emits it itself so the window reacts as it would to a pick.
        Q_EMIT box->activated(box->currentIndex());
    }
    // A node at 5 that runs at 500 kbit/s has answered both reads.
    static void AnswerReads()
    {
        // A tag holds the operation in its high byte and the MAC ID in its low byte: 0x105 is the
        // address read for MAC ID 5, and 0x205 is the data-rate read. 0x8E is the read service
        // 0x0E with 0x80 set, and rate value 2 shows as 500 kbps.
        Answer(0x105, 1, 0x8E, QByteArray(1, 5));
        Answer(0x205, 1, 0x8E, QByteArray(1, 2));
    }
};

TEST_F(NodeCommissioningDlgTest, OpeningReadsTheNodeAndShowsItsSettings)
{
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Node Commissioning"));
    // Both reads go out at once, before any answer has arrived.
    ASSERT_EQ(Sent().size(), 2);
    for (const SentRequest& request : Sent()) {
        EXPECT_EQ(request.handle, 7u);
        EXPECT_EQ(request.macId, 5);
        EXPECT_EQ(request.service, 0x0E);
        EXPECT_TRUE(request.data.isEmpty());
        // Every request names the window class's static reply entry as the function a driver calls
        // back through.
        EXPECT_EQ(request.reply, &CNodeCommissioningDlg::ReplyEntry);
    }
    EXPECT_EQ(Sent()[0].tag, 0x105u);
    // The two reads differ only in the last path element: 30 01 for the address and 30 02 for the
    // data rate.
    EXPECT_EQ(Sent()[0].path, QByteArray("20 03 24 01 30 01"));
    EXPECT_EQ(Sent()[1].tag, 0x205u);
    EXPECT_EQ(Sent()[1].path, QByteArray("20 03 24 01 30 02"));

    AnswerReads();
    EXPECT_EQ(Text(*window, "CurrentAddress"), QStringLiteral("5"));
    EXPECT_EQ(Text(*window, "CurrentDataRate"), QStringLiteral("500 kbps"));
    EXPECT_EQ(window->findChild<QSpinBox*>(QStringLiteral("NewAddress"))->value(), 5);
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("NewDataRate"))->currentText(),
              QStringLiteral("500 kbps"));
    EXPECT_FALSE(Button(*window, "AddressApply")->isEnabled());
    EXPECT_FALSE(Button(*window, "DataRateApply")->isEnabled());
}

TEST_F(NodeCommissioningDlgTest, ApplyingWritesAndShowsTheOutcome)
{
    auto window = Open();
    // Typing before the node has answered offers nothing to apply.
    window->findChild<QSpinBox*>(QStringLiteral("NewAddress"))->setValue(9);
    EXPECT_FALSE(Button(*window, "AddressApply")->isEnabled());
    AnswerReads();

    // The read reply set the spin box back to 5, so setting 9 again is a real change and enables
    // Apply.
    window->findChild<QSpinBox*>(QStringLiteral("NewAddress"))->setValue(9);
    ASSERT_TRUE(Button(*window, "AddressApply")->isEnabled());
    Button(*window, "AddressApply")->click();
    ASSERT_EQ(Sent().size(), 3);
    EXPECT_EQ(Sent()[2].tag, 0x305u);
    EXPECT_EQ(Sent()[2].service, 0x10);
    // The write carries the new address as its single data byte; service 0x10 writes where 0x0E
    // reads.
    EXPECT_EQ(Sent()[2].data, QByteArray(1, 9));
    // One write at a time: the button waits for the node's answer.
    EXPECT_FALSE(Button(*window, "AddressApply")->isEnabled());
    Answer(0x305, 1, 0x90, {});
    EXPECT_EQ(Text(*window, "Messages"), QStringLiteral("Success"));
    // The 0x90 reply has no data, so the 9 shown comes from the value the window sent.
    EXPECT_EQ(Text(*window, "CurrentAddress"), QStringLiteral("9"));
    EXPECT_FALSE(Button(*window, "AddressApply")->isEnabled());

    // Picking the rate the node already runs at offers nothing; only 250 kbps differs from its 500
    // kbps.
    Choose(*window, QStringLiteral("500 kbps"));
    EXPECT_FALSE(Button(*window, "DataRateApply")->isEnabled());
    Choose(*window, QStringLiteral("250 kbps"));
    ASSERT_TRUE(Button(*window, "DataRateApply")->isEnabled());
    Button(*window, "DataRateApply")->click();
    ASSERT_EQ(Sent().size(), 4);
    EXPECT_EQ(Sent()[3].tag, 0x405u);  // still the MAC ID the window was opened for
    EXPECT_EQ(Sent()[3].path, QByteArray("20 03 24 01 30 02"));
    // 250 kbps goes out as value 1, as DataRateValue maps it.
    EXPECT_EQ(Sent()[3].data, QByteArray(1, 1));
    // Sending a write clears the earlier Success message.
    EXPECT_TRUE(Text(*window, "Messages").isEmpty());
    // 0x94 is the error reply, and its first data byte 0x0E picks the message. The rate stays at
    // 500 kbps and Apply is offered again.
    Answer(0x405, 1, 0x94, QByteArray(1, 0x0E));
    EXPECT_EQ(Text(*window, "Messages"), NodeGeneralStatusText(0x0E));
    EXPECT_EQ(Text(*window, "CurrentDataRate"), QStringLiteral("500 kbps"));
    EXPECT_TRUE(Button(*window, "DataRateApply")->isEnabled());
}

TEST_F(NodeCommissioningDlgTest, OnlyMacIdsAreTakenAndSent)
{
    auto window = Open();
    AnswerReads();
    auto* address = window->findChild<QSpinBox*>(QStringLiteral("NewAddress"));
    QLineEdit* edit = address->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("64"));
    // The spin box refuses the 4 because 64 is outside its range, leaving 6.
    EXPECT_EQ(address->text(), QStringLiteral("6"));
    EXPECT_TRUE(Button(*window, "AddressApply")->isEnabled());

    // An empty field is no address: the user is told, and nothing goes out.
    edit->clear();
    int prompts = 0;
    // The message box is modal, so click() blocks in its event loop. This zero-time timer runs
    // inside that loop, checks the prompt and closes the box. Without a box, prompts stays 0 and
    // the check below fails.
    QTimer::singleShot(0, [&prompts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++prompts;
            EXPECT_EQ(box->text(), QStringLiteral("Please enter an integer."));
            box->accept();
        }
    });
    Button(*window, "AddressApply")->click();
    EXPECT_EQ(prompts, 1);
    // Still only the two reads: the empty entry sent no write.
    EXPECT_EQ(Sent().size(), 2);
}

TEST_F(NodeCommissioningDlgTest, ASilentNodeEndsWithAMessageAndItsLateReplyIsDropped)
{
    // A 50 ms time limit lets the unanswered reads run out quickly; the wait ends once neither tag
    // is awaited.
    auto window = Open(&RecordingNetWorkRequest, 50);
    ASSERT_TRUE(WaitFor([&] { return !window->Waiting(0x105) && !window->Waiting(0x205); }));
    EXPECT_EQ(Text(*window, "Messages"), QStringLiteral("Device timed out"));
    AnswerReads();
    // Answers that arrive after the timeout are dropped: the address keeps its start value 0 and
    // the rate stays empty.
    EXPECT_EQ(Text(*window, "CurrentAddress"), QStringLiteral("0"));
    EXPECT_TRUE(Text(*window, "CurrentDataRate").isEmpty());
}

TEST_F(NodeCommissioningDlgTest, WithoutTheDriversRequestExportNothingIsSentOrApplied)
{
    // A null request function is what a driver without the export gives. Nothing is sent, and
    // since no read ever answers, neither Apply button is enabled.
    auto window = Open(nullptr);
    EXPECT_TRUE(Sent().isEmpty());
    window->findChild<QSpinBox*>(QStringLiteral("NewAddress"))->setValue(9);
    Choose(*window, QStringLiteral("250 kbps"));
    EXPECT_FALSE(Button(*window, "AddressApply")->isEnabled());
    EXPECT_FALSE(Button(*window, "DataRateApply")->isEnabled());
    EXPECT_EQ(Text(*window, "CurrentAddress"), QStringLiteral("0"));
}

TEST_F(NodeCommissioningDlgTest, AReplyAfterTheWindowClosedReachesNothing)
{
    // The first window is destroyed while its two reads are unanswered; answering them through the
    // recorded callback must not reach it.
    Open().reset();
    AnswerReads();  // would touch a destroyed window
    auto window = Open();
    // Answer picks the first recorded 0x105, which came from the destroyed window. Both windows
    // share the same static entry and tag, and the test checks that the reply still reaches the
    // open window.
    Answer(0x105, 1, 0x8E, QByteArray(1, 5));
    EXPECT_EQ(Text(*window, "CurrentAddress"), QStringLiteral("5"));
}

TEST_F(NodeCommissioningDlgTest, RefusedWriteScreenshot)
{
    auto window = Open();
    AnswerReads();
    window->findChild<QSpinBox*>(QStringLiteral("NewAddress"))->setValue(12);
    Button(*window, "AddressApply")->click();
    // The longest explanation of a refusal there is: the picture shows whether it fits.
    Answer(0x305, 1, 0x94, QByteArray(1, 0x20));
    // SaveScreenshot does nothing unless a picture folder is set, so the check below runs in every
    // build.
    corvix::test::SaveScreenshot(*window, QStringLiteral("node-commissioning"));
    EXPECT_EQ(Text(*window, "Messages"), NodeGeneralStatusText(0x20));
}

}  // namespace
