// "corvix online scanner": copies the scan list of a network file's scanner to or from the
// scanner on the live network.
#include "CliCommand.h"
#include "CliSupport.h"
#include "NetworkCliSupport.h"
#include "OnlineSession.h"
#include "base/CorvixError.h"
#include "library/LibraryFolder.h"
#include "scanner/ScanListTransfer.h"

namespace corvix::cli {

namespace {

// Stores an uploaded scan list in the file. The file is read afresh, so that the driver the
// session chose on the command line does not replace the one the file names.
bool SaveScannerBlock(const QString& path, int scannerMac, TDevScannerCfgClass& uploaded)
{
    const auto file = OpenNetwork(path, DefaultLibraryPath());
    TDevScannerCfgClass* cfg = file ? ScannerAt(*file, scannerMac) : nullptr;
    if (!cfg) {
        return false;
    }
    QStringList block;
    uploaded.WriteScannerBlock(block);
    cfg->ReadScannerBlock(block);
    return WriteNetwork(*file);
}

}  // namespace

int RunOnlineScanner(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "scanner upload FILE.net --mac S: reads the scan list and settings of the scanner at S\n"
        "    into FILE.net\n"
        "scanner download FILE.net --mac S: writes those of FILE.net into the scanner\n"
        "The driver comes from --driver/--settings or from FILE.net."));
    parser.addPositionalArgument(QStringLiteral("upload|download"), QStringLiteral("What to do."));
    parser.addPositionalArgument(QStringLiteral("FILE.net"), QStringLiteral("The network file."));
    NetworkOptions options;
    parser.addOption(options.mac);
    OnlineSession::AddOptions(parser);
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    const bool upload = p.value(0) == QLatin1String("upload");
    if ((!upload && p.value(0) != QLatin1String("download")) || p.size() != 2) {
        PrintError(QStringLiteral("Wrong arguments; see 'corvix online scanner --help'."));
        return ExitUsage;
    }
    const auto mac = MacOption(parser, options);
    if (!mac) {
        return ExitUsage;
    }
    try {
        if (const auto failed = session.Prepare(parser, p[1])) {
            return *failed;
        }
        TDevScannerCfgClass* cfg = ScannerAt(session.network, *mac);
        if (!cfg) {
            return ExitFailed;
        }
        if (const auto failed = session.GoOnline()) {
            return *failed;
        }
        TScanListTransfer::ReplyTimeLimitMs = session.timeoutMs;
        TScanListTransfer transfer(*cfg, &session.network.Channel());
        const auto start = [&] {
            return upload ? transfer.UploadScanList(*mac, nullptr)
                          : transfer.DownloadScanList(*mac, nullptr);
        };
        if (const auto failed =
                session.RunTransfer(transfer, start, TDevScannerCfgClass::EntryCount + 3,
                                    QStringLiteral("scan-list"))) {
            return *failed;
        }
        if (upload && !SaveScannerBlock(p[1], *mac, *cfg)) {
            return ExitFailed;
        }
        PrintOut(upload ? QStringLiteral("Uploaded the scan list of MAC ID %1.").arg(*mac)
                        : QStringLiteral("Downloaded the scan list to MAC ID %1.").arg(*mac));
        return ExitSuccess;
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitFailed;
    }
}

}  // namespace corvix::cli
