#pragma once

#include "base/UserPrompt.h"
#include "link/StepMachine.h"
#include "network/DeviceNetWork.h"
#include "scanner/DevScannerCfg.h"

#include <QCommandLineParser>

#include <functional>
#include <variant>

namespace corvix::cli {

// Answers the program's questions without a person: texts go to standard error, the offer to
// browse after going online is taken only when asked for, and a failed parameter request is
// ignored so that a run goes on with the next parameter.
class CliPrompt : public UserPrompt {
public:
    PromptButton ask(const QString& text, PromptIcon icon, const QList<PromptButton>& buttons,
                     const QString& caption = {}) override;
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QStringList chooseFiles(const FileDialogRequest&) override { return {}; }

    bool browseWhenOnline = false;
    int errorsShown = 0;
};

// The positional arguments of a transfer sub-command: "upload" or "download" and one network
// file. True for an upload; nothing, after saying so, for anything else. command is the
// sub-command's name, for the message.
std::optional<bool> UploadOrDownload(const QStringList& positional, const QString& command);

// The network a sub-command of "corvix online" works on, brought online through the driver
// given by --driver/--settings or kept in the --network file.
class OnlineSession {
public:
    static void AddOptions(QCommandLineParser& parser);
    // The arguments of a command that copies to or from a network file, "upload|download
    // FILE.net" with the options of "online" and those already on the parser. Sets upload;
    // returns the exit code when the run ends here (help shown, or the arguments are wrong).
    static std::optional<int> ParseCopyArguments(QCommandLineParser& parser,
                                                 const QStringList& arguments,
                                                 const QString& command, bool& upload);
    // Builds the network from the options; prints the problem and returns an exit code when
    // they do not name a usable network or driver.
    // A networkFile given here (the parameter commands name one) is read instead of --network.
    std::optional<int> Prepare(const QCommandLineParser& parser, const QString& networkFile = {});
    // Goes online and waits for it; an exit code when it did not happen in time.
    std::optional<int> GoOnline();
    // Prepare() with networkFile, the configuration of the scanner at mac in that network, and
    // GoOnline(): the configuration, or the exit code after saying why not.
    std::variant<TDevScannerCfgClass*, int> GoOnlineWithScanner(const QCommandLineParser& parser,
                                                                const QString& networkFile,
                                                                int mac);
    // Prepare with the network file, then GoOnline.
    std::optional<int> GoOnlineWith(const QCommandLineParser& parser, const QString& networkFile);
    // Lets events run until done() holds or the time limit of that many steps passes; false on
    // time-out.
    bool WaitUntil(const std::function<bool()>& done, int steps = 1) const;
    // Starts a transfer with start() and lets events run until it reports its end. Each of its
    // requests has a time limit of its own, so a run ends by itself; the wait, of up to that
    // many steps, only guards against a transfer that never reports its end. Nothing when the
    // run completed; otherwise the exit code, after saying that the transfer (named by what)
    // did not end or did not complete.
    std::optional<int> RunTransfer(StepMachine& transfer, const std::function<bool()>& start,
                                   int steps, const QString& what) const;

    TDeviceNetWork network;
    CliPrompt prompt;
    int timeoutMs = 5000;
};

}  // namespace corvix::cli
