// The scan-list upload and download as step machines, against a scripted scanner on a scripted
// channel and a clock moved by hand: the requests in their order with their ids, what the page
// is told, what ends a run and what a reply still in flight does.
#include "base/ScriptedPrompt.h"
#include "base/StatusText.h"
#include "base/WindowMessage.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListRecords.h"
#include "scanner/ScanListTransfer.h"
#include "support/ScriptedChannel.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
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

// The node every run addresses; each sent line ends in @3 and each request's macId is compared
// with it.
constexpr int ScannerMac = 3;
// Fixed texts the runs show through UserPrompt; other failures show StatusText of a status, in
// some cases after a numeric prefix.
const QString UnknownError = QStringLiteral("Unknown Download Error!");
const QString RunMode = QStringLiteral("Unable to download scanlist - Scanner is in Run Mode");
const QString NotAvailable =
    QStringLiteral("The requested module was not available on the network");

// The record the scripted scanner holds for entry i: active, its MAC ID, polled, vendor key
// 0x100 + i.
QByteArray recordOf(int entry)
{
    // Offsets follow the record layout: byte 0 active, byte 2 MAC ID, bytes 3-4 the vendor key
    // little-endian, so entry 10 gives 0x0A and 0x01, that is 0x10A; byte 9 is connection code 1,
    // which decodes to polled.
    QByteArray record(100, '\0');
    record[0] = 1;
    record[2] = char(entry - 1);
    record[3] = char(entry);
    record[4] = 1;
    record[9] = 1;
    return record;
}

// A scanner that answers every request as a scanner in program mode does, unless the case
// answers a request (by its id) its own way. It keeps the requests it saw.
struct ScriptedScanner {
    // Read as packet rate 0x0064 = 100, interscan delay 0x0014 = 20, kept byte 0x11, background
    // poll ratio 2, kept byte 0x22, three zero bytes and 3 retries.
    QByteArray settings = QByteArray::fromHex("6400 1400 11 0200 22 000000 03");
    // Returning a value replaces the normal answer for that tag; std::nullopt falls back to the
    // program-mode answer.
    std::function<std::optional<ScriptedAnswer>(uint32_t tag)> special;
    QList<ChannelRequest> requests;

    ScriptedAnswer answer(const ChannelRequest& request)
    {
        // Logged before any answer is chosen, so a request never answered still shows in tags().
        requests.append(request);
        if (special) {
            if (std::optional<ScriptedAnswer> own = special(request.tag)) {
                return *own;
            }
        }
        if (request.service == CORVIX_SERVICE_GET_ATTRIBUTES_ALL) {
            // The settings object is told apart by its path; any other read is an entry read whose
            // entry number is the tag's low byte, 0x2203 giving entry 3.
            const bool settingsRead = request.pathText == "20 90 24 01";
            return {SuccessReply(request.service,
                                 settingsRead ? settings : recordOf(int(request.tag & 0xFF))),
                    0};
        }
        // Writes, the close and anything else get a success reply without data.
        return {SuccessReply(request.service), 0};
    }
    QList<uint32_t> tags() const { return corvix::test::Tags(requests); }
};

// The page's side: every progress message with the counters as they stood when it came.
class ProgressWindow : public QObject {
public:
    explicit ProgressWindow(const TDevScannerCfgClass& cfg) : cfg_(cfg) {}

    struct Seen {
        int message;
        qintptr requestId;
        uint32_t replyCount;
        bool transferError;
    };
    QList<Seen> seen;

protected:
    bool event(QEvent* event) override
    {
        if (const WindowMessage* message = AsWindowMessage(event)) {
            // The counters are copied when the message arrives, so each Seen shows ReplyCount and
            // TransferError as they stood then, not at the end of the run.
            seen.append({message->id(), message->lParam(), cfg_.ReplyCount, cfg_.TransferError});
            return true;
        }
        return QObject::event(event);
    }

private:
    const TDevScannerCfgClass& cfg_;
};

// Yields kind + 1 up to kind + last: entryTags(0x2200, 3) gives 0x2201, 0x2202, 0x2203.
QList<uint32_t> entryTags(uint32_t kind, int last)
{
    QList<uint32_t> tags;
    for (int i = 1; i <= last; ++i) tags.append(kind + uint32_t(i));
    return tags;
}

class ScanListTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs report through whichever prompt is current; installing the scripted one lets the
        // tests read the texts shown.
        UserPrompt::setCurrent(&prompt);
        channel.respond = [this](const ChannelRequest& request) { return scanner.answer(request); };
        // Each finished signal appends its flag, so a run that signals twice or not at all shows
        // up in the list.
        QObject::connect(&run, &TScanListTransfer::finished,
                         [this](bool completed) { finished.append(completed); });
    }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    bool start(bool upload)
    {
        return upload ? run.UploadScanList(ScannerMac, &window)
                      : run.DownloadScanList(ScannerMac, &window);
    }
    bool runToEnd(bool upload)
    {
        // Short-circuits: a run that refused to start is never waited for.
        return start(upload) && WaitFor([this] { return !run.Running(); });
    }
    // Lets replies already due arrive; the clock does not move.
    static void settle()
    {
        // A condition that never holds makes WaitFor simply run the event loop until its limit,
        // delivering replies already due on the manual clock.
        WaitFor([] { return false; }, 20);
    }

    ScriptedPrompt prompt;
    ManualStepClock clock;
    // Members are built in declaration order: the clock before the channel and run that take it,
    // cfg before the window and run that take it, so this order has to stay.
    ScriptedChannel channel{clock};
    ScriptedScanner scanner;
    TDevScannerCfgClass cfg{nullptr, {}};
    ProgressWindow window{cfg};
    TScanListTransfer run{cfg, &channel, clock};
    QList<bool> finished;
};

TEST_F(ScanListTransferTest, UploadReadsTheSettingsThenEverySixtyFourRecords)
{
    // Set before the run so the later check can tell an untouched byte from one the read cleared.
    cfg.ScanList[63].CarriedByteF = 0x5A;
    ASSERT_TRUE(runToEnd(true));

    // One settings read, then entries 1 to 64 with tags 0x2201 to 0x2240.
    EXPECT_EQ(scanner.tags(), (QList<uint32_t>{UploadSettingsReadTag} + entryTags(0x2200, 64)));
    QStringList expected{QStringLiteral("01 20 90 24 01 @3")};
    for (int i = 1; i <= 64; ++i) {
        // The entry number is written as two upper-case hex digits: entry 10 is 0A, entry 64 is
        // 40.
        expected.append(
            QStringLiteral("01 20 91 24 %1 @3").arg(i, 2, 16, QLatin1Char('0')).toUpper());
    }
    EXPECT_EQ(channel.sent, expected);

    for (int i = 1; i <= 64; ++i) {
        const TScanListEntry& entry = cfg.ScanList[i - 1];
        EXPECT_EQ(entry.VendorKey, 0x100 + i) << i;
        EXPECT_EQ(entry.MacId, i - 1) << i;
        EXPECT_EQ(entry.ConnectionFlags, ScanListPolled) << i;
    }
    EXPECT_EQ(cfg.ScanList[63].CarriedByteF, 0x5A);  // never part of a record read
    // The settings reply lands in the page fields, the kept bytes aside.
    EXPECT_EQ(cfg.ExpectedPacketRate, 100);
    EXPECT_EQ(cfg.InterscanDelay, 20);
    EXPECT_EQ(cfg.BackgroundPollRatio, 2);
    EXPECT_EQ(cfg.TransmitRetries, 3);

    // One progress message per record and none for the settings read; message i already counts its
    // own reply, so it carries ReplyCount i.
    ASSERT_EQ(window.seen.size(), 64);
    for (int i = 1; i <= 64; ++i) {
        const ProgressWindow::Seen& seen = window.seen[i - 1];
        EXPECT_EQ(seen.message, ScanListUploadProgressMessage);
        EXPECT_EQ(seen.requestId, 0x2200 + i);
        EXPECT_EQ(seen.replyCount, uint32_t(i));
    }
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_FALSE(cfg.NotSynchronized);
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_EQ(clock.Holders(), 0);  // the clock ticks only while a run is on
}

TEST_F(ScanListTransferTest, DownloadWritesEntriesThenSettingsThenCloses)
{
    // Kept byte B comes only from an upload's settings read, byte A from the latest read.
    ASSERT_TRUE(runToEnd(true));
    scanner.requests.clear();
    window.seen.clear();
    finished.clear();
    // Every field differs from the upload's read, so the write below shows which bytes come from
    // which read.
    scanner.settings = QByteArray::fromHex("0100 0200 AA 0300 CC 000000 04");
    // Page values the download must send, set after the upload overwrote them.
    cfg.ScanList[5].PollRxSize = 9;
    cfg.ExpectedPacketRate = 75;
    cfg.InterscanDelay = 10;
    cfg.BackgroundPollRatio = 1;
    cfg.TransmitRetries = 1;

    ASSERT_TRUE(runToEnd(false));

    // Settings read, writes of entries 1 to 64, settings write, close: 67 requests in all.
    const QList<uint32_t> order = QList<uint32_t>{DownloadSettingsReadTag} + entryTags(0x1200, 64) +
                                  QList<uint32_t>{SettingsWriteTag, CloseDownloadTag};
    EXPECT_EQ(scanner.tags(), order);
    ASSERT_EQ(scanner.requests.size(), 67);
    for (int i = 1; i <= 64; ++i) {
        // requests[0] is the settings read, so requests[i] is the write of entry i.
        const ChannelRequest& write = scanner.requests[i];
        EXPECT_EQ(write.service, CORVIX_SERVICE_SET_ATTRIBUTES_ALL);
        EXPECT_EQ(write.macId, ScannerMac);
        // The full 101-byte encoding goes out, carried byte F included, unlike the 100 bytes an
        // upload reads.
        EXPECT_EQ(write.data, EncodeScanListRecord(cfg.ScanList[i - 1])) << i;
    }
    EXPECT_EQ(scanner.requests[6].pathText, "20 91 24 06");
    const ChannelRequest& settingsWrite = scanner.requests[65];
    EXPECT_EQ(settingsWrite.pathText, "20 90 24 01");
    // Page values 75, 10, 1 and 1; kept byte A 0xAA from this download's read, kept byte B 0x22
    // from the upload's read; the three middle bytes zero.
    EXPECT_EQ(settingsWrite.data.toHex(' '),
              QByteArray::fromHex("4B00 0A00 AA 0100 22 000000 01").toHex(' '));
    const ChannelRequest& close = scanner.requests[66];
    // The close uses service 0x50 on instance 0 of the entries' path.
    EXPECT_EQ(close.service, 0x50);
    EXPECT_EQ(close.pathText, "20 91 24 00");
    // The settings of the page are sent, not those just read.
    EXPECT_EQ(cfg.ExpectedPacketRate, 75);

    // Only the entry writes post progress; the settings write and the close add none.
    ASSERT_EQ(window.seen.size(), 64);
    EXPECT_EQ(window.seen.last().message, ScanListDownloadProgressMessage);
    EXPECT_EQ(window.seen.last().requestId, 0x1240);
    EXPECT_EQ(window.seen.last().replyCount, 64u);
    // Entry 64's path (0x40) is the last stored, so the settings write and the close leave it
    // unchanged.
    EXPECT_EQ(cfg.LastRequestPath, QStringLiteral("20 91 24 40"));
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_FALSE(cfg.NotSynchronized);
    EXPECT_FALSE(cfg.TransferError);
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(ScanListTransferTest, WhatEndsARunAndWhatTheUserIsTold)
{
    struct Case {
        const char* name;
        bool upload;
        uint32_t tag;                        // the request answered this way
        std::optional<ChannelReply> answer;  // nothing: never answered
        int sent;
        QStringList told;
        bool completed;
        int progress;
        // sent counts requests the channel saw, told the texts shown in order, progress the
        // progress messages the window received.
        bool transferError;
    } const cases[] = {
        {"upload: the driver reports no reply to entry 3",
         true,
         0x2203,
         NoReply(),
         4,
         {UnknownError},
         false,
         2,
         false},
        {"upload: entry 3 never answered",
         true,
         0x2203,
         std::nullopt,
         4,
         {UnknownError},
         false,
         2,
         false},
        {"upload: an error reply leaves the entry and goes on",
         true,
         0x2203,
         ErrorReply(0x16),
         65,
         {},
         true,
         64,
         false},
        {"upload: the settings read never answered",
         true,
         UploadSettingsReadTag,
         std::nullopt,
         1,
         {NotAvailable},
         false,
         0,
         false},
        {"upload: the settings read refused, the scan list still comes",
         true,
         UploadSettingsReadTag,
         ErrorReply(0x08),
         65,
         {QStringLiteral("1  ") + StatusText(0x08)},
         true,
         64,
         false},
        {"upload: a settings reply too short to be one",
         true,
         UploadSettingsReadTag,
         SuccessReply(0x01, QByteArray::fromHex("4B00")),
         65,
         {QStringLiteral("2  ") + StatusText(0x4B)},
         true,
         64,
         false},
        {"download: a scanner in run mode refuses the first entry",
         false,
         0x1201,
         ErrorReply(0x10),
         2,
         {RunMode},
         false,
         1,
         true},
        {"download: an error reply to the last entry",
         false,
         0x1240,
         ErrorReply(0x09),
         65,
         {StatusText(0x09)},
         false,
         64,
         true},
        {"download: a reply without status",
         false,
         0x1202,
         SuccessReply(0x01),
         3,
         {UnknownError},
         false,
         2,
         true},
        {"download: entry 7 never answered",
         false,
         0x1207,
         std::nullopt,
         8,
         {UnknownError},
         false,
         7,
         true},
        {"download: the settings read never answered",
         false,
         DownloadSettingsReadTag,
         NoReply(),
         1,
         {NotAvailable},
         false,
         0,
         false},
        {"download: the settings write never answered",
         false,
         SettingsWriteTag,
         std::nullopt,
         66,
         {NotAvailable},
         false,
         64,
         false},
        {"download: the close refused is not reported",
         false,
         CloseDownloadTag,
         ErrorReply(0x08),
         67,
         {},
         true,
         64,
         false},
    };
    // Every case builds its own clock, channel, scanner, config, window and run, so no state
    // carries from one case or from the fixture to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt told;
        UserPrompt::setCurrent(&told);
        ManualStepClock ownClock;
        ScriptedChannel ownChannel(ownClock);
        ScriptedScanner ownScanner;
        TDevScannerCfgClass ownCfg(nullptr, {});
        // Cleared first, so the check below shows the run setting it on failure and leaving it
        // clear on success.
        ownCfg.NotSynchronized = false;
        ProgressWindow ownWindow(ownCfg);
        TScanListTransfer ownRun(ownCfg, &ownChannel, ownClock);
        QList<bool> ended;
        QObject::connect(&ownRun, &TScanListTransfer::finished,
                         [&](bool completed) { ended.append(completed); });
        // Only the request with the case's tag gets the case's answer; an empty answer is never
        // delivered.
        ownScanner.special = [&](uint32_t tag) -> std::optional<ScriptedAnswer> {
            if (tag != c.tag) return std::nullopt;
            return ScriptedAnswer{c.answer, 0};
        };
        ownChannel.respond = [&](const ChannelRequest& r) { return ownScanner.answer(r); };

        ASSERT_TRUE(c.upload ? ownRun.UploadScanList(ScannerMac, &ownWindow)
                             : ownRun.DownloadScanList(ScannerMac, &ownWindow));
        // Waits until as many requests as the case expects have gone out; settle then delivers any
        // reply already due.
        WaitFor([&] { return ownChannel.sent.size() >= c.sent; }, 2000);
        settle();
        if (ownRun.Running()) {
            // Only a request that is never answered keeps the run waiting: just below its
            // time limit it still waits, at the limit it ends.
            ownClock.Advance(TScanListTransfer::ReplyTimeLimitMs - 10);
            settle();
            EXPECT_TRUE(ownRun.Running());
            // Ten below the limit plus 20 puts the clock 10 ms past it.
            ownClock.Advance(20);
        }
        WaitFor([&] { return !ownRun.Running(); }, 2000);
        EXPECT_EQ(ownChannel.sent.size(), c.sent);
        EXPECT_EQ(told.texts(), c.told);
        EXPECT_EQ(ended, QList<bool>{c.completed});
        // A failed download write still posts its progress message while an upload posts only for
        // answered entries: download entry 7 unanswered gives 7 messages, upload entry 3
        // unanswered gives 2.
        EXPECT_EQ(ownWindow.seen.size(), c.progress);
        if (!ownWindow.seen.isEmpty()) {
            // The flag is set before the final progress message is posted, as that message's
            // snapshot shows.
            EXPECT_EQ(ownWindow.seen.last().transferError, c.transferError);
        }
        EXPECT_EQ(ownCfg.TransferError, c.transferError);
        // A run that does not complete leaves the list marked out of step with the scanner.
        EXPECT_EQ(ownCfg.NotSynchronized, !c.completed);
        // Whatever ended the run, it no longer holds the clock.
        EXPECT_EQ(ownClock.Holders(), 0);
    }
    // Puts back the fixture's prompt, which TearDown then clears.
    UserPrompt::setCurrent(&prompt);
}

TEST_F(ScanListTransferTest, AReplyAfterTheTimeLimitFindsNobody)
{
    scanner.special = [](uint32_t tag) -> std::optional<ScriptedAnswer> {
        // Entry 2's read is logged but never answered.
        if (tag == 0x2202) return ScriptedAnswer{std::nullopt, 0};
        return std::nullopt;
    };
    ASSERT_TRUE(start(true));
    // The settings read and the reads of entries 1 and 2.
    ASSERT_TRUE(WaitFor([&] { return channel.sent.size() == 3; }));
    // Past the limit the run ends with the unknown-error text.
    clock.Advance(TScanListTransfer::ReplyTimeLimitMs + 10);
    ASSERT_TRUE(WaitFor([&] { return !run.Running(); }));

    const TScanListEntry before = cfg.ScanList[1];
    // Index 2 of the channel's log is entry 2's read; its late reply must neither reach entry 2
    // nor start another request.
    channel.Answer(2, SuccessReply(0x01, recordOf(2)));
    settle();
    EXPECT_EQ(cfg.ScanList[1], before);
    EXPECT_EQ(channel.sent.size(), 3);
    EXPECT_EQ(prompt.texts(), QStringList{UnknownError});
}

TEST_F(ScanListTransferTest, StoppingSendsNothingMoreButTheReplyInFlightIsHandled)
{
    // A stopped download reports a refused write by its status text, not by the run-mode text a
    // refused first entry gets.
    const QString refused = StatusText(0x10);
    struct Case {
        const char* name;
        bool upload;
        bool cancel;  // the progress window's Cancel; otherwise the network goes offline
        int stopAt;   // requests sent when the run is stopped; the last is under way
        QStringList told;
        uint16_t packetRate;  // the scanner's is 100, the page's 75
    } const cases[] = {
        {"upload cancelled", true, true, 11, {}, 100},
        {"download cancelled", false, true, 11, {refused}, 75},
        {"upload going offline", true, false, 11, {}, 100},
        {"download going offline", false, false, 11, {refused}, 75},
        {"upload cancelled during the settings read", true, true, 1, {}, 100},
        {"upload going offline during the settings read", true, false, 1, {}, 75},
        {"download cancelled during the settings read", false, true, 1, {}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt told;
        UserPrompt::setCurrent(&told);
        ManualStepClock ownClock;
        ScriptedChannel ownChannel(ownClock);
        ScriptedScanner ownScanner;
        TDevScannerCfgClass ownCfg(nullptr, {});
        ProgressWindow ownWindow(ownCfg);
        TScanListTransfer ownRun(ownCfg, &ownChannel, ownClock);
        QList<bool> ended;
        QObject::connect(&ownRun, &TScanListTransfer::finished,
                         [&](bool completed) { ended.append(completed); });
        // Every reply takes 50 ms, so a request is under way whenever the run is stopped; the
        // tenth entry's write is refused, as a scanner would once switched to run mode.
        ownChannel.respond = [&](const ChannelRequest& r) {
            ScriptedAnswer answer = ownScanner.answer(r);
            // 0x120A is the download's write of entry 10.
            if (r.tag == 0x120A) answer.reply = ErrorReply(0x10);
            answer.delayMs = 50;
            return answer;
        };
        ASSERT_TRUE(c.upload ? ownRun.UploadScanList(ScannerMac, &ownWindow)
                             : ownRun.DownloadScanList(ScannerMac, &ownWindow));
        // Each 50 ms step lets the pending reply arrive and the next request go out; with stopAt
        // 11 the settings request and entries 1 to 9 are answered and entry 10 is under way.
        for (int sent = 2; sent <= c.stopAt; ++sent) {
            ownClock.Advance(50);
            ASSERT_TRUE(WaitFor([&] { return ownChannel.sent.size() == sent; }));
        }
        if (c.cancel) {
            ownRun.Stop();
        } else {
            ownChannel.open = false;
            ownClock.Advance(10);  // a tick notices
        }
        settle();
        // Entries answered before the stop: stopAt 11 gives 9; stopping during the settings read
        // gives max(-1, 0) = 0.
        const int progress = std::max(c.stopAt - 2, 0);
        EXPECT_EQ(ended, QList<bool>{false});
        // Stopping sets ReplyCount to 65, one past the last entry, in every case.
        EXPECT_EQ(ownCfg.ReplyCount, 65u);
        EXPECT_EQ(ownWindow.seen.size(), progress);

        // Moves past the 50 ms delay so the reply under way arrives.
        ownClock.Advance(100);
        settle();
        EXPECT_EQ(ownChannel.sent.size(), c.stopAt);
        EXPECT_EQ(ownWindow.seen.size(), progress);  // the page heard of no more progress
        EXPECT_EQ(ended, QList<bool>{false});
        EXPECT_TRUE(ownCfg.NotSynchronized);
        EXPECT_EQ(told.texts(), c.told);
        // An upload takes the scanner's 100 once its settings reply arrives, even when cancelled
        // during that read, but not when it went offline during it; a download keeps the page's
        // 75.
        EXPECT_EQ(ownCfg.ExpectedPacketRate, c.packetRate);
        // The tenth record still arrived; the refused tenth write still counts.
        EXPECT_EQ(ownCfg.ScanList[9].VendorKey, c.upload && c.stopAt == 11 ? 0x10A : 0);
        // Entry 11 was never requested in any case.
        EXPECT_EQ(ownCfg.ScanList[10].VendorKey, 0);
        EXPECT_EQ(ownCfg.TransferError, !c.upload && c.stopAt == 11);
    }
    UserPrompt::setCurrent(&prompt);
}

TEST_F(ScanListTransferTest, StartsOnlyWhenItCanSend)
{
    ASSERT_TRUE(start(true));
    EXPECT_FALSE(start(false)) << "one run at a time";
    ASSERT_TRUE(WaitFor([&] { return !run.Running(); }));
    // The refused starts below must leave the log empty, so Forget drops the first run's requests.
    channel.Forget();

    channel.open = false;
    // A closed channel refuses the start before anything is sent.
    EXPECT_FALSE(start(true));
    channel.open = true;
    // An open but unusable channel refuses as well.
    channel.usable = false;
    EXPECT_FALSE(start(false));
    EXPECT_TRUE(channel.sent.isEmpty());

    // Stop between runs leaves the last run's counters as they were.
    run.Stop();
    // 64 is what the completed upload left, and no second finished signal comes.
    EXPECT_EQ(cfg.ReplyCount, 64u);
    EXPECT_EQ(finished, QList<bool>{true});
}

}  // namespace
