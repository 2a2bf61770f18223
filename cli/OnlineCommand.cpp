// "corvix online": browse a live network, send one request, change a node's MAC ID or data
// rate.
#include "CliCommand.h"
#include "CliSupport.h"
#include "OnlineSession.h"
#include "base/Conversions.h"
#include "base/CorvixError.h"
#include "base/StatusText.h"
#include "device/DeviceNetDevice.h"
#include "link/RequestChannel.h"
#include "link/RequestPathText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace corvix::cli {

namespace {

// Renders bytes as upper-case two-digit hex pairs separated by single spaces, for example the
// bytes 0x0a and 0xff give "0A FF"; an empty array gives an empty string.
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Accepts whatever ParseNumber accepts, then requires 0..maximum inclusive. On failure it prints
// the reason and returns nothing, so a caller can check several arguments and show every error
// before leaving. For example, "64" with maximum 63 prints "'64' is not a MAC ID (0 to 63)."
std::optional<int> ParseInRange(const QString& text, int maximum, const QString& what)
{
    const auto value = ParseNumber(text);
    if (!value || *value < 0 || *value > maximum) {
        PrintError(QStringLiteral("'%1' is not a %2 (0 to %3).").arg(text, what).arg(maximum));
        return std::nullopt;
    }
    // The narrowing to int keeps the value, because it has already been checked to lie within
    // 0..maximum.
    return int(*value);
}

// The sub-command's own arguments together with the options of "online", which may stand
// anywhere after "online"; builds the session's network from them. Prints help or the error
// and returns an exit code when the run ends here.
std::optional<int> ParseSub(OnlineSession& session, QCommandLineParser& parser,
                            const QStringList& arguments, const QString& description,
                            int positionalMin, int positionalMax)
{
    // Each sub-command builds its own parser, so the description set here is what its --help
    // shows.
    parser.setApplicationDescription(description);
    // The "online" options are added to every sub-parser, which is what lets them appear after the
    // sub-command's name as well as before it.
    OnlineSession::AddOptions(parser);
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const qsizetype count = parser.positionalArguments().size();
    // A negative positionalMax means there is no upper limit. Request passes 3 and 4, so three or
    // four positionals are accepted and two or five print the usage error.
    if (count < positionalMin || (positionalMax >= 0 && count > positionalMax)) {
        PrintError(QStringLiteral("Wrong number of arguments; see --help."));
        return ExitUsage;
    }
    // Prepare's result is passed through unchanged: an empty optional lets the sub-command go on,
    // and a value is the exit code to end with.
    return session.Prepare(parser);
}

// Byte 0 of a record is always read as the MAC ID. Identity fields are decoded only when the
// record's length equals CORVIX_BROWSE_RECORD_PRESENT; a record of any other length yields just
// "mac" and "present": false.
QJsonObject RecordJson(const QByteArray& record)
{
    QJsonObject object{{QStringLiteral("mac"), int(uint8_t(record[0]))},
                       {QStringLiteral("present"), record.size() == CORVIX_BROWSE_RECORD_PRESENT}};
    if (record.size() == CORVIX_BROWSE_RECORD_PRESENT) {
        // Reads two bytes as a little-endian 16-bit value at the given offset, for example 0x01
        // then 0x02 gives 0x0201 = 513.
        const auto word = [&record](int at) {
            return int(uint8_t(record[at]) | (uint8_t(record[at + 1]) << 8));
        };
        object[QStringLiteral("vendorId")] = word(CORVIX_BROWSE_VENDOR_ID);
        object[QStringLiteral("deviceType")] = word(CORVIX_BROWSE_DEVICE_TYPE);
        object[QStringLiteral("productCode")] = word(CORVIX_BROWSE_PRODUCT_CODE);
        object[QStringLiteral("majorRevision")] =
            int(uint8_t(record[CORVIX_BROWSE_MAJOR_REVISION]));
        object[QStringLiteral("minorRevision")] =
            int(uint8_t(record[CORVIX_BROWSE_MINOR_REVISION]));
        // The serial number is two little-endian words with the low word first, so the bytes 78 56
        // 34 12 give 0x12345678.
        const uint32_t serial = uint32_t(word(CORVIX_BROWSE_SERIAL_NUMBER)) |
                                (uint32_t(word(CORVIX_BROWSE_SERIAL_NUMBER + 2)) << 16);
        // The value is zero-padded to eight hex digits and upper-cased. Upper-casing also turns
        // the prefix into "0X", which the replace then restores, so 0xabc becomes "0x00000ABC".
        object[QStringLiteral("serialNumber")] =
            QStringLiteral("0x%1")
                .arg(serial, 8, 16, QLatin1Char('0'))
                .toUpper()
                .replace(QLatin1String("0X"), QLatin1String("0x"));
    }
    return object;
}

// Takes no positional arguments (0, 0), only --json and the session options.
int Browse(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOption(json);
    if (const auto done =
            ParseSub(session, parser, arguments,
                     QStringLiteral("Asks every MAC ID 0..63 for its identity."), 0, 0)) {
        return *done;
    }
    QList<QByteArray> records;
    // The collector is connected before going online, so every whoAnswer record is kept from the
    // first one on. The record list lives on this stack frame for the rest of the function.
    QObject::connect(&session.network, &TDeviceNetWork::whoAnswer,
                     [&records](const QByteArray& record) { records.append(record); });
    // The flag is set before GoOnline. After that this function only waits for answers and sends
    // no browse request of its own.
    session.prompt.browseWhenOnline = true;
    if (const auto failed = session.GoOnline()) {
        return *failed;
    }
    // Waits until CORVIX_MAC_ID_COUNT records have arrived. If the wait ends early, the number
    // received so far goes into the error and the run fails.
    if (!session.WaitUntil([&] { return records.size() >= CORVIX_MAC_ID_COUNT; })) {
        PrintError(QStringLiteral("The browse ended after %1 of 64 answers.").arg(records.size()));
        return ExitFailed;
    }
    // Answers come in the order the nodes send them; people and scripts read by MAC ID.
    std::ranges::stable_sort(records, {},
                             [](const QByteArray& record) { return uint8_t(record[0]); });
    // JSON mode prints one indented array already sorted by MAC ID. The output is trimmed to drop
    // the trailing newline that toJson adds.
    if (parser.isSet(json)) {
        QJsonArray array;
        for (const QByteArray& record : records) {
            array.append(RecordJson(record));
        }
        PrintOut(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed());
        return ExitSuccess;
    }
    // Text mode also decodes through RecordJson, so both outputs read the same fields. The MAC is
    // right-aligned to width 2, so an absent node 5 prints " 5: -".
    for (const QByteArray& record : records) {
        const QJsonObject o = RecordJson(record);
        PrintOut(o[QStringLiteral("present")].toBool()
                     ? QStringLiteral("%1: vendor %2, device type %3, product code %4, revision "
                                      "%5.%6, serial number %7")
                           .arg(o[QStringLiteral("mac")].toInt(), 2)
                           .arg(o[QStringLiteral("vendorId")].toInt())
                           .arg(o[QStringLiteral("deviceType")].toInt())
                           .arg(o[QStringLiteral("productCode")].toInt())
                           .arg(o[QStringLiteral("majorRevision")].toInt())
                           .arg(o[QStringLiteral("minorRevision")].toInt())
                           .arg(o[QStringLiteral("serialNumber")].toString())
                     : QStringLiteral("%1: -").arg(o[QStringLiteral("mac")].toInt(), 2));
    }
    return ExitSuccess;
}

// Sends one request and lets events run until it ends; nothing when it could not be sent or
// no reply came (said on standard error).
std::optional<ChannelReply> Exchange(OnlineSession& session, const ChannelRequest& request)
{
    // The callback writes into this local, and the wait below is what keeps it alive until the
    // reply arrives.
    std::optional<ChannelReply> reply;
    const RequestHandle sent = session.network.Channel().Send(
        request, [&reply](const ChannelReply& answer) { reply = answer; });
    // A handle that is not pending means the request was never queued. The function returns
    // nothing without printing a message of its own.
    if (!sent.Pending()) {
        return std::nullopt;
    }
    // If WaitUntil gives up before the callback fires, the request counts as unanswered.
    if (!session.WaitUntil([&] { return reply.has_value(); })) {
        PrintError(QStringLiteral("No reply."));
        return std::nullopt;
    }
    return reply;
}

// Takes MAC (0..63), SERVICE (0..255), PATH and optional HEX, hence three or four positionals.
int Request(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("Node, 0..63."));
    parser.addPositionalArgument(QStringLiteral("SERVICE"),
                                 QStringLiteral("Service code, e.g. 0x0E."));
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("Request path text, e.g. \"20 01 24 01 30 07\"."));
    parser.addPositionalArgument(QStringLiteral("HEX"),
                                 QStringLiteral("Request data, e.g. \"0A 00\"."),
                                 QStringLiteral("[HEX]"));
    if (const auto done =
            ParseSub(session, parser, arguments,
                     QStringLiteral("Sends one explicit request and prints the reply."), 3, 4)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    const auto mac = ParseInRange(p[0], 63, QStringLiteral("MAC ID"));
    const auto service = ParseInRange(p[1], 255, QStringLiteral("service code"));
    // Both numbers are parsed before this check, so a bad MAC and a bad service are both reported
    // in one run.
    if (!mac || !service) {
        return ExitUsage;
    }
    QByteArray data;
    QString pathText;
    try {
        // The path is parsed and then rebuilt into its normalised text, and the hex is converted,
        // all before going online. Malformed input therefore ends with ExitUsage without touching
        // the network.
        pathText = BuildPathText(ParsePathText(p[2]));
        data = p.size() > 3 ? HexTextToBytes(p[3]) : QByteArray();
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitUsage;
    }
    if (const auto failed = session.GoOnline()) {
        return *failed;
    }
    // The request carries the MAC, the normalised path as Latin-1 bytes, the service as one byte
    // and the data, which is empty when HEX is omitted.
    const auto reply =
        Exchange(session, {1, int(*mac), pathText.toLatin1(), uint8_t(*service), data});
    if (!reply) {
        return ExitFailed;
    }
    // The status text may be null for an unlisted code. In that case "unknown" is printed next to
    // the number.
    const char* transferText = CorvixTransferStatusText(reply->transferStatus);
    PrintOut(
        QStringLiteral("Transfer status: %1 (%2)")
            .arg(reply->transferStatus)
            .arg(transferText ? QString::fromLatin1(transferText) : QStringLiteral("unknown")));
    // Any status other than success ends the run as failed once the status line is printed,
    // without printing the reply.
    if (reply->transferStatus != CORVIX_TRANSFER_SUCCESS) {
        return ExitFailed;
    }
    // Only the number is upper-cased, so the prefix stays "0x". A service of 0x8e prints "0x8E",
    // and 5 prints "0x05".
    PrintOut(QStringLiteral("Reply service: 0x") +
             QStringLiteral("%1").arg(reply->service, 2, 16, QLatin1Char('0')).toUpper());
    PrintOut(QStringLiteral("Data: ") + Hex(reply->data));
    // For an error reply, the first data byte is turned into text by StatusText. The exit is
    // failure even when the reply carries no data.
    if (reply->service == CORVIX_SERVICE_ERROR_REPLY) {
        if (!reply->data.isEmpty()) {
            PrintError(StatusText(uint8_t(reply->data[0])));
        }
        return ExitFailed;
    }
    return ExitSuccess;
}

// Both the current and the new MAC ID must lie in 0..63.
int SetMac(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("The node's MAC ID now."));
    parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("Its new MAC ID."));
    if (const auto done = ParseSub(session, parser, arguments,
                                   QStringLiteral("Gives a node a new MAC ID."), 2, 2)) {
        return *done;
    }
    const auto mac = ParseInRange(parser.positionalArguments()[0], 63, QStringLiteral("MAC ID"));
    const auto next = ParseInRange(parser.positionalArguments()[1], 63, QStringLiteral("MAC ID"));
    if (!mac || !next) {
        return ExitUsage;
    }
    if (const auto failed = session.GoOnline()) {
        return *failed;
    }
    // The device is looked up only after GoOnline, in the network the session has prepared.
    TDeviceNetDevice* device = session.network.DeviceAt(*mac);
    if (!device) {
        // Not in the document: a stand-in carries the address for the request.
        device = session.network.AddDevice(*mac, 0, 0, 0, 0, QString());
    }
    // The target counts as taken only when another device holds it. Giving the same MAC ID twice,
    // as in "set-mac 5 5", passes this check.
    if (session.network.DeviceAt(*next) && *next != *mac) {
        PrintError(
            QStringLiteral("MAC ID %1 is taken by another device of the network.").arg(*next));
        return ExitFailed;
    }
    device->ChangeMacId(nullptr, *next);
    // The wait ends when the device's MacId field reaches the new value or the prompt has counted
    // any error shown in this session.
    if (!session.WaitUntil(
            [&] { return device->MacId == *next || session.prompt.errorsShown > 0; })) {
        PrintError(QStringLiteral("No reply."));
        return ExitFailed;
    }
    // Reaching this line with the old MAC ID means the wait ended on a shown error, so the run
    // fails without printing anything further.
    if (device->MacId != *next) {
        return ExitFailed;
    }
    PrintOut(QStringLiteral("MAC ID %1 is now %2.").arg(*mac).arg(*next));
    return ExitSuccess;
}

// Takes MAC (0..63) and a rate given as exactly one of three strings.
int SetRate(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("The node, 0..63."));
    parser.addPositionalArgument(QStringLiteral("RATE"),
                                 QStringLiteral("Its new data rate in kbit/s: 125, 250 or 500."));
    if (const auto done =
            ParseSub(session, parser, arguments,
                     QStringLiteral("Gives a node a new data rate; the node takes it at its next "
                                    "power-up."),
                     2, 2)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    // The MAC and the rate are both checked before either causes a return, so a run with two bad
    // arguments reports both.
    const auto mac = ParseInRange(p[0], 63, QStringLiteral("MAC ID"));
    // The DeviceNet object's data-rate attribute counts the three rates 0, 1, 2.
    const QStringList rates = {QStringLiteral("125"), QStringLiteral("250"), QStringLiteral("500")};
    // The position in the list is the value sent. Matching is exact, so "250" gives 1, while "
    // 250" and "0250" give -1.
    const qsizetype rate = rates.indexOf(p[1]);
    if (rate < 0) {
        PrintError(QStringLiteral("'%1' is not a data rate (125, 250 or 500).").arg(p[1]));
    }
    if (!mac || rate < 0) {
        return ExitUsage;
    }
    if (const auto failed = session.GoOnline()) {
        return *failed;
    }
    // The path is fixed, and the data is the one-byte rate index sent with set-attribute-single.
    const auto reply =
        Exchange(session, {1, int(*mac), QByteArrayLiteral("20 03 24 01 30 02"),
                           CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE, QByteArray(1, char(rate))});
    if (!reply) {
        return ExitFailed;
    }
    // Unlike Request, the transfer status is printed only when it is not success, and then as an
    // error.
    if (reply->transferStatus != CORVIX_TRANSFER_SUCCESS) {
        const char* transferText = CorvixTransferStatusText(reply->transferStatus);
        PrintError(transferText ? QString::fromLatin1(transferText)
                                : QStringLiteral("Transfer status %1").arg(reply->transferStatus));
        return ExitFailed;
    }
    // An error reply with no data is still reported, as "Unknown error".
    if (reply->service == CORVIX_SERVICE_ERROR_REPLY) {
        PrintError(reply->data.isEmpty() ? QStringLiteral("Unknown error")
                                         : StatusText(uint8_t(reply->data[0])));
        return ExitFailed;
    }
    // The rate is echoed exactly as typed, which is one of the three accepted strings.
    PrintOut(
        QStringLiteral("MAC ID %1 runs at %2 kbit/s from its next power-up.").arg(*mac).arg(p[1]));
    return ExitSuccess;
}

}  // namespace

// These handlers are declared here so the dispatcher below can call them. Each takes the shared
// session and the argument list rebuilt for its sub-command.
int RunOnlineParam(OnlineSession& session, const QStringList& arguments);
int RunOnlineScanner(OnlineSession& session, const QStringList& arguments);
int RunOnlineQuickConnect(OnlineSession& session, const QStringList& arguments);
int RunOnlineAdr(OnlineSession& session, const QStringList& arguments);
int RunOnlineNetwork(OnlineSession& session, const QStringList& arguments);
int RunOnlineEdsGenerate(OnlineSession& session, const QStringList& arguments);

// Returns the command's name, its one-line summary and the handler that parses "online" and
// dispatches on the sub-command name.
CliCommand OnlineCommand()
{
    return {
        QStringLiteral("online"),
        QStringLiteral("Go online through a driver: browse, requests, parameters, MAC IDs, "
                       "scan lists, ADR, Quick Connect, whole networks, EDS generation."),
        [](const QStringList& arguments) -> int {
            QCommandLineParser parser;
            parser.setApplicationDescription(QStringLiteral(
                "Goes online through a driver and works on the live network.\n\nCommands:\n"
                "  browse [--json]                      the identity of every MAC ID\n"
                "  request MAC SERVICE PATH [HEX]       one explicit request\n"
                "  param read FILE.net MAC [NUMBER...]  read parameters of a device\n"
                "  param write FILE.net MAC NUMBER VALUE  write one parameter\n"
                "  set-mac MAC NEW                      give a node a new MAC ID\n"
                "  set-rate MAC 125|250|500             give a node a new data rate\n"
                "  scanner upload|download FILE.net --mac S  copy a scanner's scan list\n"
                "  scanner status --mac S [--json]      a scanner's mode and faulted nodes\n"
                "  adr upload|download FILE.net --mac S [--json]  copy a scanner's ADR "
                "settings\n"
                "  quickconnect upload|download FILE.net [--json]  copy the Quick Connect "
                "settings\n"
                "  network upload|download FILE.net     copy every parameter, scan list, ADR "
                "and Quick Connect setting\n"
                "  network compare FILE.net [--json]    what differs between the file and the "
                "network\n"
                "  eds-generate MAC -o FILE.eds [--strobe IN] [--poll IN,OUT] [--cos IN,OUT]\n"
                "      [--cyclic IN,OUT] [--install]    write an EDS file from what a node "
                "reports"));
            // Once the first positional (the sub-command name) is seen, everything after it is
            // kept as positional. Options belonging to the sub-command therefore are not rejected
            // by this parser.
            parser.setOptionsAfterPositionalArgumentsMode(
                QCommandLineParser::ParseAsPositionalArguments);
            // The session options are registered here so that any of them given before the
            // sub-command name are accepted.
            OnlineSession::AddOptions(parser);
            parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("What to do."),
                                         QStringLiteral("COMMAND [ARGUMENTS...]"));
            if (const auto done = ParseCommandLine(parser, arguments)) {
                return *done;
            }
            const QStringList positional = parser.positionalArguments();
            if (positional.isEmpty()) {
                PrintError(QStringLiteral("online needs a COMMAND; see --help."));
                return ExitUsage;
            }
            // The sub-command parses the options given before its name along with its own, so
            // they may stand on either side of it.
            const QString name = positional.first();
            // The positional list holds the name and everything after it, so this is the name's
            // index in arguments. Take [prog, "--driver", "X", "browse", "--json"]: positional has
            // 2 entries, commandAt = 3, and sub becomes [prog + " browse", "--driver", "X",
            // "--json"].
            const qsizetype commandAt = arguments.size() - positional.size();
            const QStringList sub = QStringList{arguments.first() + u' ' + name} +
                                    arguments.mid(1, commandAt - 1) + positional.mid(1);
            // One session serves the whole run, and every sub-command receives it.
            OnlineSession session;
            // The prompt is made current before any sub-command runs. Restore is declared after
            // the session, so it is destroyed first and clears the pointer on every return or
            // exception, before the session's prompt goes away.
            UserPrompt::setCurrent(&session.prompt);
            struct Restore {
                ~Restore() { UserPrompt::setCurrent(nullptr); }
            } restore;
            // These five are passed on without a catch here; of them, only eds-generate's call is
            // wrapped below.
            if (name == QStringLiteral("param")) {
                return RunOnlineParam(session, sub);
            }
            if (name == QStringLiteral("scanner")) {
                return RunOnlineScanner(session, sub);
            }
            if (name == QStringLiteral("quickconnect")) {
                return RunOnlineQuickConnect(session, sub);
            }
            if (name == QStringLiteral("adr")) {
                return RunOnlineAdr(session, sub);
            }
            if (name == QStringLiteral("network")) {
                return RunOnlineNetwork(session, sub);
            }
            if (name == QStringLiteral("eds-generate")) {
                try {
                    return RunOnlineEdsGenerate(session, sub);
                } catch (const CorvixError& error) {
                    PrintError(error.message());
                    return ExitFailed;
                }
            }
            // The name is checked before the try, so an unknown sub-command exits with ExitUsage
            // rather than ExitFailed.
            if (name != QStringLiteral("browse") && name != QStringLiteral("request") &&
                name != QStringLiteral("set-mac") && name != QStringLiteral("set-rate")) {
                PrintError(QStringLiteral("Unknown online command '%1'; see --help.").arg(name));
                return ExitUsage;
            }
            // A CorvixError thrown by any of the four local commands is printed and turned into
            // ExitFailed.
            try {
                if (name == QStringLiteral("browse")) {
                    return Browse(session, sub);
                }
                if (name == QStringLiteral("request")) {
                    return Request(session, sub);
                }
                if (name == QStringLiteral("set-rate")) {
                    return SetRate(session, sub);
                }
                // After the checks above, the only name left is set-mac.
                return SetMac(session, sub);
            } catch (const CorvixError& error) {
                PrintError(error.message());
                return ExitFailed;
            }
        }};
}

}  // namespace corvix::cli
