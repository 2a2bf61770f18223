#pragma once

#include "scanner/DevScannerCfg.h"
#include "scanner/ScanListMapping.h"

#include <QList>
#include <QString>

#include <functional>

namespace corvix {

// One mapped message as a PLC programmer needs it: whose data, where in which table, and the
// addresses a tag would use.
struct TIoMapRow {
    int MacId = 0;
    QString DeviceName;
    QString MessageType;  // "Strobe", "Poll", "COS", "Cyc"
    MapDirection Direction = MapDirection::Input;
    QString TableName;
    int BitOffset = 0;
    int BitLength = 0;
    QString ByteBit;        // "4.0": byte and bit in the table
    QString LinearAddress;  // in the selected linear view; empty when the scanner has none
    QString WordBit;        // "2.0": 16-bit word and bit in the table

    bool operator==(const TIoMapRow&) const = default;
};

// "byte.bit" of a bit offset.
QString ByteBitText(int bitOffset);
// The address of a bit in a linear view: Prefix + hexadecimal word (FirstAddress + offset ÷ 16)
// + Suffix + "." + bit within the word.
QString LinearAddressText(const THitachiLinearMappingTable& table, int bitOffset);

// Every mapped message of the scanner: inputs, then outputs; in each direction by table, then
// by offset. deviceName gives the name of the node at a MAC ID ("" when there is none).
QList<TIoMapRow> IoMapRows(const TDevScannerCfgClass& cfg,
                           const std::function<QString(int macId)>& deviceName);

// The rows as CSV for spreadsheets: a header row, fields quoted where they need it, CRLF line
// ends.
QString IoMapCsv(const QList<TIoMapRow>& rows);

}  // namespace corvix
