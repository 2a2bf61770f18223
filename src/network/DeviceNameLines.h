#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvix {

// A device caption broken into the lines the bus view shows under the icon: words joined by
// single blanks while a line stays within maxLength characters; a longer word keeps a line of
// its own rather than being cut.
QStringList BreakDeviceName(const QString& name, int maxLength = 16);

// The width of a text in pixels, in the font the name is drawn in.
using TextWidth = std::function<int(const QString&)>;

// The caption's lines as BreakDeviceName gives them, made to fit a slot maxWidth pixels wide
// and maxLines lines high: a line too wide, and the last line when more would follow, end in
// "…". The whole name stays available as the item's tooltip.
QStringList FitDeviceName(const QString& name, int maxWidth, int maxLines,
                          const TextWidth& textWidth);

}  // namespace corvix
