// The records of the scan-list transfer, byte for byte: an entry record written and read back,
// the connection code in both directions and the scanner settings record.
#include "scanner/ScanListRecords.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

// An entry in which every field, carried bytes and map slots included, holds a value of its
// own, so that a field written to the wrong offset shows.
TScanListEntry distinctEntry()
{
    TScanListEntry e;
    e.Active = 1;
    e.CarriedByteA = 0xA1;
    e.MacId = 5;
    e.VendorKey = 1313;
    e.ProductTypeKey = 2;
    e.ProductCodeKey = 202;
    e.ConnectionFlags = 0x16;
    e.PollRate = 1;
    e.StrobeRxSize = 2;
    e.StrobeTxBit = 1;
    e.PollRxSize = 4;
    e.CosRxSize = 3;
    e.PollTxSize = 5;
    e.CosTxSize = 6;
    e.InputMap[0] = {1, 0, 0xBEEF, 0x7A, 32, 0x0120};
    e.InputMap[1] = {0, 2, 0, 0, 16, 0x0140};
    e.OutputMap[0] = {1, 1, 0x1234, 0x56, 40, 0x3FF8};
    e.OutputMap[3] = {2, 0, 0, 0, 8, 0x0300};
    e.CarriedByteB = 0xB2;
    e.CarriedByteC = 0xC3;
    e.HeartbeatTime = 250;
    e.AckTime = 16;
    e.InhibitTime = 0x0102;
    e.EntryFlags = ScanListSharedInputs;
    e.CarriedByteD = 0xD4;
    e.CarriedByteE = 0xE5;
    e.CarriedByteF = 0xF6;
    return e;
}

const QByteArray DistinctRecord = QByteArray::fromHex(
    "01 A1 05 21 05 02 00 CA 00"             // active, carried A, MAC ID, the three keys
    "06 01 02 01 04 03 05 06"                // connection code, poll rate, the six sizes
    "01 00 EF BE 7A 20 00 20 01"             // input slot 1
    "00 02 00 00 00 10 00 40 01"             // input slot 2
    "000000000000000000 000000000000000000"  // input slots 3 and 4
    "01 01 34 12 56 28 00 F8 3F"             // output slot 1
    "000000000000000000 000000000000000000"  // output slots 2 and 3
    "02 00 00 00 00 08 00 00 03"             // output slot 4
    "B2 C3 FA 00 10 00 02 01"                // carried B and C, heartbeat, ack, inhibit
    "C1 D4 E5 F6");                          // entry flags as sent, carried D, E and F

TEST(ScanListRecords, ConnectionCodeBothWays)
{
    struct Case {
        const char* name;
        uint8_t flags;
        uint8_t code;
        uint8_t flagsBack;
    } const cases[] = {
        {"strobed only", 0x04, 0x00, 0x04},
        {"polled only", 0x02, 0x01, 0x02},
        {"strobed and polled", 0x06, 0x02, 0x06},
        {"neither", 0x00, 0x03, 0x00},
        {"poll, strobe and change of state", 0x16, 0x06, 0x16},
        {"polled and cyclic", 0x22, 0x09, 0x22},
        {"carried 0x40 alone", 0x40, 0x13, 0x40},
        {"bits without a place are lost", 0x8B, 0x01, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeConnectionCode(c.flags), c.code);
        EXPECT_EQ(DecodeConnectionCode(c.code), c.flagsBack);
    }
    // Bits 5-7 of a code read from a scanner mean nothing.
    EXPECT_EQ(DecodeConnectionCode(0xE1), 0x02);
}

TEST(ScanListRecords, EncodeLaysOutEveryField)
{
    ASSERT_EQ(DistinctRecord.size(), 101);
    EXPECT_EQ(EncodeScanListRecord(distinctEntry()).toHex(' '), DistinctRecord.toHex(' '));
}

TEST(ScanListRecords, DecodeTakesOnlyAHundredByteRecord)
{
    TScanListEntry expected = distinctEntry();
    expected.EntryFlags = 0xC1;    // taken as received, the sent bits included
    expected.CarriedByteF = 0x99;  // never read: the entry keeps its own

    struct Case {
        const char* name;
        QByteArray record;
        bool taken;
    } const cases[] = {
        {"a record read", DistinctRecord.left(100), true},
        {"the record as written", DistinctRecord, false},
        {"one byte short", DistinctRecord.left(99), false},
        {"an error reply's status byte", QByteArray(1, '\x10'), false},
        {"nothing", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScanListEntry entry;
        entry.MacId = 40;  // a record overwrites even the MAC ID
        entry.CarriedByteF = 0x99;
        const TScanListEntry before = entry;
        EXPECT_EQ(DecodeScanListRecord(entry, c.record), c.taken);
        EXPECT_EQ(entry, c.taken ? expected : before);
    }
}

TEST(ScanListRecords, SettingsRecord)
{
    struct Case {
        const char* name;
        TScannerSettings settings;
        QByteArray record;
    } const cases[] = {
        {"defaults, nothing kept",
         {75, 10, 0, 1, 0, 1},
         QByteArray::fromHex("4B000A00 00 0100 00 000000 01")},
        {"every field its own value",
         {0x1234, 0x5678, 0xAA, 0x9ABC, 0xBB, 0xCC},
         QByteArray::fromHex("3412 7856 AA BC9A BB 000000 CC")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeScannerSettings(c.settings).toHex(' '), c.record.toHex(' '));
        EXPECT_EQ(DecodeScannerSettings(c.record), c.settings);
    }

    // A reply is read at fixed places: the bytes written as zero and bytes after the record
    // change nothing; a reply too short to hold the record is no settings reply.
    const TScannerSettings read{0x1234, 0x5678, 0xAA, 0x9ABC, 0xBB, 0xCC};
    EXPECT_EQ(DecodeScannerSettings(QByteArray::fromHex("3412 7856 AA BC9A BB 010203 CC 77")),
              read);
    EXPECT_EQ(DecodeScannerSettings(QByteArray::fromHex("3412 7856 AA BC9A BB 000000")),
              std::nullopt);
    EXPECT_EQ(DecodeScannerSettings(QByteArray(1, '\x08')), std::nullopt);
}

}  // namespace
}  // namespace corvix
