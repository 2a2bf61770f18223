// The scan-list transfer end to end: the network online through each real driver library (the
// serial adapter driver on the simulator's pseudo-terminal, the gateway driver to the simulated
// bridge on loopback) to the demo network, whose scanner at MAC ID 0 holds the entries of the
// drive at MAC ID 5 and of the I/O block at MAC ID 7.
#include "base/ScriptedPrompt.h"
#include "core/ControlCommand.h"
#include "core/NetworkDescription.h"
#include "drivers/GatewayDriverHost.h"
#include "network/DeviceNetWork.h"
#include "online/SimulatedSerialLine.h"
#include "scanner/AdrTransfer.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListTransfer.h"
#include "support/WaitFor.h"

#include <CorvixDriverContract.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>

using namespace corvix;
using namespace corvix::sim;
using corvix::test::WaitFor;

namespace {

const QString UnknownError = QStringLiteral("Unknown Download Error!");
const QString RunMode = QStringLiteral("Unable to download scanlist - Scanner is in Run Mode");

enum class Driver { Serial, Gateway };

const char* DriverName(Driver driver)
{
    return driver == Driver::Serial ? "Serial" : "Gateway";
}
void PrintTo(Driver driver, std::ostream* out)
{
    *out << DriverName(driver);
}

// A request line of the simulator's log as "service class/instance":
// "serial MAC 0 Get_Attributes_All (01) class 91 instance 3 -> ..." gives "01 91/3". The class
// matters here: settings and entry 1 are both instance 1.
QString ServiceClassInstance(const QString& logLine)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\((\\w\\w)\\) class (\\w+) instance (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(logLine);
    return match.captured(1) + u' ' + match.captured(2) + u'/' + match.captured(3);
}

// Fields of mixed widths side by side, for one comparison that prints them all.
template <typename... Values>
QList<int> Ints(Values... values)
{
    return {int(values)...};
}

// The requests of a whole run as the scanner sees them, in order.
QStringList EntryRequests(const char* service)
{
    QStringList list;
    for (int entry = 1; entry <= TDevScannerCfgClass::EntryCount; ++entry)
        list.append(QStringLiteral("%1 91/%2").arg(QLatin1String(service)).arg(entry));
    return list;
}
const QStringList UploadRequests = QStringList{"01 90/1"} + EntryRequests("01");
const QStringList DownloadRequests =
    QStringList{"01 90/1"} + EntryRequests("02") + QStringList{"02 90/1", "50 91/0"};

class ScanListTransferOnline : public ::testing::TestWithParam<Driver> {
protected:
    void SetUp() override
    {
        simulated =
            LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")).network;
        const auto record = [this](const QString& line) {
            requests.append(ServiceClassInstance(line));
            if (onRequest) onRequest();
        };
        corvix::test::StartFrontEnd(simulated, GetParam() == Driver::Serial, pty, bridge, record);
        ASSERT_TRUE(goOnline());
    }
    void TearDown() override
    {
        network.ReleaseDriver();
        UserPrompt::setCurrent(nullptr);
        TScanListTransfer::ReplyTimeLimitMs = DefaultReplyTimeLimitMs;
    }

    // Goes online as the program does, confirming the browse that follows; afterwards the
    // test's own prompt answers and nothing is recorded yet.
    bool goOnline()
    {
        UserPrompt::setCurrent(&goingOnline);
        const bool online = corvix::test::GoOnlineThroughFrontEnd(network, pty, bridge);
        requests.clear();
        UserPrompt::setCurrent(&asked);
        return online;
    }

    // Runs a transfer to its end; what it reports lands in finished.
    void run(TScanListTransfer& transfer, bool upload)
    {
        finished.clear();
        const QMetaObject::Connection watch =
            QObject::connect(&transfer, &TScanListTransfer::finished,
                             [this](bool completed) { finished.append(completed); });
        EXPECT_TRUE(upload ? transfer.UploadScanList(0, nullptr)
                           : transfer.DownloadScanList(0, nullptr));
        EXPECT_TRUE(WaitFor([&] { return !transfer.Running(); }, 30000));
        QObject::disconnect(watch);
    }
    // A fresh configuration uploaded from the scanner.
    std::unique_ptr<TDevScannerCfgClass> upload()
    {
        auto cfg = std::make_unique<TDevScannerCfgClass>(nullptr, QByteArray());
        TScanListTransfer transfer(*cfg, &network.Channel());
        run(transfer, true);
        EXPECT_EQ(finished, QList<bool>{true});
        return cfg;
    }

    static constexpr int DefaultReplyTimeLimitMs = 10000;

    ScriptedPrompt goingOnline;
    ScriptedPrompt asked;
    SimNetwork simulated;
    std::optional<PtyFrontEnd> pty;
    std::optional<EnipFrontEnd> bridge;
    TDeviceNetWork network;
    QStringList requests;
    std::function<void()> onRequest;
    QList<bool> finished;
};

TEST_P(ScanListTransferOnline, UploadReadsTheSettingsAndEveryEntry)
{
    const auto cfg = upload();
    EXPECT_EQ(requests, UploadRequests);
    EXPECT_TRUE(asked.texts().isEmpty());
    EXPECT_FALSE(cfg->NotSynchronized);

    // As demo.json describes them.
    for (int mac = 0; mac < 64; ++mac) EXPECT_EQ(cfg->IsInScanList(mac), mac == 5 || mac == 7);
    const TScanListEntry& drive = cfg->ScanList[5];
    EXPECT_EQ(drive.MacId, 5);
    EXPECT_EQ(Ints(drive.VendorKey, drive.ProductTypeKey, drive.ProductCodeKey),
              (QList<int>{1313, 2, 202}));
    EXPECT_EQ(drive.ConnectionFlags, ScanListPolled);
    EXPECT_EQ(Ints(drive.PollRxSize, drive.PollTxSize), (QList<int>{4, 4}));
    EXPECT_EQ(drive.InputMap[0], (TScanListIoMap{1, 0, 0, 0, 32, 32}));
    EXPECT_EQ(drive.OutputMap[0], (TScanListIoMap{1, 0, 0, 0, 32, 32}));
    const TScanListEntry& block = cfg->ScanList[7];
    EXPECT_EQ(Ints(block.VendorKey, block.ProductTypeKey, block.ProductCodeKey),
              (QList<int>{1313, 7, 101}));
    EXPECT_EQ(Ints(block.PollRxSize, block.PollTxSize), (QList<int>{1, 1}));
    EXPECT_EQ(block.InputMap[0], (TScanListIoMap{1, 0, 0, 0, 8, 64}));
    EXPECT_EQ(Ints(cfg->ExpectedPacketRate, cfg->InterscanDelay, cfg->TransmitRetries),
              (QList<int>{75, 10, 1}));
}

TEST_P(ScanListTransferOnline, DownloadedListIsUploadedAgain)
{
    const auto sent = upload();
    TScanListEntry& drive = sent->ScanList[5];
    drive.PollRxSize = 6;
    drive.InputMap[0].BitLength = 48;
    drive.HeartbeatTime = 250;
    sent->ClearEntry(8);  // the I/O block at MAC ID 7 leaves the list
    TScanListEntry& sensor = sent->ScanList[9];
    sensor.Active = 1;
    sensor.VendorKey = 1313;
    sensor.ConnectionFlags = ScanListChangeOfState;
    sensor.CosRxSize = 2;
    sensor.InputMap[1] = {2, 0, 0, 0, 16, 96};
    sensor.CarriedByteE = 0xA5;
    sent->InterscanDelay = 25;
    sent->TransmitRetries = 3;

    requests.clear();
    TScanListTransfer transfer(*sent, &network.Channel());
    run(transfer, false);
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_EQ(requests, DownloadRequests);
    EXPECT_TRUE(asked.texts().isEmpty());
    EXPECT_FALSE(sent->TransferError);

    const auto read = upload();
    for (int i = 0; i < TDevScannerCfgClass::EntryCount; ++i) {
        TScanListEntry expected = sent->ScanList[i];
        expected.EntryFlags |= 0xC0;  // set on every record a configuration tool writes
        EXPECT_EQ(read->ScanList[i], expected) << "entry of MAC ID " << i;
    }
    EXPECT_EQ(Ints(read->InterscanDelay, read->TransmitRetries), (QList<int>{25, 3}));
}

TEST_P(ScanListTransferOnline, ScannerInRunModeRefusesTheDownload)
{
    SimScanner& scanner = *simulated.node(0)->scanner;
    scanner.runMode = true;
    const auto before = scanner.scanList;
    TDevScannerCfgClass cfg(nullptr, {});
    cfg.ScanList[3].Active = 1;
    cfg.ScanList[3].PollRxSize = 2;

    TScanListTransfer transfer(cfg, &network.Channel());
    run(transfer, false);
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_EQ(asked.texts(), QStringList{RunMode});
    EXPECT_TRUE(cfg.TransferError);
    EXPECT_TRUE(cfg.NotSynchronized);
    // The first refused write ends the run: neither further entries nor the closing request.
    EXPECT_EQ(requests, DownloadRequests.mid(0, 2));
    EXPECT_EQ(scanner.scanList, before);
}

TEST_P(ScanListTransferOnline, SilentScannerEndsTheRunAndTheNetworkStaysUsable)
{
    const auto cfg = upload();  // what goes out is the demo's own list
    requests.clear();
    TScanListTransfer::ReplyTimeLimitMs = 300;
    // The scanner answers the settings read and two entries, then nothing more.
    constexpr int Answered = 3;
    onRequest = [this] {
        if (requests.size() == Answered)
            ApplyControlCommand(simulated, QStringLiteral("drop 0 on"));
    };
    TScanListTransfer transfer(*cfg, &network.Channel());
    run(transfer, false);
    onRequest = nullptr;
    ApplyControlCommand(simulated, QStringLiteral("drop 0 off"));
    TScanListTransfer::ReplyTimeLimitMs = DefaultReplyTimeLimitMs;

    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_EQ(asked.texts(), QStringList{UnknownError});
    EXPECT_TRUE(cfg->TransferError);
    EXPECT_EQ(requests, DownloadRequests.mid(0, Answered + 1));
    EXPECT_TRUE(network.IsOnline());

    // A request after the fault is answered. Each driver holds the unanswered request a while
    // before it takes the next one to that MAC ID: the serial driver until its ageing check
    // gives it up (11 to 14 s), the gateway driver until it resends it (5.5 s).
    std::optional<ChannelReply> answer;
    const RequestHandle handle = network.Channel().Send(
        {UploadSettingsReadTag, 0, "20 90 24 01", CORVIX_SERVICE_GET_ATTRIBUTES_ALL, {}},
        [&answer](const ChannelReply& reply) { answer = reply; });
    ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }, 20000));
    EXPECT_EQ(answer->transferStatus, CORVIX_TRANSFER_SUCCESS);
    EXPECT_EQ(answer->data, simulated.node(0)->scanner->settings);
    EXPECT_TRUE(network.IsOnline());
    EXPECT_EQ(asked.texts(), QStringList{UnknownError});
}

TEST_P(ScanListTransferOnline, StopOrGoingOfflineMidTransferSendsNothingMore)
{
    struct Case {
        const char* name;
        std::function<void(TScanListTransfer&)> interrupt;
        std::function<void()> resume;
    } const cases[] = {
        {"stop (the progress window's Cancel)", [](TScanListTransfer& t) { t.Stop(); }, [] {}},
        {"Go Offline (the driver is closed)",
         [this](TScanListTransfer&) { network.ReleaseDriver(); },
         [this] { ASSERT_TRUE(goOnline()); }},
    };
    // The settings read and four entry writes, then the interruption.
    constexpr int Sent = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        TDevScannerCfgClass cfg(nullptr, {});
        TScanListTransfer transfer(cfg, &network.Channel());
        onRequest = [&] {
            if (requests.size() == Sent) c.interrupt(transfer);
        };
        run(transfer, false);
        onRequest = nullptr;
        EXPECT_EQ(finished, QList<bool>{false});
        EXPECT_TRUE(cfg.NotSynchronized);
        EXPECT_EQ(requests, DownloadRequests.mid(0, Sent));
        EXPECT_TRUE(asked.texts().isEmpty());

        // The same transfer runs through once the network is back; the reply left under way,
        // if it still comes, does not disturb it.
        c.resume();
        const qsizetype before = requests.size();
        run(transfer, true);
        EXPECT_EQ(finished, QList<bool>{true});
        EXPECT_EQ(requests.mid(before), UploadRequests);
        EXPECT_TRUE(asked.texts().isEmpty());
    }
}

// The ADR settings travel through each driver to the simulated scanner and back; a scanner that
// knows configuration recovery only as 1 gets 1.
TEST_P(ScanListTransferOnline, AdrDownloadedSettingsAreUploadedAgain)
{
    SimScanner& scanner = *simulated.node(0)->scanner;
    scanner.refuseRecoveryTwo = true;
    TDevScannerCfgClass sent(nullptr, {});
    const QByteArray path = QByteArray::fromHex("202A24013003");
    sent.AdrData.AutoAddressRecovery = true;
    sent.AdrData.Nodes[5] = {
        true, true, 2, {{1, 0x10, 6, path, 2, "\x2C\x01"}, {2, 0x16, 6, path, 0, {}}}};
    std::vector<bool> ended;
    TAdrTransfer download(sent, &network.Channel());
    QObject::connect(&download, &TAdrTransfer::finished, [&](bool done) { ended.push_back(done); });
    ASSERT_TRUE(download.StartAdrDownload(0, nullptr));
    ASSERT_TRUE(WaitFor([&] { return !download.Running(); }, 60000));
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_TRUE(asked.texts().isEmpty());
    EXPECT_EQ(scanner.configRecovery[5], 1);
    EXPECT_EQ(scanner.adrRecords[5].size(), 2);
    EXPECT_TRUE(scanner.addressRecovery[5]);
    EXPECT_EQ(sent.AdrData.AdrSpaceUsed, 15 + 13);
    EXPECT_FALSE(sent.AdrData.UsedIsEstimate);

    TDevScannerCfgClass back(nullptr, {});
    TAdrTransfer upload(back, &network.Channel());
    ASSERT_TRUE(upload.StartAdrUpload(0, nullptr));
    ASSERT_TRUE(WaitFor([&] { return !upload.Running(); }, 60000));
    EXPECT_EQ(back.AdrData.Nodes, sent.AdrData.Nodes);
    EXPECT_EQ(back.AdrData.AdrSpaceTotal, scanner.adrSpaceTotal);
    EXPECT_TRUE(back.AdrData.AutoAddressRecovery);
    EXPECT_TRUE(asked.texts().isEmpty());
}

// What the scanner is asked in the runs that end early or read little: an upload of a scanner
// without recovery nodes reads the header and each node's configuration recovery once; a
// scanner in run mode is asked its mode and nothing more, and the user is told why.
TEST_P(ScanListTransferOnline, AdrRunsThatAskLittle)
{
    SimScanner& scanner = *simulated.node(0)->scanner;
    const QStringList nodeReads = [] {
        QStringList reads;
        for (int node = 1; node <= TDevScannerCfgClass::EntryCount; ++node)
            reads.append(QStringLiteral("0E 8F/%1").arg(node));
        return reads;
    }();
    const struct {
        const char* name;
        bool upload;
        bool runMode;
        QStringList requests;
        QStringList texts;
        bool completed;
    } cases[] = {
        {"upload without recovery nodes",
         true,
         false,
         QStringList{"0E 90/1", "0E 8F/0", "0E 8F/0"} + nodeReads,
         {},
         true},
        {"download to a scanner in run mode",
         false,
         true,
         {"0E 90/1"},
         {"Scanner in Run Mode, switch to Idle mode!"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scanner.configRecovery.fill(0);
        scanner.addressRecovery.fill(false);
        scanner.runMode = c.runMode;
        requests.clear();
        const qsizetype told = asked.texts().size();
        TDevScannerCfgClass cfg(nullptr, {});
        std::vector<bool> ended;
        TAdrTransfer transfer(cfg, &network.Channel());
        QObject::connect(&transfer, &TAdrTransfer::finished,
                         [&](bool done) { ended.push_back(done); });
        ASSERT_TRUE(c.upload ? transfer.StartAdrUpload(0, nullptr)
                             : transfer.StartAdrDownload(0, nullptr));
        ASSERT_TRUE(WaitFor([&] { return !transfer.Running(); }, 60000));
        EXPECT_EQ(ended, std::vector<bool>{c.completed});
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(asked.texts().mid(told), c.texts);
    }
}

INSTANTIATE_TEST_SUITE_P(ThroughEachDriver, ScanListTransferOnline,
                         ::testing::Values(Driver::Serial, Driver::Gateway),
                         [](const ::testing::TestParamInfo<Driver>& row) {
                             return std::string(DriverName(row.param));
                         });

}  // namespace
