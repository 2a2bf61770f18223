// The free-space search of the automap over a full 2048-byte memory table: every one of the
// 256 input slots of the scan list holds 64 bits of table 0, so the search has to look at every
// bit before it answers that there is no room. Once with the table covered end to end, once
// with a 7-bit gap after every slot, so that each gap is tried and found one bit too short. The
// page runs the search on every Automap click and for every node added, so it has to stay far
// below what a person notices: well under a millisecond.
#include "scanner/ScanListMapping.h"

#include <benchmark/benchmark.h>

namespace {

using corvix::MapDirection;
using corvix::TDevScannerCfgClass;

constexpr int SlotBits = 64;

// 64 entries x 4 slots x 64 bits = 16384 bits, the 2048 bytes of the table; each slot leaves
// its last gapBits bits free.
void fillTable(TDevScannerCfgClass& cfg, int gapBits)
{
    int offset = 0;
    for (auto& entry : cfg.ScanList) {
        for (auto& slot : entry.InputMap) {
            slot.MessageType = corvix::PollMessage;
            slot.BitOffset = uint16_t(offset);
            slot.BitLength = uint16_t(SlotBits - gapBits);
            offset += SlotBits;
        }
    }
}

void searchFullTable(benchmark::State& state, int gapBits)
{
    TDevScannerCfgClass cfg(nullptr, {});
    fillTable(cfg, gapBits);
    const int length = gapBits + 1;
    if (corvix::FindFreeBitRange(cfg, 0, MapDirection::Input, length, 0) !=
        corvix::NoFreeBitRange) {
        state.SkipWithError("the table is not full");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvix::FindFreeBitRange(cfg, 0, MapDirection::Input, length, 0));
    }
}

void BM_FindFreeBitRangeTableCovered(benchmark::State& state)
{
    searchFullTable(state, 0);
}

void BM_FindFreeBitRangeGapsOneBitShort(benchmark::State& state)
{
    searchFullTable(state, 7);
}

}  // namespace

BENCHMARK(BM_FindFreeBitRangeTableCovered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFreeBitRangeGapsOneBitShort)->Unit(benchmark::kMicrosecond);
