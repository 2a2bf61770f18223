#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvix::cli {

// Exit codes of every command.
enum ExitCode { ExitSuccess = 0, ExitFailed = 1, ExitUsage = 2 };

// A sub-command: its arguments are everything after its name (argv[0] is the command path,
// "corvix status-text", for help texts).
struct CliCommand {
    QString name;
    QString summary;
    std::function<int(const QStringList& arguments)> run;
    // The command paints (PDF files): it needs Qt Gui's fonts and so a QGuiApplication, where
    // the others start without any platform plug-in.
    bool paints = false;
};

// Every command the program has, in the order --help lists them.
const QList<CliCommand>& AllCommands();

// The commands, one per file.
CliCommand StatusTextCommand();
CliCommand EdsCommand();
CliCommand LibraryCommand();
CliCommand NetworkCommand();
CliCommand DeviceCommand();
CliCommand ScannerCommand();
CliCommand AdrCommand();
CliCommand OnlineCommand();
CliCommand ReportCommand();

}  // namespace corvix::cli
