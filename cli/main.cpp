/*
 * Holds the program's entry point and command dispatcher. main picks a GUI or a console
 * application object depending on whether the command paints. run then parses the top-level
 * command line and hands the rest to the CliCommand whose name matches the first positional word.
 * AllCommands is the single list used for dispatch, the help listing and the paint check, so a
 * command missing from it is unreachable.
 */
#include "CliCommand.h"
#include "CliSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace corvix::cli {

// Built once on first use; the order here is both the order of the help list and the order of the
// name search.
const QList<CliCommand>& AllCommands()
{
    static const QList<CliCommand> commands = {
        StatusTextCommand(), EdsCommand(), LibraryCommand(), NetworkCommand(), DeviceCommand(),
        ScannerCommand(),    AdrCommand(), OnlineCommand(),  ReportCommand(),
    };
    return commands;
}

namespace {

QString commandList()
{
    QString text = QStringLiteral("\nCommands:\n");
    for (const CliCommand& command : AllCommands()) {
        // The negative field width left-justifies each name in 14 characters, so the summaries
        // line up in one column.
        text += QStringLiteral("  %1  %2\n").arg(command.name, -14).arg(command.summary);
    }
    text += QStringLiteral("\nRun 'corvix COMMAND --help' for the arguments of a command.");
    return text;
}

int run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmora Corvix for DeviceNet from the command line.") + commandList());
    // Everything from the command name on stays positional, so options meant for the command reach
    // it instead of this parser.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("What to do."),
                                 QStringLiteral("COMMAND [ARGUMENTS...]"));
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    if (parser.isSet(version)) {
        PrintOut(QStringLiteral("corvix %1").arg(QCoreApplication::applicationVersion()));
        return ExitSuccess;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        PrintError(QStringLiteral("No command given.") + commandList());
        return ExitUsage;
    }
    for (const CliCommand& command : AllCommands()) {
        if (command.name == positional.first()) {
            QStringList commandArguments = positional;
            // The command's own parser takes the first argument as the program name, so its help
            // and errors read "corvix NAME".
            commandArguments[0] = QStringLiteral("corvix ") + command.name;
            return command.run(commandArguments);
        }
    }
    PrintError(QStringLiteral("Unknown command '%1'.").arg(positional.first()) + commandList());
    return ExitUsage;
}

}  // namespace

// Whether the command named on the command line (its first word that is no option) paints, or
// the command line asks for a picture (--png FILE) from a command that otherwise does not.
bool CommandPaints(int argc, char* argv[])
{
    // --png anywhere on the line, even after the command, asks for painting.
    for (int i = 1; i < argc; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        if (word == QLatin1String("--png") || word.startsWith(QLatin1String("--png="))) {
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        // Only the first word that does not start with '-' is taken as the command name; an
        // unknown name gives false.
        if (!word.startsWith(u'-')) {
            const auto& commands = AllCommands();
            return std::any_of(commands.begin(), commands.end(), [&](const CliCommand& command) {
                return command.name == word && command.paints;
            });
        }
    }
    return false;
}

}  // namespace corvix::cli

int main(int argc, char* argv[])
{
    // A painting command gets a QGuiApplication, on the offscreen platform unless
    // QT_QPA_PLATFORM names another: it writes files and never needs a display.
    std::unique_ptr<QCoreApplication> application;
    if (corvix::cli::CommandPaints(argc, argv)) {
        // The platform is chosen when QGuiApplication is constructed, so the variable must be set
        // before that. A value the user already set is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora Corvix for DeviceNet"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.5.1.3"));
    try {
        QStringList arguments = QCoreApplication::arguments();
        // The program name is fixed so that help texts do not depend on how the binary was
        // invoked.
        arguments[0] = QStringLiteral("corvix");
        return corvix::cli::run(arguments);
    } catch (const std::exception& error) {
        corvix::cli::PrintError(QString::fromLocal8Bit(error.what()));
        return corvix::cli::ExitFailed;
    }
}
