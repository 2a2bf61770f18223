// The byte layout of an ADR parameter record as member data, and the records a node device's
// parameters give.
#include "../device/DeviceFixtures.h"
#include "device/DeviceNetDevice.h"
#include "scanner/AdrDeviceSettings.h"
#include "scanner/AdrRecords.h"
#include "scanner/DevScannerCfg.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// The lengths are taken from the hex itself, so they always agree with the bytes: "202A24013003"
// is 6 bytes, giving PathLength 6.
TADRNodeParameterRecord recordOf(uint16_t sequence, uint8_t service, const char* pathHex,
                                 const char* dataHex)
{
    const QByteArray path = QByteArray::fromHex(pathHex);
    const QByteArray data = QByteArray::fromHex(dataHex);
    return {sequence, service, uint16_t(path.size()), path, uint16_t(data.size()), data};
}

// Traced on the first case: sequence 3 as "0300" (low byte first), service "10", path length 6 as
// "0600", the path, data length 2 as "0200", then the data. Each case must encode to exactly these
// bytes and decode back to an equal record.
TEST(AdrRecords, RecordsTravelInTheirLayoutAndComeBackUnchanged)
{
    struct Case {
        const char* name;
        TADRNodeParameterRecord record;
        const char* bytes;
    } const cases[] = {
        {"a parameter write", recordOf(3, 0x10, "202A24013003", "2C01"),
         "0300 10 0600 202A24013003 0200 2C01"},
        {"a save without data", recordOf(4, 0x16, "200F240030FF", ""),
         "0400 16 0600 200F240030FF 0000"},
        {"16-bit fields low byte first", recordOf(0x1234, 0x10, "", "AB"), "3412 10 0000 0100 AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        EXPECT_EQ(EncodeAdrRecord(c.record), bytes);
        const AdrRecordResult read = DecodeAdrRecord(bytes);
        // A decode gives either a record or an error text; the error is streamed here so a failed
        // decode shows why.
        ASSERT_TRUE(read.record) << read.error.toStdString();
        EXPECT_EQ(*read.record, c.record);
        EXPECT_TRUE(read.error.isEmpty());
    }
}

// Every input is refused with a message naming the byte count or the declared length against the
// bytes actually present. Extra data bytes ("0200 2C0100") are refused just like missing ones, and
// a path length of 65535 with a single byte left is reported with both numbers.
TEST(AdrRecords, BytesTheLengthsDoNotAccountForAreRefused)
{
    struct Case {
        const char* bytes;
        const char* error;
    } const cases[] = {
        {"", "ADR record: 0 bytes, too short for a record"},
        {"0100 10 06", "ADR record: 4 bytes, too short for a record"},
        {"0100 10 0600 202A2401", "ADR record: path length 6, but 4 path bytes"},
        {"0100 10 0600 202A24013003", "ADR record: 11 bytes, no data length after the path"},
        {"0100 10 0600 202A24013003 02", "ADR record: 12 bytes, no data length after the path"},
        {"0100 10 0600 202A24013003 0200 2C", "ADR record: data length 2, but 1 data bytes"},
        {"0100 10 0600 202A24013003 0200 2C0100", "ADR record: data length 2, but 3 data bytes"},
        {"0100 10 FFFF 00", "ADR record: path length 65535, but 1 path bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const AdrRecordResult read = DecodeAdrRecord(QByteArray::fromHex(c.bytes));
        EXPECT_FALSE(read.record);
        EXPECT_EQ(read.error, QLatin1String(c.error));
    }
}

// Encoding checks each declared length against the size of its byte array; on a mismatch it
// returns no bytes and writes the reason into error.
TEST(AdrRecords, ARecordWhoseLengthsDisagreeWithItsBytesIsNotSent)
{
    TADRNodeParameterRecord path = recordOf(1, 0x10, "202A24013003", "01");
    path.PathLength = 7;
    TADRNodeParameterRecord data = recordOf(1, 0x10, "202A24013003", "01");
    data.DataLength = 0;
    QString error;
    EXPECT_FALSE(EncodeAdrRecord(path, &error));
    EXPECT_EQ(error, QStringLiteral("ADR record: path length 7, but 6 path bytes"));
    EXPECT_FALSE(EncodeAdrRecord(data, &error));
    EXPECT_EQ(error, QStringLiteral("ADR record: data length 0, but 1 data bytes"));
}

// Speed (UINT, writable, with its own path), Status (read-only) and Mode (USINT, the default
// path of parameter instance 3).
QByteArray driveEds(const char* descriptor)
{
    // The descriptor is spliced into the parameter class section, so each case changes only that
    // value.
    return QByteArray("[ParamClass] MaxInst = 3; Descriptor = ") + descriptor +
           "; [Params]"
           "Param1 = 0,6,\"20 2A 24 01 30 03\",0x0000,0xC7,2,\"Speed\",\"\",\"\",0,1000,300;"
           "Param2 = 0,,,0x0010,0xC6,1,\"Status\",\"\",\"\",0,255,0;"
           "Param3 = 0,,,0x0000,0xC6,1,\"Mode\",\"\",\"\",0,9,7;";
}

// Speed is expected with its own path and its value 300 = 0x012C written low byte first as "2C01",
// Mode with its value 7; Status, being read-only, gives no record. Sequences run from 1 in
// parameter order.
TEST(AdrDeviceSettings, WritableParametersInOrderAndTheSaveWhenTheDeviceNeedsIt)
{
    test::LocaleGuard guard(test::LocaleGuard::point());
    const QList<TADRNodeParameterRecord> parameters{
        recordOf(1, 0x10, "202A24013003", "2C01"),
        recordOf(2, 0x10, "200F2503003001", "07"),
    };
    struct Case {
        const char* descriptor;
        QList<TADRNodeParameterRecord> records;
    } const cases[] = {
        {"0x0000", parameters},
        {"0x000B", parameters},  // every bit but the save bit
        {"0x0004", parameters + QList{recordOf(3, 0x16, "200F240030FF", "")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        // The device sits at MAC 6, so its records go to node 6.
        const auto device = test::DeviceFromRaw(driveEds(c.descriptor), 6);
        TDevScannerCfgClass cfg(nullptr, {});
        // A stale record that loading must replace rather than extend.
        cfg.AdrData.Nodes[6].Parameters = {recordOf(9, 0x10, "01", "02")};
        cfg.AdrData.Nodes[6].ParameterCount = 1;

        LoadAdrDeviceSettings(cfg, *device);

        const TADRNodeRecord& node = cfg.AdrData.Nodes[6];
        EXPECT_EQ(node.Parameters, c.records);
        EXPECT_EQ(node.ParameterCount, c.records.size());
        EXPECT_FALSE(cfg.Saved);
        // Loading touches only the device's own node.
        EXPECT_EQ(cfg.AdrData.Nodes[5], TADRNodeRecord{});
    }
}

}  // namespace
