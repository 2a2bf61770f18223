#pragma once

#include <QString>

namespace corvix {

// text as a menu item shows it: a path or caption may hold "&", which is a letter there and
// not the mark of a mnemonic.
inline QString MenuText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace corvix
