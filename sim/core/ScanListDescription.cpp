/*
 * Turns the JSON list of a scanner's scan list entries into the binary records the scanner keeps
 * per MAC ID. ParseScanList walks the array; ParseEntry checks each object's keys and reads its
 * MAC ID, device keys, connections and input and output mappings into an Entry; Record packs that
 * Entry into bytes stored in scanner.scanList at the entry's MAC ID. An unknown key, a value of
 * the wrong kind or out of range, or a second entry for one MAC ID stops parsing through Fail,
 * which names the place as a path such as where[2].polled.
 */
#include "core/ScanListDescription.h"

#include "core/CipMessage.h"
#include "core/JsonFields.h"

#include <QJsonObject>
#include <QStringList>

#include <array>

namespace corvix::sim {

using namespace json;

namespace {

// One mapped message: where its data lies in a memory table.
struct Mapping {
    std::uint8_t message = 0;  // 0 strobe, 1 poll, 2 change of state, 3 cyclic
    std::uint8_t table = 0;
    std::uint16_t bitOffset = 0;
    std::uint16_t bitLength = 0;  // 0: a free slot
};

// An entry as the scanner keeps it; the bytes a configuration tool carries without meaning
// stay 0.
struct Entry {
    // Written as the record's first byte; ParseEntry always sets it from "active".
    std::uint8_t active = 1;
    std::uint8_t macId = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t deviceType = 0;
    std::uint16_t productCode = 0;
    bool strobed = false;
    bool polled = false;
    bool changeOfState = false;
    bool cyclic = false;
    std::uint8_t pollRate = 0;  // 1: at the background rate
    // Received size of the strobe connection in bytes, limited to 8 when parsed.
    std::uint8_t strobeRx = 0;
    std::uint8_t strobeTxBit = 0;
    std::uint8_t pollRx = 0;
    std::uint8_t pollTx = 0;
    // cosRx and cosTx serve whichever of change of state and cyclic is given, since only one may
    // be.
    std::uint8_t cosRx = 0;
    std::uint8_t cosTx = 0;
    // Milliseconds, from heartbeatMs for change of state or sendRateMs for cyclic.
    std::uint16_t heartbeat = 0;
    std::uint16_t ack = 0;
    std::uint16_t inhibit = 0;
    std::uint8_t entryFlags = 0;  // bit 0: shared inputs
    std::array<Mapping, 4> inputs{};
    std::array<Mapping, 4> outputs{};
};

// A name's position here is the message code stored in a Mapping: "poll" is 1.
const QStringList MessageNames = {QStringLiteral("strobe"), QStringLiteral("poll"),
                                  QStringLiteral("changeOfState"), QStringLiteral("cyclic")};

// Fails at the first key not in known and lists the allowed keys, so a misspelt key is an error
// instead of being ignored.
void OnlyKeys(const QJsonObject& o, const QStringList& known, const QString& where)
{
    for (const QString& key : o.keys())
        if (!known.contains(key))
            Fail(where, QStringLiteral("unknown key \"%1\"; expected one of %2")
                            .arg(key, known.join(QStringLiteral(", "))));
}

// The object of a connection, or nothing when the entry has no such connection.
std::optional<QJsonObject> Connection(const QJsonObject& o, const QString& key,
                                      const QStringList& known, const QString& where)
{
    // A key that is present but not an object fails instead of counting as absent; its own keys
    // are checked before it is returned.
    if (!o.contains(key)) return std::nullopt;
    const QJsonValue value = o.value(key);
    const QString here = where + QLatin1Char('.') + key;
    if (!value.isObject()) Fail(here, QStringLiteral("expected an object"));
    OnlyKeys(value.toObject(), known, here);
    return value.toObject();
}

// Reads key through Integer bounded to 0..max, so narrowing to a byte loses nothing; strobe
// rxBytes lowers max to 8.
std::uint8_t Byte(const QJsonObject& o, const char* key, const QString& where, int max = 0xFF)
{
    return static_cast<std::uint8_t>(Integer(o, QLatin1String(key), where, 0, max, 0));
}

std::uint16_t Word(const QJsonObject& o, const char* key, const QString& where)
{
    return static_cast<std::uint16_t>(Integer(o, QLatin1String(key), where, 0, 0xFFFF, 0));
}

// Each connection exists only when its key does; strobed and polled are independent, while change
// of state and cyclic share one set of fields and may not both be given.
void ParseConnections(Entry& e, const QJsonObject& o, const QString& where)
{
    if (auto c = Connection(o, QStringLiteral("strobed"),
                            {QStringLiteral("rxBytes"), QStringLiteral("txBit")}, where)) {
        const QString here = where + QStringLiteral(".strobed");
        e.strobed = true;
        e.strobeRx = Byte(*c, "rxBytes", here, 8);
        e.strobeTxBit = Flag(*c, QStringLiteral("txBit"), here) ? 1 : 0;
    }
    if (auto c = Connection(
            o, QStringLiteral("polled"),
            {QStringLiteral("rxBytes"), QStringLiteral("txBytes"), QStringLiteral("background")},
            where)) {
        const QString here = where + QStringLiteral(".polled");
        e.polled = true;
        e.pollRx = Byte(*c, "rxBytes", here);
        e.pollTx = Byte(*c, "txBytes", here);
        e.pollRate = Flag(*c, QStringLiteral("background"), here) ? 1 : 0;
    }
    const auto cos = Connection(
        o, QStringLiteral("changeOfState"),
        {QStringLiteral("rxBytes"), QStringLiteral("txBytes"), QStringLiteral("heartbeatMs"),
         QStringLiteral("ackMs"), QStringLiteral("inhibitMs")},
        where);
    const auto cyclic = Connection(o, QStringLiteral("cyclic"),
                                   {QStringLiteral("rxBytes"), QStringLiteral("txBytes"),
                                    QStringLiteral("sendRateMs"), QStringLiteral("ackMs")},
                                   where);
    if (cos && cyclic)
        Fail(where, QStringLiteral("\"changeOfState\" and \"cyclic\" exclude each other"));
    if (cos || cyclic) {
        // Both kinds fill the same size, heartbeat and ack fields; only change of state has an
        // inhibit time, and cyclic leaves it 0.
        const QJsonObject& c = cos ? *cos : *cyclic;
        const QString here =
            where + (cos ? QStringLiteral(".changeOfState") : QStringLiteral(".cyclic"));
        e.changeOfState = cos.has_value();
        e.cyclic = cyclic.has_value();
        e.cosRx = Byte(c, "rxBytes", here);
        e.cosTx = Byte(c, "txBytes", here);
        // A cyclic connection sends at the rate the record keeps as the heartbeat.
        e.heartbeat = Word(c, cos ? "heartbeatMs" : "sendRateMs", here);
        e.ack = Word(c, "ackMs", here);
        e.inhibit = cos ? Word(c, "inhibitMs", here) : 0;
    }
}

// Fills slots in list order, at most four; slots past the list keep bitLength 0, the free marker.
// A given mapping needs bitOffset and a bitLength of at least 1, so it is never taken for a free
// slot.
void ParseMappings(std::array<Mapping, 4>& slots, const QJsonObject& o, const QString& key,
                   const QString& where)
{
    if (!o.contains(key)) return;
    const QString here = where + QLatin1Char('.') + key;
    if (!o.value(key).isArray()) Fail(here, QStringLiteral("expected a list of mappings"));
    const QJsonArray list = o.value(key).toArray();
    if (list.size() > static_cast<qsizetype>(slots.size()))
        Fail(here, QStringLiteral("at most 4 mapped messages"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = here + QStringLiteral("[%1]").arg(i);
        const QJsonObject m = list[i].toObject();
        OnlyKeys(m,
                 {QStringLiteral("message"), QStringLiteral("table"), QStringLiteral("bitOffset"),
                  QStringLiteral("bitLength")},
                 at);
        // An unknown message name gives index -1 and fails with the allowed names.
        const qsizetype message = MessageNames.indexOf(Text(m, QStringLiteral("message"), at));
        if (message < 0)
            Fail(at + QStringLiteral(".message"),
                 QStringLiteral("expected %1").arg(MessageNames.join(QStringLiteral(", "))));
        slots[i] = {
            static_cast<std::uint8_t>(message), Byte(m, "table", at),
            static_cast<std::uint16_t>(Required(m, QStringLiteral("bitOffset"), at, 0, 0xFFFF)),
            static_cast<std::uint16_t>(Required(m, QStringLiteral("bitLength"), at, 1, 0xFFFF))};
    }
}

Entry ParseEntry(const QJsonObject& o, const QString& where)
{
    OnlyKeys(o,
             {QStringLiteral("macId"), QStringLiteral("active"), QStringLiteral("keys"),
              QStringLiteral("strobed"), QStringLiteral("polled"), QStringLiteral("changeOfState"),
              QStringLiteral("cyclic"), QStringLiteral("sharedInputs"), QStringLiteral("inputs"),
              QStringLiteral("outputs")},
             where);
    Entry e;
    // Required and limited to 0..63; ParseScanList indexes its given array and the scan list with
    // it.
    e.macId = static_cast<std::uint8_t>(Required(o, QStringLiteral("macId"), where, 0, 63));
    // An entry is active unless "active" is present and false.
    e.active = !o.contains(QStringLiteral("active")) || Flag(o, QStringLiteral("active"), where);
    if (auto keys = Connection(o, QStringLiteral("keys"),
                               {QStringLiteral("vendorId"), QStringLiteral("deviceType"),
                                QStringLiteral("productCode")},
                               where)) {
        const QString here = where + QStringLiteral(".keys");
        e.vendorId = Word(*keys, "vendorId", here);
        e.deviceType = Word(*keys, "deviceType", here);
        e.productCode = Word(*keys, "productCode", here);
    }
    ParseConnections(e, o, where);
    e.entryFlags = Flag(o, QStringLiteral("sharedInputs"), where) ? 1 : 0;
    ParseMappings(e.inputs, o, QStringLiteral("inputs"), where);
    ParseMappings(e.outputs, o, QStringLiteral("outputs"), where);
    return e;
}

// Byte 9 of the record: bits 0-1 strobed only (0), polled only (1), both (2) or neither (3);
// bit 2 change of state, bit 3 cyclic.
std::uint8_t ConnectionCode(const Entry& e)
{
    // Worked example: polled with change of state gives 1 | 0x04 = 0x05; an entry with no
    // connection gives 3.
    std::uint8_t code = 3;
    if (e.strobed && e.polled)
        code = 2;
    else if (e.polled)
        code = 1;
    else if (e.strobed)
        code = 0;
    return static_cast<std::uint8_t>(code | (e.changeOfState ? 0x04 : 0) | (e.cyclic ? 0x08 : 0));
}

// Each slot takes 9 bytes: message, table, three zero bytes, then the length word before the
// offset word. Free slots are written too, so each list fills 36 bytes.
void AppendMappings(QByteArray& record, const std::array<Mapping, 4>& slots)
{
    for (const Mapping& m : slots) {
        record.append(static_cast<char>(m.message));
        record.append(static_cast<char>(m.table));
        record.append(3, '\0');  // bytes a configuration tool carries without meaning
        AppendUint16(record, m.bitLength);
        AppendUint16(record, m.bitOffset);
    }
}

// The layout is fixed: 10 header bytes, 7 size bytes, two 36-byte mapping lists, 2 zero bytes,
// three timing words, the flags and 2 zero bytes, 100 bytes in all.
QByteArray Record(const Entry& e)
{
    QByteArray record;
    record.append(static_cast<char>(e.active));
    record.append('\0');
    record.append(static_cast<char>(e.macId));
    AppendUint16(record, e.vendorId);
    AppendUint16(record, e.deviceType);
    AppendUint16(record, e.productCode);
    record.append(static_cast<char>(ConnectionCode(e)));
    // Receive and transmit sizes interleave here (poll rx, cos rx, then poll tx, cos tx); this
    // order is part of the record format, and changing it shifts every later byte.
    for (const std::uint8_t byte :
         {e.pollRate, e.strobeRx, e.strobeTxBit, e.pollRx, e.cosRx, e.pollTx, e.cosTx})
        record.append(static_cast<char>(byte));
    AppendMappings(record, e.inputs);
    AppendMappings(record, e.outputs);
    record.append(2, '\0');
    AppendUint16(record, e.heartbeat);
    AppendUint16(record, e.ack);
    AppendUint16(record, e.inhibit);
    record.append(static_cast<char>(e.entryFlags));
    record.append(2, '\0');
    return record;
}

}  // namespace

// Takes entries in array order; given marks each MAC ID seen, so a second entry for one fails
// instead of overwriting the first. Slots of MAC IDs the list does not mention keep whatever
// record they already held.
void ParseScanList(SimScanner& scanner, const QJsonArray& entries, const QString& where)
{
    std::array<bool, SimScanner::Nodes> given{};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString at = where + QStringLiteral("[%1]").arg(i);
        if (!entries[i].isObject()) Fail(at, QStringLiteral("expected an object"));
        const Entry entry = ParseEntry(entries[i].toObject(), at);
        if (given[entry.macId])
            Fail(at, QStringLiteral("MAC ID %1 has an entry already").arg(entry.macId));
        given[entry.macId] = true;
        scanner.scanList[entry.macId] = Record(entry);
    }
}

}  // namespace corvix::sim
