// The program's scan-list transfer against the simulated scanner's objects, in process: the
// requests go straight to the simulated node, without a driver. The program and the simulator
// encode scan-list records each with their own code, so a round trip shows a mistake either
// one makes.
#include "SimFixtures.h"
#include "base/ScriptedPrompt.h"
#include "core/NetworkDescription.h"
#include "link/RequestPathText.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListTransfer.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <CorvixDriverContract.h>

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::sim;
using corvix::test::ManualStepClock;
using corvix::test::ScriptedAnswer;
using corvix::test::ScriptedChannel;
using corvix::test::WaitFor;

namespace {

// A scan-list transfer whose channel hands every request to the node at the request's MAC ID.
class SimulatedScannerLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        network =
            LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")).network;
        channel.respond = [this](const ChannelRequest& request) {
            const RequestPath path = ParsePathText(QString::fromLatin1(request.pathText));
            const CipReply reply = network.node(std::uint8_t(request.macId))
                                       ->handle({request.service, path.classId, path.instance,
                                                 path.attribute, request.data});
            return ScriptedAnswer{
                ChannelReply{0, CORVIX_TRANSFER_SUCCESS, reply.service, reply.data}, 0};
        };
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    // Runs one transfer between cfg and the demo scanner at MAC ID 0 to its end.
    bool transfer(TDevScannerCfgClass& cfg, bool upload)
    {
        TScanListTransfer run(cfg, &channel, clock);
        bool completed = false;
        QObject::connect(&run, &TScanListTransfer::finished, [&](bool done) { completed = done; });
        const bool started =
            upload ? run.UploadScanList(0, nullptr) : run.DownloadScanList(0, nullptr);
        return started && WaitFor([&] { return !run.Running(); }) && completed;
    }

    ScriptedPrompt prompt;
    SimNetwork network;
    ManualStepClock clock;
    ScriptedChannel channel{clock};
};

TEST_F(SimulatedScannerLink, UploadFromTheDemoScanner)
{
    TDevScannerCfgClass cfg(nullptr, {});
    ASSERT_TRUE(transfer(cfg, true));
    EXPECT_TRUE(prompt.texts().isEmpty());

    const TScanListEntry& drive = cfg.ScanList[5];
    EXPECT_TRUE(cfg.IsInScanList(5));
    EXPECT_EQ(drive.ConnectionFlags, ScanListPolled);
    EXPECT_EQ(drive.PollRxSize, 4);
    EXPECT_EQ(drive.PollTxSize, 4);
    EXPECT_EQ(drive.VendorKey, 1313);
    EXPECT_EQ(drive.InputMap[0], (TScanListIoMap{1, 0, 0, 0, 32, 32}));
    const TScanListEntry& block = cfg.ScanList[7];
    EXPECT_EQ(block.PollRxSize, 1);
    EXPECT_EQ(block.OutputMap[0], (TScanListIoMap{1, 0, 0, 0, 8, 64}));
    for (int mac = 0; mac < 64; ++mac) {
        EXPECT_EQ(cfg.IsInScanList(mac), mac == 5 || mac == 7) << mac;
        EXPECT_EQ(cfg.ScanList[mac].MacId, mac);
    }
    EXPECT_EQ(cfg.ExpectedPacketRate, 75);
    EXPECT_EQ(cfg.TransmitRetries, 1);
}

TEST_F(SimulatedScannerLink, WhatIsDownloadedIsUploadedAgain)
{
    TDevScannerCfgClass sent(nullptr, {});
    for (int i = 0; i < 64; ++i) {
        TScanListEntry& e = sent.ScanList[i];
        e.Active = uint8_t(i % 2);
        e.CarriedByteA = uint8_t(i + 1);
        e.VendorKey = uint16_t(0x0101 * i);
        e.ConnectionFlags = uint8_t(i % 3 == 0 ? 0x16 : 0x22);
        e.PollRxSize = uint8_t(i);
        e.CosTxSize = uint8_t(64 - i);
        e.InputMap[i % 4] = {1, uint8_t(i % 2), uint16_t(0xA000 + i), 0x5A, 16, uint16_t(16 * i)};
        e.HeartbeatTime = uint16_t(1000 + i);
        e.EntryFlags = uint8_t(i % 2);
        e.CarriedByteE = 0xEE;
    }
    sent.ExpectedPacketRate = 120;
    sent.InterscanDelay = 7;
    sent.BackgroundPollRatio = 4;
    sent.TransmitRetries = 3;
    ASSERT_TRUE(transfer(sent, false));
    EXPECT_TRUE(prompt.texts().isEmpty());

    TDevScannerCfgClass read(nullptr, {});
    ASSERT_TRUE(transfer(read, true));
    for (int i = 0; i < 64; ++i) {
        TScanListEntry expected = sent.ScanList[i];
        expected.EntryFlags |= 0xC0;  // as a configuration tool writes it
        EXPECT_EQ(read.ScanList[i], expected) << "entry " << i + 1;
    }
    EXPECT_EQ(read.ExpectedPacketRate, 120);
    EXPECT_EQ(read.InterscanDelay, 7);
    EXPECT_EQ(read.BackgroundPollRatio, 4);
    EXPECT_EQ(read.TransmitRetries, 3);
}

TEST_F(SimulatedScannerLink, AScannerInRunModeRefusesTheDownload)
{
    network.node(0)->scanner->runMode = true;
    const auto before = network.node(0)->scanner->scanList;
    TDevScannerCfgClass cfg(nullptr, {});
    cfg.ScanList[3].PollRxSize = 2;
    EXPECT_FALSE(transfer(cfg, false));
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral("Unable to download scanlist - Scanner is in Run Mode")});
    EXPECT_TRUE(cfg.TransferError);
    EXPECT_EQ(network.node(0)->scanner->scanList, before);
}

}  // namespace
