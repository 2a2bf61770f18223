/*
 * Checks how a device writes its settings as text lines with WriteSection and reads them back with
 * ReadSection. A section holds $Device Begin, the MAC-ID, the four identity numbers, the name and
 * the Quick Connect flag. A $Parameters block follows when the EDS has [ParamClass], then an
 * optional scanner block and $Device End. Reading loads name and values only for a matching
 * identity. On a parameter count mismatch it keeps the EDS defaults and shows a message through
 * the installed prompt, which PromptGuard replaces with a ScriptedPrompt recording every text.
 * ShowIdentity and ChangeMacId are checked at the end.
 */
#include "../library/LibraryFixtures.h"
#include "DeviceFixtures.h"
#include "base/CorvixError.h"
#include "base/ScriptedPrompt.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using test::DeviceFromRaw;
using test::LocaleGuard;
using test::ParamEntry;

// Installs a scripted prompt for the lifetime of a test.
class PromptGuard {
public:
    // Installs the member's address, so the guard must stay in place while it is current; the
    // destructor clears the prompt again.
    PromptGuard() { UserPrompt::setCurrent(&prompt); }
    ~PromptGuard() { UserPrompt::setCurrent(nullptr); }
    ScriptedPrompt prompt;
};

// Identity lines matching the header the tests write: vendor 1, product type 2, product code 3,
// major revision 4.
const QByteArray kIdentity = "VendCode=1;ProdType=2;ProdCode=3;MajRev=4;";

// Builds a device at MAC-ID 7 with MaxInst equal to count and parameters 1..count, each a USINT
// 0..10 with default 1.
std::unique_ptr<TDeviceNetDevice> deviceWithParameters(int count)
{
    QByteArray raw = kIdentity + "[ParamClass] MaxInst=" + QByteArray::number(count) + ";";
    for (int i = 1; i <= count; ++i) {
        raw += ParamEntry(i);
    }
    return DeviceFromRaw(raw, 7);
}

// Exact count-mismatch text the device shows, including its \n\r break, so the prompt texts can be
// compared whole.
QString countMessage(int macId)
{
    return QStringLiteral(
               "The number of parameters for the device with MAC-ID %1\n\rdoes not "
               "match the current EDS file. Parameter values will not be loaded.")
        .arg(macId);
}

// The expected lines are the header (MAC-ID 7, identity, name, flag "1"), then each parameter's
// raw value in order: 1 is parameter 1's default and 7 the typed value. Writing marks every value
// saved.
TEST(DeviceSection, WriteGivesTheLineLayoutAndMarksValuesSaved)
{
    LocaleGuard guard(LocaleGuard::point());
    auto device = deviceWithParameters(2);
    device->Name = QStringLiteral("Conveyor 1");
    device->QuickConnectEnabled = true;
    device->Parameters()[1]->SetFromUserText(QStringLiteral("7"));
    EXPECT_FALSE(device->AllSaved());
    EXPECT_EQ(device->WriteSection(),
              QStringList({"$Device Begin", "7", "1", "2", "3", "4", "Conveyor 1", "1",
                           "$Parameters Begin", "1", "7", "$Parameters End", "$Device End"}));
    EXPECT_TRUE(device->AllSaved());

    // A [ParamClass] without parameters still writes the (empty) block; no [ParamClass] none.
    auto empty = DeviceFromRaw(kIdentity + "[ParamClass] MaxInst=0;");
    // mid(8) skips the eight header lines, leaving only what follows the flag.
    EXPECT_EQ(empty->WriteSection().mid(8),
              QStringList({"$Parameters Begin", "$Parameters End", "$Device End"}));
    auto none = DeviceFromRaw(kIdentity);
    EXPECT_EQ(none->WriteSection().mid(8), QStringList({"$Device End"}));
}

// Lines written by one device are read into a fresh device from the same EDS. No question is
// asked, the untouched parameter 2 keeps 1, and writing again gives the same lines.
TEST(DeviceSection, RoundTripRestoresNameFlagAndValues)
{
    LocaleGuard guard(LocaleGuard::point());
    auto written = deviceWithParameters(3);
    written->Name = QStringLiteral("Mixer");
    written->QuickConnectEnabled = true;
    written->Parameters()[0]->SetFromUserText(QStringLiteral("9"));
    written->Parameters()[2]->SetFromUserText(QStringLiteral("0"));
    const QStringList lines = written->WriteSection();

    auto read = deviceWithParameters(3);
    PromptGuard prompts;
    read->ReadSection(lines);
    EXPECT_TRUE(prompts.prompt.questions().isEmpty());
    EXPECT_EQ(read->Name, QStringLiteral("Mixer"));
    EXPECT_TRUE(read->QuickConnectEnabled);
    EXPECT_EQ(read->Parameters()[0]->DataType().Value(), QStringLiteral("9"));
    EXPECT_EQ(read->Parameters()[1]->DataType().Value(), QStringLiteral("1"));
    EXPECT_EQ(read->Parameters()[2]->DataType().Value(), QStringLiteral("0"));
    EXPECT_EQ(read->WriteSection(), lines);
}

TEST(DeviceSection, ReadingEdgeCases)
{
    LocaleGuard guard(LocaleGuard::point());
    const QStringList header = {"$Device Begin", "7", "1", "2", "3", "4", "Pump", "1"};
    const struct {
        const char* name;
        // -1 builds the device from the identity alone, without [ParamClass].
        int parameters;  // -1: no [ParamClass]
        QStringList lines;
        QString expectedName;  // empty: nothing loaded
        bool quickConnect;
        QStringList values;  // expected values afterwards
        bool countMessage;
    } cases[] = {
        {"count matches",
         2,
         header + QStringList{"$Parameters Begin", "5", "6", "$Parameters End", "$Device End"},
         "Pump",
         true,
         {"5", "6"},
         false},
        {"EDS gained a parameter",
         3,
         header + QStringList{"$Parameters Begin", "5", "6", "$Parameters End", "$Device End"},
         "Pump",
         true,
         {"1", "1", "1"},
         true},
        {"empty block, no list",
         -1,
         header + QStringList{"$Parameters Begin", "$Parameters End", "$Device End"},
         "Pump",
         true,
         {},
         false},
        {"empty block, empty list",
         0,
         header + QStringList{"$Parameters Begin", "$Parameters End", "$Device End"},
         "Pump",
         true,
         {},
         false},
        {"empty block, list with entries",
         1,
         header + QStringList{"$Parameters Begin", "$Parameters End", "$Device End"},
         "Pump",
         true,
         {"1"},
         true},
        {"no block at all", 1, header + QStringList{"$Device End"}, "Pump", true, {"1"}, true},
        // Without a begin marker the header lines must not be taken as values.
        {"end marker only",
         8,
         QStringList{"$Device Begin", "7", "1", "2", "3", "4", "Pump", "0", "$Parameters End"},
         "Pump",
         false,
         {"1", "1", "1", "1", "1", "1", "1", "1"},
         true},
        {"older file without the QC line",
         1,
         QStringList{"$Device Begin", "7", "1", "2", "3", "4", "Pump", "$Parameters Begin", "8",
                     "$Parameters End", "$Device End"},
         "Pump",
         false,
         {"8"},
         false},
        {"other identity",
         1,
         QStringList{"$Device Begin", "7", "1", "2", "3", "5", "Pump", "1", "$Parameters Begin",
                     "8", "$Parameters End"},
         {},
         false,
         {"1"},
         false},
        {"too short", 1, header.mid(0, 7), {}, false, {"1"}, false},
    };
    // A block whose count differs from the parameters, including a missing or empty block while
    // parameters exist, keeps every default 1 and shows the count message once. With only an end
    // marker, the header lines are not counted as values. An older header without the flag line
    // keeps the flag false yet loads 8. A different major revision, or fewer lines than the
    // header, loads nothing and asks nothing, so Name stays empty.
    for (const auto& c : cases) {
        auto device =
            c.parameters < 0 ? DeviceFromRaw(kIdentity, 7) : deviceWithParameters(c.parameters);
        PromptGuard prompts;
        device->ReadSection(c.lines);
        EXPECT_EQ(device->Name, c.expectedName) << c.name;
        EXPECT_EQ(device->QuickConnectEnabled, c.quickConnect) << c.name;
        QStringList values;
        for (const auto& parameter : device->Parameters()) {
            values.append(parameter->DataType().Value());
        }
        EXPECT_EQ(values, c.values) << c.name;
        EXPECT_EQ(prompts.prompt.texts(),
                  c.countMessage ? QStringList{countMessage(7)} : QStringList{})
            << c.name;
    }
}

// A non-numeric or empty identity line, or a flag that is no number, raises ConversionError
// instead of being skipped.
TEST(DeviceSection, NonNumericIdentityOrFlagLineRaises)
{
    const QStringList cases[] = {
        {"$Device Begin", "7", "one", "2", "3", "4", "Pump", "1"},
        {"$Device Begin", "7", "1", "2", "3", "", "Pump", "1"},
        {"$Device Begin", "7", "1", "2", "3", "4", "Pump", "yes"},
    };
    for (const QStringList& lines : cases) {
        auto device = DeviceFromRaw(kIdentity);
        EXPECT_THROW(device->ReadSection(lines), ConversionError) << lines.join('|').toStdString();
    }
}

// Changing InterscanDelay and clearing Saved makes AllSaved false until WriteSection. The scanner
// lines lie inside the section, before $Device End, and reading them into a second device from the
// same file restores 42.
TEST(DeviceSection, ScannerBlockTravelsWithTheSection)
{
    const QByteArray eds = test::ReadSourceFile("data/eds/Velmora_DNS100_Scanner.eds");
    auto written = DeviceFromRaw(eds);
    ASSERT_NE(written->ScannerConfig, nullptr);
    written->ScannerConfig->InterscanDelay = 42;
    written->ScannerConfig->Saved = false;
    EXPECT_FALSE(written->AllSaved());
    const QStringList lines = written->WriteSection();
    EXPECT_TRUE(written->AllSaved());
    EXPECT_EQ(lines.last(), QStringLiteral("$Device End"));
    EXPECT_TRUE(lines.contains(QStringLiteral("$Scanner Begin")));

    auto read = DeviceFromRaw(eds);
    read->ReadSection(lines);
    EXPECT_EQ(read->ScannerConfig->InterscanDelay, 42);
}

// Exactly one question is asked. Its caption is the ProdName and its text lists the four identity
// values, separated by \r\n.
TEST(Device, ShowIdentityNamesTheFourValues)
{
    auto device = DeviceFromRaw("ProdName=\"Valve\";" + kIdentity);
    PromptGuard prompts;
    device->ShowIdentity();
    ASSERT_EQ(prompts.prompt.questions().size(), 1);
    const auto& question = prompts.prompt.questions().first();
    EXPECT_EQ(question.caption, QStringLiteral("Valve"));
    EXPECT_EQ(question.text, QStringLiteral("Vendor ID: 1\r\nProduct Type: 2\r\nProduct Code: 3"
                                            "\r\nMajor Revision: 4"));
}

// Without an owner, ChangeMacId keeps MAC-ID 7 but still stores the window it was given.
TEST(Device, ChangeMacIdWithoutOwnerDoesNothing)
{
    auto device = DeviceFromRaw(kIdentity, 7);
    QObject window;
    device->ChangeMacId(&window, 12);
    EXPECT_EQ(device->MacId, 7);
    EXPECT_EQ(device->MacNotifyWindow, &window);
}

}  // namespace
}  // namespace corvix
