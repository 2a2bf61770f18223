// The drivers cannot link the program's libraries, so their platform library keeps its own
// decoding of device names and its own idea of where the device library lives. Both must agree
// with the program's, or a driver shows other names or looks in another folder than the program.
#include <gtest/gtest.h>

#include "base/Windows1252.h"
#include "library/LibraryFolder.h"
#include "platform/LibraryLocation.h"
#include "platform/Windows1252Text.h"

namespace {

TEST(DriverPlatform, DecodesEveryByteAsTheProgramDoes)
{
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte.append(char(byte));
    EXPECT_EQ(corvix::platform::TextFromWindows1252(everyByte),
              corvix::DecodeWindows1252(everyByte));
}

TEST(DriverPlatform, FindsTheLibraryFolderTheProgramUses)
{
    const QByteArray saved = qgetenv("CORVIX_LIBRARY_PATH");
    for (const char* configured : {"/tmp/corvix lib", "/tmp/corvix lib/", "C:\\Corvix\\lib", ""}) {
        qputenv("CORVIX_LIBRARY_PATH", configured);
        EXPECT_EQ(corvix::platform::ProgramLibraryFolder(), corvix::DefaultLibraryPath())
            << configured;
    }
    qputenv("CORVIX_LIBRARY_PATH", saved);
}

}  // namespace
