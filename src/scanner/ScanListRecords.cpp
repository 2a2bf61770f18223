/*
 * Turns a scan-list entry and the scanner settings into the byte records the transfer sends, and
 * parses the records the scanner returns. Each record is built by appending fields in a fixed
 * order and read back with a ByteReader in the same order. A 16-bit value is written low byte
 * first. The connection flags travel as a packed code made by EncodeConnectionCode and expanded by
 * DecodeConnectionCode. A decoder fills a temporary object and hands it over only once the reader
 * has not failed.
 */
#include "scanner/ScanListRecords.h"

#include "platform/ByteReader.h"

namespace corvix {

namespace {

using platform::ByteReader;

// Connection flags that the code's bits 2-4 carry, and the strobe/poll part of the flags.
constexpr uint8_t CarriedConnectionFlags = 0x70;
// Both strobe and poll set; EncodeConnectionCode switches on this masked pair and maps the
// combination to code 2.
constexpr uint8_t StrobePollFlags = ScanListBitStrobed | ScanListPolled;

// The flags of the strobe/poll code 0..3.
constexpr uint8_t StrobePollOfCode[4] = {ScanListBitStrobed, ScanListPolled, StrobePollFlags, 0};

// Little-endian: for example 0x1234 goes out as 0x34 then 0x12.
void appendUint16(QByteArray& bytes, uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// Each I/O map takes 9 bytes, in the field order that readMap reads back.
void appendMap(QByteArray& bytes, const TScanListIoMap& map)
{
    bytes.append(char(map.MessageType));
    bytes.append(char(map.TableIndex));
    appendUint16(bytes, map.MapCarriedWord);
    bytes.append(char(map.MapCarriedByte));
    appendUint16(bytes, map.BitLength);
    appendUint16(bytes, map.BitOffset);
}

TScanListIoMap readMap(ByteReader& reader)
{
    TScanListIoMap map;
    map.MessageType = reader.u8();
    map.TableIndex = reader.u8();
    map.MapCarriedWord = reader.u16();
    map.MapCarriedByte = reader.u8();
    map.BitLength = reader.u16();
    map.BitOffset = reader.u16();
    return map;
}

}  // namespace

uint8_t EncodeConnectionCode(uint8_t connectionFlags)
{
    // Stays 3 (neither) when the masked pair is 0; the default case covers that.
    uint8_t strobePoll = 3;
    switch (connectionFlags & StrobePollFlags) {
        case ScanListBitStrobed:
            strobePoll = 0;
            break;
        case ScanListPolled:
            strobePoll = 1;
            break;
        case StrobePollFlags:
            strobePoll = 2;
            break;
        default:
            break;
    }
    // Shifts flag bits 4-6 down to code bits 2-4. For example, flags with 0x10 and both strobe and
    // poll encode as 0x04 | 2 = 0x06.
    return uint8_t(((connectionFlags & CarriedConnectionFlags) >> 2) | strobePoll);
}

uint8_t DecodeConnectionCode(uint8_t connectionCode)
{
    // Inverse of the encoder: code 0x06 gives (0x04 << 2) = 0x10 plus StrobePollFlags from table
    // slot 2.
    return uint8_t(((connectionCode & 0x1C) << 2) | StrobePollOfCode[connectionCode & 0x03]);
}

QByteArray EncodeScanListRecord(const TScanListEntry& entry)
{
    QByteArray bytes;
    bytes.reserve(ScanListRecordWriteSize);
    bytes.append(char(entry.Active));
    bytes.append(char(entry.CarriedByteA));
    bytes.append(char(entry.MacId));
    appendUint16(bytes, entry.VendorKey);
    appendUint16(bytes, entry.ProductTypeKey);
    appendUint16(bytes, entry.ProductCodeKey);
    // The flags go out as the packed code, so any flag outside the encoded bits is not sent.
    bytes.append(char(EncodeConnectionCode(entry.ConnectionFlags)));
    for (const uint8_t byte :
         {entry.PollRate, entry.StrobeRxSize, entry.StrobeTxBit, entry.PollRxSize, entry.CosRxSize,
          entry.PollTxSize, entry.CosTxSize}) {
        bytes.append(char(byte));
    }
    // All input maps come first, then all output maps; the decoder reads them back in the same
    // order.
    for (const TScanListIoMap& map : entry.InputMap) {
        appendMap(bytes, map);
    }
    for (const TScanListIoMap& map : entry.OutputMap) {
        appendMap(bytes, map);
    }
    bytes.append(char(entry.CarriedByteB));
    bytes.append(char(entry.CarriedByteC));
    appendUint16(bytes, entry.HeartbeatTime);
    appendUint16(bytes, entry.AckTime);
    appendUint16(bytes, entry.InhibitTime);
    // Bits 6 and 7 are forced on in the written byte only; the entry's own EntryFlags is left
    // unchanged.
    bytes.append(char(entry.EntryFlags | WrittenEntryFlagBits));
    bytes.append(char(entry.CarriedByteD));
    bytes.append(char(entry.CarriedByteE));
    bytes.append(char(entry.CarriedByteF));
    return bytes;
}

bool DecodeScanListRecord(TScanListEntry& entry, const QByteArray& record)
{
    ByteReader reader(record);
    // Fields go into a copy first, so a failed read leaves the caller's entry untouched.
    TScanListEntry read;
    read.Active = reader.u8();
    read.CarriedByteA = reader.u8();
    read.MacId = reader.u8();
    read.VendorKey = reader.u16();
    read.ProductTypeKey = reader.u16();
    read.ProductCodeKey = reader.u16();
    read.ConnectionFlags = DecodeConnectionCode(reader.u8());
    read.PollRate = reader.u8();
    read.StrobeRxSize = reader.u8();
    read.StrobeTxBit = reader.u8();
    read.PollRxSize = reader.u8();
    read.CosRxSize = reader.u8();
    read.PollTxSize = reader.u8();
    read.CosTxSize = reader.u8();
    for (TScanListIoMap& map : read.InputMap) {
        map = readMap(reader);
    }
    for (TScanListIoMap& map : read.OutputMap) {
        map = readMap(reader);
    }
    read.CarriedByteB = reader.u8();
    read.CarriedByteC = reader.u8();
    read.HeartbeatTime = reader.u16();
    read.AckTime = reader.u16();
    read.InhibitTime = reader.u16();
    read.EntryFlags = reader.u8();
    read.CarriedByteD = reader.u8();
    read.CarriedByteE = reader.u8();
    // A short record fails the reader; a longer one is no record of ours either.
    if (reader.failed() || reader.remaining() != 0) {
        return false;
    }
    // CarriedByteF is not in a read record, so the entry keeps its current value.
    read.CarriedByteF = entry.CarriedByteF;
    entry = read;
    return true;
}

QByteArray EncodeScannerSettings(const TScannerSettings& settings)
{
    QByteArray bytes;
    bytes.reserve(ScannerSettingsRecordSize);
    appendUint16(bytes, settings.ExpectedPacketRate);
    appendUint16(bytes, settings.InterscanDelay);
    bytes.append(char(settings.SettingsByteA));
    appendUint16(bytes, settings.BackgroundPollRatio);
    bytes.append(char(settings.SettingsByteB));
    // Bytes 8 to 10 of the settings record are always zero here.
    bytes.append(3, '\0');
    bytes.append(char(settings.TransmitRetries));
    return bytes;
}

std::optional<TScannerSettings> DecodeScannerSettings(const QByteArray& replyData)
{
    ByteReader reader(replyData);
    TScannerSettings settings;
    settings.ExpectedPacketRate = reader.u16();
    settings.InterscanDelay = reader.u16();
    settings.SettingsByteA = reader.u8();
    settings.BackgroundPollRatio = reader.u16();
    settings.SettingsByteB = reader.u8();
    // Skips the three bytes the encoder writes as zero; their values in a reply are ignored.
    reader.skip(3);
    settings.TransmitRetries = reader.u8();
    // A reply too short for any field fails the reader; longer data is accepted and the extra
    // bytes are ignored.
    if (reader.failed()) {
        return std::nullopt;
    }
    return settings;
}

}  // namespace corvix
