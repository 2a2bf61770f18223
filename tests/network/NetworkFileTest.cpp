// The network file: byte-exact round trips, the marker rules and every failure of loading.
#include "NetworkFixtures.h"
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"

#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/resource.h>

using namespace corvix;
using namespace corvix::test;

namespace {

// Checks reading and writing the network file: a save, load and save again gives the same bytes,
// begin and end markers match without regard to case, driver paths are stored by file name, and
// each kind of damaged file, unreadable file or failed write ends in one message. PromptGuard
// makes a scripted prompt current for one scope, so messages are recorded instead of shown, and
// clears it when the scope ends. The case tables feed text split on "|" to LoadFromLines, or raw
// bytes through a file, and compare the devices loaded, the driver file and the single message.
struct PromptGuard {
    ScriptedPrompt prompt;
    PromptGuard() { UserPrompt::setCurrent(&prompt); }
    ~PromptGuard() { UserPrompt::setCurrent(nullptr); }
};

QByteArray ReadBytes(const QString& path)
{
    // EXPECT rather than ASSERT: a file that cannot be opened fails the test but yields an empty
    // array, so the caller goes on.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QList<int> MacIds(const TDeviceNetWork& network)
{
    // The order matters to the comparisons. A loaded network lists its devices by MAC ID: added as
    // 5, 0 and 17, they load as 0, 5 and 17.
    QList<int> macs;
    for (const auto& device : network.Devices()) {
        macs.append(device->MacId);
    }
    return macs;
}

// A small network: an I/O block with a changed value, a scanner and a device without EDS file.
void Populate(TDeviceNetWork& network)
{
    // The non-ASCII name must come back intact and is written as a single byte per character, as
    // the byte check after the save shows.
    TDeviceNetDevice* block = network.AddDevice(5, 1313, 7, 101, 1, QStringLiteral(u"Förderband"));
    ASSERT_NE(block, nullptr);
    ASSERT_FALSE(block->Parameters().empty());
    // A parameter changed away from its default, so the device section carries a value of its own.
    block->Parameters().front()->SetFromUserText(QStringLiteral("1"));
    ASSERT_NE(network.AddDevice(0, 1313, 12, 100, 1, QString()), nullptr);
    // Vendor 9 is not in the example library, so after loading this device is marked WithoutEds.
    ASSERT_NE(network.AddDevice(17, 9, 9, 9, 9, QStringLiteral("unknown")), nullptr);
    network.DriverFile = QStringLiteral("/opt/corvix/Drivers/libSerialAdapterDriver.so");
    network.DriverConfig = QStringLiteral("COM=/dev/ttyUSB0;Rate=500");
}

}  // namespace

TEST(NetworkFile, SaveLoadSaveGivesIdenticalBytes)
{
    PromptGuard guard;
    ExampleLibrary library;
    QTemporaryDir folder;
    const QString path = folder.filePath("plant.net");

    TDeviceNetWork first(library.path());
    Populate(first);
    first.Caption = QStringLiteral("plant.net");
    WriteLinesToFile(path, first.SaveToLines());
    const QByteArray saved = ReadBytes(path);
    EXPECT_TRUE(saved.startsWith("$Network Begin\r\nplant.net\r\n$Driver Begin\r\n"));
    // The file starts with the network marker, the caption and the driver section, and ends with
    // the last device section. Lines end in CRLF.
    EXPECT_TRUE(saved.endsWith("$Device End\r\n$NetWork End\r\n"));
    EXPECT_TRUE(saved.contains("F\xF6rderband\r\n"));

    TDeviceNetWork second(library.path());
    QStringList progress;
    QObject::connect(&second, &TDeviceNetWork::progressChanged,
                     [&](const QString& text, int, int position) {
                         progress.append(QStringLiteral("%1 %2").arg(text).arg(position));
                     });
    ASSERT_TRUE(second.LoadFromFile(path));
    // Progress shows for each device section and is hidden (position 0) at the end.
    EXPECT_EQ(progress.size(), 4);
    EXPECT_TRUE(progress.first().startsWith(QStringLiteral("Loading ")));
    EXPECT_EQ(progress.last(), QStringLiteral(" 0"));
    EXPECT_TRUE(second.IsSaved());
    EXPECT_EQ(MacIds(second), QList<int>({0, 5, 17}));
    EXPECT_EQ(second.DeviceAt(5)->Name, QStringLiteral(u"Förderband"));
    EXPECT_TRUE(second.DeviceAt(17)->WithoutEds);
    EXPECT_EQ(second.DriverConfig, first.DriverConfig);
    // Without this, SaveNetwork writes nothing, because an unchanged network is not saved again.
    second.MarkModified();
    ASSERT_TRUE(second.SaveNetwork());
    EXPECT_EQ(ReadBytes(path), saved);
    // Loading and saving a well-formed file asks no question; on failure the recorded texts are
    // printed.
    EXPECT_TRUE(guard.prompt.questions().isEmpty())
        << guard.prompt.texts().join('\n').toStdString();
}

TEST(NetworkFile, MarkersAndFailuresOfLoading)
{
    const QString wrongFormat = QStringLiteral(
        "The selected file was of wrong format or was not compatible with the actual device!");
    // Nine lines: the begin marker, the MAC ID, four numbers, a name, a 0 line and the end marker.
    const QString device = QStringLiteral("$Device Begin|%1|9|9|9|9|name|0|$Device End");
    const struct {
        const char* name;
        QString text;  // lines joined by "|"
        // A load that returns false still keeps the devices read before the error, as macs shows
        // for the sections that fail after device 1.
        bool loaded;
        QList<int> macs;
        QString message;  // a part of the one message shown; empty when none
        // Only the case with a driver section after the devices loads a driver file, which shows
        // that the section may come anywhere before the end marker.
        QString driverFile;
    } cases[] = {
        {"empty network", "$Network Begin|$NetWork End", true, {}, {}, {}},
        {"end marker in lower case",
         "$Network Begin|" + device.arg(1) + "|$Network End",
         true,
         {1},
         {},
         {}},
        {"end marker in capitals",
         "$NETWORK BEGIN|" + device.arg(1) + "|$NETWORK END",
         true,
         {1},
         {},
         {}},
        {"driver section after the devices",
         "$Network Begin|c|" + device.arg(2) + "|$Driver Begin|drv|cfg|$Driver End|$NetWork End",
         true,
         {2},
         {},
         "drv"},
        {"device lines in another case",
         "$Network Begin|$DEVICE BEGIN|3|9|9|9|9|n|0|$device end|$NetWork End",
         true,
         {3},
         {},
         {}},
        {"same MAC ID twice keeps the first",
         "$Network Begin|" + device.arg(4) +
             "|$Device Begin|4|8|8|8|8|x|0|$Device End|"
             "$NetWork End",
         true,
         {4},
         {},
         {}},
        {"no begin marker", device.arg(1) + "|$NetWork End", false, {}, wrongFormat, {}},
        {"no end marker", "$Network Begin|" + device.arg(1), false, {}, wrongFormat, {}},
        {"marker with a blank", "$Network Begin |$NetWork End", false, {}, wrongFormat, {}},
        {"section without end",
         "$Network Begin|" + device.arg(1) + "|$Device Begin|2|9|9|9|9|n|0|$NetWork End",
         false,
         {1},
         "line 11 has no \"$Device End\"",
         {}},
        {"short section",
         "$Network Begin|" + device.arg(1) +
             "|$Device Begin|2|9|$Device End|"
             "$NetWork End",
         false,
         {1},
         "line 11 is too short",
         {}},
        {"name line missing",
         "$Network Begin|$Device Begin|2|9|9|9|9|$Device End|$NetWork End",
         false,
         {},
         "is too short",
         {}},
        {"letters in the vendor line",
         "$Network Begin|$Device Begin|2|x9|9|9|9|n|0|$Device End|$NetWork End",
         false,
         {},
         "Line 4 should hold the vendor ID",
         {}},
        {"MAC ID out of range",
         "$Network Begin|$Device Begin|64|9|9|9|9|n|0|$Device End|$NetWork End",
         false,
         {},
         "MAC ID of a device (0 to 63)",
         {}},
        {"driver section at the very end",
         "$Network Begin|$NetWork End|$Driver Begin|drv",
         false,
         {},
         "driver section at line 3",
         {}},
    };
    for (const auto& c : cases) {
        PromptGuard guard;
        QTemporaryDir emptyLibrary;
        TDeviceNetWork network(emptyLibrary.path());
        EXPECT_EQ(network.LoadFromLines(c.text.split('|')), c.loaded) << c.name;
        EXPECT_EQ(MacIds(network), c.macs) << c.name;
        EXPECT_EQ(network.DriverFile, c.driverFile) << c.name;
        const QStringList shown = guard.prompt.texts();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << c.name << ": " << shown.join('\n').toStdString();
        } else {
            // Exactly one message, even when the file has more than one fault.
            ASSERT_EQ(shown.size(), 1) << c.name;
            EXPECT_TRUE(shown.first().contains(c.message))
                << c.name << ": " << shown.first().toStdString();
        }
    }
}

TEST(NetworkFile, TheDriverIsSavedByFileNameAndFoundInTheDriverFolder)
{
    QTemporaryDir folder;
    const QDir root(folder.path());
    // The driver folder has a subfolder, and the drive under the name "file name" is found there,
    // so the search goes below the top folder.
    ASSERT_TRUE(root.mkpath(QStringLiteral("Drivers/sub")) && root.mkpath(QStringLiteral("other")));
    const QString installed = root.filePath(QStringLiteral("Drivers/sub/MyDriver.so"));
    const QString elsewhere = root.filePath(QStringLiteral("other/OtherDriver.so"));
    for (const QString& path : {installed, elsewhere}) {
        // Empty files are enough, since only their existence is checked.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        QString stored;  // the driver file line
        QString driverFile;
        QString saved;
    } cases[] = {
        {"absolute path that exists", elsewhere, elsewhere, "OtherDriver.so"},
        {"file name", "MyDriver.so", installed, "MyDriver.so"},
        {"path of another machine", "/opt/corvix/Drivers/MyDriver.so", installed, "MyDriver.so"},
        {"path written on Windows", "C:\\Corvix\\Drivers\\MyDriver.so", installed, "MyDriver.so"},
        {"driver not installed here", "/opt/corvix/Drivers/Absent.so",
         "/opt/corvix/Drivers/Absent.so", "Absent.so"},
        {"no driver", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromptGuard guard;
        QTemporaryDir emptyLibrary;
        TDeviceNetWork network(emptyLibrary.path());
        // Set before loading, because the stored name is resolved while loading.
        network.DriverFolder = root.filePath(QStringLiteral("Drivers"));
        ASSERT_TRUE(network.LoadFromLines(
            {"$Network Begin", "n", "$Driver Begin", c.stored, "COM1,63,2", "$NetWork End"}));
        EXPECT_EQ(network.DriverFile, c.driverFile);
        EXPECT_EQ(network.SaveToLines().mid(2, 4),
                  QStringList({"$Driver Begin", c.saved, "COM1,63,2", "$Driver End"}));
    }
}

TEST(NetworkFile, ADamagedFileIsNamedWithWhatIsWrong)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;  // the second line of the message, after the file's path
    } cases[] = {
        {"no begin marker",
         "$Device Begin\r\n1\r\n9\r\n9\r\n9\r\n9\r\n\r\n$Device End\r\n$NetWork End\r\n",
         "There is no \"$Network Begin\" line."},
        {"no end marker", "$Network Begin\r\nplant.net\r\n", "There is no \"$NetWork End\" line."},
        {"letters in a device's vendor line",
         "$Network Begin\r\n$Device Begin\r\n2\r\nx9\r\n9\r\n9\r\n9\r\nn\r\n0\r\n$Device End\r\n"
         "$NetWork End\r\n",
         "Line 4 should hold the vendor ID of a device (0 to 65535) but holds \"x9\"."},
        {"device section without end",
         "$Network Begin\r\n$Device Begin\r\n2\r\n9\r\n9\r\n9\r\n9\r\nn\r\n$NetWork End\r\n",
         "The device section at line 2 has no \"$Device End\" line."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromptGuard guard;
        QTemporaryDir folder;
        const QString path = folder.filePath("damaged.net");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // The same temporary folder serves as the library, which leaves the library empty.
        TDeviceNetWork network(folder.path());
        EXPECT_FALSE(network.LoadFromFile(path));
        EXPECT_EQ(guard.prompt.texts(),
                  QStringList{QStringLiteral("The selected file was of wrong format or was not "
                                             "compatible with the actual device!\n") +
                              path + QStringLiteral(": ") + c.reason});
    }
}

TEST(NetworkFile, GarbageAndUnreadableFilesFailWithAMessage)
{
    QTemporaryDir folder;
    const QString garbage = folder.filePath("garbage.net");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i) {
        // The bytes vary, so the file is no network file; the missing path checks a file that
        // cannot be opened.
        bytes.append(char((i * 7919) & 0xFF));
    }
    file.write(bytes);
    file.close();
    for (const QString& path : {garbage, folder.filePath("missing.net")}) {
        PromptGuard guard;
        QTemporaryDir emptyLibrary;
        TDeviceNetWork network(emptyLibrary.path());
        EXPECT_FALSE(network.LoadFromFile(path));
        EXPECT_EQ(guard.prompt.texts().size(), 1);
        // FilePath is kept even though the load failed.
        EXPECT_EQ(network.FilePath, path);
    }
}

TEST(NetworkFile, AFailedSaveKeepsTheOldFileAndTheNetworkModified)
{
    PromptGuard guard;
    ExampleLibrary library;
    QTemporaryDir folder;
    const QString path = folder.filePath("plant.net");
    TDeviceNetWork network(library.path());
    network.AddDevice(1, 9, 9, 9, 9, QString());
    network.FilePath = path;
    WriteLinesToFile(path, network.SaveToLines());
    const QByteArray old = ReadBytes(path);

    // Thirty-eight more devices make the new file far larger than the old one.
    for (int macId = 2; macId < 40; ++macId) {
        network.AddDevice(macId, 1313, 7, 101, 1, QString());
    }
    // Past the file size limit a write would raise SIGXFSZ and end the process. Ignored, the write
    // fails with an error that the save has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit normal = limit;
    limit.rlim_cur = old.size() + 100;
    // Only a hundred bytes over the old size are allowed, so the larger save cannot complete. The
    // limit is restored before any check, so the test's own output is not cut short.
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = network.SaveNetwork();
    setrlimit(RLIMIT_FSIZE, &normal);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path).size(), old.size());
    // The old bytes survive, so the failed save must not damage the target file before the write
    // has succeeded.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_FALSE(network.IsSaved());
    EXPECT_EQ(guard.prompt.texts().size(), 1);
}

TEST(NetworkFile, SaveAsAndUnchangedNetworks)
{
    PromptGuard guard;
    QTemporaryDir folder;
    QTemporaryDir emptyLibrary;
    TDeviceNetWork network(emptyLibrary.path());
    network.Caption = QStringLiteral("Untitled2");
    // An unchanged network is saved without writing and without asking.
    EXPECT_TRUE(network.SaveNetwork());  // unchanged: nothing written, nothing asked
    EXPECT_TRUE(guard.prompt.fileRequests().isEmpty());

    network.AddDevice(3, 9, 9, 9, 9, QString());
    // A network with no FilePath opens Save As, which suggests its caption in the documents
    // folder. No file is queued, so the dialog counts as cancelled and the save returns false.
    EXPECT_FALSE(network.SaveNetwork());  // never saved: Save As, cancelled
    ASSERT_EQ(guard.prompt.fileRequests().size(), 1);
    EXPECT_EQ(guard.prompt.fileRequests().first().fileName, QStringLiteral("Untitled2"));
    EXPECT_EQ(guard.prompt.fileRequests().first().folder,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(network.FilePath.isEmpty());
    EXPECT_FALSE(network.IsSaved());

    // The caption line holds the caption the network had when the user chose the file.
    const QString path = folder.filePath("plant.net");
    guard.prompt.queueFiles({path});
    EXPECT_TRUE(network.SaveNetwork());
    EXPECT_TRUE(network.IsSaved());
    EXPECT_EQ(network.Caption, QStringLiteral("plant.net"));
    // The caption becomes the chosen file's name, while the file's second line still holds
    // "Untitled2", the caption at the moment the file was chosen.
    EXPECT_EQ(ReadLinesFromFile(path).at(1), QStringLiteral("Untitled2"));

    // Save As into a folder that does not exist fails and leaves the network modified.
    network.MarkModified();
    guard.prompt.queueFiles({folder.filePath("no/such/plant.net")});
    // Writing into a folder that does not exist fails and leaves the network modified.
    EXPECT_FALSE(network.SaveNetworkAs());
    EXPECT_FALSE(network.IsSaved());
}

TEST(NetworkFile, TheExampleNetworkLoadsAndSavesUnchanged)
{
    PromptGuard guard;
    ExampleLibrary library;
    const QString path = QStringLiteral(CORVIX_SOURCE_DIR "/data/networks/example_plant.net");
    TDeviceNetWork network(library.path());
    ASSERT_TRUE(network.LoadFromFile(path));
    EXPECT_EQ(MacIds(network), QList<int>({0, 5, 6, 9}));
    // Device 0 loads with a scanner configuration.
    EXPECT_NE(network.DeviceAt(0)->ScannerConfig, nullptr);
    // Joining the saved lines must reproduce the shipped file byte for byte.
    EXPECT_EQ(JoinFileLines(network.SaveToLines()), ReadBytes(path));
    EXPECT_TRUE(guard.prompt.questions().isEmpty());
}
