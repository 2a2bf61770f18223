/*
 * Implements the device command, which moves one device's data between a network file and a device
 * file. Export saves the data of the device at --mac to the file named by -o. Import loads a
 * device file into that device and then writes the network file back. Arguments are checked first,
 * then the network is opened and the device is looked up. Any CorvixError raised on the way
 * becomes exit code 1.
 */
#include "CliCommand.h"
#include "CliSupport.h"
#include "NetworkCliSupport.h"
#include "base/CorvixError.h"
#include "network/DeviceFile.h"

namespace corvix::cli {

namespace {

int RunDevice(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Device data files: export FILE.net --mac N -o FILE.dev | "
                       "import FILE.net --mac N FILE.dev"));
    NetworkOptions options;
    options.addTo(parser, true);
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The device file to write."),
                                    QStringLiteral("FILE"));
    parser.addOption(output);
    parser.addPositionalArgument(QStringLiteral("ACTION"), QStringLiteral("export or import."));
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.value(0);
    const bool exporting = action == QLatin1String("export");
    // Export takes ACTION and FILE.net plus -o, two positionals; import takes ACTION, FILE.net and
    // FILE.dev, three positionals. Any other shape prints both usage forms.
    if (!(exporting || action == QLatin1String("import")) ||
        positional.size() != (exporting ? 2 : 3) || (exporting && !parser.isSet(output))) {
        PrintError(
            QStringLiteral("Use: device export FILE.net --mac N -o FILE.dev, or device "
                           "import FILE.net --mac N FILE.dev."));
        return ExitUsage;
    }
    const auto mac = MacOption(parser, options);
    if (!mac) {
        return ExitUsage;
    }
    const auto network = OpenNetwork(positional.at(1), LibraryFolder(parser, options));
    if (!network) {
        return ExitFailed;
    }
    // Both actions need a device at the MAC ID; a missing one fails before any file is read or
    // written.
    TDeviceNetDevice* device = network->DeviceAt(*mac);
    if (!device) {
        PrintError(QStringLiteral("No device at MAC ID %1.").arg(*mac));
        return ExitFailed;
    }
    if (exporting) {
        // Export only writes the device file; the network file is left as it was.
        SaveDeviceFile(*device, parser.value(output));
        return ExitSuccess;
    }
    // LoadDeviceFile refuses a file of another identity. The command then fails without writing
    // the network.
    if (!LoadDeviceFile(*device, positional.at(2))) {
        PrintError(QStringLiteral("%1 holds the data of a device of another identity; nothing "
                                  "was loaded.")
                       .arg(positional.at(2)));
        return ExitFailed;
    }
    // The network file is written only after a successful load.
    return WriteNetwork(*network) ? ExitSuccess : ExitFailed;
}

}  // namespace

CliCommand DeviceCommand()
{
    return {QStringLiteral("device"), QStringLiteral("Export and import device data files (.dev)."),
            [](const QStringList& arguments) -> int {
                // Turns a CorvixError from RunDevice into its message on standard error and exit
                // code 1.
                try {
                    return RunDevice(arguments);
                } catch (const CorvixError& error) {
                    PrintError(error.message());
                    return ExitFailed;
                }
            }};
}

}  // namespace corvix::cli
