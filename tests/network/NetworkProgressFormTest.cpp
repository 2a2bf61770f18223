// The transfer progress window over a network-wide upload that a scripted channel serves: what
// it shows, what its Cancel does, and that it goes when the transfer ends.
#include "NetworkFixtures.h"
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkTransfer.h"
#include "network/ui/NetworkProgressForm.h"
#include "support/Screenshot.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace corvix;
using namespace corvix::test;

namespace {

// A sensor without parameters at MAC ID 3 and the drive at 5, whose first parameter read is
// never answered: the window shows the second device under way.
class NetworkProgressFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        network.AddDevice(3, 1313, 6, 305, 1, QString());
        network.AddDevice(5, 1313, 2, 202, 3, QString());
        QObject::connect(&transfer, &TNetworkTransfer::progressOpened,
                         [this] { form = new TNetworkProgressForm(transfer); });
        ASSERT_TRUE(transfer.UploadNetwork());
        ASSERT_TRUE(form);
        form->show();
        ASSERT_TRUE(WaitFor([&] { return channel.sent.size() == 1; }));
    }
    void TearDown() override
    {
        delete form;
        UserPrompt::setCurrent(nullptr);
    }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    TDeviceNetWork network{library.path()};
    ManualStepClock clock;
    ScriptedChannel channel{clock};
    TNetworkTransfer transfer{network, channel, clock};
    QPointer<TNetworkProgressForm> form;
};

TEST_F(NetworkProgressFormTest, ShowsTheDeviceUnderWayAndItsParameterStep)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Scanlist Upload/Download progress"));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->CancelButton().text(), QStringLiteral("C&ancel"));
    EXPECT_EQ(form->Label1().text(), QStringLiteral("Processing node: 5"));
    EXPECT_EQ(form->ProgressBar1().maximum(), 2);
    EXPECT_EQ(form->ProgressBar1().value(), 1);
    EXPECT_EQ(
        form->Label2().text(),
        QStringLiteral("Reading parameter: 1/%1").arg(network.DeviceAt(5)->ParameterCount(0)));
    EXPECT_EQ(form->ProgressBar2().maximum(), network.DeviceAt(5)->ParameterCount(0));
    EXPECT_EQ(form->ProgressBar2().value(), 1);
}

TEST_F(NetworkProgressFormTest, CancelCancelsTheTransferAndFreesTheWindow)
{
    // Clicked from the event loop, as a person clicks.
    QTimer::singleShot(0, &form->CancelButton(), &QPushButton::click);
    EXPECT_TRUE(WaitFor([&] { return !form && transfer.TransferIdle(); }));
    EXPECT_TRUE(transfer.TransferCancelled());
    EXPECT_EQ(channel.sent.size(), 1);
}

TEST_F(NetworkProgressFormTest, TheEndOfTheTransferClosesTheWindow)
{
    channel.open = false;  // offline: the run stops at its next check
    clock.Advance(20);
    EXPECT_TRUE(WaitFor([&] { return !form && transfer.TransferIdle(); }));
    EXPECT_FALSE(transfer.TransferCancelled());
}

TEST_F(NetworkProgressFormTest, UploadUnderWayScreenshot)
{
    SaveScreenshot(*form, QStringLiteral("network-transfer-progress"));
}

}  // namespace
