// Line splitting and joining of network and device files, and their safe writing.
#include "base/CorvixError.h"
#include "network/DeviceLayout.h"
#include "network/FileLines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace corvix;

// SplitFileLines takes CR LF, LF or CR as one line end each, so LF followed by CR is two ends with
// an empty line between them. A last line needs no end, and the bytes are read as code page 1252.
TEST(FileLines, EveryLineEndIsAcceptedAndCodePageBytesSurvive)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lf", "a\nb\n", {"a", "b"}},
        {"cr", "a\rb\r", {"a", "b"}},
        {"mixed", "a\r\n\rb\nc", {"a", "", "b", "c"}},
        {"lf cr is two endings", "a\n\rb", {"a", "", "b"}},
        {"no final ending", "a\r\nb", {"a", "b"}},
        {"empty lines kept", "\r\n\r\n", {"", ""}},
        {"empty file", "", {}},
        {"code page 1252",
         "M\xFC"
         "ller \x80\r\n",
         {QStringLiteral(u"Müller €")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitFileLines(c.bytes), c.lines) << c.name;
    }
    // JoinFileLines writes code page 1252 with CR LF after every line, the last one included.
    EXPECT_EQ(JoinFileLines({QStringLiteral(u"Müller €"), "", "x"}),
              QByteArray("M\xFC"
                         "ller \x80\r\n\r\nx\r\n"));
}

// Marker lines match without regard to case but must match whole, so a leading or trailing blank
// fails.
TEST(FileLines, MarkersIgnoreCaseButNotBlanksAndNumbersAreStrict)
{
    EXPECT_TRUE(IsMarkerLine("$NETWORK END", "$NetWork End"));
    EXPECT_TRUE(IsMarkerLine("$network end", "$NetWork End"));
    EXPECT_FALSE(IsMarkerLine(" $NetWork End", "$NetWork End"));
    EXPECT_FALSE(IsMarkerLine("$NetWork End ", "$NetWork End"));

    const struct {
        QString line;
        std::optional<int> value;
    } numbers[] = {{"0", 0},
                   {"63", 63},
                   {"64", std::nullopt},
                   {"", std::nullopt},
                   {"-1", std::nullopt},
                   {"+1", std::nullopt},
                   {" 1", std::nullopt},
                   {"1a", std::nullopt},
                   {"99999999999", std::nullopt},
                   {"0x10", std::nullopt}};
    // ParseDecimalLine accepts plain digits up to the given maximum, here 63. Signs, blanks,
    // letters, hex, empty text and values beyond int all give nothing.
    for (const auto& n : numbers) {
        EXPECT_EQ(ParseDecimalLine(n.line, 63), n.value) << n.line.toStdString();
    }
}

TEST(FileLines, WriteReplacesAWholeFileOrLeavesTheOldOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("net.net");
    WriteLinesToFile(path, {"old"});
    // The second write replaces the whole content of the first.
    WriteLinesToFile(path, {"new", "lines"});
    EXPECT_EQ(ReadLinesFromFile(path), QStringList({"new", "lines"}));

    // The write fails part-way (the file size limit stops it after a few bytes): the old file
    // must stay as it was, and no temporary file may be left behind.
    const QStringList big(2000, QStringLiteral("a line of the new network file"));
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the process. With the signal ignored
    // the write fails instead, and WriteLinesToFile reports that as FileError.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 2000 lines of 30 characters plus CR LF come to 64000 bytes, far past the 1000-byte limit.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(WriteLinesToFile(path, big), FileError);
    // The old limit is restored right away, so later writes in the process are not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(ReadLinesFromFile(path), QStringList({"new", "lines"}));
    // Only net.net remains, so the failed write left no temporary file behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"net.net"}));

    // A name that cannot be created.
    EXPECT_THROW(WriteLinesToFile(folder.filePath("no/such/folder/x.net"), {"x"}), FileError);
    EXPECT_THROW(ReadLinesFromFile(folder.filePath("missing.net")), FileError);
}

TEST(FileLines, HugeFilesAreRefusedBeforeReading)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("huge.net"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(MaxLineFileSize + 1));  // sparse, costs no disk
    file.close();
    // A file one byte over MaxLineFileSize must be refused before it is read.
    EXPECT_THROW(ReadLinesFromFile(file.fileName()), FileError);
}

// Columns per row are (listWidth - 50) / columnWidth, at least 1. Rows start at x 75 and y 50,
// step columnWidth across and 150 down, and alternate direction. For seven devices with 350 and
// 100 there are 3 columns: 75, 175, 275, then back 275, 175, 75 at y 200, then 75 at y 350.
TEST(DeviceLayout, RowsSnakeLeftToRightThenRightToLeft)
{
    const struct {
        const char* name;
        int count, listWidth, columnWidth, columnsPerRow;
        QList<QPoint> positions;
    } cases[] = {
        {"three on one row", 3, 50 + 3 * 100, 100, 3, {{75, 50}, {175, 50}, {275, 50}}},
        {"seven in three rows",
         7,
         50 + 3 * 100,
         100,
         3,
         {{75, 50}, {175, 50}, {275, 50}, {275, 200}, {175, 200}, {75, 200}, {75, 350}}},
        {"second pair starts left to right again",
         5,
         50 + 2 * 10,
         10,
         2,
         {{75, 50}, {85, 50}, {85, 200}, {75, 200}, {75, 350}}},
        {"narrower than one column still gives one", 2, 10, 100, 1, {{75, 50}, {75, 200}}},
        {"no font width", 2, 500, 0, 1, {{75, 50}, {75, 200}}},
        {"no devices", 0, 500, 100, 4, {}},
    };
    for (const auto& c : cases) {
        const DeviceLayout layout = ArrangeDevices(c.count, c.listWidth, c.columnWidth);
        EXPECT_EQ(layout.columnsPerRow, c.columnsPerRow) << c.name;
        EXPECT_EQ(layout.positions, c.positions) << c.name;
    }
}
