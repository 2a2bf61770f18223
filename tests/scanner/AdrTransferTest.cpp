// The ADR upload and download as step machines, against a scripted scanner on a scripted channel
// and a clock moved by hand: the requests in their order with their ids and data, what the page
// is told, what ends a transfer and that a stopped or silent scanner never keeps it going.
#include "base/ScriptedPrompt.h"
#include "base/WindowMessage.h"
#include "scanner/AdrRecords.h"
#include "scanner/AdrTransfer.h"
#include "scanner/DevScannerCfg.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

using namespace corvix;
using corvix::test::ErrorReply;
using corvix::test::ManualStepClock;
using corvix::test::NoReply;
using corvix::test::ScriptedAnswer;
using corvix::test::ScriptedChannel;
using corvix::test::SuccessReply;
using corvix::test::WaitFor;

namespace {

// The scanner every transfer addresses; each sent line ends in "@2".
constexpr int ScannerMac = 2;
const QString UnknownError = QStringLiteral("Unknown Download Error!");
const QString RunMode = QStringLiteral("Scanner in Run Mode, switch to Idle mode!");

// Each record encodes to 2 + 1 + 2 + 6 + 2 + 1 = 14 bytes, so n records take 14n bytes of ADR
// space: three take 42.
TADRNodeParameterRecord recordOf(uint16_t sequence, uint8_t value)
{
    const QByteArray path = QByteArray::fromHex("202A24013003");
    return {sequence, 0x10, 6, path, 1, QByteArray(1, char(value))};
}

// Member numbers in the same two-byte form the transfer sends them.
QByteArray word(uint16_t value)
{
    return AdrMemberNumber(value);
}

// The scanner's ADR objects as a scanner in idle mode keeps them; index = ADR node - 1. A case
// may answer a request (by its id) its own way. It keeps the requests it saw.
struct ScriptedScanner {
    bool runMode = false;
    bool refuseRecoveryTwo = false;
    bool autoAddressRecovery = true;
    uint16_t spaceTotal = 4000;
    std::array<uint8_t, 64> configRecovery{};
    std::array<bool, 64> addressRecovery{};
    // Each node's records stored as the encoded bytes it was sent, in arrival order.
    std::array<QList<QByteArray>, 64> records;
    // Consulted before the normal reply; returning nothing falls back to reply().
    std::function<std::optional<ScriptedAnswer>(uint32_t tag)> special;
    QList<ChannelRequest> requests;

    // The used space is the sum of the stored record sizes: three 14-byte records give 42.
    uint16_t spaceUsed() const
    {
        int used = 0;
        for (const auto& node : records)
            for (const QByteArray& record : node) used += int(record.size());
        return uint16_t(used);
    }

    // Logs the request before answering, so tags() also lists requests answered specially; normal
    // answers come with no delay.
    ScriptedAnswer answer(const ChannelRequest& request)
    {
        requests.append(request);
        if (special) {
            if (std::optional<ScriptedAnswer> own = special(request.tag)) return *own;
        }
        return {reply(request), 0};
    }

    ChannelReply reply(const ChannelRequest& request)
    {
        // "20 8F 24 05 30 04" splits into class 0x8F (item 1), instance 5 (item 3) and attribute 4
        // (item 5); instance 5 addresses array index 4.
        const QList<QByteArray> path = request.pathText.split(' ');
        const int classId = path.value(1).toInt(nullptr, 16);
        const int instance = path.value(3).toInt(nullptr, 16);
        const int attribute = path.value(5).toInt(nullptr, 16);
        const int node = instance - 1;
        const uint8_t service = request.service;
        const auto byte = [&](int value) {
            return SuccessReply(service, QByteArray(1, char(value)));
        };
        // Only the first data byte is used; an empty request counts as 0.
        const uint8_t value = request.data.isEmpty() ? 0 : uint8_t(request.data[0]);
        switch (service) {
            // Reads: class 0x90 gives auto address recovery at attribute 5 and run mode otherwise;
            // class 0x91 gives the node's address recovery; instance 0 gives the space total at
            // attribute 8 or the used space otherwise, as two bytes; any other instance gives its
            // configuration recovery byte.
            case 0x0E:
                if (classId == 0x90) return byte(attribute == 5 ? autoAddressRecovery : runMode);
                if (classId == 0x91) return byte(addressRecovery[node]);
                if (instance == 0)
                    return SuccessReply(service, word(attribute == 8 ? spaceTotal : spaceUsed()));
                return byte(configRecovery[node]);
            // Writes store the first data byte, with 1 meaning on for the two boolean settings.
            // When refuseRecoveryTwo is set, a value of 2 is refused with 0x09 and nothing is
            // stored.
            case 0x10:
                if (classId == 0x90)
                    autoAddressRecovery = value == 1;
                else if (classId == 0x91)
                    addressRecovery[node] = value == 1;
                else if (value == 2 && refuseRecoveryTwo)
                    return ErrorReply(0x09);
                else
                    configRecovery[node] = value;
                return SuccessReply(service);
            case 0x18: {
                // The member number is read from the first two data bytes, low byte first;
                // AdrMemberCount returns the record count, members 1..count return stored records,
                // and any other number is refused with 0x16.
                const int member = uint8_t(request.data[0]) | uint8_t(request.data[1]) << 8;
                if (member == AdrMemberCount)
                    return SuccessReply(service, word(records[node].size()));
                if (member < 1 || member > records[node].size()) return ErrorReply(0x16);
                return SuccessReply(service, records[node][member - 1]);
            }
            case 0x1A:
                // The first two data bytes (the member word) are dropped from what is stored and
                // echoed back as the reply.
                records[node].append(request.data.mid(2));
                return SuccessReply(service, request.data.left(2));
            case 0x05:
                // Clears configuration recovery and records of all 64 nodes; address recovery and
                // auto address recovery are left as they were.
                for (int i = 0; i < 64; ++i) {
                    configRecovery[i] = 0;
                    records[i].clear();
                }
                return SuccessReply(service);
            default:
                return SuccessReply(service);
        }
    }

    // Node with configuration recovery, address recovery and count records.
    void holdNode(int node, int count)
    {
        // Takes the node number from 1; records are numbered 1..count, each holding its own number
        // as its value.
        configRecovery[node - 1] = 1;
        addressRecovery[node - 1] = true;
        for (int i = 1; i <= count; ++i)
            records[node - 1].append(*EncodeAdrRecord(recordOf(uint16_t(i), uint8_t(i))));
    }

    QList<uint32_t> tags() const
    {
        QList<uint32_t> list;
        for (const ChannelRequest& request : requests) list.append(request.tag);
        return list;
    }
};

// The page's side: every progress message as it came.
class ProgressWindow : public QObject {
public:
    // Message id and lParam of each message, in arrival order.
    QList<std::pair<int, qintptr>> seen;
    std::function<void()> onMessage;

    // A negative what counts the message with any parameter.
    int count(int message, qintptr what = -1) const
    {
        int n = 0;
        for (const auto& [id, parameter] : seen)
            n += id == message && (what < 0 || parameter == what);
        return n;
    }

protected:
    bool event(QEvent* event) override
    {
        // Window messages are recorded and consumed; onMessage runs after the append, so it
        // already sees the new count.
        if (const WindowMessage* message = AsWindowMessage(event)) {
            seen.append({message->id(), message->lParam()});
            if (onMessage) onMessage();
            return true;
        }
        return QObject::event(event);
    }
};

// Tags for a run of nodes: nodeTags(0x54, 1, 3) gives 0x5401, 0x5402, 0x5403.
QList<uint32_t> nodeTags(uint32_t kind, int first, int last)
{
    QList<uint32_t> tags;
    for (int node = first; node <= last; ++node) tags.append(kind << 8 | uint32_t(node));
    return tags;
}

// One scanner, one configuration and one transfer with everything a case looks at.
struct Bench {
    Bench()
    {
        UserPrompt::setCurrent(&prompt);
        // Every request on the channel is answered by the scripted scanner, and every finished
        // signal is kept so a case can check it came exactly once.
        channel.respond = [this](const ChannelRequest& request) { return scanner.answer(request); };
        QObject::connect(&run, &TAdrTransfer::finished,
                         [this](bool completed) { finished.append(completed); });
    }
    ~Bench() { UserPrompt::setCurrent(nullptr); }

    bool start(bool upload)
    {
        return upload ? run.StartAdrUpload(ScannerMac, &window)
                      : run.StartAdrDownload(ScannerMac, &window);
    }
    bool runToEnd(bool upload)
    {
        // The clock is never moved here, so this ends only when every reply arrives without
        // waiting on time.
        return start(upload) && WaitFor([this] { return !run.Running(); });
    }
    // Lets replies already due arrive; the clock does not move.
    static void settle()
    {
        // The predicate never holds, so this runs the events for the full limit of 20.
        WaitFor([] { return false; }, 20);
    }

    ScriptedPrompt prompt;
    // Order matters: clock comes before the channel and the transfer that take it, and cfg,
    // channel and window come before run; run is destroyed first.
    ManualStepClock clock;
    ScriptedChannel channel{clock};
    ScriptedScanner scanner;
    TDevScannerCfgClass cfg{nullptr, {}};
    ProgressWindow window;
    TAdrTransfer run{cfg, &channel, clock};
    QList<bool> finished;
};

TEST(AdrTransfer, UploadWithoutRecoveryNodesReadsTheHeaderAndEveryNodeOnce)
{
    Bench bench;
    // The scanner's value must override the configuration's true.
    bench.scanner.autoAddressRecovery = false;
    bench.cfg.AdrData.AutoAddressRecovery = true;
    bench.cfg.AdrData.TotalIsEstimate = bench.cfg.AdrData.UsedIsEstimate = true;
    // Node 9's flags must be cleared, since the scanner holds nothing for it.
    bench.cfg.AdrData.Nodes[9].ConfigurationRecovery = true;
    bench.cfg.AdrData.Nodes[9].AddressRecovery = true;
    ASSERT_TRUE(bench.runToEnd(true));

    // Three header reads, then one read per node and nothing else, since no node has recovery.
    EXPECT_EQ(bench.scanner.tags(),
              QList<uint32_t>({0x5100, 0x5200, 0x5300}) + nodeTags(0x54, 1, 64));
    // Auto address recovery from class 0x90, the total and used space from instance 0 (attributes
    // 8 and 9), then node 1's attribute 2; the last read goes to instance 0x40, which is node 64.
    EXPECT_EQ(bench.channel.sent.mid(0, 4),
              QStringList({"0E 20 90 24 01 30 05 @2", "0E 20 8F 24 00 30 08 @2",
                           "0E 20 8F 24 00 30 09 @2", "0E 20 8F 24 01 30 02 @2"}));
    EXPECT_EQ(bench.channel.sent.last(), QStringLiteral("0E 20 8F 24 40 30 02 @2"));
    EXPECT_EQ(bench.window.seen.size(), 64);
    EXPECT_EQ(bench.window.count(AdrProgressMessage, AdrNodeProcessed), 64);
    const TADRNodeDataType& adr = bench.cfg.AdrData;
    EXPECT_FALSE(adr.AutoAddressRecovery);
    EXPECT_EQ(adr.AdrSpaceTotal, 4000);
    EXPECT_EQ(adr.AdrSpaceUsed, 0);
    EXPECT_FALSE(adr.TotalIsEstimate);
    EXPECT_FALSE(adr.UsedIsEstimate);
    EXPECT_FALSE(adr.Nodes[9].ConfigurationRecovery);
    EXPECT_FALSE(adr.Nodes[9].AddressRecovery);
    EXPECT_FALSE(bench.cfg.Saved);
    EXPECT_EQ(bench.finished, QList<bool>{true});
    EXPECT_TRUE(bench.prompt.texts().isEmpty());
    // The clock reports no holders once the transfer has ended.
    EXPECT_EQ(bench.clock.Holders(), 0);
}

TEST(AdrTransfer, UploadReadsTheRecordsOfARecoveryNode)
{
    Bench bench;
    bench.scanner.holdNode(5, 3);
    // Node 5 keeps three records but with address recovery off.
    bench.scanner.addressRecovery[4] = false;
    bench.scanner.configRecovery[6] = 2;  // a node the scanner keeps without records
    bench.scanner.addressRecovery[6] = true;
    ASSERT_TRUE(bench.runToEnd(true));

    // Node 5 adds an address recovery read, a count read and one read per record; node 7 stops
    // after the count read because it holds no records.
    const QList<uint32_t> expected =
        QList<uint32_t>({0x5100, 0x5200, 0x5300}) + nodeTags(0x54, 1, 5) +
        QList<uint32_t>({0x5505, 0x5605, 0x5705, 0x5705, 0x5705}) + nodeTags(0x54, 6, 7) +
        QList<uint32_t>({0x5507, 0x5607}) + nodeTags(0x54, 8, 64);
    EXPECT_EQ(bench.scanner.tags(), expected);
    const auto& requests = bench.scanner.requests;
    // Request indices: 0-2 the header, 3-7 nodes 1 to 5, 8 node 5's address recovery read, 9 its
    // count read, 10-12 records 1 to 3 (members 0100 to 0300).
    EXPECT_EQ(requests[9].pathText, "20 8F 24 05 30 04");
    EXPECT_EQ(requests[9].service, 0x18);
    EXPECT_EQ(requests[9].data, QByteArray::fromHex("FF7F"));
    EXPECT_EQ(requests[10].data, QByteArray::fromHex("0100"));
    EXPECT_EQ(requests[12].data, QByteArray::fromHex("0300"));
    EXPECT_EQ(requests[8].pathText, "20 91 24 05 30 17");

    const TADRNodeRecord& node = bench.cfg.AdrData.Nodes[4];
    EXPECT_TRUE(node.ConfigurationRecovery);
    EXPECT_FALSE(node.AddressRecovery);
    EXPECT_EQ(node.ParameterCount, 3);
    EXPECT_EQ(node.Parameters, QList({recordOf(1, 1), recordOf(2, 2), recordOf(3, 3)}));
    EXPECT_TRUE(bench.cfg.AdrData.Nodes[6].ConfigurationRecovery);
    EXPECT_TRUE(bench.cfg.AdrData.Nodes[6].AddressRecovery);
    EXPECT_EQ(bench.cfg.AdrData.Nodes[6].ParameterCount, 0);
    // Only node 5's three records count: 3 * 14 = 42.
    EXPECT_EQ(bench.cfg.AdrData.AdrSpaceUsed, 3 * 14);
    EXPECT_EQ(bench.window.count(AdrProgressMessage, AdrNodeProcessed), 64);
    EXPECT_EQ(bench.finished, QList<bool>{true});
}

TEST(AdrTransfer, DownloadWritesEveryNodeThenSavesThenAddressRecovery)
{
    Bench bench;
    bench.scanner.holdNode(1, 2);  // the reset clears what the scanner held
    TADRNodeDataType& adr = bench.cfg.AdrData;
    adr.AutoAddressRecovery = false;
    adr.TotalIsEstimate = adr.UsedIsEstimate = true;
    // Node 5 with three records to write.
    adr.Nodes[4] = {true, true, 3, {recordOf(1, 7), recordOf(2, 8), recordOf(3, 9)}};
    adr.Nodes[7].AddressRecovery = true;  // sent as it is, recovery or not
    ASSERT_TRUE(bench.runToEnd(false));

    // A run mode read and a reset, one write per node (node 5 as 0x5A05 followed by three record
    // writes), four more requests, one address recovery write per node, and a closing request.
    const QList<uint32_t> expected = QList<uint32_t>({0x5800, 0x5900}) + nodeTags(0x5B, 1, 4) +
                                     QList<uint32_t>({0x5A05, 0x5C05, 0x5C05, 0x5C05}) +
                                     nodeTags(0x5B, 6, 64) +
                                     QList<uint32_t>({0x5D00, 0x5E00, 0x5F00, 0x6000}) +
                                     nodeTags(0x61, 1, 64) + QList<uint32_t>({0x6200});
    EXPECT_EQ(bench.scanner.tags(), expected);
    const auto& requests = bench.scanner.requests;
    EXPECT_EQ(bench.channel.sent[0], QStringLiteral("0E 20 90 24 01 30 0D @2"));
    EXPECT_EQ(bench.channel.sent[1], QStringLiteral("05 20 8F 24 00 @2"));
    // Node 5, which has records, is written the value 2; node 4 (index 5), which has no recovery,
    // is written 0.
    EXPECT_EQ(bench.channel.sent[6], QStringLiteral("10 20 8F 24 05 30 02 @2"));
    EXPECT_EQ(requests[6].data, QByteArray(1, '\2'));
    EXPECT_EQ(requests[5].data, QByteArray(1, '\0'));
    EXPECT_EQ(bench.channel.sent[7], QStringLiteral("1A 20 8F 24 05 30 04 @2"));
    // Each record is written as its sequence word followed by its encoded bytes.
    EXPECT_EQ(requests[7].data, word(1) + *EncodeAdrRecord(recordOf(1, 7)));
    EXPECT_EQ(requests[9].data, word(3) + *EncodeAdrRecord(recordOf(3, 9)));
    // Index 69 = 2 header + 4 nodes + node 5's write + 3 records + 59 nodes: the save comes right
    // after the last node.
    EXPECT_EQ(bench.channel.sent[69], QStringLiteral("16 20 8F 24 00 @2"));
    EXPECT_EQ(requests[72].data, QByteArray(1, '\0'));
    // Address recovery writes take indices 73 to 136, so node 8 is at 80 and node 7 at 79.
    EXPECT_EQ(bench.channel.sent[80], QStringLiteral("10 20 91 24 08 30 17 @2"));
    EXPECT_EQ(requests[80].data, QByteArray(1, '\1'));
    EXPECT_EQ(requests[79].data, QByteArray(1, '\0'));
    EXPECT_EQ(bench.channel.sent.last(), QStringLiteral("50 20 91 24 00 @2"));

    // What the scanner holds now.
    EXPECT_EQ(bench.scanner.configRecovery[4], 2);
    EXPECT_EQ(bench.scanner.records[4].size(), 3);
    EXPECT_TRUE(bench.scanner.records[0].isEmpty());
    EXPECT_TRUE(bench.scanner.addressRecovery[7]);
    EXPECT_FALSE(bench.scanner.autoAddressRecovery);
    // The used space is recomputed from what was written (42) and no longer marked an estimate.
    EXPECT_EQ(adr.AdrSpaceUsed, 3 * 14);
    EXPECT_FALSE(adr.UsedIsEstimate);
    EXPECT_FALSE(adr.TotalIsEstimate);

    // The progress bar of 129 steps: 63 nodes, the last node with the save, 63 address
    // recovery nodes, the last with the close, and the close.
    QList<std::pair<int, qintptr>> progress;
    for (int i = 0; i < 63; ++i) progress.append({AdrProgressMessage, AdrNodeProcessed});
    progress.append({AdrProgressMessage, AdrSaveDone});
    for (int i = 0; i < 63; ++i) progress.append({AdrProgressMessage, AdrAddressNodeProcessed});
    progress.append({AdrProgressMessage, AdrSaveDone});
    progress.append({AdrProgressMessage, AdrAddressNodeProcessed});
    EXPECT_EQ(bench.window.seen, progress);
    EXPECT_EQ(bench.finished, QList<bool>{true});
    EXPECT_TRUE(bench.prompt.texts().isEmpty());
}

TEST(AdrTransfer, WhatEndsATransferAndWhatTheUserIsTold)
{
    // 137 requests: 2 header, 64 nodes, node 5's two record writes, four after the nodes, 64
    // address recovery nodes and the last one.
    const int downloadAll = 2 + 64 + 2 + 4 + 64 + 1;
    struct Case {
        const char* name;
        bool upload;
        uint32_t tag;                        // the request answered this way
        std::optional<ChannelReply> answer;  // nothing: never answered
        int sent;
        QStringList told;
        bool completed;
        bool transferError = false;
        std::function<void(Bench&)> prepare = {};
    } const cases[] = {
        {"upload: the first request never answered",
         true,
         0x5100,
         std::nullopt,
         1,
         {UnknownError},
         false,
         true},
        {"upload: the driver reports no reply for node 3",
         true,
         0x5403,
         NoReply(),
         6,
         {UnknownError},
         false,
         true},
        {"upload: an error reply to the space total",
         true,
         0x5200,
         ErrorReply(0x08),
         2,
         {UnknownError},
         false},
        {"upload: a space total of one byte",
         true,
         0x5200,
         SuccessReply(0x0E, "\x01"),
         2,
         {UnknownError},
         false},
        {"upload: a record with more data than its length says",
         true,
         0x5705,
         SuccessReply(0x18, QByteArray::fromHex("0100 10 0200 2024 0100 05 FF")),
         3 + 5 + 3,
         {QStringLiteral("ADR record: data length 1, but 2 data bytes")},
         false},
        {"upload: a record numbered beyond the count",
         true,
         0x5705,
         SuccessReply(0x18, *EncodeAdrRecord(recordOf(3, 1))),
         3 + 5 + 3,
         {QStringLiteral("ADR record: sequence 3 outside 1..2")},
         false},
        {"upload: records never numbered last are not asked for beyond the count",
         true,
         0x5705,
         SuccessReply(0x18, *EncodeAdrRecord(recordOf(1, 1))),
         3 + 64 + 2 + 2,
         {},
         true},
        {"upload: a record the scanner does not have",
         true,
         0x5705,
         ErrorReply(0x16),
         3 + 5 + 3,
         {UnknownError},
         false},
        {"download: a scanner in run mode is not written to",
         false,
         0x5800,
         SuccessReply(0x0E, "\x01"),
         1,
         {RunMode},
         false},
        {"download: value 2 refused with 0x09 falls back to 1",
         false,
         0,
         std::nullopt,
         downloadAll + 1,
         {},
         true,
         false,
         [](Bench& b) { b.scanner.refuseRecoveryTwo = true; }},
        {"download: value 1 refused too",
         false,
         0x5A05,
         ErrorReply(0x09),
         2 + 4 + 2,
         {UnknownError + "09"},
         false},
        {"download: recovery refused for another reason",
         false,
         0x5A05,
         ErrorReply(0x0C),
         2 + 4 + 1,
         {UnknownError + "0C"},
         false},
        {"download: turning recovery off refused",
         false,
         0x5B01,
         ErrorReply(0x09),
         3,
         {UnknownError},
         false},
        {"download: a record write never answered",
         false,
         0x5C05,
         std::nullopt,
         2 + 4 + 2,
         {UnknownError},
         false,
         true},
        {"download: the save refused",
         false,
         0x5D00,
         ErrorReply(0x08),
         2 + 64 + 2 + 1,
         {UnknownError},
         false},
        {"download: a record whose lengths disagree is not sent",
         false,
         0,
         std::nullopt,
         2 + 4 + 1 + 1,
         {QStringLiteral("ADR record: path length 9, but 6 path bytes")},
         false,
         false,
         [](Bench& b) { b.cfg.AdrData.Nodes[4].Parameters[1].PathLength = 9; }},
    };
    // Request counts trace the sequence: on upload, 3 + 5 + 3 = 11 ends at node 5's first record
    // read; on download, 2 + 4 + 2 is the run mode read and reset, nodes 1 to 4, node 5's write
    // and the first record write. A refused value 2 is retried with 1 under the same tag, so a tag
    // that refuses both attempts sends two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // Every case starts with node 5 holding two records on both sides.
        bench.scanner.holdNode(5, 2);
        bench.cfg.AdrData.Nodes[4] = {true, false, 2, {recordOf(1, 1), recordOf(2, 2)}};
        bench.cfg.TransferError = true;  // from an earlier transfer: cleared by the start
        bench.scanner.special = [&c](uint32_t tag) -> std::optional<ScriptedAnswer> {
            // A tag of 0 changes no answer, so only prepare shapes such a case; an answer of
            // nullopt leaves the request unanswered.
            if (c.tag == 0 || tag != c.tag) return std::nullopt;
            return ScriptedAnswer{c.answer, 0};
        };
        if (c.prepare) c.prepare(bench);

        ASSERT_TRUE(bench.start(c.upload));
        WaitFor([&] { return bench.channel.sent.size() >= c.sent; }, 2000);
        bench.settle();
        // Only a case still running at this point is waiting on an unanswered request.
        if (bench.run.Running()) {
            // Only a request never answered keeps the transfer waiting: just below its time
            // limit it still waits, at the limit it ends.
            bench.clock.Advance(TAdrTransfer::ReplyTimeLimitMs - 10);
            bench.settle();
            EXPECT_TRUE(bench.run.Running());
            bench.clock.Advance(20);
        }
        WaitFor([&] { return !bench.run.Running(); }, 2000);
        // Exactly c.sent: nothing more goes out after a transfer ends.
        EXPECT_EQ(bench.channel.sent.size(), c.sent);
        EXPECT_EQ(bench.prompt.texts(), c.told);
        EXPECT_EQ(bench.finished, QList<bool>{c.completed});
        // Starting clears the flag, so it is true only where the case expects it, in the
        // unanswered and no-reply cases.
        EXPECT_EQ(bench.cfg.TransferError, c.transferError);
        // A failed transfer tells the page once, last.
        EXPECT_EQ(bench.window.count(AdrProgressCloseMessage), c.completed ? 0 : 1);
        if (!c.completed) {
            EXPECT_EQ(bench.window.seen.last().first, AdrProgressCloseMessage);
        }
        EXPECT_EQ(bench.clock.Holders(), 0);
        // Only the case where value 2 is refused completes among the downloads: request 6 was
        // refused and request 7 is the retry with 1.
        if (!c.upload && c.completed) {
            EXPECT_EQ(bench.scanner.configRecovery[4], 1);
            EXPECT_EQ(bench.scanner.records[4].size(), 2);
            EXPECT_EQ(bench.channel.sent.size(), c.sent);
            EXPECT_EQ(bench.scanner.requests[7].data, QByteArray(1, '\1'));
        }
    }
}

TEST(AdrTransfer, StoppingSendsNothingMoreAndTellsNobody)
{
    struct Case {
        const char* name;
        bool upload;
        int how;     // 0 Stop, 1 the network goes offline, 2 the page stops on a progress
        int stopAt;  // requests sent when the transfer is stopped; the last is under way
    } const cases[] = {
        {"upload stopped", true, 0, 10},
        {"download stopped", false, 0, 10},
        {"upload going offline", true, 1, 10},
        {"download going offline", false, 1, 70},
        {"upload stopped during the first request", true, 0, 1},
        {"download stopped by the page on its third progress", false, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // Every reply takes 50 ms, so a request is under way whenever the transfer is stopped.
        bench.channel.respond = [&bench](const ChannelRequest& r) {
            ScriptedAnswer answer = bench.scanner.answer(r);
            answer.delayMs = 50;
            return answer;
        };
        if (c.how == 2) {
            bench.window.onMessage = [&bench] {
                // Stops the transfer from inside the page's own handler of its third message.
                if (bench.window.seen.size() == 3) bench.run.StopAdrThreads();
            };
        }
        ASSERT_TRUE(bench.start(c.upload));
        // Each 50 step lets the pending reply arrive, and the next request goes out; at stopAt,
        // the last request sent is still waiting for its reply.
        for (int sent = 2; sent <= c.stopAt; ++sent) {
            bench.clock.Advance(50);
            ASSERT_TRUE(WaitFor([&] { return bench.channel.sent.size() == sent; }));
        }
        if (c.how == 0) {
            bench.run.StopAdrThreads();
        } else if (c.how == 1) {
            bench.channel.open = false;
            bench.clock.Advance(10);  // a tick notices
        } else {
            // For the download, requests 4 and 5 are nodes 2 and 3, so this reply to node 3 brings
            // the third progress.
            bench.clock.Advance(50);  // the reply that brings the third progress
        }
        bench.settle();
        EXPECT_EQ(bench.finished, QList<bool>{false});
        // Whatever the page has seen so far must not grow afterwards.
        const qsizetype progress = bench.window.seen.size();

        // Twice the time limit: no time limit fires and no late reply restarts anything.
        bench.clock.Advance(TAdrTransfer::ReplyTimeLimitMs * 2);
        bench.settle();
        EXPECT_EQ(bench.channel.sent.size(), c.stopAt);
        EXPECT_EQ(bench.window.seen.size(), progress);
        EXPECT_EQ(bench.window.count(AdrProgressCloseMessage), 0);
        EXPECT_EQ(bench.finished, QList<bool>{false});
        EXPECT_TRUE(bench.prompt.texts().isEmpty());
        EXPECT_EQ(bench.clock.Holders(), 0);
    }
}

TEST(AdrTransfer, StartsOnlyWhenItCanSend)
{
    Bench bench;
    ASSERT_TRUE(bench.start(true));
    // A second start while one is running is refused.
    EXPECT_FALSE(bench.start(false)) << "one transfer at a time";
    bench.run.StopAdrThreads();
    bench.channel.Forget();

    bench.channel.open = false;
    EXPECT_FALSE(bench.start(true));
    bench.channel.open = true;
    bench.channel.usable = false;
    EXPECT_FALSE(bench.start(false));
    // Neither refused start sent a request.
    EXPECT_TRUE(bench.channel.sent.isEmpty());
}

}  // namespace
