// "corvix online quickconnect": copies the Quick Connect settings of a network file's devices
// and scanners to or from the live network.
#include "CliCommand.h"
#include "CliSupport.h"
#include "NetworkCliSupport.h"
#include "OnlineSession.h"
#include "base/CorvixError.h"
#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"
#include "scanner/QuickConnectTransfer.h"
#include "scanner/QuickConnectView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvix::cli {

namespace {

// Pointers taken with get() from the network's own list, in its order. They stay usable only while
// the network keeps those devices.
QList<TDeviceNetDevice*> DevicesOf(const TDeviceNetWork& network)
{
    QList<TDeviceNetDevice*> devices;
    for (const auto& device : network.Devices()) {
        devices.append(device.get());
    }
    return devices;
}

// Lists the indexes from 0 to EntryCount - 1 whose QuickConnectInScanner flag is set. For example,
// flags at 3 and 10 give [3, 10].
QJsonArray FlaggedMacIds(const TDevScannerCfgClass& scanner)
{
    QJsonArray macIds;
    for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
        if (scanner.QuickConnectInScanner[macId]) {
            macIds.append(macId);
        }
    }
    return macIds;
}

// The settings as the network holds them: every device, then every scanner with Quick Connect.
void PrintSettings(const TDeviceNetWork& network, bool json)
{
    QJsonArray devices;
    QJsonArray scanners;
    for (const TDeviceNetDevice* device : DevicesOf(network)) {
        devices.append(QJsonObject{{QStringLiteral("mac"), device->MacId},
                                   {QStringLiteral("supported"), SupportsQuickConnect(*device)},
                                   {QStringLiteral("enabled"), device->QuickConnectEnabled}});
        // Only a device for which QuickConnectScannerOf returns a configuration gets an entry in
        // scanners.
        if (const TDevScannerCfgClass* scanner = QuickConnectScannerOf(*device)) {
            scanners.append(QJsonObject{{QStringLiteral("mac"), device->MacId},
                                        {QStringLiteral("quickConnect"), FlaggedMacIds(*scanner)}});
        }
    }
    if (json) {
        const QJsonObject all{{QStringLiteral("devices"), devices},
                              {QStringLiteral("scanners"), scanners}};
        // toJson ends with a newline, which trimmed() removes so PrintOut does not print an empty
        // line.
        PrintOut(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)).trimmed());
        return;
    }
    // The devices array is used only for JSON. Text output builds the device lines from the
    // caption and slave text of the rows QuickConnectRows returns.
    for (const TQuickConnectRow& row : QuickConnectRows(DevicesOf(network), {})) {
        PrintOut(row.Caption + QStringLiteral(": ") + row.SlaveText);
    }
    // The scanner lines are read back from the JSON array. For example, the scanner at 7 with
    // flags 3 and 10 prints "Scanner 7: Quick Connect for MAC ID 3,10", and one with no flags
    // prints "no node".
    for (const QJsonValue& scanner : scanners) {
        QStringList macIds;
        for (const QJsonValue& macId : scanner[QStringLiteral("quickConnect")].toArray()) {
            macIds.append(QString::number(macId.toInt()));
        }
        PrintOut(QStringLiteral("Scanner %1: Quick Connect for %2")
                     .arg(scanner[QStringLiteral("mac")].toInt())
                     .arg(macIds.isEmpty() ? QStringLiteral("no node")
                                           : QStringLiteral("MAC ID ") + macIds.join(u',')));
    }
}

// Stores the uploaded settings in the file. The file is read afresh, so that the driver the
// session chose on the command line does not replace the one the file names.
bool SaveSettings(const QString& path, const TDeviceNetWork& uploaded)
{
    // If the file cannot be opened again, the upload counts as failed even though the devices were
    // read.
    const auto file = OpenNetwork(path, DefaultLibraryPath());
    if (!file) {
        return false;
    }
    for (const TDeviceNetDevice* device : DevicesOf(uploaded)) {
        TDeviceNetDevice* stored = file->DeviceAt(device->MacId);
        // A device on the live network that the file has no device for at that MAC ID is skipped
        // without a message.
        if (!stored) {
            continue;
        }
        stored->QuickConnectEnabled = device->QuickConnectEnabled;
        // Scanner flags are copied only when both the file and the uploaded device have a scanner
        // configuration. The whole flag array is then assigned at once.
        if (stored->ScannerConfig && device->ScannerConfig) {
            stored->ScannerConfig->QuickConnectInScanner =
                device->ScannerConfig->QuickConnectInScanner;
        }
    }
    return WriteNetwork(*file);
}

}  // namespace

int RunOnlineQuickConnect(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "quickconnect upload FILE.net: reads the Quick Connect setting of every device and the\n"
        "    Quick Connect flags of every scanner that has them into FILE.net\n"
        "quickconnect download FILE.net: writes those of FILE.net into the devices (saving\n"
        "    them there) and the scanners\n"
        "The driver comes from --driver/--settings or from FILE.net."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print the settings as JSON."));
    parser.addOption(json);
    // The default is overwritten by ParseCopyArguments whenever it returns no exit code.
    bool upload = true;
    if (const auto done = OnlineSession::ParseCopyArguments(
            parser, arguments, QStringLiteral("quickconnect"), upload)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    try {
        if (const auto failed = session.GoOnlineWith(parser, p[1])) {
            return *failed;
        }
        // ReplyTimeLimitMs is assigned through the class, so it is static. It is set before the
        // transfer exists, which gives each request the session's time limit.
        TQuickConnectTransfer::ReplyTimeLimitMs = session.timeoutMs;
        TQuickConnectTransfer transfer(session.network);
        // RunTransfer calls this once, after it has connected to the transfer's finished signal.
        const auto start = [&] {
            return upload ? transfer.UploadQuickConnect(nullptr)
                          : transfer.DownloadQuickConnect(nullptr);
        };
        // At most two requests per device and 65 per scanner.
        int requests = 1;
        for (const TDeviceNetDevice* device : DevicesOf(session.network)) {
            // The budget is 1, plus 2 per device, plus 65 more for each device with a scanner. For
            // example, 3 devices with one scanner give 1 + 6 + 65 = 72 steps, which is 360000 ms
            // at the default 5000.
            requests += 2 + (QuickConnectScannerOf(*device) ? 65 : 0);
        }
        if (const auto failed =
                session.RunTransfer(transfer, start, requests, QStringLiteral("Quick Connect"))) {
            return *failed;
        }
        // Only an upload writes the file. After a download, the printout shows the settings of the
        // file that were sent.
        if (upload && !SaveSettings(p[1], session.network)) {
            return ExitFailed;
        }
        PrintSettings(session.network, parser.isSet(json));
        return ExitSuccess;
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitFailed;
    }
}

}  // namespace corvix::cli
