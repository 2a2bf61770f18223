/*
 * Implements the eds command, which dispatches its first positional argument to one of four
 * sub-commands listed in a table. The top-level parser stops reading options at that sub-command,
 * so everything after it, options included, reaches the sub-command's own parser. normalise and
 * check share singleFile for their one FILE argument. Both read the file and normalise its text;
 * check then runs the keyword checks and builds a test device from the text.
 */
#include "CliCommand.h"
#include "CliSupport.h"
#include "EdsSupport.h"
#include "base/CorvixError.h"
#include "eds/EdsKeywordCheck.h"
#include "eds/EdsNormaliser.h"

#include <QFile>

#include <functional>

namespace corvix::cli {

namespace {

// One entry in the table: the word that selects it, its line in the help text, and the function it
// calls with the rebuilt arguments.
struct EdsSubCommand {
    const char* name;
    const char* summary;
    std::function<int(const QStringList&)> run;
};

const QList<EdsSubCommand>& subCommands()
{
    // The table's order is the order in which the help lists the sub-commands.
    static const QList<EdsSubCommand> commands = {
        {"normalise", "Write the normalised form of an EDS file to standard output.", EdsNormalise},
        {"check", "Run the installation checks on an EDS file.", EdsCheck},
        {"show", "Print the device an EDS file describes.", EdsShow},
        {"param", "Apply a value to one parameter and print its texts and bytes.", EdsParam},
    };
    return commands;
}

QString subCommandList()
{
    QString text = QStringLiteral("\nSub-commands:\n");
    for (const EdsSubCommand& command : subCommands()) {
        // A field width of -10 left-aligns each name and pads it to ten characters, so the
        // summaries line up.
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1String(command.name), -10)
                    .arg(QLatin1String(command.summary));
    }
    return text;
}

// Parses "corvix eds SUB FILE": the one FILE argument, or nothing after printing the error.
std::optional<QString> singleFile(QCommandLineParser& parser, const QStringList& arguments,
                                  const QString& description, int& exitCode)
{
    // Sets up the parser for a sub-command with one FILE. It returns the path, or it returns
    // nothing and leaves the exit code in exitCode: 0 for --help, 2 for a bad command line.
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The EDS file."));
    if (const auto done = ParseCommandLine(parser, arguments)) {
        exitCode = *done;
        return std::nullopt;
    }
    // Zero files or two or more files are both refused with a usage error.
    if (parser.positionalArguments().size() != 1) {
        PrintError(QStringLiteral("%1 takes exactly one FILE.").arg(arguments.value(0)));
        exitCode = ExitUsage;
        return std::nullopt;
    }
    return parser.positionalArguments().first();
}

}  // namespace

// Reads one EDS file and writes its normalised bytes to standard output.
int EdsNormalise(const QStringList& arguments)
{
    QCommandLineParser parser;
    int exitCode = ExitSuccess;
    const auto path = singleFile(
        parser, arguments,
        QStringLiteral("Writes the normalised bytes of an EDS file, as the library stores them."),
        exitCode);
    if (!path) {
        return exitCode;
    }
    const auto bytes = ReadInputFile(*path);
    if (!bytes) {
        return ExitFailed;
    }
    // A QFile opened on stdout writes the bytes as they are, without text conversion, and reports
    // a failed write as a negative count.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(NormaliseEdsText(*bytes)) < 0) {
        PrintError(QStringLiteral("Cannot write to standard output."));
        return ExitFailed;
    }
    return ExitSuccess;
}

int EdsCheck(const QStringList& arguments)
{
    QCommandLineParser parser;
    int exitCode = ExitSuccess;
    const auto path = singleFile(
        parser, arguments,
        QStringLiteral("Runs the checks the library makes before it installs an EDS file: the "
                       "required keywords, then a test device built from the file. Prints every "
                       "error line; exits with 1 when the file would be refused."),
        exitCode);
    if (!path) {
        return exitCode;
    }
    const auto bytes = ReadInputFile(*path);
    if (!bytes) {
        return ExitFailed;
    }
    const QByteArray text = NormaliseEdsText(*bytes);
    QString report;
    // If the required keywords are missing, the report is printed and the command stops before any
    // device is built.
    if (!CheckEdsKeywords(text, report)) {
        PrintOut(report);
        return ExitFailed;
    }
    QStringList errors;
    try {
        // The definition errors of the test device built from the normalised text become the error
        // lines.
        errors = TDeviceNetDevice::CreateFromEds(nullptr, QStringLiteral("EDSTest.eds"), text, 0)
                     ->DefinitionErrors;
    } catch (const CorvixError& error) {
        // A build that throws is reported as a single error line.
        errors = {error.message()};
    }
    for (const QString& line : errors) {
        PrintOut(line);
    }
    // Exit code 1 means the file would be refused: the build threw or produced definition errors.
    return errors.isEmpty() ? ExitSuccess : ExitFailed;
}

CliCommand EdsCommand()
{
    return {QStringLiteral("eds"), QStringLiteral("Read, check and show EDS files."),
            [](const QStringList& arguments) -> int {
                QCommandLineParser parser;
                parser.setApplicationDescription(QStringLiteral("Works on EDS files.") +
                                                 subCommandList());
                // Everything after the first positional stays positional, so "eds show FILE
                // --json" hands --json on to show instead of refusing it here.
                parser.setOptionsAfterPositionalArgumentsMode(
                    QCommandLineParser::ParseAsPositionalArguments);
                parser.addPositionalArgument(QStringLiteral("SUBCOMMAND"),
                                             QStringLiteral("What to do."),
                                             QStringLiteral("SUBCOMMAND [ARGUMENTS...]"));
                // --help before the sub-command word prints this parser's help, including the
                // sub-command list.
                if (const auto done = ParseCommandLine(parser, arguments)) {
                    return *done;
                }
                const QStringList positional = parser.positionalArguments();
                if (positional.isEmpty()) {
                    PrintError(QStringLiteral("No sub-command given.") + subCommandList());
                    return ExitUsage;
                }
                for (const EdsSubCommand& command : subCommands()) {
                    if (positional.first() == QLatin1String(command.name)) {
                        QStringList subArguments = positional;
                        // The sub-command's argv[0] becomes the command words; for example "corvix
                        // eds" and "check" give "corvix eds check", which then appears in its help
                        // and error texts.
                        subArguments[0] = arguments.value(0) + u' ' + positional.first();
                        return command.run(subArguments);
                    }
                }
                PrintError(QStringLiteral("Unknown sub-command '%1'.").arg(positional.first()) +
                           subCommandList());
                return ExitUsage;
            }};
}

}  // namespace corvix::cli
