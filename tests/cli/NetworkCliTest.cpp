// The network and device commands on our example EDS files, run as a user runs them.
#include "eds/EdsNormaliser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The outcome of one run of the corvix program: its exit code and its standard output and error
// decoded as UTF-8. An exit code of -1 marks a run that hit the time limit.
struct CliResult {
    int exitCode;
    QString out;
    QString err;
};

// Fixture that gives each test its own temporary folder, with a library of two EDS files and the
// path of a network file. Each test creates that file itself with "network new".
class NetworkCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library in stored form: normalised files named by their keys.
        QDir(folder.path()).mkpath(QStringLiteral("lib/eds"));
        // Each source EDS file is written under the name its key gives, in the same form that
        // "network add --key" takes.
        const struct {
            const char* file;
            const char* key;
        } files[] = {{"example_io_block.eds", "1313_7_101_1"},
                     {"Velmora_DNS100_Scanner.eds", "1313_12_100_1"}};
        for (const auto& f : files) {
            QFile in(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(f.file));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QFile out(folder.filePath(QStringLiteral("lib/eds/") + QLatin1String(f.key) +
                                      QStringLiteral(".eds")));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // The text is normalised before it is written, so the library holds the stored form
            // rather than the source bytes.
            out.write(corvix::NormaliseEdsText(in.readAll()));
        }
        // Only the path is set here; no file exists at it until a test runs "network new".
        net = folder.filePath(QStringLiteral("plant.net"));
    }

    // Runs the built program and waits at most 30 seconds. "--library" is appended after the
    // caller's arguments, so every command reads this fixture's library. On timeout the process is
    // killed and the result carries -1 and a message instead of any output.
    CliResult corvix(QStringList arguments)
    {
        arguments << QStringLiteral("--library") << folder.filePath(QStringLiteral("lib"));
        QProcess process;
        process.start(QStringLiteral(CORVIX_BIN_DIR "/corvix"), arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            return {-1, {}, QStringLiteral("corvix did not finish")};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Reads a whole file. A failed open is recorded as a test failure, but the empty read is still
    // returned, so the comparison that uses it fails as well.
    QByteArray bytes(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Removed with all its contents when the fixture is destroyed.
    QTemporaryDir folder;
    QString net;
};

}  // namespace

// The steps run in order and each must exit with 0. The final "show --json" then checks the end
// state: the device at 30 was removed, 12 was moved to 13, and 14 was filled from the exported
// file.
TEST_F(NetworkCli, BuildEditShowAndMoveDeviceDataThroughDevFiles)
{
    const QString dev = folder.filePath(QStringLiteral("block.dev"));
    // The key 1_2_3_4 is not in the library, yet adding it must still succeed; the last step
    // removes that device. The export is taken from 12 before the move, so the .dev file holds MAC
    // ID 12, the name "Belt" and parameter 1 set to 1.
    const QStringList steps[] = {
        {"network", "new", net},
        {"network", "add", net, "--mac", "12", "--key", "1313_7_101_1", "--name", "Belt"},
        {"network", "add", net, "--mac", "0", "--key", "1313_12_100_1"},
        {"network", "add", net, "--mac", "30", "--key", "1_2_3_4"},
        {"network", "set", net, "--mac", "12", "--param", "1", "1"},
        {"network", "rename", net, "--mac", "0", "Main scanner"},
        {"device", "export", net, "--mac", "12", "-o", dev},
        {"network", "move", net, "--mac", "12", "--to", "13"},
        {"network", "add", net, "--mac", "14", "--key", "1313_7_101_1"},
        {"device", "import", net, "--mac", "14", dev},
        {"network", "remove", net, "--mac", "30"},
    };
    for (const QStringList& step : steps) {
        const CliResult run = corvix(step);
        // The assertion stops at the first failing step and reports its command line together with
        // its standard error.
        ASSERT_EQ(run.exitCode, 0) << step.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    const CliResult show = corvix({"network", "show", net, "--json"});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    // Output that is not JSON gives a null document and so an empty object, which then fails the
    // size check below.
    const QJsonObject json = QJsonDocument::fromJson(show.out.toUtf8()).object();
    const QJsonArray devices = json["devices"].toArray();
    // MAC IDs 0, 13 and 14 remain, and the indexes below read them in that order.
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0]["name"].toString(), "Main scanner");
    // Only the device built from the scanner's EDS file carries a "scanner" entry.
    EXPECT_TRUE(devices[0].toObject().contains("scanner"));
    EXPECT_EQ(devices[1]["macId"].toInt(), 13);
    EXPECT_EQ(devices[1]["name"].toString(), "Belt");
    // The imported device took the exported name and values.
    EXPECT_EQ(devices[2]["name"].toString(), "Belt");
    // The whole parameter arrays are compared, so the value written to parameter 1 at 12 must have
    // travelled through the .dev file into 14.
    EXPECT_EQ(devices[2]["parameters"], devices[1]["parameters"]);

    // Exporting again gives the same file but for the MAC ID line.
    const QString again = folder.filePath(QStringLiteral("again.dev"));
    ASSERT_EQ(corvix({"device", "export", net, "--mac", "14", "-o", again}).exitCode, 0);
    // The .dev file has CRLF line endings and puts the MAC ID on a line of its own. Replacing that
    // one line, 12 with 14, must reproduce the second export byte for byte.
    EXPECT_EQ(bytes(again), bytes(dev).replace("\r\n12\r\n", "\r\n14\r\n"));
    const CliResult text = corvix({"network", "show", net});
    // The plain-text form prints the product name taken from the EDS file.
    EXPECT_TRUE(text.out.contains("Example IO-88 Block")) << text.out.toStdString();
}

// Each case must fail with its listed exit code and print a message on standard error. As the
// table sets them, 1 is for requests the command refuses against the network's contents. 2 is for
// a MAC ID of 64, an unknown subcommand and an export without -o.
TEST_F(NetworkCli, BadInputFailsWithAReason)
{
    ASSERT_EQ(corvix({"network", "new", net}).exitCode, 0);
    QFile other(folder.filePath(QStringLiteral("other.dev")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // A file with the .dev begin and end markers whose contents the import must refuse.
    other.write("$Device Begin\r\n1\r\n9\r\n9\r\n9\r\n9\r\nx\r\n0\r\n$Device End\r\n");
    other.close();
    // MAC ID 1 is taken before the cases run. This makes the second case a duplicate add, and
    // gives the rename, set and move cases an existing device to act on.
    ASSERT_EQ(corvix({"network", "add", net, "--mac", "1", "--key", "1313_7_101_1"}).exitCode, 0);
    const struct {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"network", "show", folder.filePath("missing.net")}, 1},
        {{"network", "add", net, "--mac", "1", "--key", "1313_7_101_1"}, 1},
        {{"network", "add", net, "--mac", "2", "--key", "not-a-key"}, 1},
        {{"network", "add", net, "--mac", "64", "--key", "1313_7_101_1"}, 2},
        {{"network", "remove", net, "--mac", "5"}, 1},
        {{"network", "rename", net, "--mac", "1", "$Device End"}, 1},
        {{"network", "set", net, "--mac", "1", "--param", "999", "1"}, 1},
        {{"network", "move", net, "--mac", "1", "--to", "1"}, 1},
        {{"network", "frobnicate", net}, 2},
        {{"device", "import", net, "--mac", "1", other.fileName()}, 1},
        {{"device", "import", net, "--mac", "1", net}, 1},
        {{"device", "export", net, "--mac", "1"}, 2},
    };
    // All cases share one network file and run in order.
    for (const auto& c : cases) {
        const CliResult run = corvix(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << c.arguments.join(' ').toStdString();
    }
}

// Mirrors the diff tool. It prints nothing and exits 0 for equal files, and prints one line per
// difference with exit 1. When it cannot compare at all, it exits 2.
TEST_F(NetworkCli, DiffAnswersLikeDiff)
{
    const QString other = folder.filePath(QStringLiteral("other.net"));
    // Both files are built by the same commands, so they must compare equal.
    for (const QString& file : {net, other}) {
        ASSERT_EQ(corvix({"network", "new", file}).exitCode, 0);
        ASSERT_EQ(corvix({"network", "add", file, "--mac", "12", "--key", "1313_7_101_1"}).exitCode,
                  0);
    }
    const CliResult same = corvix({"network", "diff", net, other});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.isEmpty()) << same.out.toStdString();

    // Parameter 2 is set by its value text rather than by a number.
    ASSERT_EQ(corvix({"network", "set", other, "--mac", "12", "--param", "2", "Hold last state"})
                  .exitCode,
              0);
    ASSERT_EQ(corvix({"network", "add", other, "--mac", "0", "--key", "1313_12_100_1"}).exitCode,
              0);
    const CliResult plain = corvix({"network", "diff", net, other});
    EXPECT_EQ(plain.exitCode, 1) << plain.err.toStdString();
    // Trimming drops the final newline, so the split gives exactly one entry per difference.
    const QStringList lines = plain.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << plain.out.toStdString();
    // Only the part up to the arrow is checked; the text after it is whatever the second file
    // holds for the extra device.
    EXPECT_TRUE(lines[0].startsWith("MAC  0  Extra device  Device: Not present  ->  "))
        << lines[0].toStdString();
    // The MAC ID is padded to two places ("MAC  0", "MAC 12"), and lines come in order of MAC ID.
    EXPECT_EQ(lines[1], "MAC 12  Parameter  2: Output fault action: Clear  ->  Hold last state");

    const CliResult json = corvix({"network", "diff", net, other, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2) << json.out.toStdString();
    // In JSON the row for MAC 12 is second, like the text line. "a" holds the first file's value
    // and "b" the second file's.
    EXPECT_EQ(rows[1].toObject(), (QJsonObject{{"node", 12},
                                               {"kind", "parameter"},
                                               {"item", "2: Output fault action"},
                                               {"a", "Clear"},
                                               {"b", "Hold last state"}}));
    EXPECT_EQ(rows[0]["kind"].toString(), "extra");

    QFile garbage(folder.filePath(QStringLiteral("garbage.net")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a network\r\n");
    garbage.close();
    // None of these is a difference but a failure to compare, so each must exit 2. They cover a
    // missing file, a file that is not a network, a single file and an unknown option.
    const QStringList troubles[] = {
        {"network", "diff", net, folder.filePath("missing.net")},
        {"network", "diff", garbage.fileName(), net},
        {"network", "diff", net},
        {"network", "diff", net, other, "--bogus"},
    };
    for (const QStringList& arguments : troubles) {
        const CliResult run = corvix(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << arguments.join(' ').toStdString();
    }
    // The help text of "network" lists the usage of diff.
    EXPECT_TRUE(corvix({"network", "--help"}).out.contains("diff A.net B.net"));
}
