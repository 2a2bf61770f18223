/*
 * Editing helpers for the hex data field. Paste applies the typing rule to each character, so
 * pasted and typed data are spaced the same way; IsHexDataText checks only the finished form.
 */
#include "device/ClassInstanceHexText.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvix {

namespace {

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

std::optional<HexDataEdit> TypeHexDigit(const QString& text, int caret, QChar typed)
{
    if (!IsHexDigit(typed)) {
        return std::nullopt;
    }
    // An out-of-range caret is clamped to the text's ends.
    caret = std::clamp(caret, 0, int(text.size()));
    QString inserted(typed.toUpper());
    // Example: text "01", caret 2 and typed 'a' give " A" inserted, so the text becomes "01 A" and
    // the caret moves to 4.
    if (caret >= 2 && text[caret - 1] != u' ' && text[caret - 2] != u' ') {
        inserted.prepend(u' ');
    }
    return HexDataEdit{QString(text).insert(caret, inserted), caret + int(inserted.size())};
}

HexDataEdit PasteHexDigits(const QString& text, int caret, const QString& pasted)
{
    HexDataEdit edit{text, std::clamp(caret, 0, int(text.size()))};
    for (const QChar c : pasted) {
        // Rejected characters are skipped, and the caret advances past each accepted one.
        if (const std::optional<HexDataEdit> typed = TypeHexDigit(edit.text, edit.caret, c)) {
            edit = *typed;
        }
    }
    return edit;
}

bool IsHexDataText(const QString& text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9A-F]{2}( [0-9A-F]{2})*)?")));
    return form.match(text).hasMatch();
}

}  // namespace corvix
