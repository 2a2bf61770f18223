/*
 * Estimates the bus time of a scanner's I/O from frame sizes alone. CanFrame prices one CAN frame
 * in bits, best and worst case. IoMessage and ExplicitMessage build on it for fragmented messages.
 * ScanConnections turns the active scan-list entries into one TConnectionTiming per connection, in
 * scan order, each with its frame cost and its rate per scan or per second. TimeScan sums those
 * costs at one data rate into scan time, bus load and the time left for explicit messages.
 */
#include "scanner/ScanTiming.h"

#include <algorithm>

namespace corvix {

namespace {

constexpr int FrameBitsBest = 47;
constexpr int FrameBitsWorst = 55;
constexpr int DataBitsBest = 8;
constexpr int DataBitsWorst = 10;
constexpr int MaxFrameBytes = 8;
// A fragmented I/O frame spends one of its 8 bytes on the fragment byte. An explicit one spends
// two, so it carries 6 data bytes.
constexpr int IoFragmentData = 7;
constexpr int ExplicitFragmentData = 6;
constexpr int ExplicitAckBytes = 3;
constexpr int StrobeRequestBytes = 8;  // one bit per MAC ID

// This is ceiling division: 20 bytes at 7 per fragment give 3 fragments.
int fragmentsOf(int bytes, int perFragment)
{
    return (bytes + perFragment - 1) / perFragment;
}

// k fragments of a message of `bytes`: k - 1 full frames, the last with what is left plus the
// header bytes a fragment carries besides its data.
TFrameCost fragmented(int bytes, int perFragment)
{
    const int count = fragmentsOf(bytes, perFragment);
    // For 20 bytes at 7 per fragment this gives 20 - 14 + 1 = 7 bytes, so the frames carry 8, 8
    // and 7 bytes.
    const int lastBytes = bytes - perFragment * (count - 1) + (MaxFrameBytes - perFragment);
    TFrameCost cost;
    for (int i = 0; i < count - 1; ++i) {
        cost += CanFrame(MaxFrameBytes);
    }
    return cost + CanFrame(lastBytes);
}

// One exchange of a change-of-state or cyclic connection: the node's message, the scanner's
// when it sends data (the node's even when empty, so the connection is seen), and an
// acknowledge frame of no data for each message when the connection is acknowledged.
TFrameCost betweenScansExchange(const TScanListEntry& entry)
{
    const bool acknowledged = entry.AckTime != 0;
    // The node's message is counted even at size 0, as one empty frame of 47 or 55 bits.
    TFrameCost cost = IoMessage(entry.CosRxSize);
    int messages = 1;
    if (entry.CosTxSize > 0) {
        cost += IoMessage(entry.CosTxSize);
        ++messages;
    }
    // An acknowledged connection adds one or two empty frames, one for each message counted above.
    for (int i = 0; acknowledged && i < messages; ++i) {
        cost += CanFrame(0);
    }
    return cost;
}

}  // namespace

double BitTimeUs(int rateKbit)
{
    // At 125 kbit/s one bit lasts 8 µs, and at 500 kbit/s 2 µs. A rate of 0 or below is treated as
    // 1 kbit/s to avoid dividing by zero.
    return 1000.0 / std::max(rateKbit, 1);
}

int RateKbitFromCode(int code)
{
    // Code 1 gives 250; code 3 or -1 gives 0.
    return code >= 0 && code < int(DeviceNetRatesKbit.size()) ? DeviceNetRatesKbit[size_t(code)]
                                                              : 0;
}

TFrameCost& TFrameCost::operator+=(const TFrameCost& other)
{
    Frames += other.Frames;
    BitsBest += other.BitsBest;
    BitsWorst += other.BitsWorst;
    return *this;
}

TFrameCost operator+(TFrameCost a, const TFrameCost& b)
{
    return a += b;
}

TFrameCost CanFrame(int dataBytes)
{
    // Sizes are clamped, so -1 is priced as 0 bytes and 12 as 8. CanFrame(8) costs 47 + 64 = 111
    // bits best and 55 + 80 = 135 worst.
    const int n = std::clamp(dataBytes, 0, MaxFrameBytes);
    return {1, FrameBitsBest + DataBitsBest * n, FrameBitsWorst + DataBitsWorst * n};
}

TFrameCost IoMessage(int bytes)
{
    return bytes <= MaxFrameBytes ? CanFrame(bytes) : fragmented(bytes, IoFragmentData);
}

TFrameCost ExplicitMessage(int bytes)
{
    if (bytes <= MaxFrameBytes) {
        return CanFrame(bytes);
    }
    // For 20 bytes: 4 fragments of 8, 8, 8 and 20 - 18 + 2 = 4 bytes, then four 3-byte acknowledge
    // frames.
    TFrameCost cost = fragmented(bytes, ExplicitFragmentData);
    for (int i = fragmentsOf(bytes, ExplicitFragmentData); i > 0; --i) {
        cost += CanFrame(ExplicitAckBytes);
    }
    return cost;
}

QString TimedConnectionText(TTimedConnection connection)
{
    switch (connection) {
        case TTimedConnection::StrobeRequest:
            return QStringLiteral("Strobe request");
        case TTimedConnection::Strobe:
            return QStringLiteral("Strobe");
        case TTimedConnection::Poll:
            return QStringLiteral("Poll");
        case TTimedConnection::ChangeOfState:
            return QStringLiteral("Change of state");
        case TTimedConnection::Cyclic:
            return QStringLiteral("Cyclic");
    }
    // Reached only for a value outside the enumerators, which yields an empty text.
    return {};
}

QList<TConnectionTiming> ScanConnections(const TDevScannerCfgClass& cfg, int scannerMacId)
{
    QList<const TScanListEntry*> timed;
    // Entries keep ScanList order until the sort; the stable sort keeps entries with equal MAC IDs
    // in that order.
    for (const TScanListEntry& entry : cfg.ScanList) {
        if (entry.Active != 0 && (entry.EntryFlags & ScanListSharedInputs) == 0 &&
            entry.MacId != scannerMacId) {
            timed.append(&entry);
        }
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto* a, const auto* b) { return a->MacId < b->MacId; });

    QList<TConnectionTiming> connections;
    const auto has = [](const TScanListEntry* entry, uint8_t flag) {
        return (entry->ConnectionFlags & flag) != 0;
    };
    // One strobe request serves every strobed node, so it is added once, and only when at least
    // one node is strobed.
    const bool anyStrobed = std::any_of(timed.begin(), timed.end(), [&](const auto* entry) {
        return has(entry, ScanListBitStrobed);
    });
    if (anyStrobed) {
        TConnectionTiming request;
        request.Connection = TTimedConnection::StrobeRequest;
        request.MacId = scannerMacId;
        request.TxBytes = StrobeRequestBytes;
        request.Cost = CanFrame(StrobeRequestBytes);
        request.PerScan = 1;
        connections.append(request);
    }
    for (const TScanListEntry* entry : timed) {
        if (has(entry, ScanListBitStrobed)) {
            TConnectionTiming strobe;
            strobe.Connection = TTimedConnection::Strobe;
            strobe.MacId = entry->MacId;
            strobe.RxBytes = entry->StrobeRxSize;
            strobe.Cost = IoMessage(entry->StrobeRxSize);
            strobe.PerScan = 1;
            connections.append(strobe);
        }
    }
    // A ratio of 4 gives 0.25, so a background poll counts a quarter of its cost per scan. A ratio
    // of 0 is treated as 1.
    const double backgroundShare = 1.0 / std::max<int>(cfg.BackgroundPollRatio, 1);
    // The first pass takes polls with PollRate 0 (every scan), the second the background ones, so
    // every-scan polls come first.
    for (const bool background : {false, true}) {
        for (const TScanListEntry* entry : timed) {
            if (!has(entry, ScanListPolled) || (entry->PollRate != 0) != background) {
                continue;
            }
            TConnectionTiming poll;
            poll.Connection = TTimedConnection::Poll;
            poll.MacId = entry->MacId;
            poll.TxBytes = entry->PollTxSize;
            poll.RxBytes = entry->PollRxSize;
            poll.Background = background;
            // Both directions are priced even when one size is 0; an empty request still costs one
            // frame.
            poll.Cost = IoMessage(entry->PollTxSize) + IoMessage(entry->PollRxSize);
            poll.PerScan = background ? backgroundShare : 1;
            connections.append(poll);
        }
    }
    for (const TScanListEntry* entry : timed) {
        // When both flags are set, the connection is timed as cyclic.
        const bool cyclic = has(entry, ScanListCyclic);
        if (!cyclic && !has(entry, ScanListChangeOfState)) {
            continue;
        }
        TConnectionTiming between;
        between.Connection = cyclic ? TTimedConnection::Cyclic : TTimedConnection::ChangeOfState;
        between.MacId = entry->MacId;
        between.TxBytes = entry->CosTxSize;
        between.RxBytes = entry->CosRxSize;
        between.Acknowledged = entry->AckTime != 0;
        between.Cost = betweenScansExchange(*entry);
        // The heartbeat (a cyclic connection's send rate) is the slowest a connection goes; a
        // change of state may go as fast as its inhibit time lets it, 0 counted as 1 ms.
        between.PerSecondBest = 1000.0 / std::max<int>(entry->HeartbeatTime, 1);
        between.PerSecondWorst =
            cyclic ? between.PerSecondBest
                   : std::max(between.PerSecondBest, 1000.0 / std::max<int>(entry->InhibitTime, 1));
        connections.append(between);
    }
    return connections;
}

double FrameTimeUs(int bits, int rateKbit)
{
    return bits * BitTimeUs(rateKbit);
}

TScanTiming TimeScan(const QList<TConnectionTiming>& connections, int interscanDelayMs,
                     int rateKbit)
{
    TScanTiming t;
    t.RateKbit = rateKbit;
    double betweenBest = 0;  // bus time per second
    double betweenWorst = 0;
    // Strobe and poll entries leave both per-second rates at 0, and change-of-state and cyclic
    // entries leave PerScan at 0. So each connection adds only to the scan time or only to the
    // between-scans share.
    for (const TConnectionTiming& c : connections) {
        const double best = FrameTimeUs(c.Cost.BitsBest, rateKbit);
        const double worst = FrameTimeUs(c.Cost.BitsWorst, rateKbit);
        t.ScanBusUsBest += best * c.PerScan;
        t.ScanBusUsWorst += worst * c.PerScan;
        betweenBest += best * c.PerSecondBest;
        betweenWorst += worst * c.PerSecondWorst;
    }
    // A negative interscan delay counts as 0.
    const double delayMs = std::max(interscanDelayMs, 0);
    t.ScanMsBest = t.ScanBusUsBest / 1000 + delayMs;
    t.ScanMsWorst = t.ScanBusUsWorst / 1000 + delayMs;
    constexpr double UsPerSecond = 1e6;
    t.BetweenScansPercentBest = 100 * betweenBest / UsPerSecond;
    t.BetweenScansPercentWorst = 100 * betweenWorst / UsPerSecond;
    const auto loadPercent = [](double scanBusUs, double scanMs, double betweenPercent) {
        // For example, 1000 µs of scan frames with a 5 ms delay gives a 6 ms scan, 16.7 % load,
        // plus the between-scans share. With no scan frames and no delay, only that share remains.
        return scanMs > 0 ? 100 * scanBusUs / (scanMs * 1000) + betweenPercent : betweenPercent;
    };
    t.LoadPercentBest = loadPercent(t.ScanBusUsBest, t.ScanMsBest, t.BetweenScansPercentBest);
    t.LoadPercentWorst = loadPercent(t.ScanBusUsWorst, t.ScanMsWorst, t.BetweenScansPercentWorst);
    const auto leftMs = [](double scanMs, double load) {
        // Continuing the example, 6 ms at 16.7 % load leaves 5 ms. A load of 100 % or more leaves
        // 0, never a negative time.
        return std::max(0.0, scanMs * (1 - load / 100));
    };
    t.ExplicitMsPerScanBest = leftMs(t.ScanMsBest, t.LoadPercentBest);
    t.ExplicitMsPerScanWorst = leftMs(t.ScanMsWorst, t.LoadPercentWorst);
    return t;
}

}  // namespace corvix
