/*
 * Tests FindTools and RunTool on a temporary Tools folder filled with copies of prebuilt test tool
 * libraries and with files that are not libraries. The fixture points CORVIX_TEST_TOOL_LOG at
 * runs.txt in the same temporary folder, and each tool that runs adds a line there, as the
 * expected lines show; Runs reads those lines back. Each test places its files first, then calls
 * the host, then checks the log.
 */
#include "app/ToolHost.h"
#include "base/SharedLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace corvix {
namespace {

// Builds a Tools folder from the test tool libraries: the file names fix the order in which the
// host finds them (sorted by name, subfolders after the folder's own files).
class ToolHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The variable is set before any tool is loaded, so every run in this process writes to
        // this test's own log; TearDown removes it again so it cannot reach other tests.
        qputenv("CORVIX_TEST_TOOL_LOG", log().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("CORVIX_TEST_TOOL_LOG"); }

    void Place(const QString& variant, const QString& name)
    {
        // The built library name is the variant followed by the platform file mask without its
        // first character; e.g. if the mask were "*.so", "alpha" would give "alpha.so".
        const QString built = QStringLiteral(CORVIX_TEST_DRIVER_DIR "/../tools/") + variant +
                              SharedLibrary::fileMask().mid(1);
        const QString target = tools().filePath(name + SharedLibrary::fileMask().mid(1));
        // mkpath creates Tools and any subfolder, such as sub, before copying, because QFile::copy
        // does not create folders.
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(built, target)) << qPrintable(built);
    }
    void PlaceGarbage(const QString& name)
    {
        QFile file(tools().filePath(name + SharedLibrary::fileMask().mid(1)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has a library name but no library inside, so loading it fails and the host has
        // to skip it.
        file.write("not a library");
    }
    QDir tools() const { return QDir(folder.filePath(QStringLiteral("Tools"))); }
    QString log() const { return folder.filePath(QStringLiteral("runs.txt")); }
    QStringList Runs() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        // With no log file nothing has run, so the result is an empty list.
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
};

TEST_F(ToolHostTest, CaptionsOfToolsInFileOrderSkippingNonTools)
{
    Place(QStringLiteral("alpha"), QStringLiteral("1_alpha"));
    PlaceGarbage(QStringLiteral("2_broken"));
    Place(QStringLiteral("plain"), QStringLiteral("3_plain"));
    Place(QStringLiteral("beta"), QStringLiteral("4_beta"));
    Place(QStringLiteral("norun"), QStringLiteral("sub/0_norun"));

    // The four real libraries give three captions, in file order and with the subfolder last, so
    // one of them is passed over like the garbage file; the repeated caption is kept, not merged.
    EXPECT_EQ(FindTools(tools().path()),
              (QStringList{QStringLiteral("Node Setup"), QStringLiteral("Node Setup"),
                           QStringLiteral("Inspector")}));
}

TEST_F(ToolHostTest, EmptyOrMissingFolderHasNoTools)
{
    // Tried first while the folder does not exist, then again once it exists but is empty.
    EXPECT_TRUE(FindTools(tools().path()).isEmpty());
    QDir().mkpath(tools().path());
    EXPECT_TRUE(FindTools(tools().path()).isEmpty());
}

TEST_F(ToolHostTest, RunsEveryToolOfTheCaptionWithTheBinding)
{
    Place(QStringLiteral("alpha"), QStringLiteral("1_alpha"));
    Place(QStringLiteral("plain"), QStringLiteral("2_plain"));
    Place(QStringLiteral("beta"), QStringLiteral("3_beta"));
    Place(QStringLiteral("norun"), QStringLiteral("4_norun"));
    int module = 0;
    // Each tool logs the pointer in %p form, so the expected text is built the same way.
    const QString moduleText = QString::asprintf("%p", static_cast<void*>(&module));

    // The logged line holds the tool name, the 7, the pointer and then 63, the highest value in
    // the MAC ID field that the host accepts; the next test refuses 64.
    const ToolTarget target{true, 63, 7, &module};
    // RunTool returns the number of tools it ran: both Node Setup tools, in file order.
    EXPECT_EQ(RunTool(tools().path(), QStringLiteral("Node Setup"), target), 2);
    EXPECT_EQ(Runs(),
              (QStringList{QStringLiteral("alpha 7 ") + moduleText + QStringLiteral(" 63"),
                           QStringLiteral("beta 7 ") + moduleText + QStringLiteral(" 63")}));
    // A tool without Run, or an unknown caption, runs nothing.
    EXPECT_EQ(RunTool(tools().path(), QStringLiteral("Inspector"), target), 0);
    // Captions are compared case-sensitively, so a lowercase caption matches nothing.
    EXPECT_EQ(RunTool(tools().path(), QStringLiteral("node setup"), target), 0);
    // The log still holds only the two earlier lines.
    EXPECT_EQ(Runs().size(), 2);
}

TEST_F(ToolHostTest, NothingRunsOfflineOrWithoutASelectedNode)
{
    Place(QStringLiteral("alpha"), QStringLiteral("1_alpha"));
    const struct {
        const char* name;
        ToolTarget target;
    } cases[] = {
        {"offline", {false, 5, 7, nullptr}},
        {"no selection", {true, -1, 7, nullptr}},
        {"MAC ID out of range", {true, 64, 7, nullptr}},
    };
    // Being offline, having -1 for no selected node, or having 64, one past the top, each stops
    // RunTool before any tool runs, so the log file never appears.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunTool(tools().path(), QStringLiteral("Node Setup"), c.target), 0);
    }
    EXPECT_TRUE(Runs().isEmpty());
}

}  // namespace
}  // namespace corvix
