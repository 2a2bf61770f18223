#include "network/DeviceNameLines.h"

#include <QRegularExpression>

namespace corvix {

QStringList BreakDeviceName(const QString& name, int maxLength)
{
    // Words are separated by blanks and control characters only; letters beyond ASCII
    // ("Müller", "Ventil Ø20") belong to their word.
    static const QRegularExpression separators(QStringLiteral("[\\x00-\\x20\\x7f]+"));
    const QStringList words = name.split(separators, Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        if (!line.isEmpty() && line.size() + 1 + word.size() <= maxLength) {
            line += u' ' + word;
            continue;
        }
        if (!line.isEmpty()) {
            lines.append(line);
        }
        line = word;
    }
    if (!line.isEmpty()) {
        lines.append(line);
    }
    return lines;
}

}  // namespace corvix

namespace corvix {

namespace {

const QString Ellipsis = QStringLiteral("\u2026");

// The longest start of text that fits maxWidth with the ellipsis after it.
QString Elided(QString text, int maxWidth, const TextWidth& textWidth)
{
    while (!text.isEmpty() && textWidth(text + Ellipsis) > maxWidth) {
        text.chop(1);
    }
    return text.trimmed() + Ellipsis;
}

}  // namespace

QStringList FitDeviceName(const QString& name, int maxWidth, int maxLines,
                          const TextWidth& textWidth)
{
    QStringList lines = BreakDeviceName(name);
    const bool cut = lines.size() > maxLines;
    if (cut) {
        lines.resize(std::max(0, maxLines));
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        if (textWidth(lines[i]) > maxWidth || (last && cut)) {
            lines[i] = Elided(lines[i], maxWidth, textWidth);
        }
    }
    return lines;
}

}  // namespace corvix
