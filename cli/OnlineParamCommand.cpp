// "corvix online param": read and write device parameters of a network file on the live network.
#include "CliCommand.h"
#include "CliSupport.h"
#include "OnlineSession.h"
#include "base/CorvixError.h"
#include "device/DeviceNetDevice.h"

namespace corvix::cli {

namespace {

// answered overrides the colour, so a request that ran out of time reads "no reply" whatever
// colour it left behind. Red, and any colour the switch does not list, fall through to "error".
QString StateText(const TDevParameterClass& parameter, bool answered)
{
    if (!answered) {
        return QStringLiteral("no reply");
    }
    switch (parameter.GetStateColour()) {
        case StateColour::Navy:
            return QStringLiteral("valid");
        case StateColour::Purple:
            return QStringLiteral("valid, read-only");
        case StateColour::Gray:
            return QStringLiteral("no reply");
        case StateColour::Red:
            break;
    }
    return QStringLiteral("error");
}

// Sends the request and waits for its reply; false when none came in time.
bool Transfer(OnlineSession& session, TDevParameterClass& parameter, bool write)
{
    if (write) {
        parameter.WriteToDevice(nullptr, &session.network.Channel());
    } else {
        parameter.ReadFromDevice(nullptr, &session.network.Channel());
    }
    // The reply is judged only by the state colour no longer being Gray. The wait lasts one step,
    // session.timeoutMs milliseconds (5000 by default).
    return session.WaitUntil([&] { return parameter.GetStateColour() != StateColour::Gray; });
}

// Prints one line as "name = value [state]", for example "Speed = 20 rpm [valid]", with spaces
// trimmed from both ends of the value.
void PrintParameter(TDevParameterClass& parameter, bool answered)
{
    PrintOut(QStringLiteral("%1 = %2 [%3]")
                 .arg(parameter.DisplayName(), parameter.GetDisplayValueWithUnits().trimmed(),
                      StateText(parameter, answered)));
}

}  // namespace

int RunOnlineParam(OnlineSession& session, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "param read FILE.net MAC [NUMBER...]: reads the parameters (all when no NUMBER is given)\n"
        "param write FILE.net MAC NUMBER VALUE: writes one parameter\n"
        "The device at MAC in FILE.net says which parameters there are; the driver comes from\n"
        "--driver/--settings or from FILE.net."));
    parser.addPositionalArgument(QStringLiteral("read|write"), QStringLiteral("What to do."));
    parser.addPositionalArgument(QStringLiteral("FILE.net"), QStringLiteral("The network file."));
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("The device."));
    OnlineSession::AddOptions(parser);
    // A value here means the run ends at once with that exit code.
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    const QStringList p = parser.positionalArguments();
    // Only the first positional decides the action; anything other than "read" or "write" is
    // rejected just below.
    const bool write = p.value(0) == QStringLiteral("write");
    // A read needs at least FILE and MAC (3 positionals), with any number of NUMBERs after them. A
    // write needs exactly 5. For example, "write a.net 5 3" has 4 and is a usage error.
    if ((p.value(0) != QStringLiteral("read") && !write) || p.size() < 3 ||
        (write && p.size() != 5)) {
        PrintError(QStringLiteral("Wrong arguments; see 'corvix online param --help'."));
        return ExitUsage;
    }
    const auto mac = ParseNumber(p[2]);
    // MAC IDs run from 0 to 63. The value is checked before any file is read or driver loaded.
    if (!mac || *mac < 0 || *mac > 63) {
        PrintError(QStringLiteral("'%1' is not a MAC ID (0 to 63).").arg(p[2]));
        return ExitUsage;
    }
    QList<int> numbers;
    // For a write, only index 3 (NUMBER) is parsed, so VALUE at index 4 is never taken as a
    // number. For a read, everything from index 3 on is parsed: "read a.net 5 1 7" gives {1, 7}.
    for (const QString& text : p.mid(3, write ? 1 : -1)) {
        const auto number = ParseNumber(text);
        // Parameter numbers run from 1 to 0xFFFF; 0 is refused.
        if (!number || *number < 1 || *number > 0xFFFF) {
            PrintError(QStringLiteral("'%1' is not a parameter number.").arg(text));
            return ExitUsage;
        }
        numbers.append(int(*number));
    }
    try {
        // p[1] is read in place of any --network option.
        if (const auto failed = session.Prepare(parser, p[1])) {
            return *failed;
        }
        TDeviceNetDevice* device = session.network.DeviceAt(int(*mac));
        if (!device) {
            PrintError(QStringLiteral("The network has no device at MAC ID %1.").arg(*mac));
            return ExitFailed;
        }
        QList<TDevParameterClass*> chosen;
        for (const auto& parameter : device->Parameters()) {
            // An empty numbers list selects every parameter of the device, in the device's order.
            // Otherwise only those whose Number() is listed are kept.
            if (numbers.isEmpty() || numbers.contains(parameter->Number())) {
                chosen.append(parameter.get());
            }
        }
        // A listed number the device lacks leaves chosen shorter than numbers. A number given
        // twice does too: "read a.net 5 3 3" gives numbers {3, 3} but chosen holds one parameter,
        // so the run fails. A device with no parameters fails even when all are asked for.
        if (chosen.size() < numbers.size() || chosen.isEmpty()) {
            PrintError(QStringLiteral("The device has no such parameter."));
            return ExitFailed;
        }
        // A write has exactly one number, so chosen holds that one parameter. Its value is set
        // before going online, so the loop below sends it.
        if (write) {
            // An out-of-range value keeps the old one; the value sent is printed afterwards.
            chosen.first()->SetFromUserText(p[4]);
        }
        // Goes online only after every argument, file and parameter check has passed.
        if (const auto failed = session.GoOnline()) {
            return *failed;
        }
        bool allGood = true;
        for (TDevParameterClass* parameter : chosen) {
            const bool answered = Transfer(session, *parameter, write);
            PrintParameter(*parameter, answered);
            // Every chosen parameter is still transferred and printed after a failure. The exit
            // code fails if any of them got no reply or ended Red.
            allGood = allGood && answered && parameter->GetStateColour() != StateColour::Red;
        }
        return allGood ? ExitSuccess : ExitFailed;
    } catch (const CorvixError& error) {
        PrintError(error.message());
        return ExitFailed;
    }
}

}  // namespace corvix::cli
