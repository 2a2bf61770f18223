/*
 * Tests of TDeviceNetLib installing EDS files: where the normalised text is stored, which inputs
 * are refused and what is logged, overwriting only after a Yes, how the device icon is picked up
 * beside the source file, building a device from an installed file, and the warning for files of
 * another network. The fixture's RecordingLog collects every wizard log line, and its
 * ScriptedPrompt answers and records questions. Each test therefore checks both the library folder
 * and these records.
 */
#include "LibraryTestSupport.h"
#include "base/CorvixError.h"
#include "device/DeviceNetDevice.h"
#include "eds/EdsNormaliser.h"

#include <QFileInfo>

namespace corvix::test {

namespace {

using InstallTest = LibraryTest;

TEST_F(InstallTest, StoresTheNormalisedTextUnderTheIdentityKey)
{
    // The stored name uses vendor_type_code_major in decimal, e.g. 0x5A becomes 90, 0x0C becomes
    // 12, 0x02 becomes 2 and "007" becomes 7.
    const struct {
        QByteArray vendor, type, code, major;
        QString stored;
    } cases[] = {
        {"90", "12", "3", "1", "eds/90_12_3_1.eds"},
        {"0x5A", "0x0C", "3", "0x02", "eds/90_12_3_2.eds"},
        {"90", "12", "007", "1", "eds/90_12_7_1.eds"},
    };
    for (const auto& c : cases) {
        const QByteArray raw = MiniEds(c.vendor, c.type, c.code, c.major);
        EXPECT_TRUE(library->InstallEdsFile(source("dev.eds", raw)))
            << log.lines.join('\n').toStdString();
        // The stored bytes are the normalised text, not the source bytes.
        EXPECT_EQ(read(libraryFile(c.stored)), NormaliseEdsText(raw)) << c.stored.toStdString();
    }
    // The three identities differ, so no install logs anything or asks about overwriting.
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(prompt.questions().isEmpty());
}

TEST_F(InstallTest, RefusesFilesWithoutARequiredKeywordOrWithABadIdentity)
{
    const struct {
        QByteArray raw;
        QString logLine;
    } cases[] = {
        {MiniEds("90", "12", "3", "1").replace("ProdName", "Name"),
         "Error : Key word \" ProdName=\" not present in EDS file"},
        {MiniEds("90", "12", "3", "1").replace("[File]", "[Fil]"),
         "Error : Key word \" [File]\" not present in EDS file"},
        {MiniEds("90", "12", "3", "1").replace("MajRev", "Major"),
         "Error : Key word \" MajRev=\" not present in EDS file"},
        {MiniEds("ninety", "12", "3", "1"), "'ninety' is not a valid integer value"},
        {MiniEds("90", "12", "3", "1", "1", "D", "DNetQC = abc;"),
         "Invalid Quick connect support value"},
    };
    for (const auto& c : cases) {
        // The log is cleared for each case, so each refusal must log exactly its one line.
        log.lines.clear();
        EXPECT_FALSE(library->InstallEdsFile(source("bad.eds", c.raw)));
        EXPECT_EQ(log.lines, QStringList{c.logLine});
    }
    // Every definition error of the test device is logged.
    log.lines.clear();
    // The test device's parameter section holds two faults, an unsupported ProxyParam1 and a
    // Param2 with only six fields. Both must be logged, not just the first.
    EXPECT_FALSE(library->InstallEdsFile(
        source("bad.eds", MiniEds("90", "12", "3", "1", "1", "D",
                                  "[ParamClass]\n MaxInst = 2;\n[Params]\n ProxyParam1 = 1;\n"
                                  " Param2 = 0, 6, \"20 0F 24 02 30 01\", 0x0000, 0xC7, 1;\n"))));
    EXPECT_EQ(log.lines, (QStringList{"ProxyParam1  is not supported by Corvix",
                                      "Too few fields in parameter definition of Parameter 2"}));
    // After all these refusals not even the eds folder exists, so a refused file leaves nothing
    // behind.
    EXPECT_FALSE(QFileInfo::exists(libraryFile("eds")));
}

TEST_F(InstallTest, AnInstalledIdentityIsReplacedOnlyAfterYes)
{
    // The first install asks nothing. The second, of the same identity, now finds a.ico beside the
    // source and stores it as "old icon". It and the two installs of newer are the three questions
    // counted below.
    ASSERT_TRUE(library->InstallEdsFile(source("a.eds", MiniEds("90", "12", "3", "1", "1"))));
    source("a.ico", "old icon");
    ASSERT_TRUE(library->InstallEdsFile(source("a.eds", MiniEds("90", "12", "3", "1", "1"))));
    const QByteArray oldText = read(libraryFile("eds/90_12_3_1.eds"));
    source("b.ico", "new icon");
    const QString newer = source("b.eds", MiniEds("90", "12", "3", "1", "2"));

    // No keeps both the stored text and the icon.
    prompt.queueButton(PromptButton::No);
    EXPECT_FALSE(library->InstallEdsFile(newer));
    EXPECT_EQ(read(libraryFile("eds/90_12_3_1.eds")), oldText);
    EXPECT_EQ(read(libraryFile("eds/90_12_3_1.ico")), "old icon");

    // Yes replaces the text, whose normalised form reads "MinRev=2;" from the source's " MinRev =
    // 2;", and takes b.ico as the icon.
    prompt.queueButton(PromptButton::Yes);
    EXPECT_TRUE(library->InstallEdsFile(newer));
    EXPECT_TRUE(read(libraryFile("eds/90_12_3_1.eds")).contains("MinRev=2;"));
    EXPECT_EQ(read(libraryFile("eds/90_12_3_1.ico")), "new icon");

    ASSERT_EQ(prompt.questions().size(), 3);
    EXPECT_EQ(prompt.questions().last().text,
              "This device does already exist. Do you want to proceed and overwrite the existing "
              "device?");
}

TEST_F(InstallTest, DeviceIconComesFromIconEntryOrTheSourceName)
{
    const struct {
        const char* name;
        QByteArray iconEntry;
        QStringList iconFiles;  // relative to the source file, each holding its own name
        QByteArray stored;      // icon stored with the device, empty for none
        bool refused = false;   // the entry leaves the folder: the log says so
    } cases[] = {
        {"icon entry", "Icon = \"dev.ico\";", {"dev.ico", "Dev.ico"}, "dev.ico"},
        {"entry found without regard to case", "Icon = \"DEV.ICO\";", {"dev.ico"}, "dev.ico"},
        {"entry missing on disk", "Icon = \"none.ico\";", {"Dev.ico"}, "Dev.ico"},
        {"no entry", "", {"Dev.ico"}, "Dev.ico"},
        {"underscore dropped", "Icon = \"my_dev.ico\";", {"my_dev.ico", "mydev.ico"}, "mydev.ico"},
        {"underscore name only", "Icon = \"my_dev.ico\";", {"my_dev.ico", "Dev.ico"}, "Dev.ico"},
        {"nothing there", "Icon = \"my_dev.ico\";", {"my_dev.ico"}, ""},
        {"sub-folder written with a backslash",
         "Icon = \"icons\\drive.ico\";",
         {"icons/drive.ico", "Dev.ico"},
         "icons/drive.ico"},
        {"sub-folder written with a slash",
         "Icon = \"icons/drive.ico\";",
         {"icons/drive.ico", "Dev.ico"},
         "icons/drive.ico"},
        {"sub-folder and file in another case on disk",
         "Icon = \"icons\\drive.ico\";",
         {"Icons/DRIVE.ICO"},
         "Icons/DRIVE.ICO"},
        {"sub-folder missing on disk", "Icon = \"icons\\drive.ico\";", {"Dev.ico"}, "Dev.ico"},
        {"name leaving the folder copies nothing",
         "Icon = \"..\\outside.ico\";",
         {"Dev.ico", "../outside.ico"},
         "",
         true},
        {"name climbing back in stays inside",
         "Icon = \"icons\\..\\dev.ico\";",
         {"dev.ico"},
         "dev.ico"},
    };
    // Each case gets a new product code, so its key eds/7_0_N_1 is fresh, and the src folder is
    // emptied, so only that case's icons exist. Each icon file holds its own relative name as
    // bytes, which shows which one was copied. The source is named Dev.EDS, which makes Dev.ico
    // the fallback. The underscore cases show that my_dev.ico itself is never taken, but mydev.ico
    // is when it exists.
    int code = 1;
    for (const auto& c : cases) {
        QDir(dir.filePath("src")).removeRecursively();
        for (const QString& icon : c.iconFiles) {
            source(icon, icon.toLatin1());
        }
        const QString key = QStringLiteral("eds/7_0_%1_1").arg(code);
        const QByteArray raw =
            MiniEds("7", "0", QByteArray::number(code++), "1", "1", "D", c.iconEntry);
        log.lines.clear();
        ASSERT_TRUE(library->InstallEdsFile(source("Dev.EDS", raw))) << c.name;
        // A device without an icon is compared as an empty array, matching an empty stored field.
        EXPECT_EQ(QFileInfo::exists(libraryFile(key + ".ico")) ? read(libraryFile(key + ".ico"))
                                                               : QByteArray(),
                  c.stored)
            << c.name;
        // Only the entry that leaves the folder logs the refusal, and only once.
        EXPECT_EQ(log.lines.filter("outside the folder").size(), c.refused ? 1 : 0) << c.name;
    }
}

TEST_F(InstallTest, InstalledFileGivesTheDeviceANetworkPlaces)
{
    ASSERT_TRUE(
        library->InstallEdsFile(source("d.eds", MiniEds("0x5A", "12", "3", "1", "1", "Gate, X"))));
    const auto device = library->CreateDeviceFromEdsFile(nullptr, 5, "EDS\\90_12_3_1.eds");
    EXPECT_EQ(device->ProductName, "Gate. X");
    EXPECT_EQ(device->VendorCode, 90);
    EXPECT_EQ(device->MacId, 5);
    // An identity that was never installed throws FileError instead of returning a device.
    EXPECT_THROW(library->CreateDeviceFromEdsFile(nullptr, 5, "eds\\1_1_1_1.eds"), FileError);
}

TEST_F(InstallTest, EveryFileIsReportedAsInstalledOrFailed)
{
    const QString good = source("good.eds", MiniEds("90", "12", "3", "1"));
    const QString bad = source("bad.eds", MiniEds("90", "12", "4", "1").replace("ProdName", "X"));
    const QString missing = dir.filePath("src/missing.eds");
    // The result counts only successes, here 1 of 3. For each file in turn, its error lines come
    // before its "Failed to install" line, and a missing file is reported as unreadable.
    EXPECT_EQ(library->InstallEdsFiles({good, bad, missing}), 1);
    EXPECT_EQ(log.lines, (QStringList{
                             "Successfully installed: " + good,
                             "Error : Key word \" ProdName=\" not present in EDS file",
                             "Failed to install: " + bad,
                             "Error : Cannot read " + missing,
                             "Failed to install: " + missing,
                         }));
}

TEST_F(InstallTest, AFileOfAnotherNetworkInstallsWithAWarning)
{
    // A warning appears only when a classification section exists and none of its classes is
    // DeviceNet, compared without regard to case ("devicenet" counts). The last case spreads a
    // class value over continuation lines.
    const struct {
        const char* name;
        QByteArray classification;  // the [Device Classification] section, if any
        bool warned;
    } cases[] = {
        {"no classification (older DeviceNet files)", "", false},
        {"DeviceNet", "[Device Classification]\n Class1 = DeviceNet;\n", false},
        {"DeviceNet among others",
         "[Device Classification]\n Class1 = EtherNetIP;\n Class2 = devicenet;\n", false},
        {"EtherNet/IP only, as vendors write it",
         "[Device Classification]\n        Class1 = EtherNetIP;\n\n[Params]\n", true},
        {"EtherNet/IP with a tool's own class",
         "[Device Classification]\n Class1 =EtherNetIP;\n Class2 =\n  1_RSNetWorx_1756,\n  "
         "1_RSNetWorx_1756;\n",
         true},
    };
    int code = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        const QByteArray raw = MiniEds("90", "12", QByteArray::number(code++), "1", "1",
                                       "Test Device", c.classification);
        // Every case installs successfully; another network only adds the warning.
        EXPECT_TRUE(library->InstallEdsFile(source("dev.eds", raw)));
        EXPECT_EQ(
            log.lines.filter("Warning : dev.eds describes a device of another network").size(),
            c.warned ? 1 : 0)
            << log.lines.join('\n').toStdString();
    }
}

}  // namespace

}  // namespace corvix::test
