/*
 * Works out the mapping pages' content from the scanner configuration, with no widgets.
 * BuildMappingList builds the message list. MappingTable reads a table's size, read-only bits and
 * row width from the configuration. MappingGridPieces splits the read-only region and each mapping
 * into one piece per grid row. It finds each mapping's list row by MAC ID and message type, so the
 * list passed in must be built from the same configuration and direction. Row labels, captions and
 * Automap texts come from the selected linear view and the row width.
 */
#include "scanner/MappingView.h"

#include "device/DeviceNetDevice.h"
#include "scanner/ScanListView.h"

#include <QHash>

#include <algorithm>

namespace corvix {

namespace {

bool isInput(MapDirection direction)
{
    return direction == MapDirection::Input;
}

// An element width of 2 or 4 bytes gives 16 or 32 bits per row; any other width, 1 included, gives
// 8.
int bitsPerRow(const TDevScannerCfgClass& cfg, MapDirection direction)
{
    const int width = isInput(direction) ? cfg.InputElementWidth : cfg.OutputElementWidth;
    return width == 2 || width == 4 ? width * 8 : 8;
}

// Because messageType fits in 8 bits, each MAC ID and message-type pair gets its own key: MAC 3
// with type 2 gives 770.
int listKey(int macId, uint8_t messageType)
{
    return macId * 256 + messageType;
}

// The parts of bits [first, first + length) that lie in grid rows firstRow..lastRow, one per
// row: a run over a row's end goes on at column 0 of the next row.
void appendPieces(QList<TGridPiece>& pieces, int first, int length, int bitsPerRow, int firstRow,
                  int lastRow, const TGridPiece& shape)
{
    // Take first 12, length 10 and 8 bits per row: end is 22, so rows 1 and 2. Row 1 gets column
    // 4, width 4; row 2 gets column 0, width 6. Rows outside firstRow..lastRow are clipped away.
    const int end = first + length;
    const int fromRow = std::max(first / bitsPerRow, firstRow);
    const int toRow = std::min((end - 1) / bitsPerRow, lastRow);
    for (int row = fromRow; row <= toRow; ++row) {
        const int rowStart = row * bitsPerRow;
        const int from = std::max(first, rowStart);
        const int to = std::min(end, rowStart + bitsPerRow);
        TGridPiece piece = shape;
        piece.Row = row;
        piece.Column = from - rowStart;
        piece.Width = to - from;
        pieces.append(piece);
    }
}

}  // namespace

QList<TMappingListRow> BuildMappingList(const TDevScannerCfgClass& cfg,
                                        const QList<TDeviceNetDevice*>& devices,
                                        MapDirection direction)
{
    QList<TMappingListRow> rows;
    // Devices come in the network's order. A device without a scan-list entry gives no rows.
    for (const TDeviceNetDevice* device : devices) {
        const auto entry =
            std::find_if(cfg.ScanList.begin(), cfg.ScanList.end(),
                         [device](const TScanListEntry& e) { return e.MacId == device->MacId; });
        if (entry == cfg.ScanList.end()) {
            continue;
        }
        // Each message type in use gives its own row, so one node can give up to one row per type.
        for (uint8_t type = StrobeMessage; type <= CyclicMessage; ++type) {
            if (!MessageInUse(*entry, direction, type)) {
                continue;
            }
            TMappingListRow row;
            row.MacId = device->MacId;
            row.Device = device;
            row.Active = entry->Active != 0;
            row.Caption = NodeCaption(*device);
            if (!row.Active) {
                row.Caption += QStringLiteral(" (non-active)");
            }
            row.MessageType = type;
            row.DataBytes = MessageDataBytes(*entry, direction, type);
            row.Mapped = MessageMapped(*entry, direction, type);
            row.SharedInputs = cfg.HasSharedInputs(device->MacId);
            rows.append(row);
        }
    }
    return rows;
}

int TMappingTable::Rows() const
{
    // With Bytes 5 and 16 bits per row, elements are 2 bytes, so (5 + 1) / 2 = 3 rows. A negative
    // size counts as 0 rows.
    const int elementBytes = BitsPerRow / 8;
    return (std::max(Bytes, 0) + elementBytes - 1) / elementBytes;
}

int TMappingTable::FirstFreeRow() const
{
    // Read-only bits are rounded up to whole rows. For 20 bits at 16 per row, (20 + 15) / 16 = 2,
    // because row 1 is partly read-only. The result is capped at the last row.
    const int row = (std::max(ReadOnlyBits, 0) + BitsPerRow - 1) / BitsPerRow;
    return std::min(row, LastRow());
}

int TMappingTable::LastRow() const
{
    // An empty table still reports row 0, so the range FirstFreeRow..LastRow is never inverted.
    return std::max(Rows() - 1, 0);
}

int MappingTableCount(const TDevScannerCfgClass& cfg, MapDirection direction)
{
    return int((isInput(direction) ? cfg.InputTableNames : cfg.OutputTableNames).size());
}

TMappingTable MappingTable(const TDevScannerCfgClass& cfg, MapDirection direction, int tableIndex)
{
    const bool input = isInput(direction);
    TMappingTable table;
    // An index outside the lists gives an empty name and a size of 0. Entries that do not parse as
    // numbers also read as 0.
    table.Name = (input ? cfg.InputTableNames : cfg.OutputTableNames).value(tableIndex);
    table.Bytes = (input ? cfg.InputTableSizes : cfg.OutputTableSizes).value(tableIndex).toInt();
    table.ReadOnlyBits =
        (input ? cfg.InputReadOnlyBits : cfg.OutputReadOnlyBits).value(tableIndex).toInt();
    table.BitsPerRow = bitsPerRow(cfg, direction);
    return table;
}

const QList<THitachiLinearMappingTable>& LinearViews(const TDevScannerCfgClass& cfg,
                                                     MapDirection direction)
{
    return isInput(direction) ? cfg.InputHitachiTables : cfg.OutputHitachiTables;
}

const THitachiLinearMappingTable* SelectedLinearView(const TDevScannerCfgClass& cfg,
                                                     MapDirection direction)
{
    const QList<THitachiLinearMappingTable>& views = LinearViews(cfg, direction);
    const int selected =
        isInput(direction) ? cfg.HitachiInputSelection : cfg.HitachiOutputSelection;
    // A selection at or beyond the end of the list means no linear view, and rows are then
    // labelled by number.
    return selected < views.size() ? &views[selected] : nullptr;
}

QString MappingRowLabel(int row, const THitachiLinearMappingTable* view)
{
    if (!view) {
        return QString::number(row);
    }
    // The sum is taken in qint64 so a large FirstAddress plus a row cannot overflow int.
    // FirstAddress 0xFF with row 3 gives "102".
    return view->Prefix + QString::number(qint64(view->FirstAddress) + row, 16).toUpper() +
           view->Suffix;
}

QList<TGridPiece> MappingGridPieces(const TDevScannerCfgClass& cfg, MapDirection direction,
                                    int tableIndex, const QList<TMappingListRow>& list,
                                    int firstRow, int lastRow)
{
    const TMappingTable table = MappingTable(cfg, direction, tableIndex);
    // The last row is clamped to the table. An empty table gives -1, so any request returns no
    // pieces.
    lastRow = std::min(lastRow, table.Rows() - 1);
    QList<TGridPiece> pieces;
    if (firstRow > lastRow) {
        return pieces;
    }
    const int bits = table.BitsPerRow;
    // The read-only piece keeps ListRow -1, which marks it as not belonging to any message.
    if (table.ReadOnlyBits > 0) {
        TGridPiece readOnly;
        readOnly.Text = QStringLiteral("Read-Only");
        appendPieces(pieces, 0, table.ReadOnlyBits, bits, firstRow, lastRow, readOnly);
    }
    // The index maps each key to its list position; if two list rows share a key, the later one
    // wins.
    QHash<int, int> rowOf;
    for (int i = 0; i < list.size(); ++i) {
        rowOf.insert(listKey(list[i].MacId, list[i].MessageType), i);
    }
    // Mappings are numbered from 1 and walked from the last to the first, so the first mapping's
    // pieces are appended last.
    for (int n = CountTableMappings(cfg, tableIndex, direction); n >= 1; --n) {
        const std::optional<TTableMapping> mapping = GetTableMapping(cfg, tableIndex, direction, n);
        // A mapping whose message has no row in the list gets no button.
        const int listRow = rowOf.value(listKey(mapping->MacId, mapping->MessageType), -1);
        if (listRow < 0) {
            continue;
        }
        TGridPiece piece;
        piece.ListRow = listRow;
        piece.Text = list[listRow].Caption + QStringLiteral(", ") +
                     MessageTypeText(list[listRow].MessageType);
        piece.Active = list[listRow].Active;
        appendPieces(pieces, mapping->BitOffset, mapping->BitLength, bits, firstRow, lastRow,
                     piece);
    }
    return pieces;
}

QString RowOffsetCaption(int bitsPerRow)
{
    // Any width other than 32 or 16 falls back to the byte caption, matching bitsPerRow's fallback
    // to 8.
    switch (bitsPerRow) {
        case 32:
            return QStringLiteral("DWord Offset :");
        case 16:
            return QStringLiteral("Word Offset :");
        default:
            return QStringLiteral("Byte Offset :");
    }
}

QString AutomapRefusalText(const TMappingListRow& row, MapDirection direction,
                           const TMappingTable& table, MapOutcome outcome, int rowOffset,
                           int bitOffset)
{
    const QString kind = isInput(direction) ? QStringLiteral("input") : QStringLiteral("output");
    const QString message =
        QStringLiteral("%1 %2 data").arg(MessageTypeText(row.MessageType), kind);
    // NoFreeSlot gets its own text. Every other outcome gets the no-room text below.
    if (outcome == MapOutcome::NoFreeSlot) {
        return QStringLiteral(
                   "Node \"%1\" already has four %2 mappings, as many as a node can hold, so "
                   "its %3 was not mapped into \"%4\". Unmap one of its messages first.")
            .arg(row.Caption, kind, message, table.Name);
    }
    QString start = RowOffsetCaption(table.BitsPerRow);
    // Chopping " :" leaves "Word Offset", so the sentence reads "from Word Offset 3, Bit Offset 0
    // on".
    start.chop(2);  // " :"
    return QStringLiteral(
               "There is no free room for the %1 %2 of %3 of node \"%4\" in \"%5\" from "
               "%6 %7, Bit Offset %8 on. Nothing was mapped: free some room, or choose a lower "
               "offset.")
        .arg(row.DataBytes)
        .arg(row.DataBytes == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"), message,
             row.Caption, table.Name, start)
        .arg(rowOffset)
        .arg(bitOffset);
}

}  // namespace corvix
