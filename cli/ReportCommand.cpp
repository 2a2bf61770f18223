/*
 * Implements the "report" command, which turns a network file into a PDF report. RunReport first
 * requires exactly one network file and the -o option. It then opens the network with the chosen
 * library folder and builds the report at the width ReportTextWidth gives. Finally it writes the
 * PDF and prints the page count. ReportCommand wraps RunReport so that a CorvixError thrown at any
 * step is printed and ends in ExitFailed.
 */
#include "CliCommand.h"
#include "CliSupport.h"
#include "NetworkCliSupport.h"
#include "base/CorvixError.h"
#include "network/report/NetworkReportBuilder.h"
#include "paint/ReportPainter.h"

namespace corvix::cli {

namespace {

int RunReport(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The printed network report as a PDF file: report FILE.net -o FILE.pdf"));
    const NetworkOptions options;
    parser.addOption(options.library);
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The PDF file to write."),
                                    QStringLiteral("FILE"));
    parser.addOption(output);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The network file."));
    // A value here means parsing already settled the outcome, and its exit code is returned at
    // once; an empty result lets the command go on.
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList positional = parser.positionalArguments();
    // Both the single file and -o are required, so "report a.net" and "report a.net b.net -o
    // x.pdf" are both usage errors.
    if (positional.size() != 1 || !parser.isSet(output)) {
        PrintError(QStringLiteral("Use: report FILE.net -o FILE.pdf"));
        return ExitUsage;
    }
    const auto network = OpenNetwork(positional.at(0), LibraryFolder(parser, options));
    if (!network) {
        return ExitFailed;
    }
    NetworkReportOptions reportOptions;
    reportOptions.textWidth = ReportTextWidth();
    const NetworkReport report = BuildNetworkReport(*network, reportOptions);
    QString error;
    // The output path is read from the parser again for the message and the page count, so all
    // three always name the same file.
    if (!WriteReportPdf(report, parser.value(output), &error)) {
        PrintError(QStringLiteral("Cannot write %1: %2").arg(parser.value(output), error));
        return ExitFailed;
    }
    PrintOut(QStringLiteral("%1: %2 pages").arg(parser.value(output)).arg(report.pages.size()));
    return ExitSuccess;
}

}  // namespace

CliCommand ReportCommand()
{
    // The CliCommand here takes a fourth value of true, which ScannerCommand leaves out.
    return {QStringLiteral("report"),
            QStringLiteral("Write the network report of a network file as PDF."),
            [](const QStringList& arguments) -> int {
                // A CorvixError from opening, building or writing stops here as a printed message
                // instead of leaving the lambda.
                try {
                    return RunReport(arguments);
                } catch (const CorvixError& error) {
                    PrintError(error.message());
                    return ExitFailed;
                }
            },
            true};
}

}  // namespace corvix::cli
