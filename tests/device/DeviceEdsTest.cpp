/*
 * Checks how TDeviceNetDevice::CreateFromEds reads EDS text, given as hand-written snippets
 * normalised by DeviceFromRaw or as sample files. The tests cover identity and information lines,
 * Quick Connect values, default I/O sizes from [IO_Info], parameters from [ParamClass] and
 * [Params], enumerations, groups and scanner configurations. Faults in some entries end the
 * reading by raising an error. Faults inside a parameter definition only drop that parameter and
 * add lines to DefinitionErrors. A device made without an EDS file is checked last, for its
 * identity comparisons.
 */
#include "../library/LibraryFixtures.h"
#include "DeviceFixtures.h"
#include "base/CorvixError.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using test::DeviceFromRaw;
using test::LocaleGuard;
using test::ParamEntry;
using test::VatDataTypeParameter;

// Parameter numbers in the order the device lists them, so a test sees which definitions survived
// and in what order.
QList<int> numbersOf(const TDeviceNetDevice& device)
{
    QList<int> numbers;
    for (const auto& parameter : device.Parameters()) {
        numbers.append(parameter->Number());
    }
    return numbers;
}

// Checks that a hexadecimal MajRev reads as 2 and that a comma inside quotes comes back as a
// point. The file name and MAC-ID come from DeviceFromRaw's defaults.
TEST(DeviceEds, IdentityAndInformationLinesInReadingOrder)
{
    const auto device = DeviceFromRaw(
        "[Device] ProdName = \"Drive, small\"; vendcode = 90; MajRev = 0x02; ProdCode = 7;\n"
        "ProdType = 2; Catalog = \"\"; Icon = ;\n"
        "[File] Revision = 1.1; DescText = \"A drive\"; CreateDate = 01-02-2003;");
    EXPECT_EQ(device->ProductName, QStringLiteral("Drive. small"));
    EXPECT_EQ(device->VendorCode, 90);
    EXPECT_EQ(device->ProductType, 2);
    EXPECT_EQ(device->ProductCode, 7);
    EXPECT_EQ(device->MajorRevision, 2);
    // Fixed key order, not file order; DescText without quotes, other values as written;
    // Catalog keeps its quotes and an empty Icon adds no line.
    EXPECT_EQ(device->EdsInfo,
              QStringList({"DescText : A drive", "CreateDate : 01-02-2003", "Revision : 1.1",
                           "VendCode : 90", "ProdType : 2", "ProdCode : 7", "MajRev : 0x02",
                           "ProdName : \"Drive. small\"", "Catalog : \"\""}));
    // "test.eds" and 5 are the names DeviceFromRaw passes in, not values from the EDS text.
    EXPECT_EQ(device->EdsFileName, QStringLiteral("test.eds"));
    EXPECT_EQ(device->MacId, 5);
    EXPECT_FALSE(device->WithoutEds);
    // Without [ParamClass] there is no parameter list, no groups and no scanner configuration.
    EXPECT_FALSE(device->HasParameterList());
    EXPECT_TRUE(device->ParameterGroups.isEmpty());
    EXPECT_EQ(device->ScannerConfig, nullptr);
}

// Each snippet must make CreateFromEds raise. An empty expected message accepts any
// ConversionError; otherwise a CorvixError with that exact text is required. A ConversionError
// caught where a message is expected fails the EXPECT_TRUE, and reaching ADD_FAILURE means nothing
// was raised. A group member that is no number is among these fatal cases, unlike faults inside a
// parameter definition.
TEST(DeviceEds, FaultsThatEndTheReading)
{
    const struct {
        const char* name;
        QByteArray raw;
        QString message;  // empty: any conversion error
    } cases[] = {
        {"qc not a number", "DNetQC = x;", "Invalid Quick connect support value"},
        {"qc bad binary", "DNetQC = 0b12, 3;", "Invalid Quick connect support value"},
        {"qc empty", "DNetQC = ;", "Invalid Quick connect support value"},
        {"vendor code", "VendCode = ninety;", {}},
        {"default mask", "[IO_Info] Default = poll;", {}},
        {"size of the named input", "[IO_Info] PollInfo = 1, 1, 0; Input1 = big;", {}},
        {"group member",
         "[ParamClass] MaxInst = 1; [Params]" + ParamEntry(1) + "[Groups] Group1 = \"G\", 1, one;",
         {}},
    };
    for (const auto& c : cases) {
        try {
            DeviceFromRaw(c.raw);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ConversionError& error) {
            EXPECT_TRUE(c.message.isEmpty()) << c.name << ": " << error.what();
        } catch (const CorvixError& error) {
            EXPECT_EQ(error.message(), c.message) << c.name;
        }
    }
}

// The first DNetQC field may be binary or hexadecimal: 0b101 gives 5. A second field that is no
// number reads as 0 instead of raising, and without DNetQC both values stay 0.
TEST(DeviceEds, QuickConnectValues)
{
    const struct {
        QByteArray raw;
        int64_t support;
        int64_t second;
    } cases[] = {
        {"DNetQC = 0b101, 7;", 5, 7},
        {"DNetQC = 1, notanumber;", 1, 0},
        {"DNetQC = 0x01;", 1, 0},
        {"Other = 1;", 0, 0},
    };
    for (const auto& c : cases) {
        const auto device = DeviceFromRaw(c.raw);
        EXPECT_EQ(device->QuickConnectSupport, c.support) << c.raw.constData();
        EXPECT_EQ(device->QuickConnectSecondField, c.second) << c.raw.constData();
    }
}

// In these cases the second field of PollInfo picks InputN and the third picks OutputN, and that
// entry's first field is the size. So 1, 1 gives Input1's 4 and Output1's 2. A number past the
// entries, an empty size, zero, a negative or a non-numeric field each give 0, and a PollInfo with
// four fields is ignored entirely. COSInfo's second field and StrobeInfo's third choose their
// sizes the same way.
TEST(DeviceEds, DefaultIoSizesFollowTheNamedEntries)
{
    const QByteArray entries = "Input1 = 4, 0; Input2 = , 0; Output1 = 2, 0;";
    const struct {
        const char* name;
        QByteArray info;
        int64_t pollIn, pollOut, cosIn, strobeOut;
    } cases[] = {
        {"poll 1 1", "PollInfo = 0x0001, 1, 1;", 4, 2, 0, 0},
        {"input past the entries", "PollInfo = 0x0001, 3, 1;", 0, 2, 0, 0},
        {"empty size counts as 0", "PollInfo = 0x0001, 2, 1;", 0, 2, 0, 0},
        {"zero and negative", "PollInfo = 1, 0, -1;", 0, 0, 0, 0},
        {"not a number", "PollInfo = 1, x, 1;", 0, 2, 0, 0},
        {"four fields ignored", "PollInfo = 1, 1, 1, 1;", 0, 0, 0, 0},
        {"cos and strobe", "COSInfo = 4, 1, 0; StrobeInfo = 2, 0, 1;", 0, 0, 4, 2},
    };
    for (const auto& c : cases) {
        // The entries follow the info line, so they stand after the [IO_Info] header and count.
        const auto device = DeviceFromRaw("[IO_Info] Default = 0x0009;" + c.info + entries);
        // Default is read on its own: 0x0009 gives 9 whatever the info lines hold.
        EXPECT_EQ(device->DefaultConnections, 9) << c.name;
        EXPECT_EQ(device->PollInputSize, c.pollIn) << c.name;
        EXPECT_EQ(device->PollOutputSize, c.pollOut) << c.name;
        EXPECT_EQ(device->CosInputSize, c.cosIn) << c.name;
        EXPECT_EQ(device->StrobeOutputSize, c.strobeOut) << c.name;
    }
    // Entries standing before [IO_Info] are not counted.
    const auto before = DeviceFromRaw("Input1 = 4; [IO_Info] PollInfo = 1, 1, 0;");
    EXPECT_EQ(before->PollInputSize, 0);
}

// Faults in one definition drop only that parameter. ProxyParamN and ProxiedParamN each drop
// parameter N and add one line, with two spaces in the message. When both name parameter 1, only
// the ProxyParam1 line appears. A definition of eleven fields, or one with an unclosed quote, is
// too short, and an unknown type code adds two lines. Descriptors 0x0200 and 0b1000010000, which
// share bit 0x0200, drop their parameters without a line.
TEST(DeviceEds, ParameterDefinitionsAndTheirErrorLines)
{
    LocaleGuard guard(LocaleGuard::point());
    const struct {
        const char* name;
        QByteArray raw;
        // Parameter numbers expected after reading, in list order.
        QList<int> numbers;
        // DefinitionErrors expected, in order.
        QStringList errors;
    } cases[] = {
        {"proxy",
         "[ParamClass] MaxInst = 3; [Params] ProxyParam1 = 1; ProxiedParam2 = 1;" + ParamEntry(1) +
             ParamEntry(2) + ParamEntry(3),
         {3},
         {"ProxyParam1  is not supported by Corvix", "ProxiedParam2  is not supported by Corvix"}},
        {"proxy and proxied, one line",
         "[ParamClass] MaxInst = 1; ProxiedParam1 = 1; "
         "ProxyParam1 = 1;",
         {},
         {"ProxyParam1  is not supported by Corvix"}},
        {"too few fields",
         "[ParamClass] MaxInst = 2; [Params] Param1 = 0,,,0,0xC6,1,\"a\","
         "\"\",\"\",0,10;" +
             ParamEntry(2),
         {2},
         {"Too few fields in parameter definition of Parameter 1"}},
        {"unclosed quote",
         "[ParamClass] MaxInst = 1; [Params] Param1 = 0,,,0,0xC6,1,\"a",
         {},
         {"Too few fields in parameter definition of Parameter 1"}},
        {"unsupported type",
         "[ParamClass] MaxInst = 1; [Params]" + ParamEntry(1, "0", "0x99"),
         {},
         {"Illegal entry in parameter definition of Parameter 1",
          "Unsupported parameter data type in EDS-file"}},
        {"excluded by descriptor",
         "[ParamClass] MaxInst = 2; [Params]" + ParamEntry(1, "0x0200") +
             ParamEntry(2, "0b1000010000"),
         {},
         {}},
        {"1 does not match 10", "[ParamClass] MaxInst = 10; [Params]" + ParamEntry(10), {10}, {}},
        {"beyond MaxInst", "[ParamClass] MaxInst = 1; [Params]" + ParamEntry(10), {}, {}},
        {"no MaxInst number", "[ParamClass] MaxInst = many; [Params]" + ParamEntry(1), {}, {}},
        {"huge MaxInst",
         "[ParamClass] MaxInst = 0x7FFFFFFFFFFF; [Params]" + ParamEntry(2),
         {2},
         {}},
    };
    for (const auto& c : cases) {
        const auto device = DeviceFromRaw(c.raw);
        // Every case has [ParamClass], so a list exists even when no parameter survives, as with
        // MaxInst "many" or Param10 above MaxInst 1.
        EXPECT_TRUE(device->HasParameterList()) << c.name;
        EXPECT_EQ(numbersOf(*device), c.numbers) << c.name;
        EXPECT_EQ(device->DefinitionErrors, c.errors) << c.name;
    }
}

// [Params] and [Groups] count only together with [ParamClass]. Without it there is no list and no
// groups, and lookups give 0 and nullptr instead of failing.
TEST(DeviceEds, ParamsWithoutParamClassGiveNoParameterList)
{
    const auto device = DeviceFromRaw("[Params]" + ParamEntry(1) + "[Groups] Group1=\"G\",1,1;");
    EXPECT_FALSE(device->HasParameterList());
    EXPECT_TRUE(device->Parameters().empty());
    EXPECT_TRUE(device->ParameterGroups.isEmpty());
    EXPECT_EQ(device->ParameterCount(0), 0);
    EXPECT_EQ(device->ParameterAt(0, 0), nullptr);
}

// [EnumPar] Param1 gives parameter 1 strings for the values from its minimum 0 upwards, so default
// 1 shows the second string, whose comma comes back as a point. Parameter 2 has no enumeration
// entry and offers no strings.
TEST(DeviceEds, EnumerationStringsComeFromTheNextOccurrence)
{
    LocaleGuard guard(LocaleGuard::point());
    const auto device = DeviceFromRaw(
        "[ParamClass] MaxInst = 2; Descriptor = 0x000E; [Params] Param1 = 0,,,0,0xC6,1,\"Mode\","
        "\"\",\"\",0,2,1; Param2 = 0,,,0,0xC6,1,\"Plain\",\"\",\"\",0,2,1;"
        "[EnumPar] Param1 = \"Off\", \"Slow, careful\", \"Fast\";");
    ASSERT_EQ(device->Parameters().size(), 2u);
    // Descriptor 0x000E reads as 14.
    EXPECT_EQ(device->ParamClassDescriptor, 14);
    EXPECT_EQ(device->Parameters()[0]->EnumStrings(),
              QStringList({"Off", "Slow. careful", "Fast"}));
    EXPECT_EQ(device->Parameters()[0]->GetDisplayValue(), QStringLiteral("Slow. careful"));
    EXPECT_TRUE(device->Parameters()[1]->EnumStrings().isEmpty());
    // Each parameter points back to the device that owns it.
    EXPECT_EQ(device->Parameters()[0]->Device(), device.get());
}

// The two ways an enumeration is written: "ParamN=" again with strings for Minimum,
// Minimum + 1, ..., and "EnumN=" with value, text pairs as vendors write them.
TEST(DeviceEds, EnumerationFormsMapTextsToValues)
{
    LocaleGuard guard(LocaleGuard::point());
    // Builds parameter 1 as a USINT named "Mode". limits gives its minimum, maximum and default
    // fields, and the enumeration text follows.
    const auto usint = [](const char* limits, const char* enumeration) {
        return "[ParamClass] MaxInst = 1; [Params] Param1 = 0,,,0,0xC6,1,\"Mode\",\"\",\"\"," +
               QByteArray(limits) + ";" + enumeration;
    };
    const struct {
        const char* name;
        QByteArray eds;
        QStringList offered;                                           // what the editor offers
        QList<std::pair<const char*, const char*>> shown;              // raw value, display
        // Left as nullptr when no text is typed in the case.
        std::pair<const char*, const char*> chosen{nullptr, nullptr};  // text picked, raw value
        // Non-empty when the definition must be dropped with these lines.
        QStringList errors{};
    } cases[] = {
        {"strings from the minimum",
         usint("1,3,1", "[EnumPar] Param1 = \"Off\", \"On\", \"Auto\";"),
         {"Off", "On", "Auto"},
         {{"1", "Off"}, {"3", "Auto"}},
         {"auto", "3"}},
        {"value, text pairs of a vendor file, not from the minimum",
         VatDataTypeParameter(),
         {"INT", "REAL"},
         {{"195", "INT"}, {"202", "REAL"}, {"200", "200"}},
         {"real", "202"}},
        {"pairs with gaps",
         usint("0,9,4", "Enum1 = 1,\"One\", 4,\"Four\", 9,\"Nine\";"),
         {"One", "Four", "Nine"},
         {{"4", "Four"}, {"0", "0"}, {"5", "5"}, {"9", "Nine"}},
         {"One", "1"}},
        {"a value outside the limits is not offered",
         usint("2,5,2", "Enum1 = 0,\"Zero\", 2,\"Two\", 7,\"Seven\";"),
         {"Two"},
         {{"7", "7"}, {"2", "Two"}},
         {"Seven", "2"}},
        {"a value not listed shows as its number",
         usint("0,3,2", "Enum1 = 0,\"Stop\", 1,\"Run\";"),
         {"Stop", "Run"},
         {{"2", "2"}, {"1", "Run"}},
         {"stop", "0"}},
        {"a bit string's entries name bits, not values",
         "[ParamClass] MaxInst = 1; [Params] Param1 = 0,,,0,0xD1,1,\"Status\",\"\",\"\",0,255,0;"
         "Enum1 = 0,\"Alarm\", 1,\"Warning\";",
         {},
         {}},
        {"a pair without its text",
         usint("0,3,0", "Enum1 = 0,\"Stop\", 1;"),
         {},
         {},
         {},
         {"Illegal entry in parameter definition of Parameter 1",
          "Enum1 is not a list of value, text pairs"}},
        {"a value that is no number",
         usint("0,3,0", "Enum1 = zero,\"Stop\";"),
         {},
         {},
         {},
         {"Illegal entry in parameter definition of Parameter 1",
          "Enum1 value \"zero\" is no integer"}},
    };
    // Cases cover raw values that the enumeration does not list or that lie outside the limits:
    // they show as plain numbers, such as 0 and 5 between the pairs. Entries outside 2..5 like
    // "Zero" and "Seven" are not offered. A bit string's entries name bits, so it offers nothing.
    // A pair without its text, or a value that is no integer, drops the parameter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = DeviceFromRaw(c.eds);
        EXPECT_EQ(device->DefinitionErrors, c.errors);
        // A dropped definition leaves no parameter to check further.
        if (!c.errors.isEmpty()) {
            EXPECT_TRUE(device->Parameters().empty());
            continue;
        }
        ASSERT_EQ(device->Parameters().size(), 1u);
        TDevParameterClass& parameter = *device->Parameters()[0];
        EXPECT_EQ(parameter.EnumStrings(), c.offered);
        for (const auto& [raw, display] : c.shown) {
            // Each raw value is stored, then its display and colour are read back. A value shown
            // as a number must not be coloured red.
            parameter.DataType().SetValue(QString::fromLatin1(raw));
            EXPECT_EQ(parameter.GetDisplayValue(), QString::fromUtf8(display)) << raw;
            EXPECT_NE(parameter.GetStateColour(), StateColour::Red) << raw;
        }
        // Skipped for cases without a typed text.
        if (c.chosen.first) {
            // The typed text matches an offered one without regard to case, so "auto" sets 3. A
            // text not offered, such as "Seven", leaves the value at 2.
            parameter.SetFromUserText(QString::fromLatin1(c.chosen.first));
            EXPECT_EQ(parameter.DataType().Value(), QString::fromLatin1(c.chosen.second));
        }
    }
}

// Group 0, "All Parameters", comes first and holds every parameter. "Setup" keeps its known
// members in the order written, 3 then 1, and leaves out 99. "Empty" has none, and reading stops
// at the missing Group3, so Group4 is not read. An index past a group's end or below 0 gives
// nullptr, and an unknown group gives a count of 0.
TEST(DeviceEds, GroupsListKnownMembersInTheirOrder)
{
    LocaleGuard guard(LocaleGuard::point());
    const auto device = DeviceFromRaw("[ParamClass] MaxInst = 3; [Params]" + ParamEntry(1) +
                                      ParamEntry(2) + ParamEntry(3) +
                                      "[Groups] Group1 = \"Setup\", 3, 3, 99, 1;"
                                      "Group2 = \"Empty\", 0; Group4 = \"Unreached\", 1, 2;");
    ASSERT_EQ(device->ParameterGroups.size(), 3);
    EXPECT_EQ(device->ParameterGroups[0].Name, QStringLiteral("All Parameters"));
    EXPECT_EQ(device->ParameterCount(0), 3);
    EXPECT_EQ(device->ParameterGroups[1].Name, QStringLiteral("Setup"));
    ASSERT_EQ(device->ParameterCount(1), 2);
    EXPECT_EQ(device->ParameterAt(1, 0)->Number(), 3);
    EXPECT_EQ(device->ParameterAt(1, 1)->Number(), 1);
    EXPECT_EQ(device->ParameterCount(2), 0);
    EXPECT_EQ(device->ParameterAt(1, 2), nullptr);
    EXPECT_EQ(device->ParameterAt(-1, 0), nullptr);
    EXPECT_EQ(device->ParameterCount(3), 0);
}

// Only the two scanner sample files get a ScannerConfig, and its Owner is their device. All five
// files must read without definition errors.
TEST(DeviceEds, ScannerFilesGetAScannerConfiguration)
{
    const struct {
        const char* file;
        bool scanner;
    } cases[] = {
        {"data/eds/Velmora_DNS100_Scanner.eds", true},
        {"data/eds/Velmora_DNS200_Scanner.eds", true},
        {"data/eds/example_ac_drive.eds", false},
        {"data/eds/example_io_block.eds", false},
        {"data/eds/example_sensor_no_params.eds", false},
    };
    for (const auto& c : cases) {
        const auto device = DeviceFromRaw(test::ReadSourceFile(c.file));
        EXPECT_EQ(device->ScannerConfig != nullptr, c.scanner) << c.file;
        EXPECT_TRUE(device->DefinitionErrors.isEmpty()) << c.file;
        if (device->ScannerConfig) {
            EXPECT_EQ(device->ScannerConfig->Owner, device.get());
        }
    }
}

// CreateWithoutEds takes MAC-ID 9 and four identity numbers. HasIdentity takes the last two in the
// other order, so (1, 2, 4, 3) matches and (1, 2, 3, 4) does not. SameIdentity ignores the MAC-ID,
// 9 against 10, but not MajorRevision. A new device counts as all saved.
TEST(DeviceEds, DeviceWithoutEds)
{
    const auto device = TDeviceNetDevice::CreateWithoutEds(nullptr, 9, 1, 2, 3, 4);
    EXPECT_EQ(device->ProductName, QStringLiteral("No EDS-file registered for this device"));
    EXPECT_TRUE(device->WithoutEds);
    EXPECT_TRUE(device->HasIdentity(1, 2, 4, 3));
    EXPECT_FALSE(device->HasIdentity(1, 2, 3, 4));
    const auto other = TDeviceNetDevice::CreateWithoutEds(nullptr, 10, 1, 2, 3, 4);
    EXPECT_TRUE(device->SameIdentity(*other));
    other->MajorRevision = 5;
    EXPECT_FALSE(device->SameIdentity(*other));
    EXPECT_TRUE(device->AllSaved());
}

}  // namespace
}  // namespace corvix
