// "corvix online scanner": copies the scan list of a network file's scanner to or from the
// scanner on the live network, and reads the scanner's status (its mode and faulted slaves).
#include "CliCommand.h"
#include "CliSupport.h"
#include "EdsSupport.h"
#include "NetworkCliSupport.h"
#include "OnlineSession.h"
#include "base/CorvixError.h"
#include "library/LibraryFolder.h"
#include "scanner/ScanListTransfer.h"
#include "scanner/ScannerStatus.h"

#include <QJsonArray>
#include <QJsonObject>

namespace corvix::cli {

namespace {

// Stores an uploaded scan list in the file. The file is read afresh, so that the driver the
// session chose on the command line does not replace the one the file names.
bool SaveScannerBlock(const QString& path, int scannerMac, TDevScannerCfgClass& uploaded)
{
    const auto file = OpenNetwork(path, DefaultLibraryPath());
    // Fails when the file cannot be reopened or has no scanner configuration at scannerMac.
    TDevScannerCfgClass* cfg = file ? ScannerAt(*file, scannerMac) : nullptr;
    if (!cfg) {
        return false;
    }
    // The uploaded configuration is copied by writing it out as a text block and reading that
    // block into the file's scanner. The file's object is updated in place rather than replaced.
    QStringList block;
    uploaded.WriteScannerBlock(block);
    cfg->ReadScannerBlock(block);
    return WriteNetwork(*file);
}

// Reads and prints the status of the scanner at mac; the session is prepared.
int PrintScannerStatus(OnlineSession& session, int mac, bool json)
{
    // The caller has only prepared the session; the status read goes online here.
    if (const auto failed = session.GoOnline()) {
        return *failed;
    }
    // This is a static limit, set before the reader is built, so each reply waits up to timeoutMs.
    TScannerStatusRead::ReplyTimeLimitMs = session.timeoutMs;
    TScannerStatusRead read(&session.network.Channel());
    // Stays empty until finished fires, then holds whether the read completed.
    std::optional<bool> completed;
    QObject::connect(&read, &TScannerStatusRead::finished,
                     [&completed](bool complete) { completed = complete; });
    // A read that cannot start ends the run with no message of its own.
    if (!read.Read(mac)) {
        return ExitFailed;
    }
    // The read has its own time limit; the wait only guards against one that never ends.
    if (!session.WaitUntil([&] { return completed.has_value(); }, 2)) {
        PrintError(QStringLiteral("The status read did not end."));
        return ExitFailed;
    }
    // finished(false) reports the reader's own error text, or a generic one when that text is
    // empty.
    if (!*completed) {
        PrintError(read.ErrorText().isEmpty() ? QStringLiteral("The status read did not complete.")
                                              : read.ErrorText());
        return ExitFailed;
    }
    const TScannerStatus& status = read.Status();
    // An absent mode prints as an empty string, both in JSON and in text.
    const QString mode = status.modeText.value_or(QString());
    if (json) {
        QJsonArray faulted;
        for (const TFaultedNode& node : status.faulted) {
            faulted.append(
                QJsonObject{{"mac", node.macId}, {"code", node.code}, {"text", node.text}});
        }
        // The shape is {"mac", "mode", "faulted": [{"mac", "code", "text"}]}; faulted is [] when
        // no node is faulted.
        PrintJson(QJsonObject{{"mac", mac}, {"mode", mode}, {"faulted", faulted}});
        return ExitSuccess;
    }
    PrintOut(QStringLiteral("Scanner Status : ") + mode);
    if (status.faulted.isEmpty()) {
        PrintOut(QStringLiteral("No faulted nodes."));
    }
    for (const TFaultedNode& node : status.faulted) {
        // One tab-separated line per node, for example "12\tText (code)".
        PrintOut(QStringLiteral("%1\t%2 (%3)").arg(node.macId).arg(node.text).arg(node.code));
    }
    return ExitSuccess;
}

}  // namespace

int RunOnlineScanner(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "scanner upload FILE.net --mac S: reads the scan list and settings of the scanner at S\n"
        "    into FILE.net\n"
        "scanner download FILE.net --mac S: writes those of FILE.net into the scanner\n"
        "scanner status --mac S [--json]: the scanner's mode and the slaves it reports as\n"
        "    faulted, with their fault texts\n"
        "The driver comes from --driver/--settings or from FILE.net."));
    parser.addPositionalArgument(QStringLiteral("upload|download|status"),
                                 QStringLiteral("What to do."));
    parser.addPositionalArgument(QStringLiteral("FILE.net"),
                                 QStringLiteral("The network file (upload and download)."));
    NetworkOptions options;
    parser.addOption(options.mac);
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON (status)."));
    parser.addOption(json);
    OnlineSession::AddOptions(parser);
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    // status takes no FILE and needs --mac. Extra positionals print the usage message. A lone
    // "status" whose --mac MacOption rejects returns ExitUsage without a message of its own here.
    if (p.value(0) == QLatin1String("status")) {
        const auto mac = p.size() == 1 ? MacOption(parser, options) : std::nullopt;
        if (!mac) {
            if (p.size() != 1) {
                PrintError(QStringLiteral("Wrong arguments; see 'corvix online scanner --help'."));
            }
            return ExitUsage;
        }
        try {
            // No file is passed here, so the network comes from --network or from --driver and
            // --settings.
            if (const auto failed = session.Prepare(parser)) {
                return *failed;
            }
            return PrintScannerStatus(session, *mac, parser.isSet(json));
        } catch (const CorvixError& error) {
            PrintError(error.message());
            return ExitFailed;
        }
    }
    // Anything but "upload FILE.net" or "download FILE.net" has been reported inside
    // UploadOrDownload.
    const std::optional<bool> upload = UploadOrDownload(p, QStringLiteral("scanner"));
    if (!upload) {
        return ExitUsage;
    }
    const auto mac = MacOption(parser, options);
    if (!mac) {
        return ExitUsage;
    }
    try {
        // Holds either the scanner configuration inside session.network or the exit code to
        // return.
        const auto scanner = session.GoOnlineWithScanner(parser, p[1], *mac);
        if (const int* failed = std::get_if<int>(&scanner)) {
            return *failed;
        }
        TDevScannerCfgClass* cfg = std::get<TDevScannerCfgClass*>(scanner);
        TScanListTransfer::ReplyTimeLimitMs = session.timeoutMs;
        TScanListTransfer transfer(*cfg, &session.network.Channel());
        const auto start = [&] {
            return *upload ? transfer.UploadScanList(*mac, nullptr)
                           : transfer.DownloadScanList(*mac, nullptr);
        };
        // The budget is one step per scan-list entry plus 3.
        if (const auto failed =
                session.RunTransfer(transfer, start, TDevScannerCfgClass::EntryCount + 3,
                                    QStringLiteral("scan-list"))) {
            return *failed;
        }
        // After an upload, cfg (the session's copy) holds what the scanner sent; it is then stored
        // in the freshly reopened file.
        if (*upload && !SaveScannerBlock(p[1], *mac, *cfg)) {
            return ExitFailed;
        }
        PrintOut(*upload ? QStringLiteral("Uploaded the scan list of MAC ID %1.").arg(*mac)
                         : QStringLiteral("Downloaded the scan list to MAC ID %1.").arg(*mac));
        return ExitSuccess;
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitFailed;
    }
}

}  // namespace corvix::cli
