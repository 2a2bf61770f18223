// "corvix online --network FILE.net": the driver entry as network files write it, and the
// options of "online" on either side of the sub-command.
#include "CliRun.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using corvix::test::CliRun;
using corvix::test::RunCorvix;
using corvix::test::SimulatorProcess;

namespace {

// The serial driver at the place where the build puts it. The cases below also name it by shorter
// or moved paths.
const QString BuiltDriver = QStringLiteral(CORVIX_BIN_DIR "/Drivers/SerialAdapterDriver.so");

// A network file with no devices whose driver section names driverEntry and the simulator's port.
QString WriteNetworkFile(const QTemporaryDir& folder, const QString& driverEntry,
                         const QString& terminal)
{
    // The name is always plant.net, so each call overwrites the file from the previous call.
    const QString path = folder.filePath(QStringLiteral("plant.net"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString& line :
         {QStringLiteral("$Network Begin"), QStringLiteral("plant.net"),
          QStringLiteral("$Driver Begin"), driverEntry, terminal + QStringLiteral(",63,2"),
          QStringLiteral("$Driver End"), QStringLiteral("$Network End")}) {
        // Each line is written as Latin-1 followed by CRLF. The terminal line gets the same
        // ",63,2" suffix that the other tests' settings use.
        file.write(line.toLatin1() + "\r\n");
    }
    return path;
}

// A driver entry is found by its file name in the built Drivers folder, even when its folder part
// points elsewhere. It is also found relative to the network file's own folder. Only a name found
// in neither place fails, with exit 1 and a message naming the entry.
TEST(OnlineNetworkFileCli, DriverEntryIsFoundInTheDriversFolderOrBesideTheFile)
{
    SimulatorProcess simulator;
    ASSERT_FALSE(simulator.endpoint.isEmpty());
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("lib")));
    // The copy's name matches no file in the Drivers folder, so only the network file's folder can
    // supply it.
    ASSERT_TRUE(QFile::copy(BuiltDriver, folder.filePath(QStringLiteral("lib/Copied.so"))));
    const struct {
        QString driverEntry;
        int exitCode;
        const char* error;
    } cases[] = {
        {BuiltDriver, 0, ""},
        {QStringLiteral("SerialAdapterDriver.so"), 0, ""},
        {QStringLiteral("Drivers/SerialAdapterDriver.so"), 0, ""},
        {QStringLiteral("/moved/away/Drivers/SerialAdapterDriver.so"), 0, ""},
        {QStringLiteral("lib/Copied.so"), 0, ""},
        {QStringLiteral("lib/Missing.so"), 1, "No driver 'lib/Missing.so' found"},
    };
    // Each case rewrites plant.net and sends one identity request. "--timeout 3000" bounds the
    // wait.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driverEntry.toStdString());
        const QString network = WriteNetworkFile(folder, c.driverEntry, simulator.endpoint);
        const CliRun run = RunCorvix({QStringLiteral("online"), QStringLiteral("--network"),
                                      network, QStringLiteral("--timeout"), QStringLiteral("3000"),
                                      QStringLiteral("request"), QStringLiteral("5"),
                                      QStringLiteral("0x0E"), QStringLiteral("20 01 24 01 30 01")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.error))) << run.err.toStdString();
    }
}

// "--network" and "--timeout" are taken before or after the subcommand, and between its arguments.
// No run may report an unknown option.
TEST(OnlineNetworkFileCli, OptionsMayStandAfterTheSubCommand)
{
    SimulatorProcess simulator;
    ASSERT_FALSE(simulator.endpoint.isEmpty());
    QTemporaryDir folder;
    const QString network = WriteNetworkFile(folder, BuiltDriver, simulator.endpoint);
    // The option in its NAME=VALUE form.
    const QString timeout = QStringLiteral("--timeout=3000");
    const QString net = QStringLiteral("--network");
    const QString request = QStringLiteral("request");
    const QStringList identity = {QStringLiteral("5"), QStringLiteral("0x0E"),
                                  QStringLiteral("20 01 24 01 30 01")};
    const struct {
        QStringList arguments;
        int exitCode;
        const char* output;
    } cases[] = {
        {QStringList{net, network, QStringLiteral("browse")}, 0, " 5: vendor 1313"},
        {QStringList{QStringLiteral("browse"), net, network}, 0, " 5: vendor 1313"},
        {QStringList{timeout, QStringLiteral("browse"), QStringLiteral("--json"), net, network}, 0,
         "\"vendorId\": 1313"},
        {QStringList{request} + identity + QStringList{net, network, timeout}, 0, "Data: 21 05"},
        {QStringList{request, net, network} + identity, 0, "Data: 21 05"},
        // The file names no device: reaching that check shows the option was taken.
        {QStringList{QStringLiteral("param"), QStringLiteral("read"), timeout, network,
                     QStringLiteral("5")},
         1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun run = RunCorvix(QStringList{QStringLiteral("online")} + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(c.output))) << run.out.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Unknown option"))) << run.err.toStdString();
    }
}

}  // namespace
