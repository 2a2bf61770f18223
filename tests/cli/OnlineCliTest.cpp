// "corvix online" as a user runs it, against the simulator running as its own program.
#include "CliRun.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using corvix::test::CliRun;
using corvix::test::RunCorvix;
using corvix::test::SimulatorProcess;

namespace {

// The arguments of each case follow "online". The expected text must appear on standard error, and
// standard output must stay empty. Exit 2 marks arguments refused before any driver is used. Only
// the cases that reach a driver whose port cannot open end with 1.
TEST(OnlineCli, ArgumentsAreCheckedBeforeAnythingIsSent)
{
    // The port path does not exist, so any command that passes the argument checks fails when the
    // driver opens it.
    const QStringList serial = {QStringLiteral("--driver"), QStringLiteral("SerialAdapterDriver"),
                                QStringLiteral("--settings"), QStringLiteral("/nonexistent,63,2")};
    const struct {
        QStringList arguments;
        int exitCode;
        const char* error;
    } cases[] = {
        {{}, 2, "online needs a COMMAND"},
        {{QStringLiteral("jump")}, 2, "Unknown online command"},
        {{QStringLiteral("browse")}, 2, "Give --network FILE.net"},
        {{QStringLiteral("--driver"), QStringLiteral("NoSuchDriver"), QStringLiteral("browse")},
         2,
         "No driver 'NoSuchDriver' found."},
        {serial + QStringList{QStringLiteral("request"), QStringLiteral("64"),
                              QStringLiteral("0x0E"), QStringLiteral("20 01 24 01")},
         2, "'64' is not a MAC ID"},
        {serial + QStringList{QStringLiteral("request"), QStringLiteral("1"),
                              QStringLiteral("0x0E"), QStringLiteral("20 01 zz")},
         2, "Invalid request path"},
        {serial + QStringList{QStringLiteral("request"), QStringLiteral("1"),
                              QStringLiteral("0x0E"), QStringLiteral("20 01 24 01"),
                              QStringLiteral("GG")},
         2, ""},
        {serial + QStringList{QStringLiteral("set-mac"), QStringLiteral("1")}, 2,
         "Wrong number of arguments"},
        {serial +
             QStringList{QStringLiteral("set-rate"), QStringLiteral("5"), QStringLiteral("300")},
         2, "'300' is not a data rate (125, 250 or 500)."},
        {serial +
             QStringList{QStringLiteral("set-rate"), QStringLiteral("64"), QStringLiteral("250")},
         2, "'64' is not a MAC ID"},
        {serial + QStringList{QStringLiteral("param"), QStringLiteral("read")}, 2,
         "Wrong arguments"},
        {serial + QStringList{QStringLiteral("--timeout"), QStringLiteral("0"),
                              QStringLiteral("browse")},
         2, "--timeout"},
        // A port that cannot be opened: the driver says so, and the command ends.
        {serial + QStringList{QStringLiteral("browse")}, 1, "The network did not come online."},
        // Short names: the start of a driver's file name, any letter case.
        {{QStringLiteral("--driver"), QStringLiteral("serial"), QStringLiteral("--settings"),
          QStringLiteral("/nonexistent,63,2"), QStringLiteral("browse")},
         1,
         "The network did not come online."},
        {{QStringLiteral("browse"), QStringLiteral("--driver"), QStringLiteral("SERIALADAPTER"),
          QStringLiteral("--settings"), QStringLiteral("/nonexistent,63,2")},
         1,
         "The network did not come online."},
        {{QStringLiteral("--driver"), QStringLiteral("Drivers"), QStringLiteral("browse")},
         2,
         "No driver 'Drivers' found."},
    };
    for (const auto& c : cases) {
        // "online" is put in front of each case's arguments.
        const CliRun run = RunCorvix(QStringList{QStringLiteral("online")} + c.arguments);
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.error))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The empty level asks for the help of "online" itself. Every other level puts the serial
    // options before the subcommand, then "--help". Each help must go to standard output with exit
    // 0 and contain the phrase "serial or gateway".
    for (const char* level : {"", "browse", "request", "param", "set-mac", "set-rate"}) {
        QStringList arguments = {QStringLiteral("online")};
        // The first character is zero only for the empty level, which takes no options.
        if (*level) arguments << serial << QString::fromLatin1(level);
        const CliRun run = RunCorvix(arguments + QStringList{QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0) << level;
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage:"))) << level;
        EXPECT_TRUE(run.out.contains(QStringLiteral("serial or gateway"))) << level;
    }
}

// One simulator runs for the whole test. The MAC ID change made by set-mac is therefore seen by
// the browse that follows it.
TEST(OnlineCli, BrowseRequestAndMacIdChangeOnTheSimulator)
{
    SimulatorProcess simulator;
    // An empty endpoint means the simulator did not start.
    ASSERT_FALSE(simulator.endpoint.isEmpty());
    const QStringList online = simulator.driverOptions();

    CliRun run =
        RunCorvix(online + QStringList{QStringLiteral("browse"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray records = QJsonDocument::fromJson(run.outBytes).array();
    // Browse gives one record for each of the 64 MAC IDs, present or not. The demo network has a
    // device at 5 and none at 6.
    ASSERT_EQ(records.size(), 64);
    EXPECT_TRUE(records[5].toObject()[QStringLiteral("present")].toBool());
    EXPECT_EQ(records[5].toObject()[QStringLiteral("vendorId")].toInt(), 1313);
    EXPECT_FALSE(records[6].toObject()[QStringLiteral("present")].toBool());

    run = RunCorvix(online + QStringList{QStringLiteral("request"), QStringLiteral("5"),
                                         QStringLiteral("0x0E"),
                                         QStringLiteral("20 01 24 01 30 01")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The reply service is the request's 0x0E with the 0x80 bit set, giving 0x8E. The data bytes
    // 21 05, read low byte first, are 0x0521, which is 1313: the vendor ID that browse showed.
    EXPECT_EQ(run.out, QStringLiteral("Transfer status: 1 (Success)\nReply service: 0x8E\n"
                                      "Data: 21 05\n"));

    run = RunCorvix(online + QStringList{QStringLiteral("request"), QStringLiteral("5"),
                                         QStringLiteral("0x0E"),
                                         QStringLiteral("20 01 24 01 30 63")});
    // Only the last path byte differs from the request above, and the simulator does not support
    // that attribute. The error reply is still printed on standard output, but the exit code is 1
    // and standard error starts with the reason.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Reply service: 0x94\nData: 14")));
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Attribute not supported")));

    // Moves the device from 9 to 20; the browse afterwards must show 9 empty and 20 present.
    run = RunCorvix(
        online + QStringList{QStringLiteral("set-mac"), QStringLiteral("9"), QStringLiteral("20")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = RunCorvix(online + QStringList{QStringLiteral("browse"), QStringLiteral("--json")});
    const QJsonArray after = QJsonDocument::fromJson(run.outBytes).array();
    ASSERT_EQ(after.size(), 64);
    EXPECT_FALSE(after[9].toObject()[QStringLiteral("present")].toBool());
    EXPECT_TRUE(after[20].toObject()[QStringLiteral("present")].toBool());
}

// The message says a new rate applies from the next power-up, yet the value read back changes at
// once. It reads 01 after 250 and 00 after 125.
TEST(OnlineCli, DataRateChangeOnTheSimulator)
{
    SimulatorProcess simulator;
    ASSERT_FALSE(simulator.endpoint.isEmpty());
    const QStringList online = simulator.driverOptions();
    // One fixed request whose single data byte follows the rate last written by set-rate.
    const QStringList readRate = {QStringLiteral("request"), QStringLiteral("5"),
                                  QStringLiteral("0x0E"), QStringLiteral("20 03 24 01 30 02")};

    CliRun run = RunCorvix(online + QStringList{QStringLiteral("set-rate"), QStringLiteral("5"),
                                                QStringLiteral("250")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("MAC ID 5 runs at 250 kbit/s from its next power-up.\n"));
    run = RunCorvix(online + readRate);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Data: 01\n"))) << run.out.toStdString();

    run = RunCorvix(online + QStringList{QStringLiteral("set-rate"), QStringLiteral("5"),
                                         QStringLiteral("125")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = RunCorvix(online + readRate);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Data: 00\n"))) << run.out.toStdString();
}

}  // namespace

namespace {

// Each refused case must exit 2 with its message. The run after them reads the node's parameters
// and writes the EDS file. With --install, it also puts that file into a library of its own
// folder.
TEST(OnlineCli, EdsGenerateWritesAndInstallsTheFileOfANode)
{
    SimulatorProcess simulator;
    ASSERT_FALSE(simulator.endpoint.isEmpty());
    const QStringList online = simulator.driverOptions();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drive.eds"));
    const QString library = dir.filePath(QStringLiteral("lib"));

    const struct {
        QStringList arguments;
        const char* error;
    } refused[] = {
        {{QStringLiteral("5")}, "-o FILE.eds"},
        {{QStringLiteral("64"), QStringLiteral("-o"), file}, "'64' is not a MAC ID"},
        {{QStringLiteral("5"), QStringLiteral("-o"), file, QStringLiteral("--poll"),
          QStringLiteral("4")},
         "--poll wants IN,OUT"},
        {{QStringLiteral("5"), QStringLiteral("-o"), file, QStringLiteral("--strobe"),
          QStringLiteral("9")},
         "--strobe wants IN with sizes of 0 to 8 bytes"},
    };
    for (const auto& c : refused) {
        const CliRun run =
            RunCorvix(online + QStringList{QStringLiteral("eds-generate")} + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.error))) << run.err.toStdString();
    }

    const CliRun run =
        RunCorvix(online + QStringList{QStringLiteral("eds-generate"), QStringLiteral("5"),
                                       QStringLiteral("-o"), file, QStringLiteral("--poll"),
                                       QStringLiteral("4,4"), QStringLiteral("--install"),
                                       QStringLiteral("--library"), library});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Progress goes to standard error and counts ten parameters for this node.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Reading parameter 10 of 10")));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The written file has CRLF line endings and starts with its File section.
    EXPECT_TRUE(text.startsWith("[ File ]\r\n"));
    EXPECT_TRUE(text.contains("PollInfo = 0x01,1,1;\r\n"));
    EXPECT_TRUE(text.contains("Group3 = \"Identification\", 1, 6;\r\n"));
    // --install puts the file in the library's eds folder under the key of the device at 5.
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/eds/1313_2_202_3.eds")));
}

}  // namespace
