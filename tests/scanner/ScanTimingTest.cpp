// The bus time of a scanner's I/O: frames of messages of every size, the connections of one
// scan, and the scan time and bus load they add up to.
#include "scanner/ScanTiming.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

TEST(ScanTiming, FramesAndBitsOfMessagesOfEverySize)
{
    // Data bytes in the last fragment: N - 7(k-1) + 1 for I/O, N - 6(k-1) + 2 for explicit
    // messages, which also get a 3-byte acknowledge per fragment.
    const struct {
        int bytes;
        TFrameCost io;
        TFrameCost explicitMessage;
    } cases[] = {
        {0, {1, 47, 55}, {1, 47, 55}},      {1, {1, 55, 65}, {1, 55, 65}},
        {7, {1, 103, 125}, {1, 103, 125}},  {8, {1, 111, 135}, {1, 111, 135}},
        {9, {2, 182, 220}, {4, 340, 410}},  {14, {2, 222, 270}, {6, 514, 620}},
        {15, {3, 285, 345}, {6, 522, 630}}, {255, {37, 4075, 4955}, {86, 7802, 9430}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IoMessage(c.bytes), c.io);
        EXPECT_EQ(ExplicitMessage(c.bytes), c.explicitMessage);
        // A bit lasts 8, 4 and 2 microseconds.
        const std::pair<int, int> bitTimes[] = {{125, 8}, {250, 4}, {500, 2}};
        for (const auto& [rate, microseconds] : bitTimes) {
            EXPECT_DOUBLE_EQ(FrameTimeUs(c.io.BitsBest, rate), c.io.BitsBest * microseconds);
            EXPECT_DOUBLE_EQ(FrameTimeUs(c.io.BitsWorst, rate), c.io.BitsWorst * microseconds);
        }
    }
}

TEST(ScanTiming, RateCodesOfTheDeviceNetObject)
{
    EXPECT_EQ(RateKbitFromCode(0), 125);
    EXPECT_EQ(RateKbitFromCode(1), 250);
    EXPECT_EQ(RateKbitFromCode(2), 500);
    EXPECT_EQ(RateKbitFromCode(3), 0);
    EXPECT_EQ(RateKbitFromCode(-1), 0);
}

TScanListEntry& entryOf(TDevScannerCfgClass& cfg, int macId, uint8_t connections)
{
    TScanListEntry& entry = cfg.ScanList[size_t(macId)];
    entry.MacId = uint8_t(macId);
    entry.Active = 1;
    entry.ConnectionFlags = connections;
    return entry;
}

// The scanner at 0: node 5 polled (2 bytes out, 4 in), node 6 strobed (1 byte), node 7 with a
// change-of-state input byte (heartbeat 250 ms, inhibit 10 ms, ack 16 ms); interscan delay 10.
// The help page works through the same example.
void buildExample(TDevScannerCfgClass& cfg)
{
    cfg.InterscanDelay = 10;
    TScanListEntry& polled = entryOf(cfg, 5, ScanListPolled);
    polled.PollTxSize = 2;
    polled.PollRxSize = 4;
    entryOf(cfg, 6, ScanListBitStrobed).StrobeRxSize = 1;
    TScanListEntry& cos = entryOf(cfg, 7, ScanListChangeOfState);
    cos.CosRxSize = 1;
    cos.HeartbeatTime = 250;
    cos.InhibitTime = 10;
    cos.AckTime = 16;
}

TEST(ScanTiming, TheWorkedExample)
{
    TDevScannerCfgClass cfg(nullptr, {});
    buildExample(cfg);
    const QList<TConnectionTiming> connections = ScanConnections(cfg, 0);
    ASSERT_EQ(connections.size(), 4);
    EXPECT_EQ(connections[0].Connection, TTimedConnection::StrobeRequest);
    EXPECT_EQ(connections[0].Cost, (TFrameCost{1, 111, 135}));
    EXPECT_EQ(connections[1].Cost, (TFrameCost{1, 55, 65}));
    EXPECT_EQ(connections[2].Cost, (TFrameCost{2, 142, 170}));
    // The node's byte and the scanner's acknowledge of no data.
    EXPECT_EQ(connections[3].Cost, (TFrameCost{2, 102, 120}));
    EXPECT_DOUBLE_EQ(connections[3].PerSecondBest, 4);
    EXPECT_DOUBLE_EQ(connections[3].PerSecondWorst, 100);

    const TScanTiming t = TimeScan(connections, cfg.InterscanDelay, 125);
    EXPECT_DOUBLE_EQ(t.ScanBusUsBest, 2464);
    EXPECT_DOUBLE_EQ(t.ScanBusUsWorst, 2960);
    EXPECT_DOUBLE_EQ(t.ScanMsBest, 12.464);
    EXPECT_DOUBLE_EQ(t.ScanMsWorst, 12.96);
    EXPECT_NEAR(t.BetweenScansPercentBest, 0.3264, 1e-9);
    EXPECT_NEAR(t.BetweenScansPercentWorst, 9.6, 1e-9);
    EXPECT_NEAR(t.LoadPercentBest, 20.095, 1e-3);
    EXPECT_NEAR(t.LoadPercentWorst, 32.44, 1e-2);
    EXPECT_NEAR(t.ExplicitMsPerScanBest, 9.959, 1e-3);
    EXPECT_NEAR(t.ExplicitMsPerScanWorst, 8.756, 1e-3);
    // Twice the rate, half the bus time.
    EXPECT_DOUBLE_EQ(TimeScan(connections, 10, 250).ScanBusUsWorst, 1480);
}

TEST(ScanTiming, WhatASceneSendsAndInWhichOrder)
{
    TDevScannerCfgClass cfg(nullptr, {});
    cfg.BackgroundPollRatio = 4;
    entryOf(cfg, 9, ScanListPolled).PollRate = 1;  // background
    entryOf(cfg, 3, ScanListPolled);
    entryOf(cfg, 4, ScanListPolled).Active = 0;
    entryOf(cfg, 8, ScanListPolled).EntryFlags = ScanListSharedInputs;
    entryOf(cfg, 0, ScanListPolled);  // the scanner's own slave entry
    TScanListEntry& cyclic = entryOf(cfg, 11, ScanListCyclic);
    cyclic.HeartbeatTime = 50;
    cyclic.InhibitTime = 1;
    cyclic.CosTxSize = 2;
    TScanListEntry& chatty = entryOf(cfg, 12, ScanListChangeOfState);
    chatty.HeartbeatTime = 1000;
    chatty.InhibitTime = 0;

    const QList<TConnectionTiming> connections = ScanConnections(cfg, 0);
    QList<std::pair<int, TTimedConnection>> order;
    for (const TConnectionTiming& c : connections) {
        order.append({c.MacId, c.Connection});
    }
    EXPECT_EQ(order,
              (QList<std::pair<int, TTimedConnection>>{{3, TTimedConnection::Poll},
                                                       {9, TTimedConnection::Poll},
                                                       {11, TTimedConnection::Cyclic},
                                                       {12, TTimedConnection::ChangeOfState}}));
    EXPECT_DOUBLE_EQ(connections[0].PerScan, 1);
    EXPECT_TRUE(connections[1].Background);
    EXPECT_DOUBLE_EQ(connections[1].PerScan, 0.25);
    // A cyclic connection sends at its send rate only, both ways, unacknowledged here.
    EXPECT_DOUBLE_EQ(connections[2].PerSecondBest, 20);
    EXPECT_DOUBLE_EQ(connections[2].PerSecondWorst, 20);
    EXPECT_EQ(connections[2].Cost, IoMessage(0) + IoMessage(2));
    // An inhibit time of 0 lets a change of state go as often as every millisecond.
    EXPECT_DOUBLE_EQ(connections[3].PerSecondBest, 1);
    EXPECT_DOUBLE_EQ(connections[3].PerSecondWorst, 1000);
}

TEST(ScanTiming, AnEmptyScanIsTheInterscanDelay)
{
    const TScanTiming t = TimeScan({}, 10, 500);
    EXPECT_DOUBLE_EQ(t.ScanMsWorst, 10);
    EXPECT_DOUBLE_EQ(t.LoadPercentWorst, 0);
    EXPECT_DOUBLE_EQ(t.ExplicitMsPerScanWorst, 10);
    EXPECT_DOUBLE_EQ(TimeScan({}, 0, 500).LoadPercentWorst, 0);
}

}  // namespace
}  // namespace corvix
