// Replies that come after their sender is gone: a parameter, a device changing its MAC ID and a
// group transfer destroyed with requests out must never be called back (AddressSanitizer
// watches the calls that must not happen).
#include "base/ScriptedPrompt.h"
#include "device/DeviceFixtures.h"
#include "device/DeviceOwner.h"
#include "device/ParameterGroupTransfer.h"
#include "eds/EdsNormaliser.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::DeviceFromRaw;
using corvix::test::ManualStepClock;
using corvix::test::ParamEntry;
using corvix::test::ScriptedChannel;
using corvix::test::SuccessReply;
using corvix::test::WaitFor;

namespace {

// A document of one device, online through the scripted channel.
class OneDeviceOwner : public TDeviceOwner {
public:
    explicit OneDeviceOwner(ScriptedChannel& channel) : channel_(channel) {}
    RequestChannel& Channel() override { return channel_; }
    bool IsOnline() const override { return true; }
    TDeviceNetDevice* DeviceAt(int) const override { return nullptr; }
    void DeviceMoved() override { ++moves; }
    void MarkModified() override {}
    void DeviceEdited() override {}

    int moves = 0;

private:
    ScriptedChannel& channel_;
};

TEST(LateReply, ReachesNothingThatIsGone)
{
    ScriptedPrompt prompt;
    UserPrompt::setCurrent(&prompt);
    ManualStepClock clock;
    ScriptedChannel channel(clock);
    OneDeviceOwner owner(channel);
    {
        auto gone = TDeviceNetDevice::CreateFromEds(
            &owner, QStringLiteral("test.eds"),
            NormaliseEdsText("[ParamClass] MaxInst = 2; Descriptor = 0;\n[Params]\n" +
                             ParamEntry(1) + ParamEntry(2)),
            5);
        TParameterGroupTransfer run(gone.get(), &channel, clock);
        run.UploadAll(0);                                            // request 0
        gone->ParameterAt(0, 1)->ReadFromDevice(nullptr, &channel);  // request 1
        gone->ChangeMacId(nullptr, 7);                               // request 2
        ASSERT_EQ(channel.sent.size(), 3);
        run.Abandon();
    }
    for (int i = 0; i < 3; ++i) {
        channel.Answer(i, SuccessReply(i == 2 ? 0x10 : 0x0E, QByteArray(1, 1)));
    }
    WaitFor([] { return false; }, 20);
    EXPECT_EQ(owner.moves, 0);
    EXPECT_TRUE(prompt.texts().isEmpty());
    UserPrompt::setCurrent(nullptr);
}

}  // namespace
