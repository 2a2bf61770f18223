/*
 * Tests of the library index Library.inf: RebuildLibrary writing one line per installed EDS file,
 * a failed rebuild leaving the previous index in place, splitting index text into lines, and
 * RemoveLibraryDevice deleting a node's files. The tests that use the LibraryTest fixture install
 * their files into a temporary library first and then inspect the files in that folder.
 */
#include "LibraryTestSupport.h"
#include "base/CorvixError.h"
#include "library/LibraryIndex.h"

#include <QFileInfo>

namespace corvix::test {

namespace {

using RebuildTest = LibraryTest;

TEST_F(RebuildTest, WritesOneSortedLinePerFileWithCrLf)
{
    // Both files have vendor 10, type 12, major 1 and minor 3, and differ only in code and name,
    // so they are stored as 10_12_3_1 and 10_12_1_1.
    for (const auto& [code, name] :
         {std::pair<QByteArray, QByteArray>{"3", "zeta"}, {"1", "Alpha"}}) {
        ASSERT_TRUE(
            library->InstallEdsFile(source("d.eds", MiniEds("10", "12", code, "1", "3", name))));
    }
    // The major "0x02" is stored as 2, and minor "0" makes the description "Rev: 2.0".
    ASSERT_TRUE(library->InstallEdsFile(source("e.eds", MiniEds("1", "7", "2", "0x02", "0"))));
    // A file copied in by hand keeps its name; the index holds it in lower case.
    QDir(libraryFile("eds")).mkdir("Sub");
    // The copy sits in a sub-folder with upper-case letters, so the last expected line shows that
    // the folder and file names are also lower-cased.
    QFile::copy(libraryFile("eds/1_7_2_2.eds"), libraryFile("eds/Sub/Hand.EDS"));

    int rebuilt = 0;
    // The counter shows that one RebuildLibrary call emits LibraryRebuilt exactly once.
    QObject::connect(library.get(), &TFieldbusLibAbstract::LibraryRebuilt, [&] { ++rebuilt; });
    library->RebuildLibrary();
    EXPECT_EQ(rebuilt, 1);
    // Each line is the backslash path, a space, the product name and "Rev: major.minor", ending in
    // CRLF. eds\1_7 comes before eds\10_12 even though '0' sorts before '_' byte by byte.
    EXPECT_EQ(read(libraryFile("Library.inf")),
              "eds\\1_7_2_2.eds Test Device Rev: 2.0\r\n"
              "eds\\10_12_1_1.eds Alpha Rev: 1.3\r\n"
              "eds\\10_12_3_1.eds zeta Rev: 1.3\r\n"
              "eds\\sub\\hand.eds Test Device Rev: 2.0\r\n");
}

TEST_F(RebuildTest, ABadRevisionStopsTheRebuildAndKeepsTheOldIndex)
{
    ASSERT_TRUE(library->InstallEdsFile(source("d.eds", MiniEds("1", "7", "2", "1"))));
    library->RebuildLibrary();
    const QByteArray before = read(libraryFile("Library.inf"));
    // Written directly rather than installed, so the invalid MinRev is only found when the rebuild
    // reads the folder.
    QFile broken(libraryFile("eds/1_7_3_1.eds"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("ProdName=\"x\";\r\nMajRev=1;\r\nMinRev=one;\r\n");
    broken.close();
    try {
        library->RebuildLibrary();
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
        // The message puts the library-relative path, with forward slashes, in front of the
        // conversion error.
        EXPECT_EQ(error.message(), "eds/1_7_3_1.eds: 'one' is not a valid integer value");
    }
    // The old index must be unchanged byte for byte, so the failed rebuild cannot have partly
    // written it.
    EXPECT_EQ(read(libraryFile("Library.inf")), before);
}

TEST(LibraryIndexLines, SplitLikeTheIndexFilesAreRead)
{
    // CRLF, LF and a lone CR each end a line.
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (QByteArrayList{"a", "b", "c", "d"}));
    // A final terminator adds no empty line, but an empty line between two terminators is kept.
    EXPECT_EQ(SplitTextLines("a\r\n\r\n"), (QByteArrayList{"a", ""}));
    EXPECT_TRUE(SplitTextLines("").isEmpty());
}

using RemoveTest = LibraryTest;

TEST_F(RemoveTest, DeletesFileAndIconOfTheNodeAndNothingOutsideTheLibrary)
{
    source("d.ico", "icon");
    ASSERT_TRUE(library->InstallEdsFile(source("d.eds", MiniEds("1", "7", "2", "1"))));
    const QString outside = source("x.eds", "keep");

    EXPECT_FALSE(library->RemoveLibraryDevice({"eds\\..\\..\\src\\x.", "ICONS\\Profile7.ICO"}));
    EXPECT_FALSE(library->RemoveLibraryDevice({"Library.", ""}));
    EXPECT_TRUE(QFileInfo::exists(outside));

    // Removing the key deletes the .eds and the .ico beside it. The second call returns false
    // because nothing is left to delete.
    EXPECT_TRUE(library->RemoveLibraryDevice({"eds\\1_7_2_1.", "ICONS\\Profile7.ICO"}));
    EXPECT_FALSE(QFileInfo::exists(libraryFile("eds/1_7_2_1.eds")));
    EXPECT_FALSE(QFileInfo::exists(libraryFile("eds/1_7_2_1.ico")));
    EXPECT_FALSE(library->RemoveLibraryDevice({"eds\\1_7_2_1.", "ICONS\\Profile7.ICO"}));
}

}  // namespace

}  // namespace corvix::test
