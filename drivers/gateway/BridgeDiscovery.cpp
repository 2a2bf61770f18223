/*
 * Turns a ListIdentity reply datagram into a BridgeIdentity and the text of an installed EDS file
 * into a BridgeEds with its [Port] entries, and finds that file by the name built from the
 * identity numbers. The EDS reading is plain text search: each keyword's first occurrence is used,
 * and port entries are read in order from "Port1" on until one is absent or malformed. The
 * ListIdentity parse reads fixed offsets and tests for failure once, after all reads.
 */
#include "gateway/BridgeDiscovery.h"

#include "gateway/EnipCodec.h"
#include "platform/ByteReader.h"
#include "platform/LibraryLocation.h"

#include <QDir>
#include <QFile>

namespace corvix::gateway {

namespace {

// Bounds on what one EDS file may contribute: at most this many port entries, with product and
// port texts cut to 63 bytes.
constexpr int MaxPorts = 64;
constexpr int MaxProductName = 63;
constexpr int MaxPortText = 63;

// The decimal number after the first "=" that follows the keyword's first occurrence.
long NumberAfter(const QByteArray& text, const char* keyword)
{
    const qsizetype at = text.indexOf(keyword);
    const qsizetype equals = at < 0 ? -1 : text.indexOf('=', at);
    if (equals < 0) return 0;
    // Blanks and tabs after the "=" are skipped, then at most nine digits are taken, so "MajRev
    // =\t3;" gives 3; no keyword, no "=" or no digits gives 0.
    qsizetype end = equals + 1;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
    const qsizetype start = end;
    while (end < text.size() && end - start < 9 && text[end] >= '0' && text[end] <= '9') ++end;
    return text.mid(start, end - start).toLong();
}

// The text between the first double quote at or after from and the next one; from is moved past
// the closing quote. Nothing when the quotes are missing.
std::optional<QByteArray> Quoted(const QByteArray& text, qsizetype& from)
{
    const qsizetype open = text.indexOf('"', from);
    const qsizetype close = open < 0 ? -1 : text.indexOf('"', open + 1);
    if (close < 0) return std::nullopt;
    from = close + 1;
    return text.mid(open + 1, close - open - 1);
}

// Reads one entry such as `Port1 = Backplane, "Backplane", "20 66 24 01", 1;` into type
// "Backplane", name "Backplane", the four path bytes and number 1. A missing quote, a path of
// other than exactly four hex bytes, or no number after the comma gives nothing.
std::optional<BridgePortRecord> ReadPort(const QByteArray& text, qsizetype at)
{
    BridgePortRecord port;
    qsizetype from = text.indexOf('=', at);
    if (from < 0) return std::nullopt;
    ++from;
    while (from < text.size() && text[from] == ' ') ++from;
    qsizetype end = from;
    while (end < text.size() && text[end] != ',' && text[end] != ' ' && text[end] != ';') ++end;
    port.type = text.mid(from, std::min<qsizetype>(end - from, MaxPortText));
    from = end;
    const auto name = Quoted(text, from);
    const auto path = name ? Quoted(text, from) : std::nullopt;
    if (!path) return std::nullopt;
    port.name = name->left(MaxPortText);
    // simplified() folds repeated blanks, so "20  66 24 01" still splits into four numbers; an
    // empty path gives one empty number, which fails to convert.
    for (const QByteArray& number : path->simplified().split(' ')) {
        bool ok = false;
        const uint value = number.toUInt(&ok, 16);
        // A fifth byte is refused here, before it would be appended.
        if (!ok || value > 0xFF || port.objectPath.size() == 4) return std::nullopt;
        port.objectPath.append(char(value));
    }
    const qsizetype comma = text.indexOf(',', from);
    if (port.objectPath.size() != 4 || comma < 0) return std::nullopt;
    qsizetype digits = comma + 1;
    while (digits < text.size() && text[digits] == ' ') ++digits;
    qsizetype stop = digits;
    // At most five decimal digits after the comma that follows the path; an empty run makes toInt
    // fail.
    while (stop < text.size() && stop - digits < 5 && text[stop] >= '0' && text[stop] <= '9')
        ++stop;
    bool ok = false;
    port.number = text.mid(digits, stop - digits).toInt(&ok);
    if (!ok) return std::nullopt;
    return port;
}

}  // namespace

QString EdsFileName(std::uint16_t vendorId, std::uint16_t deviceType, std::uint16_t productCode,
                    std::uint8_t majorRevision)
{
    // Numbers are written in decimal without padding: vendor 1, device type 12, product 3, major
    // revision 2 gives "1_12_3_2.eds".
    return QStringLiteral("%1_%2_%3_%4.eds")
        .arg(vendorId)
        .arg(deviceType)
        .arg(productCode)
        .arg(majorRevision);
}

QString BridgeIdentity::edsFileName() const
{
    return EdsFileName(vendorId, deviceType, productCode, majorRevision);
}

std::optional<BridgeIdentity> ParseListIdentity(const QByteArray& datagram)
{
    platform::ByteReader reader(datagram);
    const std::uint16_t command = reader.u16();
    // The rest of the encapsulation header, then item count, type and length, the encapsulation
    // version, and the socket address's family and port.
    reader.skip(HeaderSize - 2 + 6 + 2 + 4);
    BridgeIdentity identity;
    // Read big-endian so the address lands in host order, the form QHostAddress takes as a number.
    identity.ipAddress = reader.u32BigEndian();
    reader.skip(8);  // the socket address's zero padding
    identity.vendorId = reader.u16();
    identity.deviceType = reader.u16();
    identity.productCode = reader.u16();
    identity.majorRevision = reader.u8();
    identity.minorRevision = reader.u8();
    reader.skip(2);  // status
    identity.serialNumber = reader.u32();
    // The product name's length is the byte just before it.
    identity.productName = reader.bytes(reader.u8());
    // The reader is tested once, together with the command, so a datagram too short for these
    // fields or a reply to another command gives nothing.
    if (reader.failed() || command != CommandListIdentity) return std::nullopt;
    return identity;
}

BridgeEds ParseBridgeEds(const QByteArray& text)
{
    BridgeEds eds;
    qsizetype from = text.indexOf("ProdName");
    // The name is the first quoted text after the first "ProdName"; missing quotes leave it empty.
    if (from >= 0) eds.productName = Quoted(text, from).value_or(QByteArray()).left(MaxProductName);
    eds.vendorId = std::uint16_t(NumberAfter(text, "VendCode"));
    eds.deviceType = std::uint16_t(NumberAfter(text, "ProdType"));
    eds.productCode = std::uint16_t(NumberAfter(text, "ProdCode"));
    eds.majorRevision = std::uint8_t(NumberAfter(text, "MajRev"));
    const qsizetype section = text.indexOf("[Port]");
    if (section < 0) return eds;
    // Entries are searched as "Port1", "Port2" and so on after "[Port]"; the first number absent
    // or unparsable ends the list, so a bad Port3 also drops Port4 onward.
    for (int n = 1; n <= MaxPorts; ++n) {
        const qsizetype at = text.indexOf("Port" + QByteArray::number(n), section);
        if (at < 0) break;
        const auto port = ReadPort(text, at);
        if (!port) break;
        eds.ports.append(*port);
    }
    return eds;
}

std::optional<BridgeEds> ReadBridgeEds(const QString& folder, const QString& fileName)
{
    // A library copied from Windows may spell the extension ".EDS". Name filters ignore letter
    // case, and the names we look for hold no wildcard characters.
    const QDir dir(folder);
    const QStringList found = dir.entryList({fileName}, QDir::Files | QDir::Hidden);
    if (found.isEmpty()) return std::nullopt;
    // The exact spelling wins when present; otherwise the first differently cased match, such as
    // "1_12_3_2.EDS", is opened.
    QFile file(dir.filePath(found.contains(fileName) ? fileName : found.first()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Any readable file gives a BridgeEds, with zero numbers and no ports when it holds none of
    // the keywords.
    return ParseBridgeEds(file.readAll());
}

QString BridgeEdsFolder()
{
    return platform::ProgramLibraryFolder() + QStringLiteral("eds/");
}

}  // namespace corvix::gateway
