// The request channel over a real driver library (the scripted test driver): what a sender gets
// back, that a dropped handle makes its reply harmless, and that reply ports do not pile up.
#include "base/ScriptedPrompt.h"
#include "base/SharedLibrary.h"
#include "network/DeviceNetWork.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::WaitFor;

namespace {

const QString TestDriver =
    QStringLiteral(CORVIX_TEST_DRIVER_DIR "/ScriptedTestDriver") + SharedLibrary::fileMask().mid(1);

// Node 5 answers a read of its vendor ID; a read of attribute 2 is never answered.
const QString Script = QStringLiteral("reply|5|14|20 01 24 01 30 01|1|142|2105");

class RequestChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        network.ReleasePauseMs = 0;
        network.DriverFile = TestDriver;
        network.DriverConfig = Script;
        // The chooser returns 0 whatever list of drivers it is offered.
        network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
        ASSERT_TRUE(WaitFor([&] { return network.IsOnline(); }));
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    RequestHandle read(int attribute, std::function<void(const ChannelReply&)> handler)
    {
        // Tag 7 to node 5 with service 0x0E; the attribute is appended as a single character, so
        // only attributes 0 to 9 can be formed.
        return network.Channel().Send(
            {7, 5, QByteArray("20 01 24 01 30 0") + char('0' + attribute), 0x0E, {}},
            std::move(handler));
    }

    ScriptedPrompt prompt;
    TDeviceNetWork network;
};

TEST_F(RequestChannelTest, TheReplyReachesItsSenderFromTheEventLoop)
{
    std::optional<ChannelReply> reply;
    // Stays true only while Send runs, so the handler can show that it was not called from inside
    // Send.
    bool insideSend = true;
    RequestHandle handle = read(1, [&](const ChannelReply& answer) {
        EXPECT_FALSE(insideSend);
        reply = answer;
    });
    insideSend = false;
    EXPECT_TRUE(handle.Pending());
    ASSERT_TRUE(WaitFor([&] { return reply.has_value(); }));
    EXPECT_FALSE(handle.Pending());
    EXPECT_EQ(reply->tag, 7u);
    EXPECT_EQ(reply->transferStatus, CORVIX_TRANSFER_SUCCESS);
    // The reply service is 0x0E with its high bit set.
    EXPECT_EQ(reply->service, 0x8E);
    EXPECT_EQ(reply->data, QByteArray::fromHex("2105"));
}

TEST_F(RequestChannelTest, ADroppedOrCancelledHandleMakesTheReplyHarmless)
{
    int called = 0;
    {
        // The handle is destroyed before the reply can arrive.
        RequestHandle dropped = read(1, [&](const ChannelReply&) { ++called; });
    }
    RequestHandle cancelled = read(1, [&](const ChannelReply&) { ++called; });
    cancelled.Cancel();
    bool answered = false;
    RequestHandle kept = read(1, [&](const ChannelReply&) { answered = true; });
    // The kept request is answered, so the channel is still working; neither earlier handler ran.
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    EXPECT_EQ(called, 0);
}

TEST_F(RequestChannelTest, ReplyPortsServeAgainOnceAnsweredOrTheirSessionEnded)
{
    auto channel = dynamic_cast<DriverRequestChannel*>(&network.Channel());
    ASSERT_NE(channel, nullptr);
    // Unanswered requests hold their ports until the session ends.
    std::vector<RequestHandle> unanswered;
    // Attribute 2 is never answered, so these five requests keep their reply ports.
    for (int i = 0; i < 5; ++i) {
        unanswered.push_back(read(2, [](const ChannelReply&) {}));
    }
    for (int round = 0; round < 50; ++round) {
        bool answered = false;
        RequestHandle handle = read(1, [&](const ChannelReply&) { answered = true; });
        ASSERT_TRUE(WaitFor([&] { return answered; }));
    }
    // Fifty answered requests made one after another must reuse ports rather than take a new one
    // each; ten spare ports are allowed.
    EXPECT_LE(channel->PortCount(), 5 + 10);
    const int ports = channel->PortCount();

    // Ending the session frees the ports held by the unanswered requests. The requests afterwards
    // must reuse them, leaving the count where it was.
    network.ReleaseDriver();
    network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
    ASSERT_TRUE(WaitFor([&] { return network.IsOnline(); }));
    for (int round = 0; round < 20; ++round) {
        bool answered = false;
        RequestHandle handle = read(1, [&](const ChannelReply&) { answered = true; });
        ASSERT_TRUE(WaitFor([&] { return answered; }));
    }
    EXPECT_EQ(channel->PortCount(), ports);
}

TEST_F(RequestChannelTest, WithoutADriverNothingIsSentAndTheUserIsTold)
{
    network.ReleaseDriver();
    int called = 0;
    const RequestHandle handle = read(1, [&](const ChannelReply&) { ++called; });
    // The request is never sent, so nothing is pending and the handler never runs.
    EXPECT_FALSE(handle.Pending());
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("DLL not found..."));
    EXPECT_FALSE(network.Channel().Usable());
}

}  // namespace
