/*
 * Builds and orders the lines of the library index. Each installed EDS file gives one line made of
 * its lowercased Windows-1252 path, product name and "Rev: major.minor". EdsFileKey joins four
 * identity values into the installed file's name. Sorting compares decoded text with
 * LibraryTextLess. Splitting accepts any line ending, and joining always writes CRLF.
 */
#include "library/LibraryIndex.h"

#include "base/Conversions.h"
#include "base/CorvixError.h"
#include "base/Windows1252.h"
#include "eds/EdsValueReaders.h"
#include "values/NumberText.h"

#include <algorithm>

namespace corvix {

int64_t ReadEdsInteger(const QByteArray& text, const QByteArray& key)
{
    // The key is searched across the whole text; conversion failures propagate to the caller,
    // which RebuildLibrary reports with the file name.
    const QByteArray value = ReadValue(text, key, 0, text.size());
    return TextToInt64(BinaryToDecimalText(QString::fromLatin1(value)));
}

QString EdsFileKey(const QByteArray& text)
{
    QStringList parts;
    // Example: VendCode 90, ProdType 12, ProdCode 3 and MajRev 1 give "90_12_3_1".
    for (const char* key : {"VendCode=", "ProdType=", "ProdCode=", "MajRev="}) {
        parts.append(QString::number(ReadEdsInteger(text, key)));
    }
    return parts.join(u'_');
}

QByteArray LibraryIndexLine(const QString& relativePath, const QByteArray& text)
{
    // "eds/Drive_A.eds" is written as "eds\drive_a.eds", whatever the case on disk.
    QByteArray path = EncodeWindows1252(QString(relativePath).replace(u'/', u'\\'));
    for (char& byte : path) {
        byte = char(LowerWindows1252(static_cast<unsigned char>(byte)));
    }
    const QByteArray name = ReadQuotedValue(text, "ProdName=", 0, text.size());
    const int64_t major = ReadEdsInteger(text, "MajRev=");
    const int64_t minor = ReadEdsInteger(text, "MinRev=");
    return path + ' ' + name + " Rev: " + QByteArray::number(major) + '.' +
           QByteArray::number(minor);
}

namespace {

int characterClass(QChar c)
{
    return c.isDigit() ? 1 : c.isLetter() ? 2 : 0;
}

}  // namespace

// A difference in character class decides first, then the lowercased character, then length.
// Example: "A-1" sorts before "A1", because '-' (class 0) precedes '1' (class 1).
bool LibraryTextLess(const QString& a, const QString& b)
{
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int classA = characterClass(a[i]);
        const int classB = characterClass(b[i]);
        if (classA != classB) {
            return classA < classB;
        }
        const char16_t lowerA = a[i].toLower().unicode();
        const char16_t lowerB = b[i].toLower().unicode();
        if (lowerA != lowerB) {
            return lowerA < lowerB;
        }
    }
    return a.size() < b.size();
}

void SortLibraryIndex(QByteArrayList& lines)
{
    std::vector<std::pair<QString, QByteArray>> keyed;
    keyed.reserve(size_t(lines.size()));
    for (const QByteArray& line : lines) {
        keyed.emplace_back(DecodeWindows1252(line), line);
    }
    // A stable sort keeps lines that compare equal, such as case variants, in their input order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return LibraryTextLess(a.first, b.first);
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        lines[qsizetype(i)] = keyed[i].second;
    }
}

QByteArrayList SplitTextLines(const QByteArray& bytes)
{
    QByteArrayList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            continue;
        }
        lines.append(bytes.mid(start, i - start));
        // A CR LF pair ends one line, and a lone CR or LF each end a line. So "a\r\n\nb" gives
        // "a", "", "b", and a final terminator adds no empty line.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < bytes.size()) {
        lines.append(bytes.mid(start));
    }
    return lines;
}

QByteArray JoinTextLines(const QByteArrayList& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

}  // namespace corvix
