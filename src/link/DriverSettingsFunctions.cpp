/*
 * Lets a driver keep settings in the program's registry-backed store. Names and string values are
 * decoded from Windows-1252 on the way in and encoded on the way out. Booleans travel as int32 0
 * or 1.
 */
#include "link/DriverSettingsFunctions.h"

#include "base/Registry.h"
#include "base/Windows1252.h"

#include <algorithm>
#include <cstring>

namespace corvix {

namespace {

// A null name or value is passed on as an empty string.
QString Text(const char* text)
{
    return text ? DecodeWindows1252(QByteArray(text)) : QString();
}

}  // namespace

int32_t DriverReadInteger(const char* name, int32_t defaultValue)
{
    return ReadRegInteger(Text(name), defaultValue);
}

void DriverWriteInteger(const char* name, int32_t value)
{
    WriteRegInteger(Text(name), value);
}

int32_t DriverReadBool(const char* name)
{
    return ReadRegBool(Text(name)) ? 1 : 0;
}

void DriverWriteBool(const char* name, int32_t value)
{
    // Any nonzero value counts as true.
    WriteRegBool(Text(name), value != 0);
}

int32_t DriverReadString(const char* name, char* result, uint32_t resultSize)
{
    if (!RegValueExists(Text(name))) {
        // -1 tells a missing value apart from an empty one, which returns 0.
        return -1;
    }
    QString value;
    ReadRegString(Text(name), value);
    const QByteArray bytes = EncodeWindows1252(value);
    // Never past the caller's buffer: the text is cut to fit, the full length is returned.
    if (result && resultSize > 0) {
        // Example: a 10-byte value with resultSize 4 copies 3 bytes plus the NUL and returns 10. A
        // return of resultSize or more shows the text was cut.
        const uint32_t copied = std::min<uint32_t>(uint32_t(bytes.size()), resultSize - 1);
        std::memcpy(result, bytes.constData(), copied);
        result[copied] = '\0';
    }
    return int32_t(bytes.size());
}

void DriverWriteString(const char* name, const char* value)
{
    WriteRegString(Text(name), Text(value));
}

}  // namespace corvix
