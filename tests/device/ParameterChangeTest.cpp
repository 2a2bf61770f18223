// What a parameter tells the page about an entry of the user: whether it lies within the limits
// (and the limits to name when not), and whether the change still waits to be written.
#include "base/ScriptedPrompt.h"
#include "device/DeviceFixtures.h"
#include "support/LocaleGuard.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::DeviceFromRaw;
using corvix::test::ErrorReply;
using corvix::test::LocaleGuard;
using corvix::test::ManualStepClock;
using corvix::test::ParamEntry;
using corvix::test::ScriptedChannel;
using corvix::test::SuccessReply;
using corvix::test::WaitFor;

namespace {

// Splits a pipe-separated entry into the field list that the parameter constructor takes.
QByteArrayList fieldsOf(const char* entry)
{
    return QByteArray(entry).split('|');
}

TEST(ParameterLimits, EntriesOutsideTheLimitsAreNamedWithTheLimits)
{
    // Makes the point the decimal separator while the guard lives, so typed texts such as "300.1"
    // and the shown limits do not depend on the machine's locale.
    LocaleGuard guard(LocaleGuard::point());
    const struct {
        const char* name;
        const char* entry;
        const char* typed;
        bool taken;
        const char* allowed;
    } cases[] = {
        {"scaled within", "0|||0x0044|0xC7|2|Speed|Hz||0|30000|0|1|10|||||||1", "300.0", true,
         "Allowed: 0.0 .. 300.0 Hz"},
        {"scaled above", "0|||0x0044|0xC7|2|Speed|Hz||0|30000|0|1|10|||||||1", "300.1", false,
         "Allowed: 0.0 .. 300.0 Hz"},
        {"the value it already has", "0|||0|0xC6|1|Level|||0|10|4", "4", true, "Allowed: 0 .. 10"},
        {"below the minimum", "0|||0|0xC3|2|Offset|mm||-5|5|0", "-6", false, "Allowed: -5 .. 5 mm"},
        {"real above", "0|||0|0xCA|4|Gain|||0.5|2.5|1.5", "2.75", false, "Allowed: 0.5 .. 2.5"},
        {"string too long", "0|||0|0xDA|8|Name|||0|3|", "abcd", false,
         "Allowed: 0 .. 3 characters"},
        {"string that fits", "0|||0|0xDA|8|Name|||0|3|", "abc", true, "Allowed: 0 .. 3 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDevParameterClass parameter(fieldsOf(c.entry), {}, 1);
        const QString before = parameter.DataType().Value();
        // TakesUserText only checks the text; it is not expected to store it.
        EXPECT_EQ(parameter.TakesUserText(QString::fromUtf8(c.typed)), c.taken);
        // Asking changes nothing.
        EXPECT_EQ(parameter.DataType().Value(), before);
        // The allowed text is the same whether or not the entry was taken.
        EXPECT_EQ(parameter.AllowedText(), QString::fromUtf8(c.allowed));
    }
}

class ParameterChangeTest : public ::testing::Test {
protected:
    void SetUp() override { UserPrompt::setCurrent(&prompt); }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    void settle()
    {
        WaitFor([] { return false; }, 20);
    }

    ScriptedPrompt prompt;
    ManualStepClock clock;
    ScriptedChannel channel{clock};
};

TEST_F(ParameterChangeTest, ATypedValueWaitsToBeWrittenUntilTheDeviceHasIt)
{
    // What happens after the user's entry, before the pending-write state is read.
    enum class Then { Nothing, LoadFromFile, WriteSent, WriteConfirmed, WriteFailed, ReadBack };
    const struct {
        const char* name;
        const char* typed;
        Then then;
        bool notWritten;
    } cases[] = {
        {"typed", "7", Then::Nothing, true},
        {"typed out of range", "11", Then::Nothing, false},
        {"loaded from a file", nullptr, Then::LoadFromFile, false},
        {"write under way", "7", Then::WriteSent, true},
        {"write confirmed", "7", Then::WriteConfirmed, false},
        {"write refused by the device", "7", Then::WriteFailed, true},
        {"read back from the device", "7", Then::ReadBack, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forget clears earlier requests, so index 0 is this case's read or write.
        channel.Forget();
        auto device =
            DeviceFromRaw("[ParamClass] MaxInst = 1; Descriptor = 0;\n[Params]\n" + ParamEntry(1));
        TDevParameterClass& parameter = *device->ParameterAt(0, 0);
        // Keeps a refused write from putting an error question to the prompt, which has no buttons
        // queued.
        parameter.SetSuppressErrorDialog(true);
        if (c.typed) {
            // An out-of-range text such as "11" is not taken, so nothing waits to be written; a
            // value set straight on the data type, as loading from a file does, does not count as
            // a change either.
            parameter.SetFromUserText(QString::fromLatin1(c.typed));
        }
        switch (c.then) {
            case Then::Nothing:
                break;
            case Then::LoadFromFile:
                parameter.DataType().SetValue(QStringLiteral("9"));
                break;
            case Then::WriteSent:
            case Then::WriteConfirmed:
            case Then::WriteFailed:
                parameter.WriteToDevice(nullptr, &channel);
                ASSERT_EQ(channel.sent.size(), 1);
                // Only a confirmed write clears the pending state; an unanswered or refused write
                // keeps it.
                if (c.then == Then::WriteConfirmed) channel.Answer(0, SuccessReply(0x10));
                if (c.then == Then::WriteFailed) channel.Answer(0, ErrorReply(0x09));
                break;
            case Then::ReadBack:
                parameter.ReadFromDevice(nullptr, &channel);
                ASSERT_EQ(channel.sent.size(), 1);
                // A value read from the device replaces the typed one, and nothing is left waiting
                // to be written.
                channel.Answer(0, SuccessReply(0x0E, QByteArray(1, 3)));
                break;
        }
        // Lets the answered reply reach the parameter before its state is checked.
        settle();
        EXPECT_EQ(parameter.ChangedNotWritten(), c.notWritten);
    }
}

}  // namespace
