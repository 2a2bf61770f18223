#pragma once

namespace corvix {
class TNetworkCompare;
}

namespace corvix::cli {

// diff's exit codes, which the compare commands answer with: equal, different, or they could
// not be compared.
enum DiffExit { DiffEqual = 0, DiffDifferent = 1, DiffTrouble = 2 };

// One line per difference, by MAC ID (the first document's value, then the second's), or with
// json a JSON array of objects with node, kind, item, a and b.
void PrintCompareRows(const TNetworkCompare& compare, bool json);

}  // namespace corvix::cli
