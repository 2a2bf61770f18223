// "corvix scanner" on network files and "corvix online scanner" against the simulator.
#include "CliRun.h"
#include "SimulatorProcess.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"
#include "scanner/DevScannerCfg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

using corvix::test::CliRun;
using corvix::test::RunCorvix;
using corvix::test::SimulatorProcess;

namespace {

// The exact text the add command prints when the inhibit time exceeds the heartbeat; a case below
// expects it on standard error.
const QString InhibitWarning = QStringLiteral(
    "Inhibit time value is not allowed to be greater than Heart beat time value, do you want to "
    "change this before exiting? ");
// The exact text the add command prints when the heartbeat is below three times the ack time. With
// heartbeat 250 and ack 100, 250 is below 300, so that case is refused.
const QString AckWarning = QStringLiteral(
    "Heart beat time value must be at least three times larger than Acktime , do you want to "
    "change this before exiting? ");

// A network file like the simulator's demo network: the scanner at 0 with an empty scan list,
// the drive at 5, the I/O block at 7 and the sensor at 9. Every command, the online ones too,
// finds the EDS files in a library of the test's own.
class ScannerCli : public ::testing::Test {
protected:
    // CORVIX_LIBRARY_PATH points at the test's own folder before anything runs. Because of that,
    // "library install" and every later command, which pass no --library, use that library. The
    // four EDS files are installed, a network is created, and the four demo devices are added in
    // order.
    void SetUp() override
    {
        // The previous value is kept so TearDown can put it back for the other tests in the same
        // process.
        oldLibrary = qgetenv("CORVIX_LIBRARY_PATH");
        qputenv("CORVIX_LIBRARY_PATH", folder.filePath(QStringLiteral("lib")).toLocal8Bit());
        QStringList install = {QStringLiteral("library"), QStringLiteral("install")};
        for (const char* file : {"Velmora_DNS100_Scanner.eds", "example_ac_drive.eds",
                                 "example_io_block.eds", "example_sensor_no_params.eds"}) {
            install.append(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(file));
        }
        ASSERT_EQ(RunCorvix(install).exitCode, 0);
        net = folder.filePath(QStringLiteral("plant.net"));
        ASSERT_EQ(RunCorvix({QStringLiteral("network"), QStringLiteral("new"), net}).exitCode, 0);
        const struct {
            const char* mac;
            // Keys of the four devices; 0 gets the scanner's EDS file.
            const char* key;
        } devices[] = {{"0", "1313_12_100_1"},
                       {"5", "1313_2_202_3"},
                       {"7", "1313_7_101_1"},
                       {"9", "1313_6_305_1"}};
        for (const auto& d : devices) {
            const CliRun run = RunCorvix({QStringLiteral("network"), QStringLiteral("add"), net,
                                          QStringLiteral("--mac"), QLatin1String(d.mac),
                                          QStringLiteral("--key"), QLatin1String(d.key)});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
    }
    void TearDown() override { qputenv("CORVIX_LIBRARY_PATH", oldLibrary); }

    // "corvix scanner ACTION FILE --mac 0 ..." on the given file.
    static CliRun scanner(const QString& action, const QString& file,
                          const QStringList& options = {})
    {
        // The scanner sits at MAC ID 0 in this network, so every call names it. The caller's
        // options follow.
        return RunCorvix(QStringList{QStringLiteral("scanner"), action, file,
                                     QStringLiteral("--mac"), QStringLiteral("0")} +
                         options);
    }

    // The scanner of the file as "show --json" prints it.
    static QJsonObject show(const QString& file)
    {
        // A failed show counts as a test failure. Output that is not JSON then yields an empty
        // object.
        const CliRun run = scanner(QStringLiteral("show"), file, {QStringLiteral("--json")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.outBytes).object();
    }

    // MAC IDs of the scan list, in the order show prints them.
    static QList<int> scanListMacs(const QJsonObject& scanner)
    {
        QList<int> macs;
        for (const QJsonValue& entry : scanner[QStringLiteral("scanList")].toArray()) {
            macs.append(entry[QStringLiteral("mac")].toInt());
        }
        return macs;
    }

    // Raw bytes of plant.net, used to prove that a command left the file untouched.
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

// Each case is refused with its exit code and message. The file must then still hold the bytes it
// had once node 5 was in the scan list.
TEST_F(ScannerCli, RefusalsLeaveTheFileAlone)
{
    ASSERT_EQ(scanner(QStringLiteral("add"), net, {QStringLiteral("--node"), QStringLiteral("5")})
                  .exitCode,
              0);
    const QByteArray before = fileBytes();
    // Builds an add of node 9 to the scanner at 0, plus extra options. Node 9 is not yet in the
    // scan list, so only the options can cause the refusal.
    const auto add = [](QStringList options) {
        return QStringList{QStringLiteral("add"), QStringLiteral("--mac"), QStringLiteral("0"),
                           QStringLiteral("--node"), QStringLiteral("9")} +
               options;
    };
    const struct {
        QStringList arguments;  // the network file goes second
        int exitCode;
        QString error;
    } cases[] = {
        {{QStringLiteral("move")}, 2, QStringLiteral("scanner needs an ACTION")},
        {{QStringLiteral("show")}, 2, QStringLiteral("--mac needs a MAC ID")},
        {{QStringLiteral("show"), QStringLiteral("--mac"), QStringLiteral("5")},
         1,
         QStringLiteral("The device at MAC ID 5 is no scanner.")},
        {{QStringLiteral("show"), QStringLiteral("--mac"), QStringLiteral("20")},
         1,
         QStringLiteral("No device at MAC ID 20.")},
        {{QStringLiteral("add"), QStringLiteral("--mac"), QStringLiteral("0")},
         2,
         QStringLiteral("--node needs a MAC ID")},
        {{QStringLiteral("add"), QStringLiteral("--mac"), QStringLiteral("0"),
          QStringLiteral("--node"), QStringLiteral("12")},
         1,
         QStringLiteral("No device at MAC ID 12.")},
        {{QStringLiteral("add"), QStringLiteral("--mac"), QStringLiteral("0"),
          QStringLiteral("--node"), QStringLiteral("5")},
         1,
         QStringLiteral("MAC ID 5 is in the scan list already")},
        {add({QStringLiteral("--poll"), QStringLiteral("1")}), 2, QStringLiteral("--poll takes")},
        {add({QStringLiteral("--strobe"), QStringLiteral("1,x")}), 2,
         QStringLiteral("--strobe takes")},
        {add({QStringLiteral("--cos"), QStringLiteral("1,1"), QStringLiteral("--cyclic"),
              QStringLiteral("1,1")}),
         2, QStringLiteral("exclude each other")},
        {add({QStringLiteral("--keys"), QStringLiteral("VX")}), 2,
         QStringLiteral("--keys takes the letters V, T and C.")},
        {add({QStringLiteral("--poll-rate"), QStringLiteral("often")}), 2,
         QStringLiteral("--poll-rate takes every or background.")},
        {add({QStringLiteral("--poll"), QStringLiteral("256,0")}), 1,
         QStringLiteral("Polled Rx (bytes) takes 0 to 255.")},
        {add({QStringLiteral("--strobe"), QStringLiteral("9")}), 1,
         QStringLiteral("Bit Strobed Rx (bytes) takes 0 to 8.")},
        {add({QStringLiteral("--cos"), QStringLiteral("1,1"), QStringLiteral("--heartbeat"),
              QStringLiteral("47")}),
         1, QStringLiteral("Heart Beat Rate(ms) takes 48 to 32000.")},
        {add({QStringLiteral("--cos"), QStringLiteral("1,1"), QStringLiteral("--heartbeat"),
              QStringLiteral("250"), QStringLiteral("--inhibit"), QStringLiteral("300")}),
         1, InhibitWarning},
        {add({QStringLiteral("--cyclic"), QStringLiteral("1,1"), QStringLiteral("--heartbeat"),
              QStringLiteral("250"), QStringLiteral("--ack"), QStringLiteral("100")}),
         1, AckWarning},
        {{QStringLiteral("remove"), QStringLiteral("--mac"), QStringLiteral("0"),
          QStringLiteral("--node"), QStringLiteral("9")},
         1,
         QStringLiteral("MAC ID 9 is not in the scan list of the scanner at MAC ID 0.")},
        {{QStringLiteral("settings"), QStringLiteral("--mac"), QStringLiteral("0")},
         2,
         QStringLiteral("settings needs --isd, --bpr, --epr or --retries.")},
        {{QStringLiteral("settings"), QStringLiteral("--mac"), QStringLiteral("0"),
          QStringLiteral("--bpr"), QStringLiteral("10001")},
         2,
         QStringLiteral("--bpr takes 0 to 10000.")},
        {{QStringLiteral("settings"), QStringLiteral("--mac"), QStringLiteral("0"),
          QStringLiteral("--isd"), QStringLiteral("1"), QStringLiteral("--retries"),
          QStringLiteral("256")},
         2,
         QStringLiteral("--retries takes 0 to 255.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // The file path goes in after the action, at index 2, the place "scanner ACTION FILE"
        // expects.
        QStringList arguments = QStringList{QStringLiteral("scanner")} + c.arguments;
        arguments.insert(2, net);
        const CliRun run = RunCorvix(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
        // Checked after every case, so no refusal may write even part of a change.
        EXPECT_EQ(fileBytes(), before);
    }
}

// Adds three nodes with different options, changes the scanner's settings, and compares the whole
// JSON from show. This also fixes the defaults taken for options that were not given.
TEST_F(ScannerCli, AddSettingsShowRemove)
{
    // Node 7's values pass both warnings. Its inhibit of 10 is below the heartbeat of 300, and 300
    // is exactly three times the ack of 100.
    const QStringList steps[] = {
        {QStringLiteral("add"), QStringLiteral("--node"), QStringLiteral("5"),
         QStringLiteral("--poll"), QStringLiteral("4,4"), QStringLiteral("--poll-rate"),
         QStringLiteral("background"), QStringLiteral("--keys"), QStringLiteral("vc")},
        {QStringLiteral("add"), QStringLiteral("--node"), QStringLiteral("7"),
         QStringLiteral("--cos"), QStringLiteral("1,1"), QStringLiteral("--heartbeat"),
         QStringLiteral("300"), QStringLiteral("--ack"), QStringLiteral("100"),
         QStringLiteral("--inhibit"), QStringLiteral("10"), QStringLiteral("--inactive")},
        // The sensor's EDS file: a bit-strobed connection with one input byte.
        {QStringLiteral("add"), QStringLiteral("--node"), QStringLiteral("9"),
         QStringLiteral("--no-automap")},
        {QStringLiteral("settings"), QStringLiteral("--isd"), QStringLiteral("20"),
         QStringLiteral("--bpr"), QStringLiteral("3"), QStringLiteral("--epr"),
         QStringLiteral("100"), QStringLiteral("--retries"), QStringLiteral("5")},
    };
    for (const QStringList& step : steps) {
        const CliRun run = scanner(step.first(), net, step.mid(1));
        ASSERT_EQ(run.exitCode, 0) << step.join(u' ').toStdString() << run.err.toStdString();
    }
    // "--keys vc" is taken in lower case. It keeps the vendor ID and product code and leaves the
    // product type 0. Nodes given no --heartbeat, --ack or --inhibit get 250, 16 and 1. --inactive
    // shows as active false and --no-automap as mapped false.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "mac": 0, "interscanDelay": 20, "backgroundPollRatio": 3, "expectedPacketRate": 100,
        "transmitRetries": 5, "scanList": [
        {"mac": 5, "active": true,
         "keys": {"vendorId": 1313, "productType": 0, "productCode": 202},
         "connections": {"poll": {"rxSize": 4, "txSize": 4, "rate": "background"}},
         "heartbeat": 250, "ack": 16, "inhibit": 1, "sharedInputs": false, "mapped": true},
        {"mac": 7, "active": false,
         "keys": {"vendorId": 1313, "productType": 7, "productCode": 101},
         "connections": {"changeOfState": {"rxSize": 1, "txSize": 1}},
         "heartbeat": 300, "ack": 100, "inhibit": 10, "sharedInputs": false, "mapped": true},
        {"mac": 9, "active": true,
         "keys": {"vendorId": 1313, "productType": 6, "productCode": 305},
         "connections": {"strobe": {"rxSize": 1, "txBit": 0}},
         "heartbeat": 250, "ack": 16, "inhibit": 1, "sharedInputs": false, "mapped": false}]})")
                                     .object();
    EXPECT_EQ(show(net), expected);

    ASSERT_EQ(
        scanner(QStringLiteral("remove"), net, {QStringLiteral("--node"), QStringLiteral("7")})
            .exitCode,
        0);
    // Removing 7 keeps the remaining entries in their order.
    EXPECT_EQ(scanListMacs(show(net)), (QList<int>{5, 9}));
    const CliRun text = scanner(QStringLiteral("show"), net);
    EXPECT_TRUE(text.out.contains(QStringLiteral("Interscan delay: 20 ms")))
        << text.out.toStdString();
    // Fields of a scan-list line are separated by two spaces, and the MAC ID is padded to two
    // places.
    EXPECT_TRUE(text.out.contains(
        QStringLiteral("MAC  5  active  keys 1313/0/202  poll Rx 4 Tx 4 (background)  heartbeat "
                       "250 ack 16 inhibit 1  mapped")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("strobe Rx 1 Tx bit 0")))
        << text.out.toStdString();
}

// Node 5 is added unmapped and node 7 automapped, so the first map lists only the I/O block's
// input and output. Automapping 5 word-aligned then adds the drive's two rows.
TEST_F(ScannerCli, MapAutomapUnmap)
{
    // Records a failed run without stopping the test and hands the result on.
    const auto run = [](const CliRun& r) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r;
    };
    run(scanner(QStringLiteral("add"), net, {"--node", "5", "--poll", "4,4", "--no-automap"}));
    run(scanner(QStringLiteral("add"), net, {"--node", "7", "--poll", "1,1"}));
    const auto mapRows = [&] {
        const CliRun r = run(scanner(QStringLiteral("map"), net, {"--json"}));
        return QJsonDocument::fromJson(r.outBytes).array();
    };
    QJsonArray rows = mapRows();
    ASSERT_EQ(rows.size(), 2) << "the I/O block in and out; the drive is not mapped";
    // The 32 bits fill bytes 0 to 3, so the first free place is byte 4, bit 0.
    EXPECT_EQ(rows[0][QStringLiteral("byteBit")].toString(), QStringLiteral("4.0"))
        << "after the scanner's 32 read-only bits";

    run(scanner(QStringLiteral("automap"), net, {"--node", "5", "--align", "word"}));
    rows = mapRows();
    ASSERT_EQ(rows.size(), 4);
    QSet<int> mapped;
    for (const QJsonValue& row : rows) {
        mapped.insert(row[QStringLiteral("mac")].toInt());
        if (row[QStringLiteral("mac")].toInt() == 5) {
            // The I/O block's one byte takes byte 4, leaving 5 as the next free byte. Word
            // alignment moves the drive to 6, the next even byte.
            EXPECT_EQ(row[QStringLiteral("byteBit")].toString(), QStringLiteral("6.0"))
                << "word aligned after the I/O block's byte";
            // 32 bits are the 4 bytes of the drive's poll connection.
            EXPECT_EQ(row[QStringLiteral("bitLength")].toInt(), 32);
        }
    }
    // The map agrees with what "show" says is mapped.
    for (const QJsonValue& entry : show(net)[QStringLiteral("scanList")].toArray()) {
        if (entry[QStringLiteral("mapped")].toBool()) {
            EXPECT_TRUE(mapped.contains(entry[QStringLiteral("mac")].toInt()));
        }
    }

    const CliRun csv = run(scanner(QStringLiteral("map"), net, {"--csv"}));
    EXPECT_TRUE(csv.out.startsWith(QStringLiteral("MAC ID,Device,Message,Direction,Table,")));
    // CSV lines end in CRLF: the header plus input and output rows for nodes 5 and 7.
    EXPECT_EQ(csv.out.count(QStringLiteral("\r\n")), 5) << "header and four rows";

    // Unmapping the drive's poll connection drops its two rows again.
    run(scanner(QStringLiteral("unmap"), net, {"--node", "5", "--type", "poll"}));
    EXPECT_EQ(mapRows().size(), 2);

    // A bad connection type, a missing --type and an unknown alignment exit 2. Automapping node 9,
    // which is not in this scan list, exits 1.
    const struct {
        QStringList options;
        QString action;
        int exitCode;
    } refusals[] = {
        {{"--node", "5", "--type", "bogus"}, "unmap", 2},
        {{"--node", "5"}, "unmap", 2},
        {{"--node", "5", "--align", "nibble"}, "automap", 2},
        {{"--node", "9"}, "automap", 1},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(scanner(refusal.action, net, refusal.options).exitCode, refusal.exitCode)
            << refusal.options.join(u' ').toStdString();
    }
}

// For each driver the same round trip runs. Upload the scanner into plant.net, add node 9 offline,
// download, then upload into a copy taken before the first upload. The copy must then show what
// plant.net shows. Each driver has its own simulator, so both rounds start from the demo scan
// list.
TEST_F(ScannerCli, UploadAddDownloadUploadThroughEachDriver)
{
    SimulatorProcess serial;
    // A second simulator that also serves EtherNet/IP on local port 0, which lets the system
    // choose a free port.
    SimulatorProcess gateway({QStringLiteral("--enip"), QStringLiteral("127.0.0.1:0")});
    ASSERT_FALSE(serial.endpoint.isEmpty());
    ASSERT_FALSE(gateway.endpoint.isEmpty());
    const struct {
        const char* name;
        QStringList online;
    } drivers[] = {
        {"serial", serial.driverOptions()},
        {"gateway",
         {QStringLiteral("online"), QStringLiteral("--driver"), QStringLiteral("GatewayDriver"),
          QStringLiteral("--settings"),
          QStringLiteral("EtherNet/IP,127.0.0.1,%1,02 00,1000")
              .arg(gateway.endpoint.section(u':', 1, 1)),
          QStringLiteral("--timeout"), QStringLiteral("3000")}},
    };
    const QString copy = folder.filePath(QStringLiteral("copy.net"));
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.name);
        const auto online = [&d](const QString& action, const QString& file) {
            return RunCorvix(d.online + QStringList{QStringLiteral("scanner"), action, file,
                                                    QStringLiteral("--mac"), QStringLiteral("0")});
        };
        // copy.net is rebuilt from plant.net with its empty scan list, so anything the later
        // upload shows must come from the scanner.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(net, copy));

        CliRun run = online(QStringLiteral("upload"), net);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The demo scanner holds nodes 5 and 7.
        EXPECT_EQ(scanListMacs(show(net)), (QList<int>{5, 7}));

        ASSERT_EQ(scanner(QStringLiteral("add"), net,
                          {QStringLiteral("--node"), QStringLiteral("9"), QStringLiteral("--poll"),
                           QStringLiteral("1,0")})
                      .exitCode,
                  0);
        run = online(QStringLiteral("download"), net);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = online(QStringLiteral("upload"), copy);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Node 9 comes back from the scanner, which proves the download wrote it.
        EXPECT_EQ(scanListMacs(show(copy)), (QList<int>{5, 7, 9}));
        EXPECT_EQ(show(copy), show(net));
        ASSERT_EQ(
            scanner(QStringLiteral("remove"), net, {QStringLiteral("--node"), QStringLiteral("9")})
                .exitCode,
            0);
    }
}

TEST_F(ScannerCli, QuickConnectUploadDownloadAndASilentScanner)
{
    SimulatorProcess serial;
    ASSERT_FALSE(serial.endpoint.isEmpty());
    // Quick Connect settings are kept in two places. One is a flag in each device; the other is a
    // per-node list in the scanner. Upload reads both into the file, and download writes the
    // file's values back.
    const auto quickConnect = [&serial](const QString& action, const QString& file) {
        return RunCorvix(serial.driverOptions() + QStringList{QStringLiteral("quickconnect"),
                                                              action, file,
                                                              QStringLiteral("--json")});
    };
    const auto settings = [](const CliRun& run) {
        return QJsonDocument::fromJson(run.outBytes).object();
    };
    // Expected JSON entry for one device's Quick Connect state.
    const auto device = [](int mac, bool supported, bool enabled) {
        return QJsonObject{{QStringLiteral("mac"), mac},
                           {QStringLiteral("supported"), supported},
                           {QStringLiteral("enabled"), enabled}};
    };
    // Expected scanners array: only the scanner at 0, with the MAC IDs it flags.
    const auto scanners = [](const QJsonArray& flagged) {
        return QJsonArray{
            QJsonObject{{QStringLiteral("mac"), 0}, {QStringLiteral("quickConnect"), flagged}}};
    };

    // As the simulator's demo network has them; the file keeps them.
    CliRun run = quickConnect(QStringLiteral("upload"), net);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Of the four devices only the drive at 5 supports Quick Connect and has it on, and the
    // scanner flags only 5.
    EXPECT_EQ(settings(run)[QStringLiteral("devices")],
              (QJsonArray{device(0, false, false), device(5, true, true), device(7, false, false),
                          device(9, false, false)}));
    EXPECT_EQ(settings(run)[QStringLiteral("scanners")], scanners({5}));
    {
        // The file is edited through the library's own classes and saved, so the download sends
        // these two changes.
        corvix::TDeviceNetWork stored;
        ASSERT_TRUE(stored.LoadFromFile(net));
        EXPECT_TRUE(stored.DeviceAt(5)->QuickConnectEnabled);
        EXPECT_TRUE(stored.DeviceAt(0)->ScannerConfig->QuickConnectInScanner[5]);
        // Off in the drive, on in the scanner for the I/O block.
        stored.DeviceAt(5)->QuickConnectEnabled = false;
        stored.DeviceAt(0)->ScannerConfig->QuickConnectInScanner[7] = true;
        corvix::WriteLinesToFile(net, stored.SaveToLines());
    }
    run = quickConnect(QStringLiteral("download"), net);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString copy = folder.filePath(QStringLiteral("copy.net"));
    ASSERT_TRUE(QFile::copy(net, copy));
    run = quickConnect(QStringLiteral("upload"), copy);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Index 1 is MAC 5 in the device order shown above. It stays supported but is now off.
    EXPECT_EQ(settings(run)[QStringLiteral("devices")].toArray()[1], device(5, true, false));
    EXPECT_EQ(settings(run)[QStringLiteral("scanners")], scanners({5, 7}));

    // A scanner that stops answering: the message, and exit code 1.
    serial.process.write("drop 0 on\n");
    // Waits until the simulator answers the drop command, so the next run starts with the scanner
    // silent.
    ASSERT_TRUE(serial.process.waitForReadyRead(10000));
    run = quickConnect(QStringLiteral("download"), net);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Unknown Download Error!")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    // An unknown quickconnect action exits 2.
    run = quickConnect(QStringLiteral("sideways"), net);
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(ScannerCli, AdrDownloadUploadAndARunningScanner)
{
    SimulatorProcess serial;
    ASSERT_FALSE(serial.endpoint.isEmpty());
    // Runs "adr ACTION FILE" for the scanner at 0 with JSON output.
    const auto online = [&serial](const QString& action, const QString& file) {
        return RunCorvix(serial.driverOptions() +
                         QStringList{QStringLiteral("adr"), action, file, QStringLiteral("--mac"),
                                     QStringLiteral("0"), QStringLiteral("--json")});
    };
    // Finds a node's entry by MAC ID and returns an empty object when it is absent. The records
    // check on the download rules out comparing two empty objects.
    const auto node = [](const CliRun& run, int mac) {
        for (const QJsonValue& n : QJsonDocument::fromJson(run.outBytes)["nodes"].toArray()) {
            if (n["mac"].toInt() == mac) {
                return n.toObject();
            }
        }
        return QJsonObject();
    };
    const QString copy = folder.filePath(QStringLiteral("copy.net"));
    // The copy is taken before "adr set", so its ADR data can only come from the upload.
    ASSERT_TRUE(QFile::copy(net, copy));
    CliRun run = RunCorvix({QStringLiteral("adr"), QStringLiteral("set"), net,
                            QStringLiteral("--mac"), QStringLiteral("0"), QStringLiteral("--node"),
                            QStringLiteral("5"), QStringLiteral("--load-device-settings"),
                            QStringLiteral("--config-recovery"), QStringLiteral("on"),
                            QStringLiteral("--address-recovery"), QStringLiteral("on")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    run = online(QStringLiteral("download"), net);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject downloaded = node(run, 5);
    // The download must have sent at least one record for node 5.
    EXPECT_GT(downloaded["records"].toInt(), 0);
    run = online(QStringLiteral("upload"), copy);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(node(run, 5), downloaded);
    EXPECT_TRUE(node(run, 5)["addressRecovery"].toBool());
    {
        corvix::TDeviceNetWork stored;
        ASSERT_TRUE(stored.LoadFromFile(copy));
        // The uploaded file stores the record count as node 5's parameter count.
        EXPECT_EQ(stored.DeviceAt(0)->ScannerConfig->AdrData.Nodes[5].ParameterCount,
                  downloaded["records"].toInt());
    }

    // A scanner in run mode is not written to, and the user is told why.
    serial.process.write("mode 0 run\n");
    // Waits for the simulator's answer, so the scanner is in run mode before the download.
    ASSERT_TRUE(serial.process.waitForReadyRead(10000));
    run = online(QStringLiteral("download"), net);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Scanner in Run Mode, switch to Idle mode!")))
        << run.err.toStdString();
    // An unknown adr action exits 2.
    EXPECT_EQ(online(QStringLiteral("sideways"), net).exitCode, 2);
}

TEST_F(ScannerCli, NetworkUploadFillsTheFileAndDownloadWritesItBack)
{
    SimulatorProcess serial;
    ASSERT_FALSE(serial.endpoint.isEmpty());
    const auto network = [&serial](const QString& action, const QString& file) {
        return RunCorvix(serial.driverOptions() +
                         QStringList{QStringLiteral("network"), action, file});
    };

    // Everything the simulator's demo network holds lands in the file.
    CliRun run = network(QStringLiteral("upload"), net);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Four devices are uploaded: 0, 5, 7 and 9.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Uploaded 4 devices"))) << run.out.toStdString();
    EXPECT_EQ(scanListMacs(show(net)), (QList<int>{5, 7}));
    {
        corvix::TDeviceNetWork stored;
        ASSERT_TRUE(stored.LoadFromFile(net));
        EXPECT_TRUE(stored.DeviceAt(5)->QuickConnectEnabled);
        EXPECT_TRUE(stored.DeviceAt(0)->ScannerConfig->QuickConnectInScanner[5]);
        // The I/O block is switched on for Quick Connect in the scanner.
        stored.DeviceAt(0)->ScannerConfig->QuickConnectInScanner[7] = true;
        corvix::WriteLinesToFile(net, stored.SaveToLines());
    }
    run = network(QStringLiteral("download"), net);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString copy = folder.filePath(QStringLiteral("copy.net"));
    ASSERT_TRUE(QFile::copy(net, copy));
    ASSERT_EQ(network(QStringLiteral("upload"), copy).exitCode, 0);
    corvix::TDeviceNetWork uploaded;
    ASSERT_TRUE(uploaded.LoadFromFile(copy));
    // The flag set in the file survives download and upload.
    EXPECT_TRUE(uploaded.DeviceAt(0)->ScannerConfig->QuickConnectInScanner[7]);

    // A node that stops answering: the message, exit code 1, and the file is left as it was.
    serial.process.write("drop 5 on\n");
    // Waits for the simulator's answer, so node 5 is silent before the upload.
    ASSERT_TRUE(serial.process.waitForReadyRead(10000));
    // The bytes of copy.net are kept to prove that the failed upload writes nothing.
    QFile before(copy);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();
    run = network(QStringLiteral("upload"), copy);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("The requested module was not available on the network")))
        << run.err.toStdString();
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), saved);

    // An unknown network action exits 2.
    EXPECT_EQ(network(QStringLiteral("sideways"), net).exitCode, 2);
}

// After an upload and a download the file and the network are equal. Once one parameter, one
// scan-list entry and one ADR switch changed on the wire, those three are exactly what the
// compare lists, and the file stays as it is.
TEST_F(ScannerCli, NetworkCompareListsExactlyWhatDiffers)
{
    SimulatorProcess serial;
    ASSERT_FALSE(serial.endpoint.isEmpty());
    const auto network = [&serial](const QStringList& arguments) {
        return RunCorvix(serial.driverOptions() + QStringList{QStringLiteral("network")} +
                         arguments);
    };
    ASSERT_EQ(network({"upload", net}).exitCode, 0);
    // After an upload and then a download, the network matches the file, so compare prints nothing
    // and exits 0.
    ASSERT_EQ(network({"download", net}).exitCode, 0);
    CliRun run = network({"compare", net});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    // The nodes get another speed reference, lose the I/O block from the scan list and the
    // drive's address recovery, through a second file.
    const QString changed = folder.filePath(QStringLiteral("changed.net"));
    // The changes are made in a second file and downloaded from it. The network then differs from
    // plant.net while plant.net itself is untouched.
    ASSERT_TRUE(QFile::copy(net, changed));
    ASSERT_EQ(
        RunCorvix({"network", "set", changed, "--mac", "5", "--param", "5", "1234.5"}).exitCode, 0);
    ASSERT_EQ(scanner(QStringLiteral("remove"), changed, {"--node", "7"}).exitCode, 0);
    ASSERT_EQ(
        RunCorvix({"adr", "set", changed, "--mac", "0", "--node", "5", "--address-recovery", "off"})
            .exitCode,
        0);
    ASSERT_EQ(network({"download", changed}).exitCode, 0);

    const QByteArray before = fileBytes();
    run = network({"compare", net, "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    QStringList rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(run.outBytes).array()) {
        rows.append(QStringLiteral("%1 %2").arg(row["node"].toInt()).arg(row["kind"].toString()));
    }
    // Exactly the three changes are listed, in this order: the scanner's scan list and ADR rows,
    // then the drive's parameter.
    EXPECT_EQ(rows, QStringList({"0 scanlist", "0 adr", "5 parameter"})) << run.out.toStdString();
    // compare only reads the network and leaves the file as it was.
    EXPECT_EQ(fileBytes(), before);

    // A missing file is a failure to compare and exits 2.
    EXPECT_EQ(network({"compare", folder.filePath(QStringLiteral("missing.net"))}).exitCode, 2);
}

// The demo scanner idles in program mode and reports the I/O block at 7 as stopped
// communicating, as its description says.
TEST(ScannerStatusCli, PrintsTheModeAndTheFaultedNodes)
{
    SimulatorProcess serial;
    ASSERT_FALSE(serial.endpoint.isEmpty());
    const auto status = [&serial](const QStringList& options) {
        return RunCorvix(serial.driverOptions() +
                         QStringList{QStringLiteral("scanner"), QStringLiteral("status")} +
                         options);
    };
    CliRun run = status({QStringLiteral("--mac"), QStringLiteral("0")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The text form is a mode line, then one line per faulted node: MAC ID, a tab, the text, and
    // the code in parentheses.
    EXPECT_EQ(run.out, QStringLiteral("Scanner Status : Programming Mode\n"
                                      "7\tDevice stopped communicating. (72)\n"));

    run = status({QStringLiteral("--mac"), QStringLiteral("0"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(run.outBytes).object();
    EXPECT_EQ(json["mode"].toString(), QStringLiteral("Programming Mode"));
    const QJsonArray faulted = json["faulted"].toArray();
    ASSERT_EQ(faulted.size(), 1);
    EXPECT_EQ(faulted[0].toObject()["mac"].toInt(), 7);
    EXPECT_EQ(faulted[0].toObject()["code"].toInt(), 72);
    EXPECT_EQ(faulted[0].toObject()["text"].toString(),
              QStringLiteral("Device stopped communicating."));

    // Nobody at 40: the read ends at its time limit with the message.
    run = status({QStringLiteral("--mac"), QStringLiteral("40")});
    // With no device at 40 the read waits out its time limit, then exits 1 with the message.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("The requested module was not available on the network")))
        << run.err.toStdString();
    // Without --mac the command exits 2.
    EXPECT_EQ(status({}).exitCode, 2);
}

TEST_F(ScannerCli, CheckPrintsTheTimingAndTheFindingsAndExitsOnErrors)
{
    // Nodes 5 and 9 are added with default options, and check then runs on this scan list.
    for (const char* node : {"5", "9"}) {
        ASSERT_EQ(
            scanner(QStringLiteral("add"), net, {QStringLiteral("--node"), QLatin1String(node)})
                .exitCode,
            0);
    }
    const auto check = [&](const QStringList& options) {
        return scanner(QStringLiteral("check"), net,
                       QStringList{QStringLiteral("--json")} + options);
    };
    // At 250 kbit/s the default settings give no findings and exit 0.
    const CliRun clean = check({QStringLiteral("--rate"), QStringLiteral("250")});
    ASSERT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(clean.outBytes).object();
    EXPECT_EQ(json[QStringLiteral("rate_kbit")].toInt(), 250);
    EXPECT_TRUE(json[QStringLiteral("findings")].toArray().isEmpty());
    // The sensor at 9 is strobed with one byte: the strobe request, then its answer.
    const QJsonArray connections = json[QStringLiteral("connections")].toArray();
    ASSERT_EQ(connections.size(), 3);
    const QJsonObject strobe = connections[1].toObject();
    EXPECT_EQ(strobe[QStringLiteral("connection")].toString(), QStringLiteral("strobe"));
    EXPECT_EQ(strobe[QStringLiteral("node")].toInt(), 9);
    EXPECT_EQ(strobe[QStringLiteral("frames")].toInt(), 1);
    EXPECT_EQ(strobe[QStringLiteral("bits_best")].toInt(), 55);
    // Bit counts turn into times at 4 µs per bit, which is 250 kbit/s. So 55 bits take 220 µs and
    // 65 bits take 260 µs.
    EXPECT_EQ(strobe[QStringLiteral("bits_worst")].toInt(), 65);
    EXPECT_EQ(strobe[QStringLiteral("time_us_best")].toDouble(), 220);
    EXPECT_EQ(strobe[QStringLiteral("time_us_worst")].toDouble(), 260);
    for (const char* figure :
         {"scan_ms_best", "scan_ms_worst", "load_percent_best", "load_percent_worst"}) {
        // The scan and load figures depend on the other connections too, so only their being above
        // zero is checked.
        EXPECT_GT(json[QLatin1String(figure)].toDouble(), 0) << figure;
    }
    EXPECT_EQ(json[QStringLiteral("rates")].toArray().size(), 3);

    // An expected packet rate shorter than a scan is an error: exit 1, and the finding says so.
    ASSERT_EQ(
        scanner(QStringLiteral("settings"), net, {QStringLiteral("--epr"), QStringLiteral("5")})
            .exitCode,
        0);
    const QString png = folder.filePath(QStringLiteral("cycle.png"));
    // --png also writes the cycle as a picture, checked by the PNG signature's first bytes.
    const CliRun faulty = check({QStringLiteral("--png"), png});
    EXPECT_EQ(faulty.exitCode, 1);
    const QJsonObject finding =
        QJsonDocument::fromJson(faulty.outBytes)[QStringLiteral("findings")][0].toObject();
    EXPECT_EQ(finding[QStringLiteral("severity")].toString(), QStringLiteral("error"));
    EXPECT_EQ(finding[QStringLiteral("code")].toString(), QStringLiteral("epr-timeout"));
    // This finding concerns the whole scanner, so it names no node.
    EXPECT_TRUE(finding[QStringLiteral("node")].isNull());
    QFile picture(png);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.read(8).startsWith("\x89PNG"));

    // What cannot be checked is neither clean nor faulty.
    const struct {
        const char* name;
        QStringList arguments;
    } troubles[] = {
        {"unknown rate",
         {QStringLiteral("--mac"), QStringLiteral("0"), QStringLiteral("--rate"),
          QStringLiteral("300")}},
        {"no scanner", {QStringLiteral("--mac"), QStringLiteral("5")}},
    };
    // The first case names a rate that is not supported, and the second a MAC ID whose device is
    // no scanner. Both exit 2, unlike a check with an error finding, which exits 1.
    for (const auto& t : troubles) {
        EXPECT_EQ(RunCorvix(QStringList{QStringLiteral("scanner"), QStringLiteral("check"), net} +
                            t.arguments)
                      .exitCode,
                  2)
            << t.name;
    }
}

}  // namespace
