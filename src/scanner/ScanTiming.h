#pragma once

#include "scanner/DevScannerCfg.h"

#include <QList>
#include <QString>

#include <array>

namespace corvix {

// How long a scanner's I/O keeps the bus busy: the frames of each connection, one scan cycle,
// and the bus load, at each DeviceNet data rate. The numbers are estimates from frame sizes
// only (no device reaction times), in a best case without bit stuffing and a worst case with
// the most stuff bits a frame can hold.

// The data rates of a DeviceNet network, in kbit/s, and how long one bit lasts there.
inline constexpr std::array<int, 3> DeviceNetRatesKbit{125, 250, 500};
inline constexpr int DefaultRateKbit = 125;
double BitTimeUs(int rateKbit);
// The data rate a DeviceNet object's attribute 2 holds (0, 1, 2); 0 for any other value.
int RateKbitFromCode(int code);

// Frames on the wire and their length in bits, without and with worst-case bit stuffing.
struct TFrameCost {
    int Frames = 0;
    int BitsBest = 0;
    int BitsWorst = 0;

    TFrameCost& operator+=(const TFrameCost& other);
    bool operator==(const TFrameCost&) const = default;
};
TFrameCost operator+(TFrameCost a, const TFrameCost& b);

// A CAN 2.0A data frame with 0..8 data bytes, interframe space included: 47 + 8n bits, with
// worst-case stuffing 55 + 10n.
TFrameCost CanFrame(int dataBytes);
// An I/O message of any size: one frame up to 8 bytes, above that ceil(N/7) unacknowledged
// fragments carrying a fragment byte and 7 data bytes each (the last one what is left).
TFrameCost IoMessage(int bytes);
// An explicit message: one frame up to 8 bytes, above that ceil(N/6) fragments of 8 bytes (the
// last one what is left plus 2), each answered by a 3-byte acknowledge frame.
TFrameCost ExplicitMessage(int bytes);

// What one connection puts on the bus.
enum class TTimedConnection { StrobeRequest, Strobe, Poll, ChangeOfState, Cyclic };
QString TimedConnectionText(TTimedConnection connection);

struct TConnectionTiming {
    TTimedConnection Connection = TTimedConnection::Poll;
    int MacId = 0;              // the node; the scanner's own for the strobe request
    int TxBytes = 0;            // scanner to node
    int RxBytes = 0;            // node to scanner
    bool Background = false;    // polled at the background rate
    bool Acknowledged = false;  // change of state or cyclic with an ack time
    // Strobe and poll: the frames of one exchange in a scan. Change of state and cyclic: one
    // exchange (the node's message, the scanner's when it sends data, and the acknowledges).
    TFrameCost Cost;
    // How often the exchange happens: in a scan, the share of scans (1, or 1 / background
    // ratio); between scans, exchanges per second at least and at most.
    double PerScan = 0;
    double PerSecondBest = 0;
    double PerSecondWorst = 0;

    bool operator==(const TConnectionTiming&) const = default;
};

// The connections of the scanner's scan list in the order one scan sends them: the strobe
// request, the strobed nodes' responses, the polled nodes (every-scan ones first), then the
// change-of-state and cyclic connections, which run between scans. Inactive entries, shared
// inputs (the owning scanner makes that traffic) and the scanner's own entry (its slave I/O is
// timed by the master that scans it) put nothing on the bus.
QList<TConnectionTiming> ScanConnections(const TDevScannerCfgClass& cfg, int scannerMacId);

// One scan and the bus load at one data rate.
struct TScanTiming {
    int RateKbit = DefaultRateKbit;
    // Bus time of one scan's strobe and poll frames (background ones counted by their share).
    double ScanBusUsBest = 0;
    double ScanBusUsWorst = 0;
    // Scan time: that bus time plus the interscan delay.
    double ScanMsBest = 0;
    double ScanMsWorst = 0;
    // Share of the bus the change-of-state and cyclic connections take, in percent.
    double BetweenScansPercentBest = 0;
    double BetweenScansPercentWorst = 0;
    // All the I/O together.
    double LoadPercentBest = 0;
    double LoadPercentWorst = 0;
    // What is left of one scan time for explicit messages (parameter reads, this tool).
    double ExplicitMsPerScanBest = 0;
    double ExplicitMsPerScanWorst = 0;
};

double FrameTimeUs(int bits, int rateKbit);
TScanTiming TimeScan(const QList<TConnectionTiming>& connections, int interscanDelayMs,
                     int rateKbit);

}  // namespace corvix
