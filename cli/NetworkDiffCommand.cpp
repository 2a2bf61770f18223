// "corvix network diff A.net B.net": the compare of two network files, answered like diff.
#include "CliCommand.h"
#include "CliSupport.h"
#include "CompareCliSupport.h"
#include "NetworkCliSupport.h"
#include "base/CorvixError.h"
#include "network/NetworkCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvix::cli {

namespace {

// One difference as JSON: row.FileValue is file A's value, output as "a", and row.DeviceValue is
// file B's, output as "b".
QJsonObject RowJson(const TCompareRow& row)
{
    return {{"node", row.Node},
            {"kind", CompareKindKey(row.Kind)},
            {"item", row.Item},
            {"a", row.FileValue},
            {"b", row.DeviceValue}};
}

int Diff(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Compares two network files: devices missing, extra or of another identity, names,\n"
        "parameter values, scan lists, scanner settings, mappings, ADR and Quick Connect.\n"
        "One line per difference, by MAC ID: file A's value, then file B's.\n"
        "Exit status 0 when the files are equal, 1 when they differ, 2 on trouble."));
    NetworkOptions options;
    options.addTo(parser, false);
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("The first network file."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("The second network file."));
    if (const auto done = ParseCommandLine(parser, arguments)) {
        // An early end with ExitSuccess maps to DiffEqual; any other early exit code maps to
        // DiffTrouble. This keeps diff's three exit meanings.
        return *done == ExitSuccess ? DiffEqual : DiffTrouble;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        PrintError(QStringLiteral("network diff takes two network files; see --help."));
        return DiffTrouble;
    }
    const QString libraryFolder = LibraryFolder(parser, options);
    const auto a = OpenNetwork(files.at(0), libraryFolder);
    if (!a) {
        return DiffTrouble;
    }
    auto b = OpenNetwork(files.at(1), libraryFolder);
    if (!b) {
        return DiffTrouble;
    }
    // b is moved into the compare, while a is only passed by reference and stays owned here until
    // Diff returns.
    const TNetworkCompare compare(*a, std::move(b));
    PrintCompareRows(compare, parser.isSet(options.json));
    return compare.IsEqual() ? DiffEqual : DiffDifferent;
}

}  // namespace

// JSON mode prints an indented array even when there are no rows. Text mode prints one line per
// row and nothing at all when the files are equal.
void PrintCompareRows(const TNetworkCompare& compare, bool json)
{
    if (json) {
        QJsonArray rows;
        for (const TCompareRow& row : compare.Rows()) {
            rows.append(RowJson(row));
        }
        PrintOutAsIs(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented)));
        return;
    }
    QStringList lines;
    for (const TCompareRow& row : compare.Rows()) {
        lines.append(CompareRowLine(row));
    }
    if (!lines.isEmpty()) {
        PrintOut(lines.join(u'\n'));
    }
}

int RunNetworkDiff(const QStringList& arguments)
{
    // The help names the command as typed, "corvix network diff".
    QStringList diffArguments = arguments;
    // The command name in element 0 gains " diff" and the "diff" element itself is removed, so the
    // parser sees only the two files as positionals. For example, ["X", "diff", "a.net", "b.net"]
    // becomes ["X diff", "a.net", "b.net"].
    diffArguments[0] += QStringLiteral(" diff");
    diffArguments.removeAt(1);
    try {
        // A CorvixError here ends in DiffTrouble (2) rather than network's ExitFailed.
        return Diff(diffArguments);
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return DiffTrouble;
    }
}

}  // namespace corvix::cli
