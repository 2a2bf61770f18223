// "corvix online network": reads every setting of a live network into a network file, writes
// every setting of the file into the network, or compares the two.
#include "CliCommand.h"
#include "CliSupport.h"
#include "CompareCliSupport.h"
#include "NetworkCliSupport.h"
#include "OnlineSession.h"
#include "base/CorvixError.h"
#include "device/DeviceNetDevice.h"
#include "device/ParameterGroupTransfer.h"
#include "library/LibraryFolder.h"
#include "network/NetworkCompare.h"
#include "network/NetworkCopy.h"
#include "network/NetworkTransfer.h"
#include "scanner/AdrTransfer.h"
#include "scanner/QuickConnectTransfer.h"
#include "scanner/ScanListTransfer.h"

namespace corvix::cli {

namespace {

// An upper bound of the requests of a whole run, for the guard of RunTransfer: each parameter,
// then per scanner the scan list (65 to 67 requests) and ADR (at most 64 nodes of a few
// requests and their records), and the Quick Connect requests.
int RequestBound(const TDeviceNetWork& network)
{
    int requests = 1;
    for (const auto& device : network.Devices()) {
        requests += int(device->Parameters().size()) + 3;
        if (device->ScannerConfig) {
            requests += 67 + 64 * 8 + 64;
        }
    }
    return requests;
}

void Summarise(const TDeviceNetWork& network, bool upload)
{
    int parameters = 0;
    int scanners = 0;
    for (const auto& device : network.Devices()) {
        parameters += int(device->Parameters().size());
        scanners += device->ScannerConfig ? 1 : 0;
    }
    PrintOut(QStringLiteral("%1 %2 devices: %3 parameters, %4 scanners, Quick Connect settings.")
                 .arg(upload ? QStringLiteral("Uploaded") : QStringLiteral("Downloaded"))
                 .arg(network.Devices().size())
                 .arg(parameters)
                 .arg(scanners));
}

// Every step of a network transfer waits for a reply as long as --timeout says, and the run
// ends without the pause the progress window takes.
void UseSessionTimeLimits(const OnlineSession& session)
{
    TParameterGroupTransfer::ReplyTimeLimitMs = session.timeoutMs;
    TScanListTransfer::ReplyTimeLimitMs = session.timeoutMs;
    TAdrTransfer::ReplyTimeLimitMs = session.timeoutMs;
    TQuickConnectTransfer::ReplyTimeLimitMs = session.timeoutMs;
    TNetworkTransfer::EndPauseMs = 0;
}

// Reads everything an upload reads into a detached copy of the file's network, then lists
// what differs; the file stays as it is. Answers like diff.
int Compare(OnlineSession& session, const QCommandLineParser& parser, const QString& file,
            bool json)
{
    try {
        if (session.GoOnlineWith(parser, file)) {
            return DiffTrouble;
        }
        UseSessionTimeLimits(session);
        std::unique_ptr<TDeviceNetWork> copy = DetachedCopy(session.network);
        TNetworkTransfer transfer(*copy, session.network.Channel());
        if (session.RunTransfer(
                transfer, [&] { return transfer.UploadNetwork(); }, RequestBound(*copy),
                QStringLiteral("network"))) {
            return DiffTrouble;
        }
        const TNetworkCompare compare(session.network, std::move(copy));
        PrintCompareRows(compare, json);
        return compare.IsEqual() ? DiffEqual : DiffDifferent;
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return DiffTrouble;
    }
}

}  // namespace

int RunOnlineNetwork(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "network upload FILE.net: reads every parameter of every device of FILE.net, the scan\n"
        "    list and ADR settings of every scanner and the Quick Connect settings, then saves\n"
        "    FILE.net\n"
        "network download FILE.net: writes all of these from FILE.net into the network\n"
        "network compare FILE.net [--json]: reads all of these from the network, leaving\n"
        "    FILE.net alone, and lists what differs (FILE.net's value, then the network's);\n"
        "    exit status 0 when equal, 1 when different, 2 on trouble\n"
        "The driver comes from --driver/--settings or from FILE.net; --timeout is the time\n"
        "limit of each request."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("compare: print the differences as JSON."));
    parser.addOption(json);
    parser.addPositionalArgument(QStringLiteral("upload|download|compare"),
                                 QStringLiteral("What to do."));
    parser.addPositionalArgument(QStringLiteral("FILE.net"), QStringLiteral("The network file."));
    OnlineSession::AddOptions(parser);
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    if (p.size() == 2 && p[0] == QLatin1String("compare")) {
        return Compare(session, parser, p[1], parser.isSet(json));
    }
    const std::optional<bool> action = UploadOrDownload(p, QStringLiteral("network"));
    if (!action) {
        return ExitUsage;
    }
    const bool upload = *action;
    try {
        if (const auto failed = session.GoOnlineWith(parser, p[1])) {
            return *failed;
        }
        UseSessionTimeLimits(session);
        // An upload fills the file as read afresh, so that the driver the session chose on the
        // command line does not replace the one the file names; a download writes the file as
        // the session read it.
        std::unique_ptr<TDeviceNetWork> file;
        if (upload) {
            file = OpenNetwork(p[1], DefaultLibraryPath());
            if (!file) {
                return ExitFailed;
            }
        }
        TDeviceNetWork& document = upload ? *file : session.network;
        TNetworkTransfer transfer(document, session.network.Channel());
        const auto start = [&] {
            return upload ? transfer.UploadNetwork() : transfer.DownloadNetwork();
        };
        if (const auto failed = session.RunTransfer(transfer, start, RequestBound(document),
                                                    QStringLiteral("network"))) {
            return *failed;
        }
        if (upload && !WriteNetwork(document)) {
            return ExitFailed;
        }
        Summarise(document, upload);
        return ExitSuccess;
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitFailed;
    }
}

}  // namespace corvix::cli
