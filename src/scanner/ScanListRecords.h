#pragma once

#include "scanner/ScanListEntry.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace corvix {

// The byte layouts of the scan-list transfer: the record of one scan-list entry (class 0x91,
// instance i for entry i) and the scanner settings record (class 0x90 instance 1). Pure
// functions over bytes; the transfer (ScanListTransfer.h) sends and receives what they build.
// Every 16-bit value is little-endian.

// A scanner answers Get_Attributes_All of an entry with 100 bytes and takes 101 in
// Set_Attributes_All: the record written ends with CarriedByteF, which is never read back.
inline constexpr int ScanListRecordWriteSize = 101;
inline constexpr int ScannerSettingsRecordSize = 12;
// Bits 6 and 7 of the EntryFlags byte, as every written record carries them.
inline constexpr uint8_t WrittenEntryFlagBits = 0xC0;

// The 101-byte record written to the scanner for the entry. EntryFlags goes out with bits 6
// and 7 set, as scanners expect of a record written by a configuration tool.
QByteArray EncodeScanListRecord(const TScanListEntry& entry);

// Overwrites every field of the entry but CarriedByteF from a record read from the scanner,
// MacId and EntryFlags included, exactly as they came. Only a record of exactly 100 bytes is a
// record; anything else (an error reply's status byte, a truncated or padded reply) leaves the
// entry as it was and answers false.
bool DecodeScanListRecord(TScanListEntry& entry, const QByteArray& record);

// Byte 9 of the record: bits 0-1 say strobed only (0), polled only (1), both (2) or neither
// (3); bits 2-4 are bits 4-6 of ConnectionFlags (change of state, cyclic and the carried 0x40).
// Flag bits outside 0x76 have no place in the code and are lost.
uint8_t EncodeConnectionCode(uint8_t connectionFlags);
// ConnectionFlags from byte 9; bits 5-7 of the code have no meaning and are dropped.
uint8_t DecodeConnectionCode(uint8_t connectionCode);

// The scanner-wide settings as class 0x90 instance 1 holds them. Bytes A and B mean nothing to
// us: the scan list page keeps them from the last read and sends them back unchanged.
struct TScannerSettings {
    uint16_t ExpectedPacketRate = 0;
    uint16_t InterscanDelay = 0;
    uint8_t SettingsByteA = 0;
    uint16_t BackgroundPollRatio = 0;
    uint8_t SettingsByteB = 0;
    uint8_t TransmitRetries = 0;

    bool operator==(const TScannerSettings&) const = default;
};

// The 12-byte record of a settings write; bytes 8 to 10 are sent as zero.
QByteArray EncodeScannerSettings(const TScannerSettings& settings);
// The settings from the data of a Get_Attributes_All reply; nothing when the reply is shorter
// than a settings record. Bytes after the record belong to attributes we do not use.
std::optional<TScannerSettings> DecodeScannerSettings(const QByteArray& replyData);

}  // namespace corvix
