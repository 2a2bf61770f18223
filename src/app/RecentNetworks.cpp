/*
 * Holds the recent-file list in a fixed array of four slots and mirrors it to the settings. Load()
 * reads each slot, and Add() reorders the slots and then writes all four back through Save().
 */
#include "app/RecentNetworks.h"

#include "base/Registry.h"

#include <algorithm>

namespace corvix {

namespace {

QString SettingName(int slot)
{
    return QStringLiteral("LastOpenedNetwork%1").arg(slot + 1);
}

}  // namespace

void RecentNetworks::Add(const QString& path)
{
    const auto found = std::find(entries_.begin(), entries_.end(), path);
    if (found != entries_.end()) {
        // Closing the gap and clearing the last slot means the shift below drops an empty slot,
        // not a real entry. For example, adding c to [a,b,c,d] gives [a,b,d,""] and then
        // [c,a,b,d].
        std::move(found + 1, entries_.end(), found);
        entries_.back().clear();
    }
    std::move_backward(entries_.begin(), entries_.end() - 1, entries_.end());
    entries_.front() = path;
    Save();
}

void RecentNetworks::Load()
{
    for (int slot = 0; slot < Count; ++slot) {
        QString value;
        ReadRegString(SettingName(slot), value);
        entries_[slot] = value;
    }
}

void RecentNetworks::Save() const
{
    for (int slot = 0; slot < Count; ++slot) {
        WriteRegString(SettingName(slot), entries_[slot]);
    }
}

}  // namespace corvix
