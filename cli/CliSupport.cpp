/*
 * Provides the printing and parsing helpers the commands share. Output goes to standard output and
 * errors to standard error. ParseCommandLine adds --help and turns a parse result into an exit
 * code or into nothing to let the command go on. ParseNumber reads numeric arguments.
 */
#include "CliSupport.h"

#include "CliCommand.h"

#include <QCoreApplication>
#include <QTextStream>

namespace corvix::cli {

void PrintOut(const QString& text)
{
    // Qt::endl also flushes, so the text appears even when the program exits right after.
    QTextStream(stdout) << text << Qt::endl;
}

void PrintOutAsIs(const QString& text)
{
    QTextStream(stdout) << text << Qt::flush;
}

void PrintError(const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
}

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments)
{
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(arguments)) {
        PrintError(parser.errorText());
        PrintError(QStringLiteral("Try '%1 --help'.").arg(arguments.value(0)));
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        // Qt names the executable's path; users type the command words.
        QString text = parser.helpText();
        // Swaps the executable path for the command words, so the help reads, for example, "Usage:
        // corvix adr".
        text.replace(QStringLiteral("Usage: ") + QCoreApplication::arguments().constFirst(),
                     QStringLiteral("Usage: ") + arguments.value(0));
        PrintOut(text.trimmed());
        return ExitSuccess;
    }
    return std::nullopt;
}

std::optional<qint64> ParseNumber(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    qint64 value = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = trimmed.mid(2).toLongLong(&ok, 16);
        // toLongLong accepts a leading sign even in base 16, so "0x-1A" would parse as -26; a sign
        // after 0x is refused. Decimal keeps its sign: "-5" gives -5, and "0X1f" gives 31.
        ok = ok && !trimmed.mid(2).startsWith(u'-') && !trimmed.mid(2).startsWith(u'+');
    } else {
        value = trimmed.toLongLong(&ok, 10);
    }
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace corvix::cli
