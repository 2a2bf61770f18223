/*
 * Places nodes' I/O messages into a scanner's memory tables and reads the placements back. Each
 * scan list entry has four slots per direction; a slot with nonzero BitLength holds one message's
 * bits at BitOffset in table TableIndex. usedBits merges all entries' slots of one table and
 * direction into a bitmap. FindFreeBitRange searches that bitmap for an aligned gap, and
 * MapMessage or MapScanlistEntry write the result into a free slot. Counting and numbered lookup
 * walk the slots in the same entry-then-slot order.
 */
#include "scanner/ScanListMapping.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <bitset>

namespace corvix {

namespace {

const std::array<TScanListIoMap, 4>& slotsOf(const TScanListEntry& entry, MapDirection direction)
{
    return direction == MapDirection::Input ? entry.InputMap : entry.OutputMap;
}

std::array<TScanListIoMap, 4>& slotsOf(TScanListEntry& entry, MapDirection direction)
{
    return direction == MapDirection::Input ? entry.InputMap : entry.OutputMap;
}

bool occupies(const TScanListIoMap& slot, int tableIndex)
{
    return slot.BitLength != 0 && slot.TableIndex == tableIndex;
}

using UsedBits = std::bitset<MapSearchLimitBits>;

// The bits of the table that slots of the direction cover. Each slot adds one step up at its
// first bit and one down after its last, and a running sum turns the steps into coverage: the
// cost stays one pass over the table however long or overlapping the slots are.
UsedBits usedBits(const TDevScannerCfgClass& cfg, int tableIndex, MapDirection direction)
{
    std::array<int, MapSearchLimitBits + 1> steps{};
    for (const TScanListEntry& entry : cfg.ScanList) {
        for (const TScanListIoMap& slot : slotsOf(entry, direction)) {
            // Slots starting at or past the search limit are ignored and ends are clamped to it,
            // so steps stays in bounds. A slot at offset 4 of length 8 adds 1 at steps[4] and
            // takes 1 at steps[12], covering bits 4..11; overlapping slots raise the sum to 2,
            // still read as used.
            if (occupies(slot, tableIndex) && slot.BitOffset < MapSearchLimitBits) {
                ++steps[slot.BitOffset];
                --steps[std::min(slot.BitOffset + slot.BitLength, MapSearchLimitBits)];
            }
        }
    }
    UsedBits used;
    int covering = 0;
    for (int bit = 0; bit < MapSearchLimitBits; ++bit) {
        covering += steps[bit];
        used[bit] = covering > 0;
    }
    return used;
}

uint8_t connectionFlagOf(uint8_t messageType)
{
    // Indexed by message type 0..3; the type must be in that range, which MessageInUse checks
    // before calling.
    constexpr uint8_t flags[] = {ScanListBitStrobed, ScanListPolled, ScanListChangeOfState,
                                 ScanListCyclic};
    return flags[messageType];
}

}  // namespace

QString MessageTypeText(uint8_t messageType)
{
    static const QStringList texts = {QStringLiteral("Strobe"), QStringLiteral("Poll"),
                                      QStringLiteral("COS"), QStringLiteral("Cyc")};
    return texts.value(messageType, QString::number(messageType));
}

bool MessageInUse(const TScanListEntry& entry, MapDirection direction, uint8_t messageType)
{
    // In use means the entry's connection flags enable the type and it carries data in this
    // direction; the range check comes first so connectionFlagOf never gets a larger type.
    return messageType <= CyclicMessage &&
           (entry.ConnectionFlags & connectionFlagOf(messageType)) != 0 &&
           MessageDataBytes(entry, direction, messageType) > 0;
}

bool MessageMapped(const TScanListEntry& entry, MapDirection direction, uint8_t messageType)
{
    const auto& slots = slotsOf(entry, direction);
    return std::any_of(slots.begin(), slots.end(), [messageType](const TScanListIoMap& slot) {
        return slot.MessageType == messageType && slot.BitLength > 0;
    });
}

MapOutcome MapMessage(TDevScannerCfgClass& cfg, int entryIndex, MapDirection direction,
                      uint8_t messageType, int tableIndex, int startBit, int endBit)
{
    if (entryIndex < 1 || entryIndex > TDevScannerCfgClass::EntryCount) {
        return MapOutcome::NoData;
    }
    TScanListEntry& entry = cfg.ScanList[entryIndex - 1];
    // Messages are mapped whole: a poll input of 3 bytes needs a 24-bit range.
    const int length = MessageDataBytes(entry, direction, messageType) * 8;
    if (length == 0) {
        return MapOutcome::NoData;
    }
    auto& slots = slotsOf(entry, direction);
    const auto free = std::find_if(slots.begin(), slots.end(),
                                   [](const TScanListIoMap& slot) { return slot.BitLength == 0; });
    if (free == slots.end()) {
        return MapOutcome::NoFreeSlot;
    }
    const int offset = FindFreeBitRange(cfg, tableIndex, direction, length, startBit);
    // endBit is exclusive: with endBit 64, a 24-bit message found at offset 40 fits exactly, while
    // at offset 48 it gives NoRoom and the slot stays free.
    if (offset == NoFreeBitRange || offset + length > endBit) {
        return MapOutcome::NoRoom;
    }
    free->TableIndex = uint8_t(tableIndex);
    free->BitLength = uint16_t(length);
    free->BitOffset = uint16_t(offset);
    free->MessageType = messageType;
    // Any mapping change leaves the configuration both unsaved and out of step with the scanner.
    cfg.Saved = false;
    cfg.NotSynchronized = true;
    return MapOutcome::Mapped;
}

void UnmapMessage(TDevScannerCfgClass& cfg, int entryIndex, MapDirection direction,
                  uint8_t messageType)
{
    if (entryIndex < 1 || entryIndex > TDevScannerCfgClass::EntryCount) {
        return;
    }
    for (TScanListIoMap& slot : slotsOf(cfg.ScanList[entryIndex - 1], direction)) {
        // Every slot of the type is cleared, and the flags below are set even when no slot
        // matched.
        if (slot.MessageType == messageType) {
            // The table and the carried fields stay: they are the scanner's, not ours.
            slot.BitLength = 0;
            slot.BitOffset = 0;
            slot.MessageType = 0;
        }
    }
    cfg.Saved = false;
    cfg.NotSynchronized = true;
}

int MessageDataBytes(const TScanListEntry& entry, MapDirection direction, uint8_t messageType)
{
    const bool input = direction == MapDirection::Input;
    switch (messageType) {
        case StrobeMessage:
            // Strobe output is one byte whenever the strobe Tx bit is set; COS and cyclic read the
            // same size fields.
            return input ? entry.StrobeRxSize : (entry.StrobeTxBit != 0 ? 1 : 0);
        case PollMessage:
            return input ? entry.PollRxSize : entry.PollTxSize;
        case ChangeOfStateMessage:
        case CyclicMessage:
            return input ? entry.CosRxSize : entry.CosTxSize;
        default:
            return 0;
    }
}

int FindFreeBitRange(const TDevScannerCfgClass& cfg, int tableIndex, MapDirection direction,
                     int lengthBits, int startBit)
{
    if (lengthBits < 1 || startBit < 0) {
        return NoFreeBitRange;
    }
    const UsedBits used = usedBits(cfg, tableIndex, direction);
    // MapAlignment is in bytes; 0 lets any bit start a range.
    const int alignBits = cfg.MapAlignment * 8;
    int position = startBit;
    int run = 0;
    // Example with 1-byte alignment, bits 0..11 used and 16 bits wanted from bit 0: bit 0 is used,
    // so run stays 0. The skip loop raises run to 12, and the next pass moves to 12 and rounds up
    // to 16. Bits 16..31 are free, so 16 is returned, the lowest aligned start at or after
    // startBit.
    while (position + run < MapSearchLimitBits) {
        position += run;
        run = 0;
        if (alignBits != 0) {
            position = (position + alignBits - 1) / alignBits * alignBits;
        }
        while (run < lengthBits && position + run < MapSearchLimitBits && !used[position + run]) {
            ++run;
        }
        if (run == lengthBits) {
            return position;
        }
        // Too short: the next try starts after the used bits that ended it.
        while (position + run < MapSearchLimitBits && used[position + run]) {
            ++run;
        }
    }
    return NoFreeBitRange;
}

int CountTableMappings(const TDevScannerCfgClass& cfg, int tableIndex, MapDirection direction)
{
    int count = 0;
    for (const TScanListEntry& entry : cfg.ScanList) {
        for (const TScanListIoMap& slot : slotsOf(entry, direction)) {
            count += occupies(slot, tableIndex) ? 1 : 0;
        }
    }
    return count;
}

std::optional<TTableMapping> GetTableMapping(const TDevScannerCfgClass& cfg, int tableIndex,
                                             MapDirection direction, int n)
{
    int seen = 0;
    for (const TScanListEntry& entry : cfg.ScanList) {
        for (const TScanListIoMap& slot : slotsOf(entry, direction)) {
            // n is 1-based and follows the same order as CountTableMappings, so 1..count reaches
            // each mapping once; n of 0 or less, or above the count, gives nullopt.
            if (occupies(slot, tableIndex) && ++seen == n) {
                return TTableMapping{slot.MessageType, slot.BitLength, slot.BitOffset, entry.MacId};
            }
        }
    }
    return std::nullopt;
}

int ReadOnlyBits(const TDevScannerCfgClass& cfg, MapDirection direction, int tableIndex)
{
    const QStringList& bits =
        direction == MapDirection::Input ? cfg.InputReadOnlyBits : cfg.OutputReadOnlyBits;
    bool ok = false;
    // A missing, non-numeric or non-positive entry reads as 0 reserved bits, and the count is
    // capped at the search limit; " 16 " gives 16.
    const int count = bits.value(tableIndex).trimmed().toInt(&ok);
    return ok && count > 0 ? std::min(count, MapSearchLimitBits) : 0;
}

QList<TUnmappedMessage> MapScanlistEntry(TDevScannerCfgClass& cfg, int entryIndex)
{
    QList<TUnmappedMessage> unmapped;
    if (entryIndex < 1 || entryIndex > TDevScannerCfgClass::EntryCount) {
        return unmapped;
    }
    TScanListEntry& entry = cfg.ScanList[entryIndex - 1];
    // Each found range is written into a slot before the next search, so usedBits sees it and
    // later messages land elsewhere. Everything goes to table 0, after its read-only bits.
    for (const MapDirection direction : {MapDirection::Input, MapDirection::Output}) {
        auto& slots = slotsOf(entry, direction);
        size_t nextSlot = 0;
        for (uint8_t type = StrobeMessage; type <= CyclicMessage; ++type) {
            if (!MessageInUse(entry, direction, type)) {
                continue;
            }
            const int length = MessageDataBytes(entry, direction, type) * 8;
            const int offset =
                FindFreeBitRange(cfg, 0, direction, length, ReadOnlyBits(cfg, direction, 0));
            // A message with no room is reported back, and the remaining types are still tried.
            if (offset == NoFreeBitRange) {
                unmapped.append({direction, type, length});
                continue;
            }
            // Four messages at most, one per type, so there is always a slot left.
            TScanListIoMap& slot = slots[nextSlot++];
            slot.MessageType = type;
            slot.TableIndex = 0;
            slot.BitLength = uint16_t(length);
            slot.BitOffset = uint16_t(offset);
        }
    }
    return unmapped;
}

QString UnmappedMessageText(const TDevScannerCfgClass& cfg, int macId,
                            const TUnmappedMessage& message)
{
    const bool input = message.Direction == MapDirection::Input;
    // Names table 0, the only table MapScanlistEntry fills; a missing name gives an empty string.
    const QString table = (input ? cfg.InputTableNames : cfg.OutputTableNames).value(0);
    return QStringLiteral(
               "Node %1: no free room for the %2 bits of %3 %4 data in \"%5\"; "
               "the data is not mapped.")
        .arg(macId)
        .arg(message.BitLength)
        .arg(MessageTypeText(message.MessageType),
             input ? QStringLiteral("input") : QStringLiteral("output"), table);
}

}  // namespace corvix
