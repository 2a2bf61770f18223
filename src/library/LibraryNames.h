#pragma once

#include <QByteArrayList>
#include <QString>

#include <optional>

namespace corvix {

// The vendor's name from the lines of Vendown.inf (names on the first half of the lines, codes
// on the second, in the same order); nothing when the code is not listed.
std::optional<QString> FindVendorName(const QByteArrayList& vendorLines, int vendor);

// Line `profile` of Profiles.inf, or "Vendor Specific (n)" when the file has no such line.
QString ProfileName(const QByteArrayList& profileLines, int profile);

}  // namespace corvix
