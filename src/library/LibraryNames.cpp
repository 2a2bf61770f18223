/*
 * Looks up vendor and profile names in index-file lines, decoding them from Windows-1252.
 */
#include "library/LibraryNames.h"

#include "base/Windows1252.h"

namespace corvix {

std::optional<QString> FindVendorName(const QByteArrayList& vendorLines, int vendor)
{
    const qsizetype half = vendorLines.size() / 2;
    const QByteArray code = QByteArray::number(vendor);
    for (qsizetype i = half; i < vendorLines.size(); ++i) {
        if (vendorLines[i].compare(code, Qt::CaseInsensitive) == 0) {
            QByteArray name = vendorLines[i - half];
            // One trailing control byte below 13 is dropped from the name.
            if (!name.isEmpty() && static_cast<unsigned char>(name.back()) < 13) {
                name.chop(1);
            }
            return DecodeWindows1252(name);
        }
    }
    return std::nullopt;
}

QString ProfileName(const QByteArrayList& profileLines, int profile)
{
    if (profile >= 0 && profile < profileLines.size()) {
        return DecodeWindows1252(profileLines[profile]);
    }
    return QStringLiteral("Vendor Specific (%1)").arg(profile);
}

}  // namespace corvix
