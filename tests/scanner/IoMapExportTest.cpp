// The I/O map as PLC programmers take it: one row per mapped message with its addresses, and
// the CSV a spreadsheet reads.
#include "scanner/IoMapExport.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

TEST(IoMapExport, RowsInTableAndOffsetOrderWithTheirAddresses)
{
    TDevScannerCfgClass cfg(nullptr, {});
    cfg.InputTableNames = {QStringLiteral("Inputs")};
    cfg.OutputTableNames = {QStringLiteral("Outputs"), QStringLiteral("Outputs, high")};
    TScanListEntry& drive = cfg.ScanList[5];
    drive.MacId = 5;
    // As the rows show, the second field picks the table by index and the last two are the length
    // and the start in bits: start 40 reads as byte 5 bit 0, or 16-bit word 2 bit 8.
    drive.InputMap[0] = {PollMessage, 0, 0, 0, 32, 40};
    drive.OutputMap[0] = {PollMessage, 1, 0, 0, 16, 0};
    TScanListEntry& sensor = cfg.ScanList[9];
    sensor.MacId = 9;
    sensor.InputMap[1] = {ChangeOfStateMessage, 0, 0, 0, 8, 3};
    // A slot with length 0 yields no row, so three mappings give three rows.
    sensor.InputMap[2] = {StrobeMessage, 0, 0, 0, 0, 99};  // a free slot

    const auto names = [](int macId) {
        return macId == 5 ? QStringLiteral("Drive \"A\"") : QStringLiteral("Sensor");
    };
    QList<TIoMapRow> rows = IoMapRows(cfg, names);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].MacId, 9) << "inputs by offset";
    EXPECT_EQ(rows[0].ByteBit, QStringLiteral("0.3"));
    EXPECT_EQ(rows[1].WordBit, QStringLiteral("2.8"));
    EXPECT_EQ(rows[1].ByteBit, QStringLiteral("5.0"));
    EXPECT_EQ(rows[2].TableName, QStringLiteral("Outputs, high"));
    EXPECT_TRUE(rows[0].LinearAddress.isEmpty());

    // Rows end in CRLF, a field holding a comma or a quote is quoted with inner quotes doubled,
    // and the linear address is empty while no linear view exists.
    EXPECT_EQ(
        IoMapCsv(rows),
        QStringLiteral("MAC ID,Device,Message,Direction,Table,Byte.Bit,Linear address,"
                       "Length (bits),Word.Bit\r\n"
                       "9,Sensor,COS,Input,Inputs,0.3,,8,0.3\r\n"
                       "5,\"Drive \"\"A\"\"\",Poll,Input,Inputs,5.0,,32,2.8\r\n"
                       "5,\"Drive \"\"A\"\"\",Poll,Output,\"Outputs, high\",0.0,,16,0.0\r\n"));

    // With linear views the selected one gives the address.
    THitachiLinearMappingTable view;
    view.Name = QStringLiteral("X");
    // Row 1 starts in word 2, so its address is 0x1FE plus 2, written X200h with bit 8 after the
    // dot; bit 15 still lies in the first word, X1FEh.
    view.FirstAddress = 0x1FE;
    view.Prefix = QStringLiteral("X");
    view.Suffix = QStringLiteral("h");
    // Selection 1 picks the named view over the empty one at index 0.
    cfg.InputHitachiTables = {THitachiLinearMappingTable{}, view};
    cfg.HitachiInputSelection = 1;
    rows = IoMapRows(cfg, names);
    EXPECT_EQ(rows[1].LinearAddress, QStringLiteral("X200h.8"));
    EXPECT_EQ(LinearAddressText(view, 15), QStringLiteral("X1FEh.15"));
}

}  // namespace
}  // namespace corvix
