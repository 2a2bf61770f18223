/*
 * Implements the "library" command. run checks the action and its arguments, then builds one
 * TDeviceNetLib over the chosen folder with a prompt that answers according to --yes. It then
 * hands off to install, list, tree, remove or a plain rebuild. Install and remove both rebuild the
 * index afterwards, so the index follows every change. Results go to standard output as text or,
 * with --json, as indented JSON, while messages and errors go to standard error. A CorvixError
 * from opening or working on the library becomes ExitFailed.
 */
#include "CliCommand.h"
#include "CliSupport.h"
#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "base/Windows1252.h"
#include "library/EdsWizardLog.h"
#include "library/LibraryIndex.h"
#include "library/LibraryTreeModel.h"
#include "library/TDeviceNetLib.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace corvix::cli {

namespace {

// Answers the overwrite question as the command line was told; messages go to standard error.
class FixedAnswerPrompt : public UserPrompt {
public:
    // yes picks Yes as the wanted answer; false picks No.
    explicit FixedAnswerPrompt(bool yes) : yes_(yes) {}

    PromptButton ask(const QString& text, PromptIcon /*icon*/, const QList<PromptButton>& buttons,
                     const QString& /*caption*/) override
    {
        const PromptButton answer = yes_ ? PromptButton::Yes : PromptButton::No;
        // When the wanted answer is not offered, the first button is chosen instead. For an empty
        // button list, value(0) gives a default-constructed button.
        const PromptButton chosen = buttons.contains(answer) ? answer : buttons.value(0);
        // The question and the chosen answer are echoed on standard error, which keeps standard
        // output free for results such as install's JSON.
        PrintError(text + QStringLiteral(" -> ") + PromptButtonText(chosen));
        return chosen;
    }
    // With no user to ask, text input gives nothing and file choice gives an empty list.
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QStringList chooseFiles(const FileDialogRequest&) override { return {}; }

private:
    bool yes_;
};

// Keeps every wizard log line for the JSON answer, and in text mode also prints each line as it
// arrives.
class CollectingLog : public EdsWizardLog {
public:
    explicit CollectingLog(bool print) : print_(print) {}
    void AddLogLine(const QString& line) override
    {
        lines.append(line);
        if (print_) {
            PrintOut(line);
        }
    }
    QStringList lines;

private:
    bool print_;
};

// Wraps an array, or otherwise an object, in a document; any other kind of value becomes an empty
// object. trimmed() drops the newline that toJson ends with.
void printJson(const QJsonValue& value)
{
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    PrintOut(QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed());
}

// Recursively converts the rows under parent. A row with no NodeDataRole data is a group, and its
// rows become "children". A row with data is a device leaf: its first item followed directly by
// "eds" (no dot is added) forms the file name, and its second item is the profile icon.
QJsonArray treeJson(const LibraryTreeModel& model, const QModelIndex& parent)
{
    QJsonArray nodes;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        QJsonObject object{{QStringLiteral("text"), node.data().toString()}};
        const QStringList data = node.data(LibraryTreeModel::NodeDataRole).toStringList();
        if (data.isEmpty()) {
            object[QStringLiteral("children")] = treeJson(model, node);
        } else {
            object[QStringLiteral("file")] = data.value(0) + QStringLiteral("eds");
            object[QStringLiteral("profileIcon")] = data.value(1);
        }
        nodes.append(object);
    }
    return nodes;
}

// Text form of the same tree, indented two spaces per level, with device leaves showing their file
// in brackets. It recurses into every row, and a row with no children simply prints nothing
// further.
void printTree(const LibraryTreeModel& model, const QModelIndex& parent, int depth)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        const QStringList data = node.data(LibraryTreeModel::NodeDataRole).toStringList();
        PrintOut(QString(depth * 2, u' ') + node.data().toString() +
                 (data.isEmpty() ? QString() : QStringLiteral("  [%1eds]").arg(data.value(0))));
        printTree(model, node, depth + 1);
    }
}

int install(TDeviceNetLib& library, const QStringList& files, bool json)
{
    // The log is attached before installing so that the library's install messages reach it. It
    // prints directly only when JSON is off, because in JSON mode the lines go into the "log"
    // array instead.
    CollectingLog log(!json);
    library.SetWizardLog(&log);
    const int installed = library.InstallEdsFiles(files);
    // The rebuild runs even when some files failed, so the index reflects whatever did install.
    library.RebuildLibrary();
    if (json) {
        printJson(QJsonObject{{QStringLiteral("installed"), installed},
                              {QStringLiteral("failed"), int(files.size()) - installed},
                              {QStringLiteral("log"), QJsonArray::fromStringList(log.lines)}});
    }
    // Success needs every given file installed. For example, 3 files with 2 installed reports
    // "failed": 1 and exits with ExitFailed.
    return installed == files.size() ? ExitSuccess : ExitFailed;
}

int list(TDeviceNetLib& library, bool json)
{
    // Library.inf in the library folder is the index. When it is missing, a rebuild runs first; if
    // it still cannot be opened, the command fails.
    QFile index(library.LibraryPath() + QStringLiteral("Library.inf"));
    if (!index.exists()) {
        library.RebuildLibrary();
    }
    if (!index.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("Cannot read %1").arg(index.fileName()));
        return ExitFailed;
    }
    const QByteArrayList lines = SplitTextLines(index.readAll());
    // Text mode prints each index line unchanged apart from decoding it from Windows-1252.
    if (!json) {
        for (const QByteArray& line : lines) {
            PrintOut(DecodeWindows1252(line));
        }
        return ExitSuccess;
    }
    QJsonArray entries;
    // Each line is read as FILE PRODUCT Rev: REVISION, where 6 is the length of " Rev: ". For
    // example, "a.eds Some Unit Rev: 1.2" gives blank 5 and revision 15, so file is "a.eds",
    // product is mid(6, 9) = "Some Unit" and revision is "1.2". When " Rev: " is absent, or comes
    // before the first space, product is empty; when it is absent, revision is empty too.
    for (const QByteArray& line : lines) {
        const qsizetype blank = line.indexOf(' ');
        const qsizetype revision = line.lastIndexOf(" Rev: ");
        entries.append(
            QJsonObject{{QStringLiteral("file"), DecodeWindows1252(line.left(blank))},
                        {QStringLiteral("product"),
                         DecodeWindows1252(blank < 0 || revision <= blank
                                               ? QByteArray()
                                               : line.mid(blank + 1, revision - blank - 1))},
                        {QStringLiteral("revision"),
                         DecodeWindows1252(revision < 0 ? QByteArray() : line.mid(revision + 6))}});
    }
    printJson(entries);
    return ExitSuccess;
}

int tree(TDeviceNetLib& library, bool json)
{
    LibraryTreeModel model;
    library.FillLibraryTree(model);
    // Model messages go to standard error in both modes and are repeated in the JSON answer.
    for (const QString& message : model.Messages()) {
        PrintError(message);
    }
    if (json) {
        // The default QModelIndex stands for the root, so the top-level rows form the "vendors"
        // array.
        printJson(QJsonObject{
            {QStringLiteral("vendors"), treeJson(model, {})},
            {QStringLiteral("messages"), QJsonArray::fromStringList(model.Messages())}});
    } else {
        printTree(model, {}, 0);
    }
    return ExitSuccess;
}

int remove(TDeviceNetLib& library, const QString& key, bool json)
{
    // The key must be four integers, each possibly negative, joined by underscores, such as
    // 90_12_3_1 or -1_0_0_2. Anything else is a usage error before the library is touched.
    static const QRegularExpression keyForm(QStringLiteral("^-?\\d+(_-?\\d+){3}$"));
    if (!keyForm.match(key).hasMatch()) {
        PrintError(QStringLiteral("'%1' is no device key (vendor_type_code_revision, e.g. "
                                  "90_12_3_1).")
                       .arg(key));
        return ExitUsage;
    }
    // The device is named by its library path stem: "eds\" followed by the key and a trailing dot,
    // passed as a one-element list.
    const bool removed =
        library.RemoveLibraryDevice({QStringLiteral("eds\\") + key + QStringLiteral(".")});
    // Rebuilds whether or not anything was removed; the exit status then follows the removal
    // alone.
    library.RebuildLibrary();
    if (json) {
        printJson(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("removed"), removed}});
    } else {
        PrintOut(removed ? QStringLiteral("Removed %1").arg(key)
                         : QStringLiteral("No device %1 in the library").arg(key));
    }
    return removed ? ExitSuccess : ExitFailed;
}

int run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Installs, lists and removes EDS files of the device library.\n"
        "  install FILE...  install EDS files (asks before replacing: --yes or --no)\n"
        "  list             the library index, one line per installed file\n"
        "  tree             the devices by vendor and device profile\n"
        "  rebuild          rebuild the library index from the installed files\n"
        "  remove KEY       remove the device with key vendor_type_code_revision"));
    const QCommandLineOption libraryOption(QStringLiteral("library"),
                                           QStringLiteral("Library folder (default: the "
                                                          "program's library)."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Output JSON."));
    const QCommandLineOption yesOption(QStringLiteral("yes"),
                                       QStringLiteral("Replace installed devices."));
    const QCommandLineOption noOption(QStringLiteral("no"),
                                      QStringLiteral("Keep installed devices (the default)."));
    parser.addOptions({libraryOption, jsonOption, yesOption, noOption});
    parser.addPositionalArgument(QStringLiteral("ACTION"),
                                 QStringLiteral("install, list, tree, rebuild or remove."),
                                 QStringLiteral("ACTION [ARGUMENTS...]"));
    // A value means parsing already ended the command with that exit code; no value means the
    // action should run.
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    QStringList positional = parser.positionalArguments();
    // The first positional is the action, and takeFirst leaves only the action's own arguments in
    // positional.
    const QString action = positional.isEmpty() ? QString() : positional.takeFirst();
    const bool json = parser.isSet(jsonOption);
    const bool takesNone = action == u"list" || action == u"tree" || action == u"rebuild";
    if (parser.isSet(yesOption) && parser.isSet(noOption)) {
        PrintError(QStringLiteral("--yes and --no exclude each other."));
        return ExitUsage;
    }
    // Only three shapes are accepted: list, tree or rebuild with nothing after them; install with
    // at least one file; remove with exactly one key. An empty or unknown action fails all three
    // tests.
    if (!(takesNone && positional.isEmpty()) && !(action == u"install" && !positional.isEmpty()) &&
        !(action == u"remove" && positional.size() == 1)) {
        PrintError(
            QStringLiteral("Give one of: install FILE..., list, tree, rebuild, remove KEY."));
        return ExitUsage;
    }
    // --no needs no handling of its own, because without --yes the prompt answers No.
    FixedAnswerPrompt prompt(parser.isSet(yesOption));
    try {
        // Constructing the library may throw, and that error is caught below just like errors from
        // the actions.
        TDeviceNetLib library(nullptr, &prompt, parser.value(libraryOption));
        if (action == u"install") {
            return install(library, positional, json);
        }
        if (action == u"list") {
            return list(library, json);
        }
        if (action == u"tree") {
            return tree(library, json);
        }
        if (action == u"remove") {
            return remove(library, positional.first(), json);
        }
        // Only rebuild can reach this point, since the shape check admits no other action.
        library.RebuildLibrary();
        PrintOut(json ? QStringLiteral("{\"rebuilt\": true}") : QStringLiteral("Library rebuilt"));
        return ExitSuccess;
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitFailed;
    }
}

}  // namespace

// Registers the command under the name "library", with run as its entry point.
CliCommand LibraryCommand()
{
    return {QStringLiteral("library"),
            QStringLiteral("Install, list, show and remove EDS files of the device library."), run};
}

}  // namespace corvix::cli
