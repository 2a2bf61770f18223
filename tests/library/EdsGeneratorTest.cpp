/*
 * Tests the EDS generator, which reads a device over a scripted channel and writes EDS lines, and
 * tests the helpers that build IO lines and parameter entries. A ScriptedDevice answers each
 * request from a table keyed by service code and path text. It refuses any request it does not
 * know, and it never answers keys listed as silent. The fixture sends every channel request to
 * that device, and generate() drives the generator by advancing a manual clock and processing Qt
 * events until the generator stops. The tests check the order of requests, the written lines, the
 * message, noReply and finished signals, and that the text reads back through the normaliser and
 * the device parser.
 */
#include "LibraryTestSupport.h"
#include "device/DeviceNetDevice.h"
#include "eds/EdsNormaliser.h"
#include "library/EdsGenerator.h"
#include "library/EdsIoLines.h"
#include "library/EdsParameterEntry.h"
#include "support/LocaleGuard.h"
#include "support/ScriptedChannel.h"

#include <QCoreApplication>
#include <QMap>

namespace corvix::test {

namespace {

// Little-endian, low byte first: 1313 (0x0521) becomes the bytes 0x21, 0x05.
QByteArray u16(uint16_t value)
{
    const char bytes[] = {char(value & 0xFF), char(value >> 8)};
    return QByteArray(bytes, 2);
}

QByteArray shortString(const QByteArray& text)
{
    // One length byte, then the text: "rpm" becomes 0x03 'r' 'p' 'm'. The length must fit in that
    // one byte.
    return char(text.size()) + text;
}

// A Parameter object instance as Get_Attributes_All returns it: attributes 1 to 21.
struct InstanceReply {
    // Two bytes, matching the default size of 2.
    QByteArray value = u16(5);
    QByteArray linkPath = QByteArray::fromHex("200F24013001");
    uint16_t descriptor = 0x0002;
    uint8_t type = 0xC7;
    uint8_t size = 2;
    QByteArray name = "Speed";
    QByteArray units = "rpm";
    QByteArray help = "Motor speed";
    // Three two-byte words: minimum, maximum, default. The generated entry must show them as "0,
    // 3000, 100, ".
    QByteArray limits = u16(0) + u16(3000) + u16(100);
    // uint16_t(-400) wraps to 0xFE70. The expected entry shows -400, so that word is read as
    // signed.
    QByteArray scaling = u16(1) + u16(10) + u16(1) + u16(uint16_t(-400));
    uint8_t precision = 1;

    QByteArray bytes() const
    {
        // Field order is: value, link path with a one-byte length, descriptor, type, size, three
        // short strings, limits, scaling, four zero words, precision. Dropping a trailing byte
        // cuts the precision, which the malformed-reply tests rely on.
        return value + char(linkPath.size()) + linkPath + u16(descriptor) + char(type) +
               char(size) + shortString(name) + shortString(units) + shortString(help) + limits +
               scaling + u16(0) + u16(0) + u16(0) + u16(0) + char(precision);
    }
};

// A device that answers from a table keyed by "service path"; anything else is refused with
// "attribute not supported" (0x14). Keys listed in `silent` are never answered.
struct ScriptedDevice {
    QMap<QString, QByteArray> answers;
    QStringList silent;

    ScriptedAnswer answer(const ChannelRequest& request) const
    {
        // toUpper runs before the path is inserted, so only the service digits are upper-cased.
        // Service 0x0E with path "20 01 24 01 30 01" gives "0E 20 01 24 01 30 01".
        const QString key = QStringLiteral("%1 %2")
                                .arg(request.service, 2, 16, QLatin1Char('0'))
                                .toUpper()
                                .arg(QString::fromLatin1(request.pathText));
        // An empty answer leaves the request unanswered, so the generator's reply time limit has
        // to end the run.
        if (silent.contains(key)) {
            return {};
        }
        if (const auto it = answers.find(key); it != answers.end()) {
            return {SuccessReply(request.service, *it)};
        }
        // Any request missing from the table, including a key a test removed, is refused.
        return {ErrorReply(0x14)};
    }
};

// Identity, a parameter class of two instances (the first a UINT with two enumeration strings,
// the second of a type no reader knows) and one group.
ScriptedDevice SmallDevice()
{
    // Requests the generator makes but the table leaves out, such as a third enumeration string of
    // instance 1, are refused with 0x14. That ends the enumeration without failing the run.
    ScriptedDevice device;
    device.answers = {
        {"0E 20 01 24 01 30 01", u16(1313)},
        {"0E 20 01 24 01 30 02", u16(2)},
        {"0E 20 01 24 01 30 03", u16(202)},
        {"0E 20 01 24 01 30 04", QByteArray("\x03\x01", 2)},
        {"0E 20 01 24 01 30 07", shortString("Small drive")},
        {"0E 20 0F 24 00 30 02", u16(2)},
        {"0E 20 0F 24 00 30 08", u16(3)},
        {"0E 20 0F 24 00 30 09", u16(0)},
        {"0E 20 0F 24 01 30 06", QByteArray(1, 2)},
        {"01 20 0F 24 01",
         [] {
             InstanceReply onOff;
             // The limits become 0 to 1, so exactly two enumeration strings, "Off" and "On", cover
             // minimum to maximum.
             onOff.limits = u16(0) + u16(1) + u16(0);
             return onOff.bytes();
         }()},
        {"0E 20 0F 24 02 30 06", QByteArray(1, 2)},
        {"01 20 0F 24 02",
         [] {
             InstanceReply odd;
             // An unknown type makes BuildParameterEntry report UnlistedType, so no Param2 entry
             // is written.
             odd.type = 0x99;
             return odd.bytes();
         }()},
        {"4B 20 0F 24 01 30 00", shortString("Off")},
        {"4B 20 0F 24 01 30 01", shortString("On")},
        {"0E 20 10 24 00 30 02", u16(1)},
        {"0E 20 10 24 01 30 01", shortString("Setup")},
        {"0E 20 10 24 01 30 02", u16(1)},
        {"0E 20 10 24 01 30 03", u16(1)},
    };
    return device;
}

class EdsGeneratorTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The lambda captures this and reads `device` on each request, so replacing `device`
        // between runs changes the answers of later runs.
        channel.respond = [this](const ChannelRequest& request) { return device.answer(request); };
    }

    // Runs a generation to its end, moving the clock by ticks; false when it never ends.
    bool generate(const QStringList& ioLines = {})
    {
        // Each call makes a fresh generator at address 5. That address is the "@5" suffix in
        // channel.sent.
        generator = std::make_unique<TEdsGenerator>(&channel, 5, ioLines, *library, clock);
        QObject::connect(generator.get(), &TEdsGenerator::message,
                         [this](const QString& text) { messages.append(text); });
        QObject::connect(generator.get(), &TEdsGenerator::noReply,
                         [this](const QString& text) { noReply.append(text); });
        QObject::connect(generator.get(), &StepMachine::finished,
                         [this](bool complete) { completed = complete; });
        // A fixed timestamp keeps the Create and Mod lines predictable.
        generator->Begin(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // At most 100000 ticks of 10 ms each. That is long enough for the reply time limit to
        // expire on a silent request.
        for (int i = 0; i < 100000 && generator->Running(); ++i) {
            clock.Advance(10);
            QCoreApplication::processEvents();
        }
        return !generator->Running();
    }

    ManualStepClock clock;
    ScriptedChannel channel{clock};
    ScriptedDevice device = SmallDevice();
    std::unique_ptr<TEdsGenerator> generator;
    QStringList messages;
    QStringList noReply;
    // Empty until finished is emitted, so a test can tell "never finished" apart from
    // finished(false).
    std::optional<bool> completed;
};

TEST_F(EdsGeneratorTest, WritesIdentityParametersEnumerationsAndGroupsInRequestOrder)
{
    ASSERT_TRUE(generate());
    EXPECT_EQ(completed, true);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The list includes refused enumeration reads: string 2 of instance 1, and string 0 of
    // instance 2, which has no entry. The run still completes with no messages.
    const QStringList expectedRequests = {
        "0E 20 01 24 01 30 01 @5", "0E 20 01 24 01 30 02 @5", "0E 20 01 24 01 30 03 @5",
        "0E 20 01 24 01 30 04 @5", "0E 20 01 24 01 30 07 @5", "0E 20 0F 24 00 30 02 @5",
        "0E 20 0F 24 00 30 08 @5", "0E 20 0F 24 00 30 09 @5", "0E 20 0F 24 01 30 06 @5",
        "01 20 0F 24 01 @5",       "0E 20 0F 24 02 30 06 @5", "01 20 0F 24 02 @5",
        "4B 20 0F 24 01 30 00 @5", "4B 20 0F 24 01 30 01 @5", "4B 20 0F 24 01 30 02 @5",
        "4B 20 0F 24 02 30 00 @5", "0E 20 10 24 00 30 02 @5", "0E 20 10 24 01 30 01 @5",
        "0E 20 10 24 01 30 02 @5", "0E 20 10 24 01 30 03 @5",
    };
    EXPECT_EQ(channel.sent, expectedRequests) << channel.sent.join('\n').toStdString();

    const QStringList& lines = generator->Lines();
    // The [ File ] and [Device] sections make up the first 17 lines.
    const QStringList head = lines.mid(0, 17);
    const QStringList expectedHead = {
        "[ File ]",
        QString::fromUtf8("DescText = \"Device generated EDS-f\u00EDle\";"),
        "CreateDate = 3 - 4 - 2026;",
        "CreateTime = 5 : 6 : 7;",
        "ModDate = 3 - 4 - 2026;",
        "ModTime = 5 : 6 : 7;",
        "Revision = 1.1;",
        "",
        "[Device]",
        "VendCode = 1313;",
        "VendName = \"Non ODVA members\";",
        "ProdType = 2;",
        "ProdTypeStr= \"" + library->DeviceProfileName(2) + "\";",
        "ProdCode = 202;",
        "MajRev = 3;",
        "MinRev = 1;",
        "ProdName = \"Small drive\";",
    };
    EXPECT_EQ(head, expectedHead);
    // The written text holds the single byte 0xED and not a UTF-8 sequence, so the text is encoded
    // one byte per character.
    EXPECT_TRUE(
        generator->EdsText().contains("EDS-f\xED"
                                      "le"));
    // Parameter 2 has a type no reader knows: it leaves a gap, no entry.
    EXPECT_TRUE(lines.contains("Param1="));
    EXPECT_FALSE(lines.contains("Param2="));
    const qsizetype enums = lines.indexOf("[Enums]");
    ASSERT_GE(enums, 0);
    // Each enumeration string gets its own tab-indented line. The last one ends with ";", the
    // others with ",".
    EXPECT_EQ(lines.mid(enums + 1, 3), (QStringList{"Param1 = ", "\t\"Off\",", "\t\"On\";"}))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "Group1 = \"Setup\", 1, 1;");

    // What was written reads back as the device described itself.
    const auto read = TDeviceNetDevice::CreateFromEds(nullptr, "generated.eds",
                                                      NormaliseEdsText(generator->EdsText()), 5);
    EXPECT_EQ(read->VendorCode, 1313);
    EXPECT_EQ(read->ProductCode, 202);
    EXPECT_EQ(read->MajorRevision, 3);
    ASSERT_EQ(read->Parameters().size(), 1u);
    const TDevParameterClass& speed = *read->Parameters()[0];
    EXPECT_EQ(speed.DisplayName(), "1: Speed");
    EXPECT_EQ(speed.Units(), "rpm");
    EXPECT_EQ(speed.EnumStrings(), (QStringList{"Off", "On"}));
    // The parser's list holds two groups, and the one read from the device is at index 1.
    ASSERT_EQ(read->ParameterGroups.size(), 2);
    EXPECT_EQ(read->ParameterGroups[1].Name, "Setup");
}

// Each case removes one answer so that read is refused. Identity and parameter-instance failures
// end incomplete, with an error line and one message. Missing parameter or group class data ends
// complete, with a "$" comment line and no message.
TEST_F(EdsGeneratorTest, AFailedReadEndsWithItsLineAndMessage)
{
    const QString parametersText =
        "Unknown error during reading of parameters, probably old or "
        "incompatible version of parameter object!";
    const struct {
        QString refused;
        QString lastLine;
        QString message;
        bool completed;
    } cases[] = {
        {"0E 20 01 24 01 30 01", "Error geting data from device!",
         "Unknown error during reading of vendor id from the device", false},
        {"0E 20 01 24 01 30 02", "Error geting data from device!",
         "Unknown error during reading of vendor id from the device", false},
        {"0E 20 01 24 01 30 03", "Error geting data from device!",
         "Unknown error during reading of product code from the device", false},
        {"0E 20 01 24 01 30 04", "Error geting data from device!",
         "Unknown error during reading of revision from the device", false},
        {"0E 20 01 24 01 30 07", "Error geting data from device!",
         "Unknown error during reading of productname from the device", false},
        {"0E 20 0F 24 00 30 02", "$ No parameter object available", {}, true},
        {"0E 20 0F 24 00 30 09", "$ No parameter object available", {}, true},
        {"0E 20 0F 24 01 30 06", "Error geting data from device!", parametersText, false},
        {"01 20 0F 24 01", "Error geting data from device!", parametersText, false},
        {"0E 20 10 24 00 30 02", "$ No parameter group object available", {}, true},
        {"0E 20 10 24 01 30 03", "$ No parameter group object available", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused.toStdString());
        // Reset the device and the collected state on every pass; generate() replaces the
        // generator itself.
        device = SmallDevice();
        device.answers.remove(c.refused);
        messages.clear();
        completed.reset();
        ASSERT_TRUE(generate());
        EXPECT_EQ(generator->Lines().last(), c.lastLine);
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(completed, c.completed);
    }
}

TEST_F(EdsGeneratorTest, AMalformedInstanceReplyFailsInsteadOfReadingPastItsEnd)
{
    // chop(1) removes the precision byte, the last byte of the reply.
    device.answers["01 20 0F 24 01"].chop(1);
    ASSERT_TRUE(generate());
    EXPECT_EQ(completed, false);
    EXPECT_EQ(generator->Lines().last(), "Error geting data from device!");
}

TEST_F(EdsGeneratorTest, ADeviceThatStopsAnsweringEndsWithAMessageAndKeepsWhatWasRead)
{
    // Instance 2's full read never gets an answer. Param1 was read before it and must stay in the
    // lines.
    device.silent = {"01 20 0F 24 02"};
    ASSERT_TRUE(generate());
    EXPECT_EQ(completed, false);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(noReply.size(), 1);
    EXPECT_TRUE(noReply[0].contains("MAC ID 5 did not answer")) << noReply[0].toStdString();
    EXPECT_TRUE(generator->Lines().contains("Param1="));
    // The run ends only after the clock has passed the reply time limit.
    EXPECT_GE(clock.NowMs(), TEdsGenerator::ReplyTimeLimitMs);
}

TEST_F(EdsGeneratorTest, StopEndsTheRunAndALateReplyIsHarmless)
{
    // The third request, the product code, is never answered. So after 20 ticks (200 ms) exactly
    // three requests have been sent.
    device.silent = {"0E 20 01 24 01 30 03"};
    generator = std::make_unique<TEdsGenerator>(&channel, 5, QStringList(), *library, clock);
    QList<bool> finished;
    QObject::connect(generator.get(), &StepMachine::finished,
                     [&finished](bool complete) { finished.append(complete); });
    generator->Begin();
    for (int i = 0; i < 20; ++i) {
        clock.Advance(10);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(channel.sent.size(), 3);
    // Stop must emit finished(false) at once and exactly once.
    generator->Stop();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0]);
    // Index 2 is the third sent request. Answering it after Stop must neither send a new request
    // nor write its value.
    channel.Answer(2, SuccessReply(0x0E, u16(202)));
    QCoreApplication::processEvents();
    clock.Advance(100);
    EXPECT_EQ(channel.sent.size(), 3);
    EXPECT_FALSE(generator->Lines().contains("ProdCode = 202;"));
}

TEST_F(EdsGeneratorTest, IoLinesFollowTheProductName)
{
    // The IO lines follow ProdName after one blank line.
    const QStringList io = BuildEdsIoLines({.pollInput = 4, .pollOutput = 2});
    ASSERT_TRUE(generate(io));
    const QStringList& lines = generator->Lines();
    const qsizetype name = lines.indexOf("ProdName = \"Small drive\";");
    EXPECT_EQ(lines.mid(name + 1, io.size() + 1), QStringList{""} + io);
}

// Each connection kind in use adds its bit to the Default mask: COS alone gives 0x04, poll with
// cyclic gives 0x09, all four give 0x0F. An Info line's last two numbers are its 1-based Input and
// Output entry numbers, or 0 when the kind has none.
TEST(EdsIoLines, ConnectionInfoAndEntriesFollowTheSizes)
{
    const struct {
        const char* name;
        EdsIoSizes sizes;
        QStringList lines;
    } cases[] = {
        {"none", {}, {}},
        {"polled and cyclic input",
         {.pollInput = 4, .pollOutput = 2, .cyclicInput = 4},
         {"[IO_Info]", "Default = 0x09;", "PollInfo = 0x09,1,1;", "CyclicInfo = 0x09,2,0;",
          "Input1=4,0,0,\"Input1\",,,\"\";", "Input2=4,0,0,\"Input2\",,,\"\";",
          "Output1=2,0,0,\"Output1\",,,\"\";"}},
        {"every kind",
         {1, 2, 3, 4, 5, 6, 7},
         {"[IO_Info]", "Default = 0x0F;", "StrobeInfo = 0x0F,1,0;", "PollInfo = 0x0F,2,1;",
          "COSInfo = 0x0F,3,2;", "CyclicInfo = 0x0F,4,3;", "Input1=1,0,0,\"Input1\",,,\"\";",
          "Input2=2,0,0,\"Input2\",,,\"\";", "Input3=4,0,0,\"Input3\",,,\"\";",
          "Input4=6,0,0,\"Input4\",,,\"\";", "Output1=3,0,0,\"Output1\",,,\"\";",
          "Output2=5,0,0,\"Output2\",,,\"\";", "Output3=7,0,0,\"Output3\",,,\"\";"}},
        {"output only",
         {.cosOutput = 8},
         {"[IO_Info]", "Default = 0x04;", "COSInfo = 0x04,0,1;",
          "Output1=8,0,0,\"Output1\",,,\"\";"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildEdsIoLines(c.sizes), c.lines) << c.name;
    }
}

TEST(EdsParameterEntry, ReadsEachTypeFromItsFullReply)
{
    // Under a locale with a decimal comma, the real case must still print its values with a point.
    const LocaleGuard comma(LocaleGuard::comma());
    InstanceReply real;
    real.type = 0xCA;
    real.size = 4;
    real.value = QByteArray::fromHex("0000c03f");
    real.limits = QByteArray::fromHex(
        "00803bc5"
        "00803b45"
        "0000c03f");
    InstanceReply text;
    text.type = 0xDA;
    text.size = 17;
    text.value = shortString("Drive 1");
    // For the short string type, the minimum and maximum are one byte each here, giving "0, 16"
    // before the quoted default.
    text.limits = QByteArray("\x00\x10", 2) + shortString("Drive 1");
    InstanceReply odd;
    odd.type = 0x99;
    // A long help text takes the reply past 256 bytes: every position is still read in full.
    InstanceReply longHelp;
    // The help length, 250, still fits shortString's one-byte prefix.
    longHelp.help = QByteArray(250, 'h');
    // A reply that ends inside the limits: the default is half there.
    InstanceReply endsInLimits;
    endsInLimits.limits = u16(0) + u16(3000) + char(100);
    // The limits hold 5 bytes: minimum, maximum and one byte of the two-byte default. The cut
    // keeps exactly those 5, so the default is incomplete.
    const QByteArray cutInLimits =
        endsInLimits.bytes().left(endsInLimits.bytes().indexOf(endsInLimits.limits) + 5);
    const struct {
        const char* name;
        QByteArray reply;
        int valueSize;
        ParameterEntryStatus status;
        QString limits;
        QString scaling;
    } cases[] = {
        {"uint, signed offset", InstanceReply{}.bytes(), 2, ParameterEntryStatus::Written,
         "0, 3000, 100, ", "1, 10, 1, -400, "},
        {"real keeps a point", real.bytes(), 4, ParameterEntryStatus::Written, "-3000, 3000, 1.5, ",
         "1, 10, 1, -400, "},
        {"short string", text.bytes(), 17, ParameterEntryStatus::Written, "0, 16, \"Drive 1\", ",
         "1, 10, 1, -400, "},
        {"unlisted type", odd.bytes(), 2, ParameterEntryStatus::UnlistedType, {}, {}},
        {"long reply", longHelp.bytes(), 2, ParameterEntryStatus::Written, "0, 3000, 100, ",
         "1, 10, 1, -400, "},
        {"short by one",
         InstanceReply{}.bytes().chopped(1),
         2,
         ParameterEntryStatus::Malformed,
         {},
         {}},
        {"value only", u16(5), 2, ParameterEntryStatus::Malformed, {}, {}},
        {"ends inside the limits", cutInLimits, 2, ParameterEntryStatus::Malformed, {}, {}},
        {"empty", {}, 2, ParameterEntryStatus::Malformed, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parameter number 7 should give the key "Param7=".
        const ParameterEntry entry = BuildParameterEntry(7, c.valueSize, c.reply);
        EXPECT_EQ(entry.status, c.status);
        if (c.status != ParameterEntryStatus::Written) {
            EXPECT_TRUE(entry.lines.isEmpty());
            continue;
        }
        ASSERT_EQ(entry.lines.size(), 12);
        EXPECT_EQ(entry.lines[0], "Param7=");
        // Fields are padded to column 61, so compare the padded prefix.
        EXPECT_EQ(entry.lines[2].left(61),
                  QString("\t6, \"20 0F 24 01 30 01\", ").leftJustified(61));
        // mid(1, 60) skips the leading tab and the padding is trimmed. The appended blank matches
        // the trailing ", " in the expected text.
        EXPECT_EQ(entry.lines[8].mid(1, 60).trimmed() + ' ', c.limits);
        EXPECT_EQ(entry.lines[9].mid(1, 60).trimmed() + ' ', c.scaling);
        EXPECT_TRUE(entry.lines[11].startsWith("\t1;"));
        EXPECT_TRUE(entry.lines[11].endsWith("$ Precision"));
    }
}

// Whatever the device reports, each text stays one field between its quotes: a double quote
// would end it early and a '$' would start a comment that takes the closing quote with it.
TEST(EdsParameterEntry, DeviceTextsStayInsideTheirQuotes)
{
    InstanceReply reply;
    // The double quote must come out as an apostrophe, and '$' in the units must come out as 'S'.
    reply.name = "Price \"net\"";
    reply.units = "$/h";
    const ParameterEntry entry = BuildParameterEntry(7, 2, reply.bytes());
    ASSERT_EQ(entry.status, ParameterEntryStatus::Written);
    EXPECT_TRUE(entry.lines[5].startsWith("\t\"Price 'net'\", ")) << entry.lines[5].toStdString();
    EXPECT_TRUE(entry.lines[6].startsWith("\t\"S/h\", ")) << entry.lines[6].toStdString();
    const QByteArray normalised = NormaliseEdsText(entry.lines.join("\r\n").toLatin1());
    // An even number of quotes after normalising shows no text lost its closing quote to a
    // comment.
    EXPECT_EQ(normalised.count('"') % 2, 0);
    EXPECT_TRUE(normalised.contains("\"S/h\",\"Motor speed\"")) << normalised.toStdString();
}

}  // namespace

}  // namespace corvix::test
