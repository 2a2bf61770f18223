// "corvix scanner map|automap|unmap": where the nodes' I/O data lies in the scanner's memory
// tables, and changing it.
#include "CliCommand.h"
#include "CliSupport.h"
#include "ScannerCliSupport.h"
#include "device/DeviceNetDevice.h"
#include "scanner/IoMapExport.h"
#include "scanner/ScanListMapping.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvix::cli {

namespace {

// The name a row shows for a node is the device's own Name, or its ProductName when Name is empty.
// It is an empty text when no device sits at that MAC ID, so a mapped node missing from the
// network still gets a row.
QString NodeName(const TDeviceNetWork& network, int macId)
{
    const TDeviceNetDevice* device = network.DeviceAt(macId);
    if (!device) {
        return {};
    }
    return device->Name.isEmpty() ? device->ProductName : device->Name;
}

// One map row as a JSON object, with the direction written as the word "input" or "output".
QJsonObject RowJson(const TIoMapRow& row)
{
    QJsonObject json{
        {"mac", row.MacId},
        {"device", row.DeviceName},
        {"message", row.MessageType},
        {"direction", row.Direction == MapDirection::Input ? "input" : "output"},
        {"table", row.TableName},
        {"bitOffset", row.BitOffset},
        {"byteBit", row.ByteBit},
        {"bitLength", row.BitLength},
        {"wordBit", row.WordBit},
    };
    // linearAddress is left out of the object entirely when the row has none, rather than written
    // as an empty text.
    if (!row.LinearAddress.isEmpty()) {
        json["linearAddress"] = row.LinearAddress;
    }
    return json;
}

// Columns padded to their widest cell, for reading in a terminal.
QString TextTable(const QList<TIoMapRow>& rows)
{
    QList<QStringList> lines = {{"MAC", "Device", "Message", "Direction", "Table", "Byte.Bit",
                                 "Linear", "Bits", "Word.Bit"}};
    for (const TIoMapRow& row : rows) {
        lines.append({QString::number(row.MacId), row.DeviceName, row.MessageType,
                      row.Direction == MapDirection::Input ? "Input" : "Output", row.TableName,
                      row.ByteBit, row.LinearAddress, QString::number(row.BitLength), row.WordBit});
    }
    // One width per header column; every row has the same nine cells, so indexing widths by cell
    // position stays in range.
    QList<qsizetype> widths(lines.first().size(), 0);
    for (const QStringList& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], line[i].size());
        }
    }
    QStringList text;
    for (const QStringList& line : lines) {
        QStringList padded;
        for (qsizetype i = 0; i < line.size(); ++i) {
            padded.append(line[i].leftJustified(widths[i]));
        }
        // Cells are joined by two spaces, and trimmed drops the padding after the last column so
        // no line ends in blanks.
        text.append(padded.join(QStringLiteral("  ")).trimmed());
    }
    return text.join(u'\n');
}

// Maps an --align word, in any letter case, to the alignment value kept in the configuration: pack
// 0, byte 1, word 2, dword 4. For example, "Word" lowercases to "word", which is index 2 and gives
// 2; any other word gives nullopt.
std::optional<uint8_t> MapAlignmentOf(const QString& text)
{
    static const QStringList names = {"pack", "byte", "word", "dword"};
    static const uint8_t values[] = {0, 1, 2, 4};
    const qsizetype index = names.indexOf(text.toLower());
    return index < 0 ? std::nullopt : std::optional<uint8_t>(values[index]);
}

// Maps a --type word, in any letter case, to its position in the list: strobe 0, poll 1, cos 2,
// cyclic 3. Unknown words give nullopt.
std::optional<uint8_t> MessageTypeOf(const QString& text)
{
    static const QStringList names = {"strobe", "poll", "cos", "cyclic"};
    const qsizetype index = names.indexOf(text.toLower());
    return index < 0 ? std::nullopt : std::optional<uint8_t>(uint8_t(index));
}

// Prints the error itself and returns null when the node is not in the scan list, so callers only
// have to return ExitFailed.
TScanListEntry* ScanListNode(TDevScannerCfgClass& cfg, int scannerMac, int nodeMac)
{
    if (!cfg.IsInScanList(nodeMac)) {
        PrintError(QStringLiteral("MAC ID %1 is not in the scan list of the scanner at MAC ID %2.")
                       .arg(nodeMac)
                       .arg(scannerMac));
        return nullptr;
    }
    // FindEntryByMacId counts from 1, hence the - 1. The pointer aims into cfg.ScanList and lasts
    // only while that list is not resized.
    return &cfg.ScanList[cfg.FindEntryByMacId(nodeMac) - 1];
}

}  // namespace

int ShowIoMap(const TDeviceNetWork& network, int scannerMac, MapFormat format)
{
    const TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    const QList<TIoMapRow> rows =
        IoMapRows(*cfg, [&network](int macId) { return NodeName(network, macId); });
    // Only the text format says "Nothing is mapped."; CSV and JSON print their empty forms, an
    // empty array for JSON, when there is no row.
    switch (format) {
        case MapFormat::Csv:
            PrintOutAsIs(IoMapCsv(rows));
            break;
        case MapFormat::Json: {
            QJsonArray array;
            for (const TIoMapRow& row : rows) {
                array.append(RowJson(row));
            }
            PrintOut(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
            break;
        }
        case MapFormat::Text:
            PrintOut(rows.isEmpty() ? QStringLiteral("Nothing is mapped.") : TextTable(rows));
            break;
    }
    return ExitSuccess;
}

int AutomapNode(TDeviceNetWork& network, int scannerMac, int nodeMac, const QString& align)
{
    TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    // Without --align the scanner's current alignment is kept. With it, the word must parse, and
    // the assignment inside the condition both stores the result and tests it.
    std::optional<uint8_t> alignment = cfg->MapAlignment;
    if (!align.isEmpty() && !(alignment = MapAlignmentOf(align))) {
        PrintError(QStringLiteral("--align takes pack, byte, word or dword."));
        return ExitUsage;
    }
    // Both argument checks run before the node lookup, and nothing in cfg changes until all of
    // them have passed.
    TScanListEntry* entry = ScanListNode(*cfg, scannerMac, nodeMac);
    if (!entry) {
        return ExitFailed;
    }
    cfg->MapAlignment = *alignment;
    const int index = cfg->FindEntryByMacId(nodeMac);
    int failures = 0;
    // Inputs are handled first, then outputs, and for each one every message type from strobe to
    // cyclic.
    for (const MapDirection direction : {MapDirection::Input, MapDirection::Output}) {
        // Never over the bits the scanner keeps for itself at the start of its first table.
        const int readOnlyBits = ReadOnlyBits(*cfg, direction, 0);
        for (uint8_t type = StrobeMessage; type <= CyclicMessage; ++type) {
            // Types the node does not use, and types already mapped, are skipped, so running
            // automap again only places what is still unmapped.
            if (!MessageInUse(*entry, direction, type) || MessageMapped(*entry, direction, type)) {
                continue;
            }
            // A message that cannot be placed is reported with its size in bits (a 4-byte message
            // as 32), and the loop goes on with the remaining ones.
            const MapOutcome outcome = MapMessage(*cfg, index, direction, type, 0, readOnlyBits);
            if (outcome != MapOutcome::Mapped) {
                const TUnmappedMessage unmapped{direction, type,
                                                MessageDataBytes(*entry, direction, type) * 8};
                PrintError(UnmappedMessageText(*cfg, nodeMac, unmapped));
                ++failures;
            }
        }
    }
    // The messages that did get mapped are marked unsaved and not synchronized, and they are
    // written even when another message failed. The exit code still reports those failures.
    cfg->Saved = false;
    cfg->NotSynchronized = true;
    if (!WriteNetwork(network)) {
        return ExitFailed;
    }
    return failures == 0 ? ExitSuccess : ExitFailed;
}

int UnmapNode(TDeviceNetWork& network, int scannerMac, int nodeMac, const QString& type)
{
    TDevScannerCfgClass* cfg = ScannerAt(network, scannerMac);
    if (!cfg) {
        return ExitFailed;
    }
    const auto messageType = MessageTypeOf(type);
    if (!messageType) {
        PrintError(QStringLiteral("--type takes poll, strobe, cos or cyclic."));
        return ExitUsage;
    }
    TScanListEntry* entry = ScanListNode(*cfg, scannerMac, nodeMac);
    if (!entry) {
        return ExitFailed;
    }
    // Removes the mapping of the chosen message type in both the input and the output direction.
    const int index = cfg->FindEntryByMacId(nodeMac);
    for (const MapDirection direction : {MapDirection::Input, MapDirection::Output}) {
        UnmapMessage(*cfg, index, direction, *messageType);
    }
    return WriteNetwork(network) ? ExitSuccess : ExitFailed;
}

}  // namespace corvix::cli
