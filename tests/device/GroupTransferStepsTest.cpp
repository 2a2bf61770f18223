// The group transfer as a step machine, against a scripted channel and a clock moved by hand:
// the order of its requests, what ends a run and its time limits, without a driver or a wait.
#include "base/ScriptedPrompt.h"
#include "device/DeviceFixtures.h"
#include "device/ParameterGroupTransfer.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::DeviceFromRaw;
using corvix::test::ErrorReply;
using corvix::test::ManualStepClock;
using corvix::test::NoReply;
using corvix::test::ParamEntry;
using corvix::test::ScriptedAnswer;
using corvix::test::ScriptedChannel;
using corvix::test::SuccessReply;
using corvix::test::WaitFor;

namespace {

// The message the run is expected to put to the prompt when a parameter's request gets no reply.
const QString NotAvailable =
    QStringLiteral("The requested module was not available on the network");

class GroupTransferStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        // Parameter 2 gets the descriptor 0x0010, which the download case below expects to be
        // skipped as read-only; the upload case still reads all three.
        device = DeviceFromRaw("[ParamClass] MaxInst = 3; Descriptor = 0x0004;\n[Params]\n" +
                               ParamEntry(1) + ParamEntry(2, "0x0010") + ParamEntry(3));
        // The transfer is built on the fixture's device, scripted channel and hand-moved clock, so
        // no real time passes unless a test calls Advance.
        run = std::make_unique<TParameterGroupTransfer>(device.get(), &channel, clock);
        // Every finished signal is recorded, so a test can check that a run ends exactly once and
        // whether it completed.
        QObject::connect(run.get(), &TParameterGroupTransfer::finished,
                         [this](bool completed) { finished.append(completed); });
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    // Lets queued replies arrive; the clock does not move.
    void settle()
    {
        // The condition never holds, so this always spends its whole 20 ms letting queued events
        // and replies be delivered.
        WaitFor([] { return false; }, 20);
    }

    ScriptedPrompt prompt;
    ManualStepClock clock;
    ScriptedChannel channel{clock};
    std::unique_ptr<TDeviceNetDevice> device;
    std::unique_ptr<TParameterGroupTransfer> run;
    QList<bool> finished;
};

// Every read answered with the parameter's number as its value.
ScriptedAnswer AnswerWithInstance(const ChannelRequest& request)
{
    // The eleventh character of the request's path text is taken as a digit and its numeric value
    // sent back as a one-byte value, with no delay; this reads as intended only while that
    // character is a single digit.
    return {SuccessReply(request.service, QByteArray(1, request.pathText.at(10) - '0')), 0};
}

TEST_F(GroupTransferStepsTest, RequestsGoOutOneAtATimeInGroupOrder)
{
    struct Case {
        const char* name;
        bool upload;
        QStringList sent;
    } const cases[] = {
        {"upload reads all",
         true,
         {"0E 20 0F 25 01 00 30 01 @5", "0E 20 0F 25 02 00 30 01 @5",
          "0E 20 0F 25 03 00 30 01 @5"}},
        {"download skips read-only and saves",
         false,
         {"10 20 0F 25 01 00 30 01 @5", "10 20 0F 25 03 00 30 01 @5", "16 20 0F 24 00 30 00 @5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forget clears what was sent before, so the indexes and the expected list refer only to
        // this case's requests.
        channel.Forget();
        finished.clear();
        // Nothing further goes out while a reply is awaited.
        c.upload ? run->UploadAll(0) : run->DownloadAll(0);
        settle();
        // One request is out and unanswered, so the run must not have sent the next one yet.
        ASSERT_EQ(channel.sent.size(), 1);
        channel.respond = AnswerWithInstance;
        // The first request is answered by hand with the service code of the case's kind; from
        // here on the respond callback answers each new request at once.
        channel.Answer(0, SuccessReply(c.upload ? 0x0E : 0x10, QByteArray(1, 1)));
        ASSERT_TRUE(WaitFor([&] { return !run->Running(); }));
        // Clearing the callback before the settle makes any extra request after the end stay
        // unanswered, so it would show up in the comparison of sent requests.
        channel.respond = nullptr;
        settle();
        EXPECT_EQ(channel.sent, c.sent);
        EXPECT_EQ(finished, QList<bool>{true});
        // The run must let go of the clock when it ends, or the clock would keep holders after
        // every run.
        EXPECT_EQ(clock.Holders(), 0);  // the clock ticks only while a run is on
    }
}

TEST_F(GroupTransferStepsTest, WhatEndsARun)
{
    using Act = std::function<void(TParameterGroupTransfer&, ScriptedChannel&)>;
    struct Case {
        const char* name;
        // What the network does with the second request.
        std::optional<ChannelReply> second;
        // The delay before the scripted second reply arrives, measured on the hand-moved clock.
        qint64 secondDelayMs;
        Act meanwhile;
        qint64 clockMovesMs;
        // How many requests must have gone out by the time the run ends.
        int sent;
        bool completed;
        QStringList told;
    } const cases[] = {
        {"a slow reply inside the limit", SuccessReply(0x0E), 9000, nullptr, 9000, 3, true, {}},
        {"no reply within ten seconds", std::nullopt, 0, nullptr, 10010, 2, false, {NotAvailable}},
        {"the driver reports no reply", NoReply(), 0, nullptr, 0, 2, false, {NotAvailable}},
        {"stop while waiting",
         std::nullopt,
         0,
         [](TParameterGroupTransfer& stopped, ScriptedChannel&) { stopped.Stop(); },
         0,
         2,
         false,
         {}},
        {"the network goes offline",
         std::nullopt,
         0,
         [](TParameterGroupTransfer&, ScriptedChannel& network) { network.open = false; },
         10,
         2,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt local;
        UserPrompt::setCurrent(&local);
        // Each case builds its own device, clock, channel and run, so timers or replies left over
        // from one case cannot reach the next.
        auto owned = DeviceFromRaw("[ParamClass] MaxInst = 3; Descriptor = 0;\n[Params]\n" +
                                   ParamEntry(1) + ParamEntry(2) + ParamEntry(3));
        ManualStepClock ownClock;
        ScriptedChannel ownChannel(ownClock);
        TParameterGroupTransfer ownRun(owned.get(), &ownChannel, ownClock);
        QList<bool> ended;
        QObject::connect(&ownRun, &TParameterGroupTransfer::finished,
                         [&](bool completed) { ended.append(completed); });
        // Only the second request gets the case's scripted answer; the first and any third are
        // answered with the parameter's number.
        ownChannel.respond = [&](const ChannelRequest& request) {
            if (ownChannel.sent.size() == 2) {
                // A std::nullopt reply leaves the request unanswered, so the run must end through
                // the clock, Stop or the network going offline.
                return ScriptedAnswer{c.second, c.secondDelayMs};
            }
            return AnswerWithInstance(request);
        };
        ownRun.UploadAll(0);
        // Waiting for the second request makes sure the action and the clock move below apply
        // while that request is outstanding.
        WaitFor([&] { return ownChannel.sent.size() >= 2; }, 1000);
        if (c.meanwhile) {
            c.meanwhile(ownRun, ownChannel);
        }
        // Moving the clock 9000 ms delivers the slow reply inside the limit, so a third request
        // follows; 10010 ms passes the ten-second limit with nothing delivered, and the run ends
        // after two requests.
        ownClock.Advance(c.clockMovesMs);
        WaitFor([&] { return !ownRun.Running(); }, 1000);
        EXPECT_EQ(ownChannel.sent.size(), c.sent);
        EXPECT_EQ(ended, QList<bool>{c.completed});
        // Only a missing reply puts the not-available message to the user; stopping or going
        // offline ends the run silently.
        EXPECT_EQ(local.texts(), c.told);
        // The fixture's prompt is restored, because the local prompt is destroyed at the end of
        // each pass.
        UserPrompt::setCurrent(&prompt);
    }
}

TEST_F(GroupTransferStepsTest, ErrorQuestionAnswersSteerTheRun)
{
    struct Case {
        const char* name;
        QList<PromptButton> answers;
        int sent;
        int questions;
        bool completed;
    } const cases[] = {
        {"retry asks for the same parameter again",
         {PromptButton::Retry, PromptButton::Ignore, PromptButton::Ignore, PromptButton::Ignore},
         4,
         4,
         true},
        {"ignore all asks once for the run", {PromptButton::IgnoreAll}, 3, 1, true},
        {"cancel ends the run", {PromptButton::Cancel}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt local;
        UserPrompt::setCurrent(&local);
        // The buttons are used in order, one for each error question the run asks.
        for (PromptButton answer : c.answers) local.queueButton(answer);
        channel.Forget();
        finished.clear();
        // Every request is refused, so each read ends in an error question.
        channel.respond = [](const ChannelRequest&) { return ScriptedAnswer{ErrorReply(0x14), 0}; };
        run->UploadAll(0);
        ASSERT_TRUE(WaitFor([&] { return !run->Running(); }));
        // Retry sends parameter 1 again, giving 4 requests and 4 questions (the retry, then Ignore
        // for parameters 1 to 3); IgnoreAll asks once and reads the other two without asking;
        // Cancel stops after the first request.
        EXPECT_EQ(channel.sent.size(), c.sent);
        EXPECT_EQ(local.texts().size(), c.questions);
        EXPECT_EQ(finished, QList<bool>{c.completed});
        // Afterwards no parameter keeps the error question switched off, so IgnoreAll affects only
        // the run it was chosen in.
        for (const auto& parameter : device->Parameters()) {
            EXPECT_FALSE(parameter->SuppressErrorDialog());
        }
        UserPrompt::setCurrent(&prompt);
    }
}

TEST_F(GroupTransferStepsTest, ARunWaitsForARequestLeftUnderWay)
{
    TDevParameterClass* first = device->ParameterAt(0, 0);
    // The single read stays outstanding because the channel has no respond callback yet.
    run->UploadOne(first);  // a single read, not answered yet
    run->UploadAll(0);
    settle();
    // The group run holds back its own first request until the single read is answered.
    EXPECT_EQ(channel.sent.size(), 1);  // nothing more until the first read is answered
    channel.respond = AnswerWithInstance;
    channel.Answer(0, SuccessReply(0x0E, QByteArray(1, 9)));
    ASSERT_TRUE(WaitFor([&] { return !run->Running(); }));
    // Four requests in all: the single read and then the group's three.
    EXPECT_EQ(channel.sent.size(), 4);
    EXPECT_EQ(finished, QList<bool>{true});
    // The single read set the value to 9, and the group's later read of parameter 1 brought back
    // 1, so the run's reads really came after the single read's reply.
    EXPECT_EQ(first->DataType().Value(), QStringLiteral("1"));
}

}  // namespace
