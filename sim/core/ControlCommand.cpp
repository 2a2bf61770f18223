/*
 * Parses one text control line into words and changes the fault state of a SimNetwork in place:
 * the network-wide fault record, per-node fault records, the adapter and status flags, scanner run
 * mode, node removal and the bridge faults. Each verb is matched together with its word count, so
 * "drop 5" or "clear all" fall through to Reject. Any wrong word or out-of-range number also ends
 * in Reject, which throws ConversionError quoting the line. A per-node record is copied from the
 * network record when a command first addresses that node.
 */
#include "core/ControlCommand.h"

#include "base/CorvixError.h"

#include <QStringList>

namespace corvix::sim {

namespace {

// Never returns, which lets OnOff and the other helpers end on it without a return value.
[[noreturn]] void Reject(const QString& line)
{
    throw ConversionError(QStringLiteral("unknown control command: %1").arg(line));
}

// Only these exact lowercase words are accepted; "On", "yes" or "1" reject the whole line.
bool OnOff(const QString& word, const QString& line)
{
    if (word == QLatin1String("on")) return true;
    if (word == QLatin1String("off")) return false;
    Reject(line);
}

// Accepts decimal digits or a lowercase "0x" prefix with hexadecimal digits, capped at max; for
// example Number("0x40", 63, line) reads 64 and rejects, and a bare "0x" fails to convert and
// rejects too.
uint Number(const QString& word, uint max, const QString& line)
{
    bool ok = false;
    const uint value =
        word.startsWith(QLatin1String("0x")) ? word.mid(2).toUInt(&ok, 16) : word.toUInt(&ok);
    if (!ok || value > max) Reject(line);
    return value;
}

// The fault record a command changes: one node's own, created from the network default on first
// use, or the network default.
NodeFaults& Target(SimNetwork& network, const QString& word, const QString& line)
{
    // "all" changes only the shared record; nodes that already hold their own record are not
    // touched by it.
    if (word == QLatin1String("all")) return network.networkFaults;
    // MAC IDs run 0..63. A new node record starts as a copy of the current network record, so
    // "delay all 200" followed by "drop 5 on" leaves node 5 with both the 200 ms delay and dropped
    // replies.
    const auto mac = static_cast<std::uint8_t>(Number(word, 63, line));
    auto it = network.nodeFaults.find(mac);
    if (it == network.nodeFaults.end())
        it = network.nodeFaults.emplace(mac, network.networkFaults).first;
    return it->second;
}

}  // namespace

QString ApplyControlCommand(SimNetwork& network, const QString& line)
{
    // simplified() collapses runs of blanks, so "drop   5  on" parses like "drop 5 on", and the
    // confirmation echoes the collapsed form.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) Reject(line);
    const QString& verb = words[0];
    // Puts every fault, flag and override back to its default, discarding all per-node records as
    // well.
    if (verb == QLatin1String("clear") && words.size() == 1) {
        network.networkFaults = {};
        network.nodeFaults.clear();
        network.silentAdapter = false;
        network.statusOverride.reset();
        network.bridgeResourceUnavailable = false;
        network.bridgeFaults = {};
    } else if (words.size() == 2 && verb == QLatin1String("reject")) {
        network.bridgeFaults.rejectConnections = OnOff(words[1], line);
    } else if (words.size() == 2 && verb == QLatin1String("single")) {
        network.bridgeFaults.oneRequestAtATime = OnOff(words[1], line);
    } else if (words.size() == 2 && verb == QLatin1String("close")) {
        // The previous limit is removed first; zero requests is refused, so a limit that is set is
        // always at least 1.
        network.bridgeFaults.closeAfterRequests.reset();
        if (words[1] != QLatin1String("off")) {
            const uint requests = Number(words[1], 1000000, line);
            if (requests == 0) Reject(line);
            network.bridgeFaults.closeAfterRequests = static_cast<int>(requests);
        }
    } else if (words.size() == 2 && verb == QLatin1String("register")) {
        // "never" leaves no delay set; a number from 0 to 60000 ms sets one.
        network.bridgeFaults.registerDelayMs.reset();
        if (words[1] != QLatin1String("never"))
            network.bridgeFaults.registerDelayMs = static_cast<int>(Number(words[1], 60000, line));
    } else if (words.size() == 2 && verb == QLatin1String("silent")) {
        network.silentAdapter = OnOff(words[1], line);
    } else if (words.size() == 2 && verb == QLatin1String("resource")) {
        network.bridgeResourceUnavailable = OnOff(words[1], line);
    } else if (words.size() == 2 && verb == QLatin1String("status")) {
        const QString& s = words[1];
        // "online" removes the override instead of storing a status.
        if (s == QLatin1String("online"))
            network.statusOverride.reset();
        else if (s == QLatin1String("busoff"))
            network.statusOverride = status::BusOff;
        else if (s == QLatin1String("duplicate"))
            network.statusOverride = status::DuplicateMac;
        else if (s == QLatin1String("nopower"))
            network.statusOverride = status::NoPower;
        else
            Reject(line);
    } else if (words.size() == 3 && verb == QLatin1String("mode")) {
        // The MAC ID must name an existing node that carries scanner state, and the third word
        // must be run or program.
        SimNode* scanner = network.node(static_cast<std::uint8_t>(Number(words[1], 63, line)));
        if (!scanner || !scanner->scanner) Reject(line);
        if (words[2] != QLatin1String("run") && words[2] != QLatin1String("program")) Reject(line);
        scanner->scanner->runMode = words[2] == QLatin1String("run");
    } else if (words.size() == 2 && verb == QLatin1String("remove")) {
        // A MAC ID that removeNode reports as not removed rejects the line.
        if (!network.removeNode(static_cast<std::uint8_t>(Number(words[1], 63, line))))
            Reject(line);
    } else if (words.size() == 3 && verb == QLatin1String("drop")) {
        // The on/off word is checked before Target, so a bad word never creates a per-node record
        // as a side effect.
        const bool on = OnOff(words[2], line);
        Target(network, words[1], line).dropReplies = on;
    } else if (words.size() == 3 && verb == QLatin1String("delay")) {
        const int ms = static_cast<int>(Number(words[2], 60000, line));
        Target(network, words[1], line).delayMs = ms;
    } else if (words.size() == 3 && verb == QLatin1String("error")) {
        // "off" clears the injected status; a number from 0 to 0xFF, decimal or "0x", is stored as
        // the status to inject.
        std::optional<std::uint8_t> status;
        if (words[2] != QLatin1String("off"))
            status = static_cast<std::uint8_t>(Number(words[2], 0xFF, line));
        Target(network, words[1], line).errorStatus = status;
    } else {
        Reject(line);
    }
    return QStringLiteral("ok: %1").arg(words.join(QLatin1Char(' ')));
}

}  // namespace corvix::sim
