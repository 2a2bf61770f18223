// "corvix scanner add": one node into the scan list, with the I/O configuration the dialog
// would give it.
#include "CliCommand.h"
#include "CliSupport.h"
#include "ScannerCliSupport.h"
#include "device/DeviceNetDevice.h"
#include "scanner/IoConfig.h"
#include "scanner/ScanListMapping.h"

#include <algorithm>
#include <limits>

namespace corvix::cli {

namespace {

// Comma-separated whole numbers, between minCount and maxCount of them; nothing (after
// printing what the option takes) otherwise.
std::optional<QList<int>> Numbers(const QCommandLineParser& parser,
                                  const QCommandLineOption& option, qsizetype minCount,
                                  qsizetype maxCount)
{
    const QStringList texts = parser.value(option).split(u',');
    QList<int> numbers;
    for (const QString& text : texts) {
        const auto number = ParseNumber(text.trimmed());
        if (!number || *number < std::numeric_limits<int>::min() ||
            *number > std::numeric_limits<int>::max()) {
            // Stopping at the first bad text leaves fewer numbers than texts, and the size check
            // below turns that into the error. For example, "8,x" splits into two texts but gives
            // one number.
            break;
        }
        numbers.append(int(*number));
    }
    // For example, --poll 8,4 with a minimum and maximum of 2 passes, while --poll 8 or --poll
    // 8,4,2 fails with one message naming the option and its value name.
    if (numbers.size() != texts.size() || numbers.size() < minCount || numbers.size() > maxCount) {
        PrintError(
            QStringLiteral("--%1 takes %2.").arg(option.names().first(), option.valueName()));
        return std::nullopt;
    }
    return numbers;
}

// Puts the command line's choices over the values the dialog opened with; false (after
// printing why) on a usage error.
bool TakeOptions(TIoConfigValues& v, const QCommandLineParser& parser, const ScannerOptions& o)
{
    // COS and cyclic share CosEnabled and the CosRxSize and CosTxSize fields, so only one of them
    // can be kept.
    if (parser.isSet(o.cos) && parser.isSet(o.cyclic)) {
        PrintError(QStringLiteral("--cos and --cyclic exclude each other."));
        return false;
    }
    // Naming any connection replaces the node's EDS defaults with exactly the ones named.
    if (parser.isSet(o.poll) || parser.isSet(o.strobe) || parser.isSet(o.cos) ||
        parser.isSet(o.cyclic)) {
        v.PollEnabled = v.StrobeEnabled = v.CosEnabled = false;
    }
    if (parser.isSet(o.poll)) {
        const auto sizes = Numbers(parser, o.poll, 2, 2);
        if (!sizes) {
            return false;
        }
        v.PollEnabled = true;
        v.PollRxSize = sizes->at(0);
        v.PollTxSize = sizes->at(1);
    }
    if (parser.isSet(o.strobe)) {
        const auto values = Numbers(parser, o.strobe, 1, 2);
        if (!values) {
            return false;
        }
        v.StrobeEnabled = true;
        v.StrobeSize = values->at(0);
        // value(1) gives 0 when only one number was given. So --strobe 4 leaves the Tx strobe bit
        // off, while --strobe 4,1 (or any non-zero second number) turns it on.
        v.StrobeBit = values->value(1) != 0;
    }
    for (const QCommandLineOption* option : {&o.cos, &o.cyclic}) {
        if (parser.isSet(*option)) {
            const auto sizes = Numbers(parser, *option, 2, 2);
            if (!sizes) {
                return false;
            }
            v.CosEnabled = true;
            // Only this flag tells cyclic from change of state once the shared Cos fields are
            // filled.
            v.Cyclic = option == &o.cyclic;
            v.CosRxSize = sizes->at(0);
            v.CosTxSize = sizes->at(1);
        }
    }
    if (parser.isSet(o.pollRate)) {
        const QString rate = parser.value(o.pollRate);
        if (rate != QLatin1String("every") && rate != QLatin1String("background")) {
            PrintError(QStringLiteral("--poll-rate takes every or background."));
            return false;
        }
        // "background" stores 1 and "every" stores 0; any other word was refused above.
        v.PollRate = rate == QLatin1String("background") ? 1 : 0;
    }
    // Each timing option takes exactly one number, and its range is not checked here.
    // AddToScanList passes the values to IoRangeError before anything is applied.
    for (const auto& [option, field] :
         {std::pair{&o.heartbeat, &v.HeartbeatTime}, std::pair{&o.ack, &v.AckTime},
          std::pair{&o.inhibit, &v.InhibitTime}}) {
        if (parser.isSet(*option)) {
            const auto ms = Numbers(parser, *option, 1, 1);
            if (!ms) {
                return false;
            }
            *field = ms->first();
        }
    }
    // Without --keys, all three identity keys are checked. The letters are upper-cased, so --keys
    // vt selects vendor and product type. An empty --keys passes the letter check and turns every
    // key off.
    const QString keys = parser.isSet(o.keys) ? parser.value(o.keys).toUpper() : "VTC";
    if (!std::ranges::all_of(keys,
                             [](QChar letter) { return QStringLiteral("VTC").contains(letter); })) {
        PrintError(QStringLiteral("--keys takes the letters V, T and C."));
        return false;
    }
    v.VendorKey = keys.contains(u'V');
    v.ProductTypeKey = keys.contains(u'T');
    v.ProductCodeKey = keys.contains(u'C');
    // Active is always set from --inactive, whatever the values opened with.
    v.Active = !parser.isSet(o.inactive);
    return true;
}

}  // namespace

// Builds the node's entry from the scanner's current entry for that MAC ID and lays the
// command-line options over it. It refuses what the dialog would question, then applies and,
// unless --no-automap is given, maps the entry before writing the file.
int AddToScanList(TDeviceNetWork& network, int scannerMac, int nodeMac,
                  const QCommandLineParser& parser, const ScannerOptions& options)
{
    TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    TDeviceNetDevice* node = network.DeviceAt(nodeMac);
    if (!node) {
        PrintError(QStringLiteral("No device at MAC ID %1.").arg(nodeMac));
        return ExitFailed;
    }
    // A node whose MAC ID equals the scanner's is the scanner itself, and it can only be listed
    // when the scanner has slave mode.
    const bool slaveMode = node->MacId == scannerMac;
    if (slaveMode && !cfg->SlaveMode) {
        PrintError(QStringLiteral("The scanner at MAC ID %1 has no slave mode.").arg(scannerMac));
        return ExitFailed;
    }
    if (cfg->IsInScanList(node->MacId)) {
        PrintError(QStringLiteral("MAC ID %1 is in the scan list already; remove it first.")
                       .arg(node->MacId));
        return ExitFailed;
    }
    // FindEntryByMacId gives a 1-based index: the entry is read at index - 1, while
    // MapScanlistEntry receives index itself.
    const int index = cfg->FindEntryByMacId(node->MacId);
    TIoConfigValues values = IoConfigFromEntry(cfg->ScanList[index - 1], *node, slaveMode);
    if (!TakeOptions(values, parser, options)) {
        return ExitUsage;
    }
    // Without a person to answer the dialog's question on OK, the command keeps the safe side.
    for (const QString& refusal : {IoRangeError(values), IoOkWarning(values)}) {
        // The range error is tested before the OK warning, and either one stops the command before
        // the configuration changes.
        if (!refusal.isEmpty()) {
            PrintError(refusal);
            return ExitFailed;
        }
    }
    ApplyIoConfig(values, true, *cfg, *node);
    if (!parser.isSet(options.noAutomap)) {
        // Every unmapped message is printed, and the command then ends with ExitFailed before
        // WriteNetwork, so the file keeps neither the new entry nor its mappings.
        const QList<TUnmappedMessage> unmapped = MapScanlistEntry(*cfg, index);
        for (const TUnmappedMessage& message : unmapped) {
            PrintError(UnmappedMessageText(*cfg, node->MacId, message));
        }
        if (!unmapped.isEmpty()) {
            return ExitFailed;
        }
    }
    return WriteNetwork(network) ? ExitSuccess : ExitFailed;
}

}  // namespace corvix::cli
