#pragma once

#include <QByteArray>
#include <QString>

namespace corvix::platform {

// Names a driver shows (a bridge's product name, the port names of an installed EDS file) are
// bytes in the Windows ANSI code page 1252, the code page the device files are written in. Qt
// only decodes it when it was built with ICU, so drivers decode it themselves. Bytes the code page
// leaves undefined become the C1 control of the same number, as Windows does.
QString TextFromWindows1252(const QByteArray& bytes);
// The character one byte stands for.
char16_t Windows1252Character(unsigned char byte);

}  // namespace corvix::platform
