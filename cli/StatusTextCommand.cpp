/*
 * The "status-text" command takes exactly one CODE, in decimal or 0x hex from 0 to 65535, and
 * prints the text StatusText gives for it. That can be a CIP general status or a scanner node
 * status from 70 to 99. Any other argument count or unparsable code is a usage error.
 */
#include "CliCommand.h"
#include "CliSupport.h"
#include "base/StatusText.h"

namespace corvix::cli {

CliCommand StatusTextCommand()
{
    return {QStringLiteral("status-text"),
            QStringLiteral("Print the text of a CIP general status or scanner node status code."),
            [](const QStringList& arguments) -> int {
                QCommandLineParser parser;
                parser.setApplicationDescription(
                    QStringLiteral("Prints the text of a CIP general status code or of a scanner "
                                   "node status code (70..99)."));
                parser.addPositionalArgument(QStringLiteral("CODE"),
                                             QStringLiteral("The code, decimal or 0x hex."));
                // A set result is an exit code to return at once, because parsing has already
                // ended the run.
                if (const auto done = ParseCommandLine(parser, arguments)) {
                    return *done;
                }
                const QStringList positional = parser.positionalArguments();
                if (positional.size() != 1) {
                    PrintError(QStringLiteral("status-text takes exactly one CODE."));
                    return ExitUsage;
                }
                const auto code = ParseNumber(positional.first());
                // Codes outside 0 to 65535 are refused as a usage error before the conversion to
                // int below.
                if (!code || *code < 0 || *code > 0xFFFF) {
                    PrintError(QStringLiteral("'%1' is not a status code (decimal or 0x hex, "
                                              "0 to 65535).")
                                   .arg(positional.first()));
                    return ExitUsage;
                }
                PrintOut(StatusText(int(*code)));
                return ExitSuccess;
            }};
}

}  // namespace corvix::cli
