// Reading the data rate a scanner runs at from its DeviceNet object: the codes a node may answer,
// and a node that answers with anything else or not at all.
#include "scanner/DataRateRead.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvix {
namespace {

TEST(DataRateRead, CodesAndRepliesOfTheNode)
{
    using test::ErrorReply;
    using test::SuccessReply;
    const struct {
        const char* name;
        std::optional<ChannelReply> reply;  // nothing: the node stays silent
        bool completed;
        int rateKbit;
    } cases[] = {
        {"125", SuccessReply(0x0E, QByteArray(1, '\0')), true, 125},
        {"250", SuccessReply(0x0E, QByteArray(1, '\1')), true, 250},
        {"500", SuccessReply(0x0E, QByteArray(1, '\2')), true, 500},
        {"unknown code", SuccessReply(0x0E, QByteArray(1, '\3')), true, 0},
        {"two bytes", SuccessReply(0x0E, QByteArray(2, '\1')), true, 0},
        {"error reply", ErrorReply(0x14), false, 0},
        {"silent node", std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualStepClock clock;
        test::ScriptedChannel channel(clock);
        channel.respond = [&](const ChannelRequest&) { return test::ScriptedAnswer{c.reply, 0}; };
        TDataRateRead read(&channel, clock);
        std::optional<bool> ended;
        QObject::connect(&read, &TDataRateRead::finished,
                         [&](bool completed) { ended = completed; });
        ASSERT_TRUE(read.Read(4));
        if (!c.reply) {
            clock.Advance(TDataRateRead::ReplyTimeLimitMs + 10);
        }
        ASSERT_TRUE(test::WaitFor([&] { return ended.has_value(); }));
        EXPECT_EQ(channel.sent, QStringList{QStringLiteral("0E 20 03 24 01 30 02 @4")});
        EXPECT_EQ(*ended, c.completed);
        EXPECT_EQ(read.RateKbit(), c.rateKbit);
    }
}

}  // namespace
}  // namespace corvix
