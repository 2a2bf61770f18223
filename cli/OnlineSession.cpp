/*
 * Builds the network a "corvix online" sub-command works on, takes it online through a driver, and
 * waits for work that runs asynchronously by running the Qt event loop until a deadline. Prepare
 * reads --timeout, the network file, --driver and --settings, in that order. GoOnline then starts
 * the driver and waits for the network, and GoOnlineWith and GoOnlineWithScanner chain the two.
 * timeoutMs is shared state: Prepare sets it, every WaitUntil multiplies it by a step count, and
 * the commands copy it into their transfers' reply limits. CliPrompt answers the network's
 * questions without a person, and UploadOrDownload and ParseCopyArguments check the
 * "upload|download FILE.net" arguments.
 */
#include "OnlineSession.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "NetworkCliSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace corvix::cli {

namespace {

// ask recognises the offer to go online only by comparing with this exact text; any other text
// takes the general path.
const QString OnlineQuestion =
    QStringLiteral("Network connection established, press OK to update network!");

// A driver in the Drivers folder, named by its file name, by the name it gives itself, or by
// the start of its file name ("serial", "gateway"), letter case aside. A start that fits more
// than one driver names none; ambiguous tells which ones it fits.
QString FindInDriverFolder(const QString& name, QStringList& ambiguous)
{
    // Collects the file names that start with name. found keeps the last such match and is
    // returned only when exactly one matched. With two drivers beginning with "s", for example,
    // "s" returns empty and ambiguous holds both names.
    QStringList byPrefix;
    QString found;
    for (const DriverListEntry& entry : ListDrivers(DefaultDriverFolder())) {
        const QFileInfo file(entry.file);
        // An exact match on caption, file name or base name returns at once, even if earlier
        // entries already matched by prefix.
        if (entry.caption.compare(name, Qt::CaseInsensitive) == 0 ||
            file.fileName().compare(name, Qt::CaseInsensitive) == 0 ||
            file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0) {
            return entry.file;
        }
        // An empty name never matches by prefix.
        if (!name.isEmpty() && file.fileName().startsWith(name, Qt::CaseInsensitive)) {
            byPrefix.append(file.fileName());
            found = entry.file;
        }
    }
    if (byPrefix.size() > 1) {
        ambiguous = byPrefix;
        return {};
    }
    return found;
}

// A driver named by path, by file name in the Drivers folder, or by the name it gives itself.
QString FindDriver(const QString& nameOrPath, QStringList& ambiguous)
{
    // An existing file path wins over any name in the Drivers folder.
    if (QFileInfo(nameOrPath).isFile()) {
        return QFileInfo(nameOrPath).absoluteFilePath();
    }
    return FindInDriverFolder(nameOrPath, ambiguous);
}

// The driver of a network file. The document has already looked a stored file name up in the
// Drivers folder; an entry it did not find there may be a relative path to a library beside the
// network file, written by hand.
QString DriverOfNetworkFile(const QString& resolved, const QString& networkFile)
{
    const QFileInfo given(resolved);
    // An absolute path is used only if the file exists.
    if (given.isAbsolute() && given.isFile()) {
        return resolved;
    }
    const QFileInfo besideNetwork(QFileInfo(networkFile).dir(), resolved);
    // A relative entry is looked for only beside the network file, not in the working directory.
    // Empty means not found, which Prepare reports.
    if (given.isRelative() && besideNetwork.isFile()) {
        return besideNetwork.absoluteFilePath();
    }
    return {};
}

}  // namespace

PromptButton CliPrompt::ask(const QString& text, PromptIcon icon,
                            const QList<PromptButton>& buttons, const QString&)
{
    if (text == OnlineQuestion) {
        return browseWhenOnline ? PromptButton::Ok : PromptButton::Cancel;
    }
    PrintError(text);
    // Only prompts with the Error icon are counted. Every text is still printed.
    if (icon == PromptIcon::Error) {
        ++errorsShown;
    }
    // Ignore is chosen whenever it is offered. Otherwise the first button is taken, or Ok when no
    // buttons were given.
    if (buttons.contains(PromptButton::Ignore)) {
        return PromptButton::Ignore;
    }
    return buttons.isEmpty() ? PromptButton::Ok : buttons.first();
}

void OnlineSession::AddOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("network"),
                      QStringLiteral("Network file whose driver and settings text are used."),
                      QStringLiteral("FILE.net")});
    parser.addOption({QStringLiteral("driver"),
                      QStringLiteral("Driver library: serial or gateway (or any unique start "
                                     "of a file name in Drivers/, any letter case), a path, a "
                                     "file name in Drivers/ or the driver's own name."),
                      QStringLiteral("NAME-or-PATH")});
    parser.addOption({QStringLiteral("settings"),
                      QStringLiteral("The driver's settings text, e.g. /dev/ttyUSB0,63,2."),
                      QStringLiteral("TEXT")});
    // The stated default matches the initial value of timeoutMs.
    parser.addOption({QStringLiteral("timeout"),
                      QStringLiteral("Milliseconds to wait for each step (default 5000)."),
                      QStringLiteral("MS")});
}

std::optional<bool> UploadOrDownload(const QStringList& positional, const QString& command)
{
    const QString action = positional.value(0);
    // There must be exactly two positionals, and the first must be "upload" or "download".
    if (positional.size() != 2 ||
        (action != QLatin1String("upload") && action != QLatin1String("download"))) {
        PrintError(QStringLiteral("Wrong arguments; see 'corvix online %1 --help'.").arg(command));
        return std::nullopt;
    }
    return action == QLatin1String("upload");
}

std::optional<int> OnlineSession::ParseCopyArguments(QCommandLineParser& parser,
                                                     const QStringList& arguments,
                                                     const QString& command, bool& upload)
{
    parser.addPositionalArgument(QStringLiteral("upload|download"), QStringLiteral("What to do."));
    parser.addPositionalArgument(QStringLiteral("FILE.net"), QStringLiteral("The network file."));
    AddOptions(parser);
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    // upload is left untouched whenever an exit code is returned.
    const std::optional<bool> action = UploadOrDownload(parser.positionalArguments(), command);
    if (!action) {
        return ExitUsage;
    }
    upload = *action;
    return std::nullopt;
}

std::optional<int> OnlineSession::Prepare(const QCommandLineParser& parser,
                                          const QString& networkFile)
{
    network.ReleasePauseMs = 0;
    // The timeout is checked before any file is read. It must be from 1 to 600000 ms, so
    // "--timeout 0" is a usage error.
    if (parser.isSet(QStringLiteral("timeout"))) {
        const auto value = ParseNumber(parser.value(QStringLiteral("timeout")));
        if (!value || *value < 1 || *value > 600000) {
            PrintError(QStringLiteral("--timeout takes milliseconds from 1 to 600000."));
            return ExitUsage;
        }
        timeoutMs = int(*value);
    }
    // A networkFile passed in takes the place of --network.
    const QString file =
        networkFile.isEmpty() ? parser.value(QStringLiteral("network")) : networkFile;
    if (!file.isEmpty()) {
        if (!network.LoadFromFile(file)) {
            PrintError(QStringLiteral("Cannot read the network file '%1'.").arg(file));
            return ExitFailed;
        }
        // Skipped when --driver is given, since that option replaces the driver below.
        if (!network.DriverFile.isEmpty() && !parser.isSet(QStringLiteral("driver"))) {
            const QString entry =
                std::exchange(network.DriverFile, DriverOfNetworkFile(network.DriverFile, file));
            if (network.DriverFile.isEmpty()) {
                PrintError(
                    QStringLiteral("No driver '%1' found, which the network file '%2' names.")
                        .arg(entry, file));
                return ExitFailed;
            }
        }
    }
    // --driver replaces any driver taken from the file. Ambiguity is checked first because an
    // ambiguous name also leaves DriverFile empty.
    if (parser.isSet(QStringLiteral("driver"))) {
        QStringList ambiguous;
        network.DriverFile = FindDriver(parser.value(QStringLiteral("driver")), ambiguous);
        if (!ambiguous.isEmpty()) {
            PrintError(QStringLiteral("The driver name '%1' fits more than one driver: %2.")
                           .arg(parser.value(QStringLiteral("driver")),
                                ambiguous.join(QStringLiteral(", "))));
            return ExitUsage;
        }
        if (network.DriverFile.isEmpty()) {
            PrintError(QStringLiteral("No driver '%1' found.")
                           .arg(parser.value(QStringLiteral("driver"))));
            return ExitUsage;
        }
    }
    // --settings overrides any settings text the file holds.
    if (parser.isSet(QStringLiteral("settings"))) {
        network.DriverConfig = parser.value(QStringLiteral("settings"));
    }
    // Both a driver and a settings text are needed, from whichever source.
    if (network.DriverFile.isEmpty() || network.DriverConfig.isEmpty()) {
        PrintError(
            QStringLiteral("Give --network FILE.net with a driver, or --driver and "
                           "--settings."));
        return ExitUsage;
    }
    return std::nullopt;
}

std::optional<int> OnlineSession::GoOnline()
{
    // Without a person there is no driver choice and no set-up window to show.
    network.GoOnline([](const QList<DriverListEntry>&) { return 0; });
    // The driver must be loaded and must have returned a nonzero handle before waiting is worth
    // doing.
    if (!network.DriverModule() || network.DriverHandle() == 0) {
        PrintError(QStringLiteral("The driver did not start a session."));
        return ExitFailed;
    }
    // The wait also stops when the driver module goes away, so IsOnline is checked again to tell
    // the two endings apart.
    if (!WaitUntil([this] { return network.IsOnline() || !network.DriverModule(); }) ||
        !network.IsOnline()) {
        PrintError(QStringLiteral("The network did not come online."));
        return ExitFailed;
    }
    return std::nullopt;
}

std::variant<TDevScannerCfgClass*, int> OnlineSession::GoOnlineWithScanner(
    const QCommandLineParser& parser, const QString& networkFile, int mac)
{
    if (const auto failed = Prepare(parser, networkFile)) {
        return *failed;
    }
    // The scanner configuration is looked up before going online, so a file without that scanner
    // fails without touching the network. No message is printed here.
    TDevScannerCfgClass* cfg = ScannerAt(network, mac);
    if (!cfg) {
        return ExitFailed;
    }
    if (const auto failed = GoOnline()) {
        return *failed;
    }
    return cfg;
}

std::optional<int> OnlineSession::GoOnlineWith(const QCommandLineParser& parser,
                                               const QString& networkFile)
{
    if (const auto failed = Prepare(parser, networkFile)) {
        return failed;
    }
    return GoOnline();
}

bool OnlineSession::WaitUntil(const std::function<bool()>& done, int steps) const
{
    // The limit is timeoutMs times steps, for example 5000 × 2 = 10000 ms. The qint64 product
    // cannot overflow even at 600000 ms and thousands of steps.
    QDeadlineTimer limit(qint64(timeoutMs) * steps);
    while (!done()) {
        if (limit.hasExpired()) {
            return false;
        }
        // Each pass handles events for at most 20 ms before done() is checked again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

std::optional<int> OnlineSession::RunTransfer(StepMachine& transfer,
                                              const std::function<bool()>& start, int steps,
                                              const QString& what) const
{
    std::optional<bool> completed;
    // The connection is made before start(), so a finished signal sent while the transfer starts
    // is still caught.
    const QMetaObject::Connection watch = QObject::connect(
        &transfer, &StepMachine::finished, [&completed](bool complete) { completed = complete; });
    const bool started = start();
    const bool ended = started && WaitUntil([&] { return completed.has_value(); }, steps);
    // The connection is dropped before returning because the lambda refers to the local completed.
    QObject::disconnect(watch);
    // A transfer that refuses to start ends the run with no message here.
    if (!started) {
        return ExitFailed;
    }
    if (!ended) {
        PrintError(QStringLiteral("The transfer did not end."));
        return ExitFailed;
    }
    if (!*completed) {
        PrintError(QStringLiteral("The %1 transfer did not complete.").arg(what));
        return ExitFailed;
    }
    return std::nullopt;
}

}  // namespace corvix::cli
