// "corvix adr" on a network file: what show tells, what set changes and keeps in the file, and
// what it refuses without touching the file.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using corvix::test::CliRun;
using corvix::test::RunCorvix;

namespace {

// The DNS200 scanner (4096 bytes of ADR memory) at 0, the drive at 5 and, at 1, the DNS100
// scanner with its ADR switched off in its EDS file.
class AdrCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is saved so TearDown can restore it; every corvix child inherits the
        // variable, so all runs in the test share the test's own library.
        oldLibrary = qgetenv("CORVIX_LIBRARY_PATH");
        qputenv("CORVIX_LIBRARY_PATH", folder.filePath(QStringLiteral("lib")).toLocal8Bit());
        QStringList install = {QStringLiteral("library"), QStringLiteral("install")};
        for (const char* file : {"Velmora_DNS200_Scanner.eds", "example_ac_drive.eds"}) {
            install.append(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(file));
        }
        QFile shipped(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/Velmora_DNS100_Scanner.eds"));
        QFile withoutAdr(folder.filePath(QStringLiteral("Velmora_DNS100_Scanner.eds")));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly) && withoutAdr.open(QIODevice::WriteOnly));
        // A copy of the DNS100 file with its ADR size set to 0 is installed instead of the shipped
        // file, which gives the scanner at MAC ID 1 no ADR.
        withoutAdr.write(shipped.readAll().replace("ADR = 4096;", "ADR = 0;"));
        withoutAdr.close();
        install.append(withoutAdr.fileName());
        ASSERT_EQ(RunCorvix(install).exitCode, 0);
        net = folder.filePath(QStringLiteral("plant.net"));
        ASSERT_EQ(RunCorvix({QStringLiteral("network"), QStringLiteral("new"), net}).exitCode, 0);
        // Adds the devices in the order 0, 5, 1; each key selects one of the installed EDS files.
        for (const auto& [mac, key] :
             {std::pair{"0", "1313_12_200_2"}, {"5", "1313_2_202_3"}, {"1", "1313_12_100_1"}}) {
            const CliRun run = RunCorvix({QStringLiteral("network"), QStringLiteral("add"), net,
                                          QStringLiteral("--mac"), QLatin1String(mac),
                                          QStringLiteral("--key"), QLatin1String(key)});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
    }
    void TearDown() override { qputenv("CORVIX_LIBRARY_PATH", oldLibrary); }

    // Every call names the network file and the scanner through --mac, 0 by default; options such
    // as --node name the device whose settings change.
    CliRun adr(const QString& action, const QStringList& options = {}, const char* mac = "0") const
    {
        return RunCorvix(QStringList{QStringLiteral("adr"), action, net, QStringLiteral("--mac"),
                                     QLatin1String(mac)} +
                         options);
    }
    QJsonObject show() const
    {
        const CliRun run = adr(QStringLiteral("show"), {QStringLiteral("--json")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The raw stdout bytes are parsed; if the run fails, the result is an empty object and the
        // field checks that follow fail.
        return QJsonDocument::fromJson(run.outBytes).object();
    }
    QByteArray fileBytes() const
    {
        QFile file(net);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir folder;
    QByteArray oldLibrary;
    QString net;
};

TEST_F(AdrCli, LoadTurnOnShowAndKeepInTheFile)
{
    // One call loads the drive's settings into the scanner at 0 and turns both kinds of recovery
    // on.
    const QStringList set = {QStringLiteral("--node"),
                             QStringLiteral("5"),
                             QStringLiteral("--load-device-settings"),
                             QStringLiteral("--config-recovery"),
                             QStringLiteral("on"),
                             QStringLiteral("--address-recovery"),
                             QStringLiteral("on")};
    const CliRun run = adr(QStringLiteral("set"), set);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QJsonObject scanner = show();
    EXPECT_EQ(scanner["spaceTotal"].toInt(), 4096);
    // Both sizes are reported as estimates, which the text form marks with "est".
    EXPECT_TRUE(scanner["totalIsEstimate"].toBool());
    EXPECT_TRUE(scanner["usedIsEstimate"].toBool());
    const QJsonArray nodes = scanner["nodes"].toArray();
    ASSERT_EQ(nodes.size(), 1);
    const QJsonObject drive = nodes[0].toObject();
    EXPECT_EQ(drive["mac"].toInt(), 5);
    EXPECT_TRUE(drive["configurationRecovery"].toBool());
    EXPECT_TRUE(drive["addressRecovery"].toBool());
    EXPECT_GT(drive["records"].toInt(), 0);
    // With only one node in ADR, all the space used is that node's bytes.
    EXPECT_EQ(scanner["spaceUsed"].toInt(), drive["bytes"].toInt());

    const CliRun text = adr(QStringLiteral("show"));
    EXPECT_TRUE(text.out.contains(
        QStringLiteral("ADR space: total 4096 est, used %1 est").arg(drive["bytes"].toInt())))
        << text.out.toStdString();
    EXPECT_TRUE(
        text.out.contains(QStringLiteral("  ADR Both  bytes %1").arg(drive["bytes"].toInt())))
        << text.out.toStdString();

    // Turning configuration recovery off takes node 5 out of ADR entirely, so no space is used and
    // no node is listed.
    ASSERT_EQ(
        adr(QStringLiteral("set"), {QStringLiteral("--node"), QStringLiteral("5"),
                                    QStringLiteral("--config-recovery"), QStringLiteral("off")})
            .exitCode,
        0);
    const QJsonObject off = show();
    EXPECT_EQ(off["spaceUsed"].toInt(), 0);
    EXPECT_TRUE(off["nodes"].toArray().isEmpty());
}

TEST_F(AdrCli, RefusalsLeaveTheFileAlone)
{
    // Read once; every refused call must leave the file byte-for-byte as it was.
    const QByteArray before = fileBytes();
    struct Case {
        QStringList options;
        const char* mac;
        int exitCode;
        const char* error;
    } const cases[] = {
        {{"--node", "5", "--config-recovery", "on"}, "0", 1, "MAC ID 5 has no ADR settings"},
        {{"--node", "5", "--load-device-settings", "--address-recovery", "on"},
         "0",
         1,
         "Address recovery of MAC ID 5 needs configuration recovery."},
        {{"--node", "7", "--load-device-settings"}, "0", 1, "No device at MAC ID 7."},
        {{"--node", "5", "--config-recovery", "yes"}, "0", 2, "--config-recovery takes on or off."},
        {{"--node", "5"}, "0", 2, "set needs --load-device-settings"},
        {{"--config-recovery", "off"}, "0", 2, "set needs --node"},
        {{"--node", "5", "--load-device-settings"}, "1", 1, "The scanner at MAC ID 1 has no ADR."},
    };
    // Exit 1 marks a request refused for this network and 2 a bad command line; e.g. "yes" for
    // --config-recovery is a usage error, while turning recovery on without loading settings is a
    // refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const CliRun run = adr(QStringLiteral("set"), c.options, c.mac);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only part of the message is matched, so the wording around it may change.
        EXPECT_TRUE(run.err.contains(QLatin1String(c.error))) << run.err.toStdString();
        EXPECT_EQ(fileBytes(), before);
    }
}

}  // namespace
