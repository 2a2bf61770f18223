// The compare of a network document with a second document: what differs, what taking either
// side does, and the detached copy the online compare is filled into.
#include "CompareFixtures.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkCompare.h"
#include "network/NetworkCopy.h"

#include <functional>

using namespace corvix;
using namespace corvix::test;

namespace {

// Checks what the network compare reports and what taking a side does. Each case applies one edit
// to a detached copy of the plant and expects exactly one row with the given node, kind, item and
// both values as display text. After the first row's device value is taken, a fresh compare of the
// document against the device side must find nothing, so taking one side carries the whole
// difference. Further tests show that equal documents give no rows, that a detached copy shares no
// objects with its source and leaves its unsaved state alone, and that taking file values only
// lists rows to write.
struct Case {
    const char* name;
    std::function<void(TDeviceNetWork& device)> change;
    int node;
    CompareKind kind;
    QString item;
    QString fileValue;
    QString deviceValue;
};

}  // namespace

TEST(NetworkCompare, FindsEachKindOfDifferenceAndTakesTheDeviceValue)
{
    ExampleLibrary library;
    // The mapping case names the scanner's first input table. It is read from a throwaway plant,
    // so the expected text follows whatever name the library gives that table.
    const auto scannerTable = [&] {
        TDeviceNetWork probe(library.path());
        BuildPlant(probe);
        return Scanner(probe).InputTableNames.value(0);
    }();
    // Deleting a device from the copy is a MissingDevice row and adding one is an ExtraDevice row,
    // with "Not present" on the side that lacks it. Scanner-level edits are reported on node 0,
    // with the affected node named in the item, for example "Node 12: Poll Rx size".
    const Case cases[] = {
        {"missing device", [](TDeviceNetWork& n) { n.DeleteDevice(20); }, 20,
         CompareKind::MissingDevice, "Device",
         "Example PS-1 Sensor (vendor 1313, type 6, code 305, revision 1)", "Not present"},
        {"extra device", [](TDeviceNetWork& n) { AddByKey(n, 30, IoBlockKey, "Spare"); }, 30,
         CompareKind::ExtraDevice, "Device", "Not present",
         "Example IO-88 Block (vendor 1313, type 7, code 101, revision 1)"},
        {"identity",
         [](TDeviceNetWork& n) {
             // Re-adding node 12 as a drive under the same name "Belt" keeps the Name equal, so
             // only the Identity row appears.
             n.DeleteDevice(12);
             AddByKey(n, 12, DriveKey, "Belt");
         },
         12, CompareKind::Identity, "Device",
         "Example IO-88 Block (vendor 1313, type 7, code 101, revision 1)",
         "Example AD-075 Drive (vendor 1313, type 2, code 202, revision 3)"},
        {"name", [](TDeviceNetWork& n) { n.RenameDevice(12, "Belt 2"); }, 12, CompareKind::Name,
         "Name", "Belt", "Belt 2"},
        {"enumerated parameter",
         [](TDeviceNetWork& n) { Parameter(n, 12, 2).DataType().SetValue("1"); }, 12,
         CompareKind::Parameter, "2: Output fault action", "Clear", "Hold last state"},
        {"parameter with units",
         [](TDeviceNetWork& n) { Parameter(n, 7, 4).DataType().SetValue("123"); }, 7,
         CompareKind::Parameter, "4: Running hours", "0 h", "123 h"},
        {"device Quick Connect",
         [](TDeviceNetWork& n) { n.DeviceAt(12)->QuickConnectEnabled = true; }, 12,
         CompareKind::QuickConnect, "Quick Connect enabled", "No", "Yes"},
        {"scanner setting", [](TDeviceNetWork& n) { Scanner(n).ExpectedPacketRate = 100; }, 0,
         CompareKind::ScannerSetting, "Expected packet rate", "75 ms", "100 ms"},
        {"node only in one scan list", [](TDeviceNetWork& n) { AddPolledNode(Scanner(n), 5); }, 0,
         CompareKind::ScanList, "Node 5: Scan list entry", "Not in scan list",
         "Active, Polled in 1 out 1"},
        {"scan-list field", [](TDeviceNetWork& n) { Scanner(n).ScanList[12].PollRxSize = 2; }, 0,
         CompareKind::ScanList, "Node 12: Poll Rx size", "1 byte", "2 bytes"},
        {"mapping",
         [](TDeviceNetWork& n) { Scanner(n).ScanList[12].InputMap[1] = {1, 0, 0, 0, 8, 16}; }, 0,
         CompareKind::Mapping, "Node 12: Input map 2", "Not mapped",
         QStringLiteral("Poll to %1, bit 16, 8 bits").arg(scannerTable)},
        {"ADR node switch",
         [](TDeviceNetWork& n) { Scanner(n).AdrData.Nodes[12].ConfigurationRecovery = true; }, 0,
         CompareKind::Adr, "Node 12: Configuration recovery", "No", "Yes"},
        {"ADR requests",
         [](TDeviceNetWork& n) {
             // Only the request count is shown, "0 requests" against "1 request", not the contents
             // of the request.
             auto& node = Scanner(n).AdrData.Nodes[12];
             node.Parameters = {{1, 0x10, 6, QByteArray::fromHex("200F24023001"), 1, "\x01"}};
             node.ParameterCount = 1;
         },
         0, CompareKind::Adr, "Node 12: ADR requests", "0 requests", "1 request"},
        {"scanner Quick Connect flag",
         [](TDeviceNetWork& n) { Scanner(n).QuickConnectInScanner[12] = true; }, 0,
         CompareKind::QuickConnect, "Node 12: Quick Connect in scanner", "No", "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case keeps one case's edit out of the next.
        TDeviceNetWork document(library.path());
        BuildPlant(document);
        auto device = DetachedCopy(document);
        c.change(*device);
        const QStringList before = document.SaveToLines();

        TNetworkCompare compare(document, std::move(device));
        // Exactly one row, so each edit must touch nothing beyond its own item.
        ASSERT_EQ(compare.Rows().size(), 1);
        const TCompareRow& row = compare.Rows().first();
        EXPECT_EQ(row.Node, c.node);
        EXPECT_EQ(row.Kind, c.kind);
        EXPECT_EQ(row.Item, c.item);
        EXPECT_EQ(row.FileValue, c.fileValue);
        EXPECT_EQ(row.DeviceValue, c.deviceValue);
        // The compare itself leaves the user's document alone.
        EXPECT_TRUE(document.IsSaved());
        // Building the compare must neither mark the document modified nor change a single saved
        // line.
        EXPECT_EQ(document.SaveToLines(), before);

        ASSERT_TRUE(compare.TakeDeviceValue(0));
        EXPECT_EQ(compare.Rows().first().Choice, CompareChoice::DeviceValue);
        EXPECT_FALSE(document.IsSaved());
        // The row now has a choice, and a decided row is refused with false.
        EXPECT_FALSE(compare.TakeDeviceValue(0)) << "a decided row is not taken twice";
        // Other() is the device side. Comparing the changed document with a new copy of it must
        // find no row left.
        EXPECT_TRUE(TNetworkCompare(document, DetachedCopy(compare.Other())).IsEqual());
    }
}

TEST(NetworkCompare, EqualDocumentsHaveNoDifferences)
{
    ExampleLibrary library;
    TDeviceNetWork document(library.path());
    BuildPlant(document);
    // A non-default value is carried into the copy, so it still compares equal. The empty network
    // checks the case with no devices at all.
    Parameter(document, 7, 4).DataType().SetValue("77");
    EXPECT_TRUE(TNetworkCompare(document, DetachedCopy(document)).IsEqual());
    TDeviceNetWork empty(library.path());
    EXPECT_TRUE(TNetworkCompare(empty, DetachedCopy(empty)).IsEqual());
}

TEST(NetworkCompare, DetachedCopySharesNothingAndLeavesTheOriginalUnsaved)
{
    ExampleLibrary library;
    TDeviceNetWork document(library.path());
    BuildPlant(document);
    document.FilePath = QStringLiteral("/plant/line1.net");
    // An edit not yet saved must stay unsaved: copying is no save.
    Parameter(document, 7, 4).SetFromUserText(QStringLiteral("5"));
    // SetFromUserText leaves device 7 unsaved, and the copy must not clear that state on the
    // original.
    ASSERT_FALSE(document.DeviceAt(7)->AllSaved());

    auto copy = DetachedCopy(document);
    EXPECT_FALSE(document.DeviceAt(7)->AllSaved());
    EXPECT_TRUE(copy->IsSaved());
    // An empty FilePath means saving the copy has to ask for a file instead of overwriting the
    // user's.
    EXPECT_TRUE(copy->FilePath.isEmpty()) << "a Save of the copy must not hit the user's file";
    // The copy has its own library, parameters and scanner, yet the same values and scan list.
    EXPECT_NE(&copy->Library(), &document.Library());
    EXPECT_EQ(Parameter(*copy, 7, 4).DataType().Value(), QStringLiteral("5"));
    EXPECT_NE(&Parameter(*copy, 7, 4), &Parameter(document, 7, 4));
    EXPECT_NE(&Scanner(*copy), &Scanner(document));
    EXPECT_EQ(Scanner(*copy).ScanList, Scanner(document).ScanList);

    // Each edit below reaches a different part of the copy: parameters, names, the scan list, ADR
    // data, the Quick Connect flags and the device list. None may show in the original's lines or
    // its device count.
    const QStringList before = document.SaveToLines();
    Parameter(*copy, 7, 4).DataType().SetValue("9");
    Parameter(*copy, 12, 1).DataType().SetValue("3");
    copy->RenameDevice(12, QStringLiteral("Other"));
    Scanner(*copy).ScanList[12].PollRxSize = 8;
    Scanner(*copy).AdrData.Nodes[3].AddressRecovery = true;
    Scanner(*copy).QuickConnectInScanner[4] = true;
    copy->DeleteDevice(20);
    EXPECT_EQ(document.SaveToLines(), before);
    EXPECT_EQ(document.Devices().size(), 4u);
}

TEST(NetworkCompare, TakingTheFileValueKeepsTheDocumentAndListsWhatToWrite)
{
    ExampleLibrary library;
    TDeviceNetWork document(library.path());
    BuildPlant(document);
    auto device = DetachedCopy(document);
    device->RenameDevice(12, QStringLiteral("Belt 2"));
    Parameter(*device, 12, 2).DataType().SetValue("1");
    // Three differences: a name, a parameter and a scanner setting.
    Scanner(*device).InterscanDelay = 20;
    const QStringList before = document.SaveToLines();

    TNetworkCompare compare(document, std::move(device));
    ASSERT_EQ(compare.Rows().size(), 3);
    // Nothing is listed before a choice is made.
    EXPECT_TRUE(compare.RowsToWrite().isEmpty());
    for (int row = 0; row < 3; ++row) {
        // Each file value is accepted but leaves the document's saved lines as they were.
        EXPECT_TRUE(compare.TakeFileValue(row));
    }
    EXPECT_TRUE(document.IsSaved());
    EXPECT_EQ(document.SaveToLines(), before);
    // The name lives only in the file; the parameter and the scanner setting go to the wire.
    const QList<int> toWrite = compare.RowsToWrite();
    ASSERT_EQ(toWrite.size(), 2);
    // The name is not listed. The scanner setting and parameter 2 of node 12 are the two rows
    // whose file values would be written.
    EXPECT_EQ(compare.Rows()[toWrite[0]].Kind, CompareKind::ScannerSetting);
    EXPECT_EQ(compare.Rows()[toWrite[1]].ParameterNumber, 2);
    EXPECT_FALSE(compare.TakeDeviceValue(0)) << "the choice is made once";
    // Index 3 is past the three rows and is refused like a row already decided.
    EXPECT_FALSE(compare.TakeFileValue(3));
}
