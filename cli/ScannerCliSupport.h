#pragma once

#include "NetworkCliSupport.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace corvix::cli {

// The options of "corvix scanner"; every action takes those it needs.
struct ScannerOptions {
    NetworkOptions network;
    QCommandLineOption node{QStringLiteral("node"),
                            QStringLiteral("MAC ID of the scan-list node (0..63)."),
                            QStringLiteral("M")};
    QCommandLineOption poll{QStringLiteral("poll"), QStringLiteral("add: polled Rx,Tx bytes."),
                            QStringLiteral("RX,TX")};
    QCommandLineOption strobe{QStringLiteral("strobe"),
                              QStringLiteral("add: bit-strobed Rx bytes, and 1 for the Tx strobe "
                                             "bit."),
                              QStringLiteral("RX[,BIT]")};
    QCommandLineOption cos{QStringLiteral("cos"),
                           QStringLiteral("add: change-of-state Rx,Tx bytes."),
                           QStringLiteral("RX,TX")};
    QCommandLineOption cyclic{QStringLiteral("cyclic"), QStringLiteral("add: cyclic Rx,Tx bytes."),
                              QStringLiteral("RX,TX")};
    QCommandLineOption pollRate{QStringLiteral("poll-rate"),
                                QStringLiteral("add: every (scan cycle) or background."),
                                QStringLiteral("RATE")};
    QCommandLineOption heartbeat{
        QStringLiteral("heartbeat"),
        QStringLiteral("add: heartbeat or send rate, 48..32000 ms; a new entry takes 250."),
        QStringLiteral("MS")};
    QCommandLineOption ack{QStringLiteral("ack"),
                           QStringLiteral("add: ack time, 0..32000 ms; a new entry takes 16."),
                           QStringLiteral("MS")};
    QCommandLineOption inhibit{
        QStringLiteral("inhibit"),
        QStringLiteral("add: inhibit time, 0..32000 ms; a new entry takes 1."),
        QStringLiteral("MS")};
    QCommandLineOption keys{QStringLiteral("keys"),
                            QStringLiteral("add: identity keys the scanner checks: V vendor, T "
                                           "product type, C product code (default VTC)."),
                            QStringLiteral("LETTERS")};
    QCommandLineOption inactive{QStringLiteral("inactive"),
                                QStringLiteral("add: the node is not active.")};
    QCommandLineOption noAutomap{QStringLiteral("no-automap"),
                                 QStringLiteral("add: leave the node's I/O unmapped.")};
    QCommandLineOption isd{QStringLiteral("isd"),
                           QStringLiteral("settings: interscan delay, 0..65535 ms."),
                           QStringLiteral("N")};
    QCommandLineOption bpr{QStringLiteral("bpr"),
                           QStringLiteral("settings: background poll ratio, 0..10000."),
                           QStringLiteral("N")};
    QCommandLineOption epr{QStringLiteral("epr"),
                           QStringLiteral("settings: expected packet rate, 0..65535 ms."),
                           QStringLiteral("N")};
    QCommandLineOption csv{QStringLiteral("csv"), QStringLiteral("map: answer as CSV.")};
    QCommandLineOption align{QStringLiteral("align"),
                             QStringLiteral("automap: pack, byte, word or dword (default: the "
                                            "scanner's setting, which this changes)."),
                             QStringLiteral("ALIGN")};
    QCommandLineOption type{QStringLiteral("type"),
                            QStringLiteral("unmap: poll, strobe, cos or cyclic."),
                            QStringLiteral("TYPE")};
    QCommandLineOption rate{QStringLiteral("rate"),
                            QStringLiteral("check: the data rate to judge at, 125, 250 or 500 "
                                           "kbit/s (default 125)."),
                            QStringLiteral("KBIT")};
    QCommandLineOption png{QStringLiteral("png"),
                           QStringLiteral("check: also write the picture of one scan cycle."),
                           QStringLiteral("FILE")};
    QCommandLineOption retries{QStringLiteral("retries"),
                               QStringLiteral("settings: transmit retries, 0..255."),
                               QStringLiteral("N")};

    void addTo(QCommandLineParser& parser);
};

// The actions on a loaded network; the scanner is the device at scannerMac. Each returns the
// exit code and saves the file when it changed it.
int ShowScanner(const TDeviceNetWork& network, int scannerMac, bool json);
int AddToScanList(TDeviceNetWork& network, int scannerMac, int nodeMac,
                  const QCommandLineParser& parser, const ScannerOptions& options);

enum class MapFormat { Text, Csv, Json };
int ShowIoMap(const TDeviceNetWork& network, int scannerMac, MapFormat format);
// Maps every message of the node that is not mapped yet, in the first table of its direction
// after the scanner's read-only bits; align (pack, byte, word, dword) becomes the scanner's
// alignment when given.
int AutomapNode(TDeviceNetWork& network, int scannerMac, int nodeMac, const QString& align);
// Frees the node's mappings of one message type, in both directions.
int UnmapNode(TDeviceNetWork& network, int scannerMac, int nodeMac, const QString& type);
// The scan time, bus load and findings of the scanner at the rate, and the scan cycle picture
// when pngPath is given: ExitSuccess without errors, ExitFailed with errors, ExitUsage when
// the check could not be made.
int CheckScanner(const TDeviceNetWork& network, int scannerMac, int rateKbit, bool json,
                 const QString& pngPath);

}  // namespace corvix::cli
