/*
 * Turns the scanner configuration's I/O maps into flat rows and then into CSV text. IoMapRows runs
 * AppendDirection twice, inputs first and then outputs. Each non-empty slot of each scan-list
 * entry becomes a row with its table name, byte.bit, word.bit and, when a linear view is selected,
 * its linear address. Within a direction the rows are sorted by table, then by offset. IoMapCsv
 * writes a header and one CRLF-ended line per row, quoting each field through CsvField.
 */
#include "scanner/IoMapExport.h"

#include <QStringList>

#include <algorithm>

namespace corvix {

namespace {

// Bits per word, used by the Word.Bit column and by linear addresses.
constexpr int WordBits = 16;

// Returns the text unchanged unless it holds a comma, a quote or a line break. Otherwise each
// quote is doubled and the whole field is wrapped in quotes, so a "b" becomes "a ""b""".
QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void AppendDirection(QList<TIoMapRow>& rows, const TDevScannerCfgClass& cfg, MapDirection direction,
                     const std::function<QString(int)>& deviceName)
{
    const bool input = direction == MapDirection::Input;
    // The tables, linear views and selection are chosen once by direction, so the loop below
    // serves both directions.
    const QStringList& tables = input ? cfg.InputTableNames : cfg.OutputTableNames;
    const QList<THitachiLinearMappingTable>& linear =
        input ? cfg.InputHitachiTables : cfg.OutputHitachiTables;
    const int selected = input ? cfg.HitachiInputSelection : cfg.HitachiOutputSelection;
    // Each row is paired with its table index so the sort orders by index rather than by table
    // name.
    QList<std::pair<int, TIoMapRow>> found;  // by table index
    for (const TScanListEntry& entry : cfg.ScanList) {
        for (const TScanListIoMap& slot : input ? entry.InputMap : entry.OutputMap) {
            // A slot of length 0 holds no mapping and gives no row.
            if (slot.BitLength == 0) {
                continue;
            }
            TIoMapRow row;
            row.MacId = entry.MacId;
            row.DeviceName = deviceName(entry.MacId);
            row.MessageType = MessageTypeText(slot.MessageType);
            row.Direction = direction;
            // A table index without a name falls back to a name counted from 1: index 2 gives
            // "Table 3".
            row.TableName =
                tables.value(slot.TableIndex, QStringLiteral("Table %1").arg(slot.TableIndex + 1));
            row.BitOffset = slot.BitOffset;
            row.BitLength = slot.BitLength;
            row.ByteBit = ByteBitText(slot.BitOffset);
            // The linear address is filled only when the selection lies inside the view list;
            // otherwise it stays empty, as does its CSV field.
            if (selected >= 0 && selected < linear.size()) {
                row.LinearAddress = LinearAddressText(linear[selected], slot.BitOffset);
            }
            // Offset 37 gives word 2, bit 5, so "2.5".
            row.WordBit = QStringLiteral("%1.%2")
                              .arg(slot.BitOffset / WordBits)
                              .arg(slot.BitOffset % WordBits);
            found.append({slot.TableIndex, row});
        }
    }
    // A stable sort keeps scan-list order among rows with the same table and offset.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.BitOffset < b.second.BitOffset;
    });
    for (const auto& entry : found) {
        rows.append(entry.second);
    }
}

}  // namespace

QString ByteBitText(int bitOffset)
{
    // Offset 37 gives byte 4, bit 5, so "4.5".
    return QStringLiteral("%1.%2").arg(bitOffset / 8).arg(bitOffset % 8);
}

QString LinearAddressText(const THitachiLinearMappingTable& table, int bitOffset)
{
    // With FirstAddress 0x100 and offset 37, the word is 0x102, giving Prefix + "102" + Suffix +
    // ".5". The hexadecimal digits are upper case and the bit is decimal.
    return table.Prefix + QString::number(table.FirstAddress + bitOffset / WordBits, 16).toUpper() +
           table.Suffix + u'.' + QString::number(bitOffset % WordBits);
}

QList<TIoMapRow> IoMapRows(const TDevScannerCfgClass& cfg,
                           const std::function<QString(int macId)>& deviceName)
{
    QList<TIoMapRow> rows;
    // Inputs are appended before outputs; each call adds its own sorted block.
    AppendDirection(rows, cfg, MapDirection::Input, deviceName);
    AppendDirection(rows, cfg, MapDirection::Output, deviceName);
    return rows;
}

QString IoMapCsv(const QList<TIoMapRow>& rows)
{
    // The header's column order must match the order of the fields built for each row below.
    QString csv = QStringLiteral(
        "MAC ID,Device,Message,Direction,Table,Byte.Bit,Linear address,Length (bits),"
        "Word.Bit\r\n");
    for (const TIoMapRow& row : rows) {
        const QStringList fields = {
            QString::number(row.MacId),
            row.DeviceName,
            row.MessageType,
            row.Direction == MapDirection::Input ? QStringLiteral("Input")
                                                 : QStringLiteral("Output"),
            row.TableName,
            row.ByteBit,
            row.LinearAddress,
            QString::number(row.BitLength),
            row.WordBit,
        };
        QStringList quoted;
        for (const QString& field : fields) {
            quoted.append(CsvField(field));
        }
        // Fields are joined by commas, and each line ends with CRLF, as the header does.
        csv += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return csv;
}

}  // namespace corvix
