// The Quick Connect upload and download as step machines, against scripted nodes on a scripted
// channel and a clock moved by hand: the requests in their order with their ids and data, what
// the replies change, what ends a run and what the user is told.
#include "base/ScriptedPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "device/DeviceOwner.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/QuickConnectTransfer.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace corvix;
using corvix::test::ErrorReply;
using corvix::test::ManualStepClock;
using corvix::test::NoReply;
using corvix::test::ScriptedAnswer;
using corvix::test::ScriptedChannel;
using corvix::test::SuccessReply;
using corvix::test::WaitFor;

namespace {

const QString UnknownError = QStringLiteral("Unknown Download Error!");
const QString RunMode =
    QStringLiteral("Unable to enable Quick Connect in scanner - Scanner is in Run Mode");

// A network document without driver: its devices and a scripted channel.
class ScriptedNetwork final : public TDeviceOwner {
public:
    explicit ScriptedNetwork(ManualStepClock& clock) : channel(clock) {}

    RequestChannel& Channel() override { return channel; }
    bool IsOnline() const override { return channel.open; }
    TDeviceNetDevice* DeviceAt(int macId) const override
    {
        for (const auto& device : devices) {
            if (device->MacId == macId) return device.get();
        }
        return nullptr;
    }
    void DeviceMoved() override {}
    void MarkModified() override { ++modified; }
    void DeviceEdited() override {}

    // A device; support is its "DNetQC" value, a scanner gets a configuration with Quick
    // Connect.
    TDeviceNetDevice& add(int macId, int64_t support, bool scanner = false)
    {
        auto device =
            TDeviceNetDevice::CreateWithoutEds(this, macId, 1313, scanner ? 12 : 2, 100 + macId, 1);
        device->QuickConnectSupport = support;
        if (scanner) {
            device->ScannerConfig = std::make_unique<TDevScannerCfgClass>(device.get(), "");
            device->ScannerConfig->QuickConnectSupported = true;
        }
        devices.push_back(std::move(device));
        return *devices.back();
    }

    ScriptedChannel channel;
    std::vector<std::unique_ptr<TDeviceNetDevice>> devices;
    int modified = 0;
};

// The nodes on the wire: each answers as a device does (a Quick Connect attribute only where it
// has one; scanners keep 64 flags), unless the case answers a request (by its id) its own way.
struct ScriptedNodes {
    std::array<std::optional<bool>, 64> quickConnect{};  // nothing: no such attribute
    std::array<bool, 64> scannerFlags{};
    std::function<std::optional<ScriptedAnswer>(uint32_t tag)> special;
    QList<ChannelRequest> requests;

    ScriptedAnswer answer(const ChannelRequest& request)
    {
        requests.append(request);
        if (special) {
            if (std::optional<ScriptedAnswer> own = special(request.tag)) return *own;
        }
        const std::optional<bool> setting = quickConnect[request.macId];
        if (request.pathText == "20 01 24 01 30 01") {
            return {SuccessReply(request.service, QByteArray::fromHex("2105")), 0};
        }
        if (request.pathText.endsWith("30 0A") && !setting) {
            return {ErrorReply(0x14), 0};
        }
        if (request.service != CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE) {
            return {SuccessReply(request.service), 0};
        }
        const bool value = request.pathText.startsWith("20 91")
                               ? scannerFlags[request.pathText.mid(9, 2).toInt(nullptr, 16) - 1]
                               : *setting;
        return {SuccessReply(request.service, QByteArray(1, value ? '\1' : '\0')), 0};
    }
    QList<uint32_t> tags() const { return corvix::test::Tags(requests); }
};

// What a notify window sees: every message with the transfer's progress as it stood.
class NotifyWindow : public QObject {
public:
    explicit NotifyWindow(const TQuickConnectTransfer*& transfer) : transfer_(transfer) {}

    struct Seen {
        int message;
        qintptr requestId;
        int progress;
    };
    QList<Seen> seen;

protected:
    bool event(QEvent* event) override
    {
        if (const WindowMessage* message = AsWindowMessage(event)) {
            seen.append({message->id(), message->lParam(), transfer_->Progress()});
            return true;
        }
        return QObject::event(event);
    }

private:
    const TQuickConnectTransfer*& transfer_;
};

// Lets the replies and messages already queued arrive; the clock does not move.
void HandleQueuedEvents()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
}

QList<uint32_t> Ids(uint8_t kind, int macId, int count = 1)
{
    QList<uint32_t> ids;
    for (int i = 0; i < count; ++i) ids.append(QuickConnectRequestId(kind, macId));
    return ids;
}

QList<uint32_t> FlagReadIds(int scannerMac)
{
    QList<uint32_t> ids;
    for (int node = 1; node <= 64; ++node) {
        ids.append(QuickConnectRequestId(uint8_t(ScannerFlagReadKind + node - 1), scannerMac));
    }
    return ids;
}

// The network of the edge case: a scanner with Quick Connect at MAC ID 0 (the scanner itself
// has no Quick Connect attribute), a drive with Quick Connect at 5 and an I/O block at 7 whose
// EDS file claims Quick Connect its firmware does not have. A sensor with Quick Connect at 9
// joins for the download cases.
class QuickConnectTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        network.add(0, 0, true);
        network.add(5, 1);
        network.add(7, 1);
        nodes.quickConnect[5] = true;
        network.channel.respond = [this](const ChannelRequest& r) { return nodes.answer(r); };
        QObject::connect(&run, &TQuickConnectTransfer::finished,
                         [this](bool completed) { finished.append(completed); });
        watched = &run;
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    TDeviceNetDevice& device(int macId) { return *network.DeviceAt(macId); }
    TDevScannerCfgClass& scanner() { return *device(0).ScannerConfig; }
    void addSensor(bool enabled)
    {
        network.add(9, 3).QuickConnectEnabled = enabled;
        nodes.quickConnect[9] = false;
    }
    void runToEnd(bool upload)
    {
        ASSERT_TRUE(upload ? run.UploadQuickConnect(&window) : run.DownloadQuickConnect(&window));
        ASSERT_TRUE(WaitFor([&] { return !run.Running(); }));
    }

    ScriptedPrompt prompt;
    ManualStepClock clock;
    ScriptedNetwork network{clock};
    ScriptedNodes nodes;
    TQuickConnectTransfer run{network, clock};
    const TQuickConnectTransfer* watched = nullptr;
    NotifyWindow window{watched};
    QList<bool> finished;
};

TEST_F(QuickConnectTransferTest, UploadAsksEveryDeviceThenEveryFlagOfTheScanner)
{
    nodes.scannerFlags[5] = true;                // node 6 of the scanner is MAC ID 5
    scanner().QuickConnectInScanner[9] = true;   // the scanner says otherwise
    scanner().QuickConnectInScanner[63] = true;  // so does node 64
    runToEnd(true);

    // Each device read right after its presence reply, each flag read after the previous one.
    QList<uint32_t> order;
    for (int mac : {0, 5, 7}) {
        order += Ids(PresenceReadKind, mac) + Ids(DeviceQuickConnectReadKind, mac);
    }
    order += FlagReadIds(0);
    EXPECT_EQ(nodes.tags(), order);
    ASSERT_EQ(network.channel.sent.size(), 70);
    EXPECT_EQ(network.channel.sent.mid(0, 2),
              (QStringList{"0E 20 01 24 01 30 01 @0", "0E 20 03 24 01 30 0A @0"}));
    EXPECT_EQ(network.channel.sent[6], QStringLiteral("0E 20 91 24 01 30 18 @0"));
    EXPECT_EQ(network.channel.sent[69], QStringLiteral("0E 20 91 24 40 30 18 @0"));

    EXPECT_TRUE(device(5).QuickConnectEnabled);
    EXPECT_EQ(device(5).QuickConnectSupport, 1);
    // The block refused the read: it has no Quick Connect after all.
    EXPECT_FALSE(device(7).QuickConnectEnabled);
    EXPECT_EQ(device(7).QuickConnectSupport, 0);
    std::array<bool, 64> flags{};
    flags[5] = true;
    EXPECT_EQ(scanner().QuickConnectInScanner, flags);
    EXPECT_FALSE(scanner().Saved);
    EXPECT_EQ(network.modified, 1);

    // Every device is asked, so every device counts: the bar fills with the last reply.
    EXPECT_EQ(run.ProgressMaximum(), 3 + 64);
    ASSERT_EQ(window.seen.size(), 70);
    EXPECT_EQ(window.seen[0].message, QuickConnectProgressMessage);
    EXPECT_EQ(window.seen[0].requestId, 0x3000);
    EXPECT_EQ(window.seen[1].requestId, 0x3100);
    EXPECT_EQ(window.seen[1].progress, 1);  // a device read does not step
    EXPECT_EQ(window.seen[68].progress, 66);
    EXPECT_EQ(window.seen[69].requestId, 0x7F00);
    EXPECT_EQ(window.seen[69].progress, 67);
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_EQ(clock.Holders(), 0);
}

TEST_F(QuickConnectTransferTest, DownloadWritesAndSavesEachDeviceThenTheScannerFlags)
{
    addSensor(false);
    device(5).QuickConnectEnabled = true;
    device(7).QuickConnectSupport = 0;  // the block: nothing to write
    scanner().QuickConnectInScanner[5] = true;
    runToEnd(false);

    const QList<uint32_t> order = Ids(DeviceQuickConnectWriteKind, 5) + Ids(DeviceSaveKind, 5) +
                                  Ids(DeviceQuickConnectWriteKind, 9) + Ids(DeviceSaveKind, 9) +
                                  Ids(ScannerFlagWriteKind, 0, 64) + Ids(ScannerCloseKind, 0);
    EXPECT_EQ(nodes.tags(), order);
    ASSERT_EQ(nodes.requests.size(), 69);
    const QStringList devices = network.channel.sent.mid(0, 4);
    EXPECT_EQ(devices, (QStringList{"10 20 03 24 01 30 0A @5", "16 20 03 24 00 @5",
                                    "10 20 03 24 01 30 0A @9", "16 20 03 24 00 @9"}));
    EXPECT_EQ(nodes.requests[0].data, QByteArray(1, '\1'));
    EXPECT_EQ(nodes.requests[2].data, QByteArray(1, '\0'));
    for (int node = 1; node <= 64; ++node) {
        const ChannelRequest& write = nodes.requests[3 + node];
        EXPECT_EQ(write.pathText,
                  QStringLiteral("20 91 24 %1 30 18").arg(node, 2, 16, QLatin1Char('0')).toUpper());
        EXPECT_EQ(write.data, QByteArray(1, node == 6 ? '\1' : '\0')) << node;
    }
    EXPECT_EQ(network.channel.sent.last(), QStringLiteral("50 20 91 24 00 @0"));

    EXPECT_EQ(run.ProgressMaximum(), 2 + 65);
    EXPECT_EQ(window.seen.size(), 69);
    EXPECT_EQ(window.seen.last().progress, 67);
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_EQ(network.modified, 0);
}

TEST_F(QuickConnectTransferTest, DownloadWithNothingToWriteEndsAtOnce)
{
    device(5).QuickConnectSupport = 0;
    device(7).QuickConnectSupport = 0;
    scanner().QuickConnectSupported = false;
    ASSERT_TRUE(run.DownloadQuickConnect(&window));
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_TRUE(network.channel.sent.isEmpty());
    EXPECT_EQ(clock.Holders(), 0);
}

TEST_F(QuickConnectTransferTest, RefusalsAndSilentNodes)
{
    const uint32_t firstFlagWrite = QuickConnectRequestId(ScannerFlagWriteKind, 0);
    struct Case {
        const char* name;
        bool upload;
        uint32_t id;                         // the request answered this way
        std::optional<ChannelReply> answer;  // nothing: never answered
        QList<uint32_t> requests;            // what went out
        QStringList told;
        bool completed;
        bool driveEnabled;  // the drive starts enabled, its node says so too
    } const cases[] = {
        {"download: a scanner in run mode refuses its first flag write",
         false,
         firstFlagWrite,
         ErrorReply(0x10),
         Ids(DeviceQuickConnectWriteKind, 5) + Ids(DeviceSaveKind, 5) +
             Ids(ScannerFlagWriteKind, 0),
         {RunMode},
         false,
         true},
        {"download: the scanner never answers its first flag write",
         false,
         firstFlagWrite,
         std::nullopt,
         Ids(DeviceQuickConnectWriteKind, 5) + Ids(DeviceSaveKind, 5) +
             Ids(ScannerFlagWriteKind, 0),
         {UnknownError},
         false,
         true},
        {"download: the drive's save is not answered, the scanner still is written",
         false,
         QuickConnectRequestId(DeviceSaveKind, 5),
         NoReply(),
         Ids(DeviceQuickConnectWriteKind, 5) + Ids(DeviceSaveKind, 5) +
             Ids(ScannerFlagWriteKind, 0, 64) + Ids(ScannerCloseKind, 0),
         {UnknownError},
         false,
         true},
        {"upload: the drive is missing, the others are still read",
         true,
         QuickConnectRequestId(PresenceReadKind, 5),
         std::nullopt,
         Ids(PresenceReadKind, 0) + Ids(DeviceQuickConnectReadKind, 0) + Ids(PresenceReadKind, 5) +
             Ids(PresenceReadKind, 7) + Ids(DeviceQuickConnectReadKind, 7) + FlagReadIds(0),
         {UnknownError},
         false,
         true},
        {"upload: the scanner stops answering at its third flag",
         true,
         QuickConnectRequestId(ScannerFlagReadKind + 2, 0),
         NoReply(CORVIX_TRANSFER_NODE_OFFLINE),
         Ids(PresenceReadKind, 0) + Ids(DeviceQuickConnectReadKind, 0) + Ids(PresenceReadKind, 5) +
             Ids(DeviceQuickConnectReadKind, 5) + Ids(PresenceReadKind, 7) +
             Ids(DeviceQuickConnectReadKind, 7) + FlagReadIds(0).mid(0, 3),
         {UnknownError},
         false,
         true},
        {"upload: the drive's read answered without a value",
         true,
         QuickConnectRequestId(DeviceQuickConnectReadKind, 5),
         SuccessReply(CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE),
         Ids(PresenceReadKind, 0) + Ids(DeviceQuickConnectReadKind, 0) + Ids(PresenceReadKind, 5) +
             Ids(DeviceQuickConnectReadKind, 5) + Ids(PresenceReadKind, 7) +
             Ids(DeviceQuickConnectReadKind, 7) + FlagReadIds(0),
         {},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt told;
        UserPrompt::setCurrent(&told);
        ManualStepClock ownClock;
        ScriptedNetwork own(ownClock);
        own.add(0, 0, true);
        own.add(5, 1).QuickConnectEnabled = true;
        ScriptedNodes ownNodes;
        ownNodes.quickConnect[5] = true;
        ownNodes.special = [&](uint32_t tag) -> std::optional<ScriptedAnswer> {
            if (tag != c.id) return std::nullopt;
            return ScriptedAnswer{c.answer, 0};
        };
        own.channel.respond = [&](const ChannelRequest& r) { return ownNodes.answer(r); };
        if (c.upload) own.add(7, 0);
        TQuickConnectTransfer ownRun(own, ownClock);
        const TQuickConnectTransfer* ownWatched = &ownRun;
        NotifyWindow ownWindow(ownWatched);
        QList<bool> ended;
        QObject::connect(&ownRun, &TQuickConnectTransfer::finished,
                         [&](bool completed) { ended.append(completed); });

        ASSERT_TRUE(c.upload ? ownRun.UploadQuickConnect(&ownWindow)
                             : ownRun.DownloadQuickConnect(&ownWindow));
        WaitFor([&] { return !ownRun.Running() || ownNodes.tags().endsWith(c.id); });
        if (!c.answer) {
            // Nothing comes: just below its time limit the run still waits, at it it goes on.
            HandleQueuedEvents();
            ownClock.Advance(TQuickConnectTransfer::ReplyTimeLimitMs - 10);
            ASSERT_TRUE(ownRun.Running());
            ownClock.Advance(20);
        }
        ASSERT_TRUE(WaitFor([&] { return !ownRun.Running(); }));
        EXPECT_EQ(ownNodes.tags(), c.requests);
        EXPECT_EQ(told.texts(), c.told);
        EXPECT_EQ(ended, QList<bool>{c.completed});
        EXPECT_EQ(own.DeviceAt(5)->QuickConnectEnabled, c.driveEnabled);
        // A bar that counts the requests left out as done still ends full, unless the run was
        // stopped by the scanner.
        if (c.told != QStringList{RunMode}) {
            EXPECT_EQ(ownRun.Progress(), ownRun.ProgressMaximum());
        }
        EXPECT_EQ(ownClock.Holders(), 0);

        // A reply that comes after the time limit finds nobody.
        if (!c.answer) {
            const qsizetype sent = own.channel.sent.size();
            own.channel.Answer(int(ownNodes.tags().indexOf(c.id)),
                               SuccessReply(CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE, "\1"));
            HandleQueuedEvents();
            EXPECT_EQ(own.channel.sent.size(), sent);
            EXPECT_EQ(told.texts(), c.told);
            EXPECT_EQ(ended.size(), 1);
        }
    }
    UserPrompt::setCurrent(&prompt);
}

TEST_F(QuickConnectTransferTest, StopWaitsForTheReplyUnderWayGoingOfflineDoesNot)
{
    struct Case {
        const char* name;
        bool cancel;  // Stop(); otherwise the network goes offline
    } const cases[] = {{"stop", true}, {"offline", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualStepClock ownClock;
        ScriptedNetwork own(ownClock);
        own.add(0, 0, true);
        own.add(5, 1);
        ScriptedNodes ownNodes;
        ownNodes.quickConnect[5] = true;
        // Every reply takes 50 ms of the clock.
        own.channel.respond = [&](const ChannelRequest& r) {
            ScriptedAnswer answer = ownNodes.answer(r);
            answer.delayMs = 50;
            return answer;
        };
        TQuickConnectTransfer ownRun(own, ownClock);
        QList<bool> ended;
        QObject::connect(&ownRun, &TQuickConnectTransfer::finished,
                         [&](bool completed) { ended.append(completed); });
        ASSERT_TRUE(ownRun.UploadQuickConnect(nullptr));
        // Stopped while the drive's Quick Connect read is under way.
        for (int sent = 2; sent <= 4; ++sent) {
            ownClock.Advance(50);
            ASSERT_TRUE(WaitFor([&] { return own.channel.sent.size() == sent; }));
        }
        if (c.cancel) {
            ownRun.Stop();
            EXPECT_TRUE(ownRun.Running());
            EXPECT_EQ(ownRun.Outstanding(), 1);
            ownClock.Advance(50);
            ASSERT_TRUE(WaitFor([&] { return !ownRun.Running(); }));
        } else {
            own.channel.open = false;
            ownClock.Advance(10);  // a tick notices
            EXPECT_FALSE(ownRun.Running());
            ownClock.Advance(50);  // the reply still comes
        }
        HandleQueuedEvents();
        EXPECT_EQ(own.channel.sent.size(), 4);
        EXPECT_EQ(ended, QList<bool>{false});
        EXPECT_FALSE(own.DeviceAt(5)->QuickConnectEnabled) << "the late reply is not used";
        EXPECT_EQ(ownRun.Outstanding(), 0);
        EXPECT_EQ(ownClock.Holders(), 0);
    }
}

TEST_F(QuickConnectTransferTest, StartsOnlyWhenItCanSend)
{
    ASSERT_TRUE(run.UploadQuickConnect(nullptr));
    EXPECT_FALSE(run.DownloadQuickConnect(nullptr)) << "one run at a time";
    ASSERT_TRUE(WaitFor([&] { return !run.Running(); }));
    network.channel.Forget();

    network.channel.open = false;
    EXPECT_FALSE(run.UploadQuickConnect(nullptr));
    network.channel.open = true;
    network.channel.usable = false;
    EXPECT_FALSE(run.DownloadQuickConnect(nullptr));
    EXPECT_TRUE(network.channel.sent.isEmpty());
}

}  // namespace
