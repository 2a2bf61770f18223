// "corvix online eds-generate": write an EDS file for a node from what it says about itself.
#include "CliCommand.h"
#include "CliSupport.h"
#include "OnlineSession.h"
#include "base/CorvixError.h"
#include "library/EdsGenerator.h"
#include "library/EdsIoLines.h"
#include "library/EdsWizardLog.h"
#include "library/TDeviceNetLib.h"

#include <QSaveFile>

namespace corvix::cli {

namespace {

// Forwards each wizard log line through PrintError, so install messages appear as the library
// writes them.
class PrintingLog : public EdsWizardLog {
public:
    void AddLogLine(const QString& line) override { PrintError(line); }
};

// "IN" or "IN,OUT" as sizes within 0..maximum; nothing after saying why not.
std::optional<std::pair<int, int>> parseSizes(const QString& text, bool withOutput, int maximum,
                                              const QString& option)
{
    // The part count must be exactly 2 with output and 1 without. Parts are trimmed, so for --poll
    // "4, 2" gives {4, 2}, while "4" or "4,2,1" are rejected. For --strobe, "8" gives {8, 0}.
    const QStringList parts = text.split(u',');
    std::pair<int, int> sizes{0, 0};
    if (parts.size() == (withOutput ? 2 : 1)) {
        const auto in = ParseNumber(parts[0].trimmed());
        // Without an output size, 0 stands in place of it, so the range check below tests only the
        // input.
        const auto out = withOutput ? ParseNumber(parts[1].trimmed()) : std::optional<qint64>(0);
        if (in && out && *in >= 0 && *in <= maximum && *out >= 0 && *out <= maximum) {
            return std::pair{int(*in), int(*out)};
        }
    }
    PrintError(QStringLiteral("--%1 wants %2 with sizes of 0 to %3 bytes.")
                   .arg(option, withOutput ? QStringLiteral("IN,OUT") : QStringLiteral("IN"))
                   .arg(maximum));
    return std::nullopt;
}

}  // namespace

// Validates everything, prepares the session, goes online and runs the generator. It then writes
// the EDS text and, with --install, adds the file to the library.
int RunOnlineEdsGenerate(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads a node's identity, parameters, enumerations and groups and writes "
                       "them as an EDS file; the I/O sizes the node cannot report are given as "
                       "options."));
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("Node, 0..63."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The EDS file to write."),
                                    QStringLiteral("FILE.eds"));
    const QCommandLineOption strobe(QStringLiteral("strobe"),
                                    QStringLiteral("Strobed input size (0..8)."),
                                    QStringLiteral("IN"));
    const QCommandLineOption poll(QStringLiteral("poll"),
                                  QStringLiteral("Polled input and output sizes (0..255)."),
                                  QStringLiteral("IN,OUT"));
    const QCommandLineOption cos(QStringLiteral("cos"),
                                 QStringLiteral("Change-of-state input and output sizes."),
                                 QStringLiteral("IN,OUT"));
    const QCommandLineOption cyclic(QStringLiteral("cyclic"),
                                    QStringLiteral("Cyclic input and output sizes."),
                                    QStringLiteral("IN,OUT"));
    const QCommandLineOption install(QStringLiteral("install"),
                                     QStringLiteral("Install the file into the library too."));
    const QCommandLineOption library(QStringLiteral("library"),
                                     QStringLiteral("Library folder (default: the program's)."),
                                     QStringLiteral("DIR"));
    parser.addOptions({output, strobe, poll, cos, cyclic, install, library});
    OnlineSession::AddOptions(parser);
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList positional = parser.positionalArguments();
    // Exactly one positional argument and -o are both required; leaving out either one is a usage
    // error.
    if (positional.size() != 1 || !parser.isSet(output)) {
        PrintError(QStringLiteral("eds-generate wants MAC and -o FILE.eds; see --help."));
        return ExitUsage;
    }
    // This is the same 0..63 check that the other online commands apply to a MAC ID.
    const auto mac = ParseNumber(positional[0]);
    if (!mac || *mac < 0 || *mac > 63) {
        PrintError(QStringLiteral("'%1' is not a MAC ID (0 to 63).").arg(positional[0]));
        return ExitUsage;
    }
    // Fields whose option is not given are left as EdsIoSizes sets them.
    EdsIoSizes sizes;
    // The table ties each option to its limit and to the fields it fills. Strobe has a limit of 8
    // and no output field; the others allow 255 and fill both fields.
    const struct {
        const QCommandLineOption& option;
        bool withOutput;
        int maximum;
        int* in;
        int* out;
    } connections[] = {
        {strobe, false, 8, &sizes.strobeInput, nullptr},
        {poll, true, 255, &sizes.pollInput, &sizes.pollOutput},
        {cos, true, 255, &sizes.cosInput, &sizes.cosOutput},
        {cyclic, true, 255, &sizes.cyclicInput, &sizes.cyclicOutput},
    };
    // The first malformed option ends the run with ExitUsage, before Prepare or going online, so
    // nothing is sent.
    for (const auto& c : connections) {
        if (!parser.isSet(c.option)) {
            continue;
        }
        // The option's first name goes into the message, so a bad --poll value prints "--poll
        // wants IN,OUT with sizes of 0 to 255 bytes."
        const auto parsed = parseSizes(parser.value(c.option), c.withOutput, c.maximum,
                                       c.option.names().constFirst());
        if (!parsed) {
            return ExitUsage;
        }
        *c.in = parsed->first;
        if (c.out) {
            *c.out = parsed->second;
        }
    }
    if (const auto failed = session.Prepare(parser)) {
        return *failed;
    }
    // The library is opened before going online, from --library when it is given.
    TDeviceNetLib edsLibrary(nullptr, &session.prompt, parser.value(library));
    if (const auto failed = session.GoOnline()) {
        return *failed;
    }
    // The generator talks to the node through the session's channel, using the I/O lines built
    // from the sizes collected above.
    TEdsGenerator generator(&session.network.Channel(), int(*mac), BuildEdsIoLines(sizes),
                            edsLibrary);
    // Progress, messages and no-reply reports are all printed through PrintError; this function
    // writes nothing through PrintOut.
    QObject::connect(&generator, &TEdsGenerator::progressChanged,
                     [](const QString& text) { PrintError(text); });
    QObject::connect(&generator, &TEdsGenerator::message,
                     [](const QString& text) { PrintError(text); });
    QObject::connect(&generator, &TEdsGenerator::noReply,
                     [](const QString& text) { PrintError(text); });
    // Every request has its own time limit, so the run ends by itself; the wait only guards
    // against one that never reports its end.
    const auto failed = session.RunTransfer(
        generator,
        [&generator] {
            // Begin has no result, so the start function always reports that the run began.
            generator.Begin();
            return true;
        },
        1000, QStringLiteral("EDS generation"));
    // What was read is written even when the run stopped early, as the wizard lets it be saved.
    QSaveFile file(parser.value(output));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(generator.EdsText()) < 0 || !file.commit()) {
        PrintError(QStringLiteral("Cannot write %1").arg(parser.value(output)));
        return ExitFailed;
    }
    // A transfer failure is returned only after the partial text has been saved.
    if (failed) {
        return *failed;
    }
    if (parser.isSet(install)) {
        PrintingLog log;
        edsLibrary.SetWizardLog(&log);
        // Success means InstallEdsFiles reported exactly one installed file for the one path
        // given.
        const bool installed = edsLibrary.InstallEdsFiles({parser.value(output)}) == 1;
        // The library is rebuilt whether or not the install succeeded.
        edsLibrary.RebuildLibrary();
        return installed ? ExitSuccess : ExitFailed;
    }
    return ExitSuccess;
}

}  // namespace corvix::cli
