// "corvix online adr": copies the automatic device replacement settings of a network file's
// scanner to or from the scanner on the live network.
#include "AdrCliSupport.h"
#include "CliCommand.h"
#include "CliSupport.h"
#include "NetworkCliSupport.h"
#include "OnlineSession.h"
#include "base/CorvixError.h"
#include "library/LibraryFolder.h"
#include "scanner/AdrTransfer.h"
#include "scanner/DevScannerCfg.h"

namespace corvix::cli {

namespace {

// Stores uploaded ADR settings in the file. The file is read afresh, so that the driver the
// session chose on the command line does not replace the one the file names.
bool SaveAdrSettings(const QString& path, int scannerMac, const TDevScannerCfgClass& uploaded)
{
    const auto file = OpenNetwork(path, DefaultLibraryPath());
    TDevScannerCfgClass* cfg = file ? ScannerAt(*file, scannerMac) : nullptr;
    if (!cfg) {
        return false;
    }
    cfg->AdrData = uploaded.AdrData;
    return WriteNetwork(*file);
}

// The most requests a run can take: the header and closing requests, four per node and one per
// record (an upload learns the record counts only from the scanner: at most 255 a node).
int RequestBound(const TDevScannerCfgClass& cfg, bool upload)
{
    constexpr int RecordsPerNodeAtMost = 255;
    int requests = 8 + 4 * TDevScannerCfgClass::EntryCount;
    for (const TADRNodeRecord& node : cfg.AdrData.Nodes) {
        requests += upload ? RecordsPerNodeAtMost : node.ParameterCount;
    }
    return requests;
}

}  // namespace

int RunOnlineAdr(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "adr upload FILE.net --mac S: reads the ADR settings of the scanner at S (space, "
        "auto-address\n"
        "    recovery, each node's recoveries and stored records) into FILE.net\n"
        "adr download FILE.net --mac S: writes those of FILE.net into the scanner, which must "
        "be idle\n"
        "The driver comes from --driver/--settings or from FILE.net."));
    NetworkOptions options;
    parser.addOption(options.mac);
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print the settings as JSON."));
    parser.addOption(json);
    bool upload = true;
    if (const auto done =
            OnlineSession::ParseCopyArguments(parser, arguments, QStringLiteral("adr"), upload)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    const auto mac = MacOption(parser, options);
    if (!mac) {
        return ExitUsage;
    }
    try {
        const auto scanner = session.GoOnlineWithScanner(parser, p[1], *mac);
        if (const int* failed = std::get_if<int>(&scanner)) {
            return *failed;
        }
        TDevScannerCfgClass* cfg = std::get<TDevScannerCfgClass*>(scanner);
        if (!cfg->AdrSupported) {
            PrintError(QStringLiteral("The scanner at MAC ID %1 has no ADR.").arg(*mac));
            return ExitFailed;
        }
        TAdrTransfer::ReplyTimeLimitMs = session.timeoutMs;
        TAdrTransfer transfer(*cfg, &session.network.Channel());
        const auto start = [&] {
            return upload ? transfer.StartAdrUpload(*mac, nullptr)
                          : transfer.StartAdrDownload(*mac, nullptr);
        };
        if (const auto failed = session.RunTransfer(transfer, start, RequestBound(*cfg, upload),
                                                    QStringLiteral("ADR"))) {
            return *failed;
        }
        if (upload && !SaveAdrSettings(p[1], *mac, *cfg)) {
            return ExitFailed;
        }
        return PrintAdrSettings(session.network, *cfg, *mac, parser.isSet(json));
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitFailed;
    }
}

}  // namespace corvix::cli
