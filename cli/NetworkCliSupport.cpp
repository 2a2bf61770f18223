/*
 * Shared pieces of the network commands: registering the common options, choosing the library
 * folder, validating --mac, loading a network file, finding a scanner by MAC ID, and saving. Each
 * failure prints its reason and comes back as an empty result or false, which the caller turns
 * into an exit code.
 */
#include "NetworkCliSupport.h"

#include "CliSupport.h"
#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"

namespace corvix::cli {

void NetworkOptions::addTo(QCommandLineParser& parser, bool withMac)
{
    parser.addOption(library);
    parser.addOption(json);
    // Commands without a device argument, such as network diff, leave out --mac.
    if (withMac) {
        parser.addOption(mac);
    }
}

QString LibraryFolder(const QCommandLineParser& parser, const NetworkOptions& options)
{
    return parser.isSet(options.library) ? parser.value(options.library) : DefaultLibraryPath();
}

std::optional<int> MacOption(const QCommandLineParser& parser, const NetworkOptions& options)
{
    const auto mac = ParseNumber(parser.value(options.mac));
    // A missing option, a non-number and a value outside 0..63 are all rejected with the same
    // message. For example, --mac 64 fails and --mac 63 passes.
    if (!parser.isSet(options.mac) || !mac || *mac < 0 || *mac > 63) {
        PrintError(QStringLiteral("--mac needs a MAC ID from 0 to 63."));
        return std::nullopt;
    }
    return int(*mac);
}

std::unique_ptr<TDeviceNetWork> OpenNetwork(const QString& path, const QString& libraryFolder)
{
    auto network = std::make_unique<TDeviceNetWork>(libraryFolder);
    if (!network->LoadFromFile(path)) {
        return nullptr;
    }
    return network;
}

TDevScannerCfgClass* ScannerAt(const TDeviceNetWork& network, int macId)
{
    const TDeviceNetDevice* device = network.DeviceAt(macId);
    if (!device) {
        PrintError(QStringLiteral("No device at MAC ID %1.").arg(macId));
        return nullptr;
    }
    // A device without a ScannerConfig is not a scanner. The returned pointer belongs to the
    // device held by network.
    if (!device->ScannerConfig) {
        PrintError(QStringLiteral("The device at MAC ID %1 is no scanner.").arg(macId));
        return nullptr;
    }
    return device->ScannerConfig.get();
}

bool WriteNetwork(TDeviceNetWork& network)
{
    network.MarkModified();
    return network.SaveNetwork();
}

}  // namespace corvix::cli
