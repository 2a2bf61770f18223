#pragma once

#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListMapping.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace corvix {

class TDeviceNetDevice;

// What the Input and Output mapping pages of a scanner show, worked out without widgets: the
// list of the nodes' messages, the memory table as grid rows and the buttons that cover its
// read-only and mapped bits.

// One message of a node in the scan list that carries data in the page's direction.
struct TMappingListRow {
    int MacId = 0;
    const TDeviceNetDevice* Device = nullptr;  // the network's device, for its icon
    // "5, Example AC Drive", with " (non-active)" when the entry is not active.
    QString Caption;
    uint8_t MessageType = 0;
    int DataBytes = 0;
    bool Mapped = false;  // a slot of the direction holds this message type
    bool Active = true;
    bool SharedInputs = false;

    bool operator==(const TMappingListRow&) const = default;
};

// The messages of the network's devices (in the network's order) that the scanner exchanges in
// the direction: strobe, poll, change of state and cyclic, each when its connection is on and
// carries data.
QList<TMappingListRow> BuildMappingList(const TDevScannerCfgClass& cfg,
                                        const QList<TDeviceNetDevice*>& devices,
                                        MapDirection direction);

// A memory table as the bit grid lays it out: one row per element.
struct TMappingTable {
    QString Name;
    int Bytes = 0;
    int ReadOnlyBits = 0;
    int BitsPerRow = 8;  // 8, 16 or 32 for elements of 1, 2 or 4 bytes

    // Whole elements, the last one counted even when the table's size ends inside it: the last
    // bytes stay visible, and no row lies beyond the table.
    int Rows() const;
    int Bits() const { return Bytes * 8; }
    // The limits of the row offset automap starts from: the first row clear of the read-only
    // bits (the last row when they cover the table) up to the last row.
    int FirstFreeRow() const;
    int LastRow() const;
};

// The direction's tables; the element width is one for all tables of a direction.
int MappingTableCount(const TDevScannerCfgClass& cfg, MapDirection direction);
TMappingTable MappingTable(const TDevScannerCfgClass& cfg, MapDirection direction, int tableIndex);

// The linear address views of the direction, and the one selected (nullptr when there is none).
const QList<THitachiLinearMappingTable>& LinearViews(const TDevScannerCfgClass& cfg,
                                                     MapDirection direction);
const THitachiLinearMappingTable* SelectedLinearView(const TDevScannerCfgClass& cfg,
                                                     MapDirection direction);

// The label of grid row `row` (from 0): the row number, or in a linear view its address:
// Prefix + FirstAddress + row in upper-case hexadecimal + Suffix.
QString MappingRowLabel(int row, const THitachiLinearMappingTable* view);

// A button of the bit grid: bits Column .. Column + Width - 1 of grid row Row.
struct TGridPiece {
    int Row = 0;
    int Column = 0;
    int Width = 0;
    int ListRow = -1;  // the message-list row it shows; -1 for read-only bits
    QString Text;      // "Read-Only", or the list row's caption, ", " and its type
    bool Active = true;

    bool operator==(const TGridPiece&) const = default;
};

// The buttons of grid rows firstRow..lastRow of the table: the read-only bits first, then the
// table's mappings from the last to the first, so that where mappings overlap the first is
// drawn on top. A mapping gives one piece per grid row it touches; one whose message has no
// list row gives none.
QList<TGridPiece> MappingGridPieces(const TDevScannerCfgClass& cfg, MapDirection direction,
                                    int tableIndex, const QList<TMappingListRow>& list,
                                    int firstRow, int lastRow);

// "Byte Offset :", "Word Offset :" or "DWord Offset :" for rows of 8, 16 or 32 bits.
QString RowOffsetCaption(int bitsPerRow);

// What the user is told when Automap stores nothing for the row: which node's message found no
// room in which table from where on, or that the node's four slots are taken.
QString AutomapRefusalText(const TMappingListRow& row, MapDirection direction,
                           const TMappingTable& table, MapOutcome outcome, int rowOffset,
                           int bitOffset);

}  // namespace corvix
