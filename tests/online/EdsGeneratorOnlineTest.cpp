// EDS generation end to end: every example device, simulated from its EDS file behind the real
// serial driver, is read by the generator; the generated file installs and reads back as the
// original file describes the device.
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"
#include "eds/EdsNormaliser.h"
#include "library/EdsGenerator.h"
#include "library/EdsIoLines.h"
#include "library/TDeviceNetLib.h"
#include "online/SimulatedSerialLine.h"
#include "support/SimulatedNodes.h"
#include "support/WaitFor.h"
#include "values/NumberText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace corvix;
using corvix::test::NodeFromExampleEds;
using corvix::test::OnlineThroughSerialDriverTest;
using corvix::test::WaitFor;

namespace {

// Each example file is simulated at the address beside it, and the generator is pointed at that
// address, so these addresses must stay distinct.
const struct {
    const char* file;
    std::uint8_t mac;
} ExampleDevices[] = {
    {"example_ac_drive.eds", 5},         {"example_io_block.eds", 7},
    {"example_sensor_no_params.eds", 9}, {"Velmora_DNS100_Scanner.eds", 11},
    {"Velmora_DNS200_Scanner.eds", 12},
};

// A field as a number, an empty one as the value a reader takes for it.
qint64 numberOr(const QString& text, qint64 empty)
{
    // A filled field goes through TextToInt64, so "0x10" and "16" give the same number and two
    // files that write a field differently still compare equal.
    return text.isEmpty() ? empty : TextToInt64(text);
}

// A text with every number as the reader's value types write it: "0x00FF" and "255.0" both
// become "255", so a file written in another style still compares equal.
QString plainNumbers(QString text)
{
    // Both patterns are static, so they are compiled once and then shared by every call.
    static const QRegularExpression hex(QStringLiteral("\\b0x([0-9A-Fa-f]+)\\b"));
    static const QRegularExpression pointZero(QStringLiteral("(\\d)\\.0\\b"));
    // The search starts again from the front after each replacement because the replaced text
    // changes the later offsets. The loop still ends, since a decimal number left in place of a
    // hex one contains no "0x".
    for (auto match = hex.match(text); match.hasMatch(); match = hex.match(text)) {
        text.replace(match.capturedStart(), match.capturedLength(),
                     QString::number(match.captured(1).toULongLong(nullptr, 16)));
    }
    // "\\1" puts back the digit before the point, so "255.0" becomes "255". In "2.05" the "0" is
    // followed by a digit, there is no word boundary there, and the text is left alone.
    return text.replace(pointZero, QStringLiteral("\\1"));
}

// What a reader of the file learns about one parameter; equal for the original file and the
// generated one when nothing was lost on the way through the device.
QStringList described(const TDevParameterClass& p)
{
    // The scaled display texts come from the data type, so GetValue is given the type's own
    // default and maximum texts.
    const TDeviceNetDataTypes& type = p.DataType();
    // Both files go through this same list, so its order only matters for reading a failure. An
    // empty type code, size or precision counts as 0, as a reader takes it.
    const QStringList fields = {
        QString::number(p.Number()), p.DisplayName(), p.Units(), p.HelpText(),
        QString::number(numberOr(p.DataTypeCode(), 0)), QString::number(numberOr(p.DataSize(), 0)),
        type.Minimum(), type.Maximum(), type.DefaultValue(),
        // Display texts carry the scaling.
        type.GetValue(type.DefaultValue()), type.GetValue(type.Maximum()),
        QString::number(numberOr(p.Precision(), 0)), p.IsReadOnly() ? "read-only" : "writable",
        p.EnumStrings().join(u'|')};
    // Every field is passed through plainNumbers, so numbers that differ only in notation compare
    // equal.
    QStringList plain;
    for (const QString& field : fields) {
        plain.append(plainNumbers(field));
    }
    return plain;
}

// Each group becomes "Name: 1,2", with its members in stored order. A reordered or renamed group
// therefore shows up as a text difference.
QStringList groupsOf(const TDeviceNetDevice& device)
{
    QStringList groups;
    for (const TParameterGroup& group : device.ParameterGroups) {
        QStringList members;
        for (const TDevParameterClass* member : group.Members) {
            members.append(QString::number(member->Number()));
        }
        groups.append(group.Name + ": " + members.join(u','));
    }
    return groups;
}

// The simulated network holds every example device at once, and each test gets a library in its
// own temporary folder.
class EdsGeneratorOnlineTest : public OnlineThroughSerialDriverTest {
protected:
    // There is one simulated node per example file, built from that file at its listed address.
    QList<sim::SimNode> Nodes() const override
    {
        QList<sim::SimNode> nodes;
        for (const auto& example : ExampleDevices) {
            nodes.append(NodeFromExampleEds(example.file, example.mac));
        }
        return nodes;
    }
    void SetUp() override
    {
        OnlineThroughSerialDriverTest::SetUp();
        // The library is made after the base set-up, inside the temporary folder, so installs from
        // one run never reach another.
        library = std::make_unique<TDeviceNetLib>(nullptr, &asked, dir.filePath("lib"));
    }
    void TearDown() override
    {
        // This restores the limit that the silent-node test lowers, before the base tear-down
        // runs.
        TEdsGenerator::ReplyTimeLimitMs = 10000;
        OnlineThroughSerialDriverTest::TearDown();
    }

    // Generates the EDS of the node at mac; whether the run completed.
    std::optional<bool> generate(TEdsGenerator& generator)
    {
        // This stays empty if finished never arrives within the 60 seconds. The ASSERT_EQ against
        // true then fails for a timeout as well as for an incomplete run.
        std::optional<bool> completed;
        // The connection is made before Begin, so a finish that is emitted during Begin itself is
        // still seen.
        QObject::connect(&generator, &StepMachine::finished,
                         [&completed](bool complete) { completed = complete; });
        generator.Begin();
        WaitFor([&] { return completed.has_value(); }, 60000);
        return completed;
    }

    QTemporaryDir dir;
    std::unique_ptr<TDeviceNetLib> library;
};

TEST_F(EdsGeneratorOnlineTest, EveryExampleDeviceReadsBackAsItsFileDescribesIt)
{
    for (const auto& example : ExampleDevices) {
        SCOPED_TRACE(example.file);
        // Poll sizes of 4 in and 4 out go into the generated file, and PollInputSize is checked
        // against that 4 further down.
        TEdsGenerator generator(&network.Channel(), example.mac,
                                BuildEdsIoLines({.pollInput = 4, .pollOutput = 4}), *library);
        ASSERT_EQ(generate(generator), true);

        // Each device gets its own file named after its address, for example generated5.eds for
        // the drive at 5.
        const QString path = dir.filePath(QStringLiteral("generated%1.eds").arg(example.mac));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generator.EdsText());
        file.close();
        ASSERT_TRUE(library->InstallEdsFile(path));

        // The original is read straight from the source data folder, not from the library, so it
        // stays independent of the install under test.
        const auto original = sim::ReadEdsSource(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") +
                                                 QLatin1String(example.file))
                                  .device;
        // The library key is built from the identity. Vendor 1313, type 2, code 202 and revision 3
        // give "eds\1313_2_202_3.eds".
        const QString key = QStringLiteral("eds\\%1_%2_%3_%4.eds")
                                .arg(original->VendorCode)
                                .arg(original->ProductType)
                                .arg(original->ProductCode)
                                .arg(original->MajorRevision);
        const auto generated =
            TDeviceNetDevice::CreateFromEds(nullptr, key, library->ReadInstalledEds(key), 1);
        EXPECT_TRUE(generated->SameIdentity(*original));
        EXPECT_EQ(generated->ProductName, original->ProductName);
        EXPECT_TRUE(generated->DefinitionErrors.isEmpty())
            << generated->DefinitionErrors.join('\n').toStdString();
        EXPECT_EQ(generated->PollInputSize, 4);
        // This is ASSERT rather than EXPECT so that the index loop below never reads past the
        // shorter list.
        ASSERT_EQ(generated->Parameters().size(), original->Parameters().size());
        // Parameters are paired by position, so the generated file must keep the original order.
        for (std::size_t i = 0; i < original->Parameters().size(); ++i) {
            EXPECT_EQ(described(*generated->Parameters()[i]),
                      described(*original->Parameters()[i]));
        }
        // Joined into one string, a group mismatch is printed as readable text.
        EXPECT_EQ(groupsOf(*generated).join(" / ").toStdString(),
                  groupsOf(*original).join(" / ").toStdString());
    }
}

TEST_F(EdsGeneratorOnlineTest, ANodeThatStopsAnsweringEndsTheRunWithAMessage)
{
    // The short limit lets the dropped replies end the run in seconds instead of ten.
    TEdsGenerator::ReplyTimeLimitMs = 1500;
    onRequest = [this] {
        // From the twelfth logged request on, node 5 drops its replies, so the run stops partway
        // through reading the parameters.
        if (requests.size() == 12) {
            simulated.nodeFaults[5].dropReplies = true;
        }
    };
    // With no I/O lines given, only what the device answers goes into the file.
    TEdsGenerator generator(&network.Channel(), 5, {}, *library);
    QStringList messages;
    QObject::connect(&generator, &TEdsGenerator::noReply,
                     [&messages](const QString& text) { messages.append(text); });
    EXPECT_EQ(generate(generator), false);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("did not answer")) << messages.last().toStdString();
    // The lines gathered before the silence remain, and they end with the marker that shows where
    // reading stopped.
    EXPECT_TRUE(generator.Lines().contains("[Params]"));
    EXPECT_EQ(generator.Lines().last(), "$ The device stopped answering here");
}

}  // namespace
