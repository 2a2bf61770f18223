#pragma once

#include "scanner/DevScannerCfg.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvix {

// Where the nodes' I/O data lies in the scanner's memory tables: the free-space search that
// places data, the per-table queries the mapping page draws from, and the automatic mapping of a
// node added to the scan list. A memory table is addressed in bits from 0; a mapping occupies
// BitLength bits from BitOffset in table TableIndex of its direction (TScanListIoMap).

enum class MapDirection { Input, Output };

// TScanListIoMap::MessageType values, the order in which automatic mapping takes them.
inline constexpr uint8_t StrobeMessage = 0;
inline constexpr uint8_t PollMessage = 1;
inline constexpr uint8_t ChangeOfStateMessage = 2;
inline constexpr uint8_t CyclicMessage = 3;

// "Strobe", "Poll", "COS" or "Cyc", as the mapping page's message list names the types.
QString MessageTypeText(uint8_t messageType);

// The entry uses the message in that direction: its connection is on and carries data.
bool MessageInUse(const TScanListEntry& entry, MapDirection direction, uint8_t messageType);
// A slot of the direction maps the message.
bool MessageMapped(const TScanListEntry& entry, MapDirection direction, uint8_t messageType);

// The search covers bits 0 .. MapSearchLimitBits - 1 of every table, whatever its size; a
// mapping's bits from there on are not looked at.
inline constexpr int MapSearchLimitBits = 16383;
inline constexpr int NoFreeBitRange = -1;

// The bytes of a message's data in one direction: strobe Rx size, or one byte for the strobe Tx
// bit; poll Rx/Tx size; change-of-state and cyclic Rx/Tx size. The message is mapped with eight
// times as many bits.
int MessageDataBytes(const TScanListEntry& entry, MapDirection direction, uint8_t messageType);

// The first bit, at or after startBit, of a run of lengthBits bits of the table that no slot of
// the direction uses (in any entry, the one being mapped included). With MapAlignment 1, 2 or 4
// the run starts on a byte, word or double-word boundary; with 0 it may start at any bit.
// NoFreeBitRange when the run does not fit below MapSearchLimitBits, and for a length below 1 or
// a negative start. The table's size and read-only bits are not looked at: the caller picks the
// start.
//
// Callers refuse the mapping on NoFreeBitRange. The value must never be stored as a BitOffset:
// as 16 bits it reads 65535, a mapping beyond every table that the scanner would take as real.
int FindFreeBitRange(const TDevScannerCfgClass& cfg, int tableIndex, MapDirection direction,
                     int lengthBits, int startBit);

// Occupied slots (BitLength not 0) of the direction in the table, over entries 1..64, slots 1..4.
int CountTableMappings(const TDevScannerCfgClass& cfg, int tableIndex, MapDirection direction);

// One occupied slot of a table, with the MAC ID of the entry that holds it.
struct TTableMapping {
    uint8_t MessageType = 0;
    uint16_t BitLength = 0;
    uint16_t BitOffset = 0;
    uint8_t MacId = 0;

    bool operator==(const TTableMapping&) const = default;
};

// The n-th occupied slot (from 1) in the order CountTableMappings counts them: entries
// ascending, slots ascending. Nothing when there is no n-th slot.
std::optional<TTableMapping> GetTableMapping(const TDevScannerCfgClass& cfg, int tableIndex,
                                             MapDirection direction, int n);

// A message of a node that automatic mapping found no room for.
struct TUnmappedMessage {
    MapDirection Direction = MapDirection::Input;
    uint8_t MessageType = 0;
    int BitLength = 0;

    bool operator==(const TUnmappedMessage&) const = default;
};

// The leading bits of a table the scanner keeps for itself (its status), as its EDS file gives
// them; 0 when it gives none.
int ReadOnlyBits(const TDevScannerCfgClass& cfg, MapDirection direction, int tableIndex);

// Automatic mapping of a node just added to the scan list (entry index 1..64; other indexes do
// nothing). Inputs first, then outputs: every message whose connection flag is set and whose
// data size is above 0 (strobe, poll, change of state, cyclic in this order) is placed with
// FindFreeBitRange in the first table of the direction after its read-only bits (data there
// would be overwritten by the scanner's own), into the slots from slot 1 upward.
//
// A message that finds no room is not mapped and takes no slot; it is returned, so the page can
// tell the user (UnmappedMessageText) instead of leaving a corrupt map behind.
QList<TUnmappedMessage> MapScanlistEntry(TDevScannerCfgClass& cfg, int entryIndex);

enum class MapOutcome { Mapped, NoRoom, NoFreeSlot, NoData };

// Maps one message of the entry (index 1..64) into the first free slot of the direction: its
// data at the first free run of the table at or after startBit (FindFreeBitRange, with the
// configuration's alignment). NoRoom when the table has no such run that ends at or before
// endBit (the mapping page gives the table's end, so data never lands beyond the table),
// NoFreeSlot when the four slots are taken, NoData when the message carries no data; nothing is
// stored then.
MapOutcome MapMessage(TDevScannerCfgClass& cfg, int entryIndex, MapDirection direction,
                      uint8_t messageType, int tableIndex, int startBit,
                      int endBit = MapSearchLimitBits);

// Frees every slot of the direction that maps the message type, in whatever table it lies.
void UnmapMessage(TDevScannerCfgClass& cfg, int entryIndex, MapDirection direction,
                  uint8_t messageType);

// What the user is told about a message automatic mapping left unmapped.
QString UnmappedMessageText(const TDevScannerCfgClass& cfg, int macId,
                            const TUnmappedMessage& message);

}  // namespace corvix
