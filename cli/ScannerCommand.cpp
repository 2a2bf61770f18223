// "corvix scanner": the scan list and settings of a scanner in a network file.
#include "CliCommand.h"
#include "CliSupport.h"
#include "ScannerCliSupport.h"
#include "base/CorvixError.h"
#include "scanner/ScanTiming.h"

#include <algorithm>

namespace corvix::cli {

// Puts the network options and every scanner option on one parser shared by all actions. Any
// option is therefore accepted with any action, and each action reads only the ones it uses.
void ScannerOptions::addTo(QCommandLineParser& parser)
{
    network.addTo(parser, true);
    parser.addOptions({node, poll,    strobe, cos,      cyclic,    pollRate, heartbeat,
                       ack,  inhibit, keys,   inactive, noAutomap, isd,      bpr,
                       epr,  retries, csv,    align,    type,      rate,     png});
}

namespace {

std::optional<int> NodeOption(const QCommandLineParser& parser, const ScannerOptions& options)
{
    // The node must be given and lie in 0..63; --node 64, --node x and a missing --node all print
    // the same message.
    const auto mac = ParseNumber(parser.value(options.node));
    if (!parser.isSet(options.node) || !mac || *mac < 0 || *mac > 63) {
        PrintError(QStringLiteral("--node needs a MAC ID from 0 to 63."));
        return std::nullopt;
    }
    return int(*mac);
}

// Without --rate the default rate is used. A given rate must be one of DeviceNetRatesKbit, so
// --rate 300 is a usage error.
std::optional<int> RateOption(const QCommandLineParser& parser, const ScannerOptions& options)
{
    if (!parser.isSet(options.rate)) {
        return DefaultRateKbit;
    }
    const auto rate = ParseNumber(parser.value(options.rate));
    if (!rate || std::ranges::find(DeviceNetRatesKbit, int(*rate)) == DeviceNetRatesKbit.end()) {
        PrintError(QStringLiteral("--rate takes 125, 250 or 500 (kbit/s)."));
        return std::nullopt;
    }
    return int(*rate);
}

// Removes every entry of the node from the scan list. It first requires that the device exists and
// is listed, then flags the scanner as unsaved and not synchronized before writing the file.
int Remove(TDeviceNetWork& network, int scannerMac, int nodeMac)
{
    TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    if (!network.DeviceAt(nodeMac)) {
        PrintError(QStringLiteral("No device at MAC ID %1.").arg(nodeMac));
        return ExitFailed;
    }
    if (!cfg->IsInScanList(nodeMac)) {
        PrintError(QStringLiteral("MAC ID %1 is not in the scan list of the scanner at MAC ID %2.")
                       .arg(nodeMac)
                       .arg(scannerMac));
        return ExitFailed;
    }
    // The flags below are set after the removal, as Settings does after its changes, so the
    // written file records the scanner as changed.
    cfg->RemoveEntriesOfMacId(nodeMac);
    cfg->Saved = false;
    cfg->NotSynchronized = true;
    return WriteNetwork(network) ? ExitSuccess : ExitFailed;
}

// Each setting pairs its option with a maximum and a store function that writes to cfg. The range
// check before store keeps the casts to uint16_t and uint8_t from wrapping.
int Settings(TDeviceNetWork& network, int scannerMac, const QCommandLineParser& parser,
             const ScannerOptions& o)
{
    TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    const struct {
        const QCommandLineOption& option;
        int maximum;
        std::function<void(int)> store;
    } settings[] = {
        {o.isd, 65535, [cfg](int value) { cfg->InterscanDelay = uint16_t(value); }},
        {o.bpr, 10000, [cfg](int value) { cfg->BackgroundPollRatio = uint16_t(value); }},
        {o.epr, 65535, [cfg](int value) { cfg->ExpectedPacketRate = uint16_t(value); }},
        {o.retries, 255, [cfg](int value) { cfg->TransmitRetries = uint8_t(value); }},
    };
    bool any = false;
    for (const auto& setting : settings) {
        if (!parser.isSet(setting.option)) {
            continue;
        }
        const auto value = ParseNumber(parser.value(setting.option));
        // For example, --isd 70000 prints "--isd takes 0 to 65535." The settings stored before it
        // stay in memory only, because the command returns before WriteNetwork.
        if (!value || *value < 0 || *value > setting.maximum) {
            PrintError(QStringLiteral("--%1 takes 0 to %2.")
                           .arg(setting.option.names().first())
                           .arg(setting.maximum));
            return ExitUsage;
        }
        setting.store(int(*value));
        any = true;
    }
    // At least one of the four options must be given, so a bare "settings" is a usage error rather
    // than a write of an unchanged file.
    if (!any) {
        PrintError(QStringLiteral("settings needs --isd, --bpr, --epr or --retries."));
        return ExitUsage;
    }
    cfg->Saved = false;
    cfg->NotSynchronized = true;
    return WriteNetwork(network) ? ExitSuccess : ExitFailed;
}

// Checks the usage in a fixed order: the action, then the file count, then --mac, --node for the
// actions that need it, and --rate for check. All these errors return ExitUsage before the network
// file is opened.
int RunScanner(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The scan list of the scanner at --mac S in a network file:\n"
        "  show FILE.net --mac S [--json]\n"
        "  add FILE.net --mac S --node M [--poll RX,TX] [--strobe RX[,BIT]] [--cos RX,TX | "
        "--cyclic RX,TX]\n"
        "      [--poll-rate every|background] [--heartbeat MS] [--ack MS] [--inhibit MS] "
        "[--keys VTC]\n"
        "      [--inactive] [--no-automap]\n"
        "    Without a connection option the node gets the connections of its EDS file.\n"
        "  remove FILE.net --mac S --node M\n"
        "  settings FILE.net --mac S [--isd N] [--bpr N] [--epr N] [--retries N]\n"
        "  map FILE.net --mac S [--csv | --json]\n"
        "    One row per mapped message: node, message, table, byte.bit, linear and word.bit "
        "address.\n"
        "  automap FILE.net --mac S --node M [--align pack|byte|word|dword]\n"
        "  unmap FILE.net --mac S --node M --type poll|strobe|cos|cyclic\n"
        "  check FILE.net --mac S [--rate 125|250|500] [--json] [--png FILE]\n"
        "    Scan time, bus load and the faults a download would show; exit status 0 without\n"
        "    errors, 1 with errors, 2 when the check cannot be made.\n"
        "Transfers to and from the scanner: corvix online ... scanner upload|download."));
    ScannerOptions options;
    options.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("ACTION"),
                                 QStringLiteral("show, add, remove, settings, map, automap, "
                                                "unmap or check."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The network file."));
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.value(0);
    static const QStringList actions = {"show", "add",     "remove", "settings",
                                        "map",  "automap", "unmap",  "check"};
    if (!actions.contains(action)) {
        PrintError(
            QStringLiteral("scanner needs an ACTION: show, add, remove, settings, map, "
                           "automap, unmap or check."));
        return ExitUsage;
    }
    // Exactly two positional arguments are needed: the action and one network file.
    if (positional.size() != 2) {
        PrintError(QStringLiteral("scanner %1 takes one network file; see --help.").arg(action));
        return ExitUsage;
    }
    const auto scannerMac = MacOption(parser, options.network);
    if (!scannerMac) {
        return ExitUsage;
    }
    // add, remove, automap and unmap need --node. The assignment inside the condition keeps the
    // parsed MAC ID for the dispatch below.
    std::optional<int> nodeMac;
    const bool withNode = action == QLatin1String("add") || action == QLatin1String("remove") ||
                          action == QLatin1String("automap") || action == QLatin1String("unmap");
    if (withNode && !(nodeMac = NodeOption(parser, options))) {
        return ExitUsage;
    }
    std::optional<int> rate;
    // --rate is read only for check; the other actions ignore it.
    if (action == QLatin1String("check") && !(rate = RateOption(parser, options))) {
        return ExitUsage;
    }
    const auto network = OpenNetwork(positional.at(1), LibraryFolder(parser, options.network));
    if (!network) {
        // check returns ExitUsage when the file cannot be opened, as its help text gives status 2
        // for a check that cannot be made; the other actions return ExitFailed.
        return action == QLatin1String("check") ? ExitUsage : ExitFailed;
    }
    if (action == QLatin1String("check")) {
        return CheckScanner(*network, *scannerMac, *rate, parser.isSet(options.network.json),
                            parser.value(options.png));
    }
    if (action == QLatin1String("show")) {
        return ShowScanner(*network, *scannerMac, parser.isSet(options.network.json));
    }
    if (action == QLatin1String("add")) {
        return AddToScanList(*network, *scannerMac, *nodeMac, parser, options);
    }
    if (action == QLatin1String("remove")) {
        return Remove(*network, *scannerMac, *nodeMac);
    }
    if (action == QLatin1String("map")) {
        // --csv wins when both --csv and --json are given.
        const bool json = parser.isSet(options.network.json);
        return ShowIoMap(*network, *scannerMac,
                         parser.isSet(options.csv) ? MapFormat::Csv
                         : json                    ? MapFormat::Json
                                                   : MapFormat::Text);
    }
    if (action == QLatin1String("automap")) {
        return AutomapNode(*network, *scannerMac, *nodeMac, parser.value(options.align));
    }
    if (action == QLatin1String("unmap")) {
        // Only the presence of --type is checked here; its word is passed to UnmapNode as given.
        if (!parser.isSet(options.type)) {
            PrintError(QStringLiteral("unmap needs --type poll, strobe, cos or cyclic."));
            return ExitUsage;
        }
        return UnmapNode(*network, *scannerMac, *nodeMac, parser.value(options.type));
    }
    // Every other action has returned above, and the action was checked against the list, so only
    // settings reaches this line.
    return Settings(*network, *scannerMac, parser, options);
}

}  // namespace

// This CliCommand is built from three values, leaving out the fourth value that ReportCommand
// gives as true.
CliCommand ScannerCommand()
{
    return {QStringLiteral("scanner"),
            QStringLiteral("Show and edit the scan list and settings of a scanner (.net)."),
            [](const QStringList& arguments) -> int {
                // A CorvixError from any action is printed and becomes ExitFailed, even for check,
                // whose own codes are otherwise 0, 1 or 2.
                try {
                    return RunScanner(arguments);
                } catch (const CorvixError& error) {
                    PrintError(error.message());
                    return ExitFailed;
                }
            }};
}

}  // namespace corvix::cli
