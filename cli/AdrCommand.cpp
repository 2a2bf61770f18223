// "corvix adr": the automatic device replacement settings of a scanner in a network file.
#include "AdrCliSupport.h"
#include "CliCommand.h"
#include "CliSupport.h"
#include "NetworkCliSupport.h"
#include "base/CorvixError.h"
#include "device/DeviceNetDevice.h"
#include "scanner/AdrDeviceSettings.h"
#include "scanner/AdrView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvix::cli {

namespace {

// Groups the options adr reads: the shared network options (RunAdr reads --mac and --json from
// them) and the four options only set uses. RunAdr adds all of them to one parser and Set reads
// the set options back by these same objects.
struct AdrOptions {
    NetworkOptions network;
    QCommandLineOption node{QStringLiteral("node"),
                            QStringLiteral("set: MAC ID of the node (0..63)."),
                            QStringLiteral("M")};
    QCommandLineOption configRecovery{
        QStringLiteral("config-recovery"),
        QStringLiteral("set: configuration recovery of the node, on or off (on needs stored "
                       "settings)."),
        QStringLiteral("on|off")};
    QCommandLineOption addressRecovery{
        QStringLiteral("address-recovery"),
        QStringLiteral("set: address recovery of the node, on or off (on needs configuration "
                       "recovery)."),
        QStringLiteral("on|off")};
    QCommandLineOption loadDeviceSettings{
        QStringLiteral("load-device-settings"),
        QStringLiteral("set: store the current values of the node's writable parameters, "
                       "before the other options.")};
};

// Builds the object that show --json prints. It walks the items BuildAdrView returns for this
// scanner and joins each one with its node record and per-node byte count. Each space figure keeps
// its estimate flag beside it.
QJsonObject AdrJson(const TDeviceNetWork& network, const TDevScannerCfgClass& cfg, int scannerMac)
{
    const TADRNodeDataType& adr = cfg.AdrData;
    QJsonArray nodes;
    for (const TAdrViewItem& item : BuildAdrView(cfg, scannerMac, network.DeviceList())) {
        // The record is looked up by the item's MAC ID, so every view item's MacId must be a valid
        // index into AdrData.Nodes.
        const TADRNodeRecord& node = adr.Nodes[size_t(item.MacId)];
        nodes.append(QJsonObject{{"mac", item.MacId},
                                 {"caption", item.Caption},
                                 {"configurationRecovery", node.ConfigurationRecovery},
                                 {"addressRecovery", node.AddressRecovery},
                                 {"records", node.ParameterCount},
                                 {"bytes", cfg.AdrNodeSpace(item.MacId)}});
    }
    return {{"mac", scannerMac},
            {"spaceTotal", adr.AdrSpaceTotal},
            {"totalIsEstimate", adr.TotalIsEstimate},
            {"spaceUsed", adr.AdrSpaceUsed},
            {"usedIsEstimate", adr.UsedIsEstimate},
            {"autoAddressRecovery", adr.AutoAddressRecovery},
            {"nodes", nodes}};
}

}  // namespace

int PrintAdrSettings(const TDeviceNetWork& network, const TDevScannerCfgClass& cfg, int scannerMac,
                     bool json)
{
    // The JSON form returns here, so the text below is built only when --json is absent.
    if (json) {
        PrintOut(QString::fromUtf8(
            QJsonDocument(AdrJson(network, cfg, scannerMac)).toJson(QJsonDocument::Indented)));
        return ExitSuccess;
    }
    const TADRNodeDataType& adr = cfg.AdrData;
    // AdrSpaceText turns each space figure and its estimate flag into one text. The header always
    // ends in a line break.
    QString text = QStringLiteral("ADR space: total %1, used %2\nAuto-address recovery: %3\n")
                       .arg(AdrSpaceText(adr.AdrSpaceTotal, adr.TotalIsEstimate),
                            AdrSpaceText(adr.AdrSpaceUsed, adr.UsedIsEstimate),
                            adr.AutoAddressRecovery ? QStringLiteral("on") : QStringLiteral("off"));
    for (const TAdrViewItem& item : BuildAdrView(cfg, scannerMac, network.DeviceList())) {
        // Writes one line per view item: its caption, its ADR text and its byte count.
        text += QStringLiteral("%1  ADR %2  bytes %3\n").arg(item.Caption, item.Adr, item.Bytes);
    }
    // PrintOut adds its own line break, so the last one is dropped here. The header always ends in
    // a line break, so dropping one character is sound even when the view has no items.
    PrintOut(text.chopped(1));
    return ExitSuccess;
}

namespace {

// "on" or "off" of an option; nothing (after printing why) for anything else.
std::optional<bool> Switch(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    // QCommandLineParser::value gives the last value given for the option. The match is
    // case-sensitive, so "ON" or "1" is refused.
    const QString value = parser.value(option);
    if (value == QLatin1String("on") || value == QLatin1String("off")) {
        return value == QLatin1String("on");
    }
    // The first name is the option's long name, for example "--config-recovery takes on or off."
    PrintError(QStringLiteral("--%1 takes on or off.").arg(option.names().first()));
    return std::nullopt;
}

// Runs set in a fixed order: it checks every argument, then stores device settings, then
// configuration recovery, then address recovery, then writes the file. Loading comes first so the
// stored-settings check below sees freshly stored parameters. Configuration recovery comes before
// address recovery so that turning both on in one call passes the address check.
int Set(TDeviceNetWork& network, TDevScannerCfgClass& cfg, const QCommandLineParser& parser,
        const AdrOptions& o)
{
    // When --node is absent the value is empty and ParseNumber returns nothing. Hexadecimal is
    // accepted, so "--node 0x3F" selects 63, while "--node 64" is refused.
    const auto mac = ParseNumber(parser.value(o.node));
    if (!parser.isSet(o.node) || !mac || *mac < 0 || *mac > 63) {
        PrintError(QStringLiteral("set needs --node with a MAC ID from 0 to 63."));
        return ExitUsage;
    }
    const int node = int(*mac);
    const bool load = parser.isSet(o.loadDeviceSettings);
    std::optional<bool> configuration;
    std::optional<bool> address;
    // Stores Switch's answer and stops with a usage error when it is empty; Switch has already
    // printed why.
    if (parser.isSet(o.configRecovery) && !(configuration = Switch(parser, o.configRecovery))) {
        return ExitUsage;
    }
    if (parser.isSet(o.addressRecovery) && !(address = Switch(parser, o.addressRecovery))) {
        return ExitUsage;
    }
    // A set with only --node would change nothing, so it is treated as a usage error.
    if (!load && !configuration && !address) {
        PrintError(QStringLiteral(
            "set needs --load-device-settings, --config-recovery or --address-recovery."));
        return ExitUsage;
    }
    if (load) {
        // Loading settings needs the device at that MAC ID in the network; without one the command
        // fails before anything is stored.
        const TDeviceNetDevice* device = network.DeviceAt(node);
        if (!device) {
            PrintError(QStringLiteral("No device at MAC ID %1.").arg(node));
            return ExitFailed;
        }
        LoadAdrDeviceSettings(cfg, *device);
    }
    // This is a reference, not a copy, so the checks below read the node's values as they stand at
    // check time, after any load above.
    const TADRNodeRecord& record = cfg.AdrData.Nodes[size_t(node)];
    if (configuration) {
        // Only turning recovery on needs stored parameters; turning it off is always allowed.
        if (*configuration && record.ParameterCount == 0) {
            PrintError(QStringLiteral("MAC ID %1 has no ADR settings; store them with "
                                      "--load-device-settings.")
                           .arg(node));
            return ExitFailed;
        }
        // The node is passed as a one-element list.
        SetAdrConfigurationRecovery(cfg, {node}, *configuration);
    }
    if (address) {
        // Turning address recovery on requires configuration recovery, possibly just set above;
        // turning it off is not checked.
        if (*address && !record.ConfigurationRecovery) {
            PrintError(QStringLiteral("Address recovery of MAC ID %1 needs configuration recovery.")
                           .arg(node));
            return ExitFailed;
        }
        SetAdrAddressRecovery(cfg, {node}, *address);
    }
    // Every failure above returns before this call, so the network file is written only when all
    // requested steps passed.
    return WriteNetwork(network) ? ExitSuccess : ExitFailed;
}

// Parses adr's command line, opens the network file, finds the scanner at --mac and hands it to
// show or set. A usage mistake exits with 2; a missing file, scanner or ADR support exits with 1.
int RunAdr(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The automatic device replacement (ADR) settings of the scanner at --mac S in a network "
        "file:\n"
        "  show FILE.net --mac S [--json]\n"
        "  set FILE.net --mac S --node M [--load-device-settings] [--config-recovery on|off]\n"
        "      [--address-recovery on|off]\n"
        "Changing configuration recovery makes the used space an estimate."));
    AdrOptions options;
    options.network.addTo(parser, true);
    parser.addOptions({options.node, options.configRecovery, options.addressRecovery,
                       options.loadDeviceSettings});
    parser.addPositionalArgument(QStringLiteral("ACTION"), QStringLiteral("show or set."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The network file."));
    // ParseCommandLine gives an exit code only for --help or a parse error; otherwise parsing
    // continues.
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.value(0);
    // The action is checked before the argument count so that a missing or misspelt action gets
    // its own message.
    if (action != QLatin1String("show") && action != QLatin1String("set")) {
        PrintError(QStringLiteral("adr needs an ACTION: show or set."));
        return ExitUsage;
    }
    // Exactly two positionals are accepted: ACTION and one FILE.
    if (positional.size() != 2) {
        PrintError(QStringLiteral("adr %1 takes one network file; see --help.").arg(action));
        return ExitUsage;
    }
    const auto scannerMac = MacOption(parser, options.network);
    if (!scannerMac) {
        return ExitUsage;
    }
    const auto network = OpenNetwork(positional.at(1), LibraryFolder(parser, options.network));
    if (!network) {
        return ExitFailed;
    }
    // A null result means there is no scanner configuration at that MAC ID in the network.
    TDevScannerCfgClass* cfg = ScannerAt(*network, *scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    // Both show and set stop here for a scanner without ADR.
    if (!cfg->AdrSupported) {
        PrintError(QStringLiteral("The scanner at MAC ID %1 has no ADR.").arg(*scannerMac));
        return ExitFailed;
    }
    if (action == QLatin1String("show")) {
        return PrintAdrSettings(*network, *cfg, *scannerMac, parser.isSet(options.network.json));
    }
    return Set(*network, *cfg, parser, options);
}

}  // namespace

CliCommand AdrCommand()
{
    return {QStringLiteral("adr"),
            QStringLiteral("Show and edit the ADR settings of a scanner (.net)."),
            [](const QStringList& arguments) -> int {
                // A CorvixError thrown anywhere in RunAdr becomes its message on standard error
                // and exit code 1; other exceptions are not caught here.
                try {
                    return RunAdr(arguments);
                } catch (const CorvixError& error) {
                    PrintError(error.message());
                    return ExitFailed;
                }
            }};
}

}  // namespace corvix::cli
