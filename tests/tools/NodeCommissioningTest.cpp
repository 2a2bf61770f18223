// The rules of the Node Commissioning window without the window: what it asks, what a reply
// changes, when Apply may be pressed.
#include "nodesetup/NodeCommissioning.h"
#include "nodesetup/NodeStatusText.h"

#include <gtest/gtest.h>

using namespace corvix::nodesetup;

namespace {

// Each int is narrowed to char, so only its low byte is kept.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values) bytes.append(static_cast<char>(value));
    return bytes;
}

// A window for MAC ID 5 whose node said it sits at 5 and runs at 500 kbit/s.
NodeCommissioning ReadNode()
{
    // The two replies answer the reads by tag with the read reply service 0x8E. Byte 5 and rate
    // value 2 leave the node at address 5, running at 500 kbps.
    NodeCommissioning node(5);
    node.ReplyArrived(0x105, 1, 0x8E, Bytes({5}));
    node.ReplyArrived(0x205, 1, 0x8E, Bytes({2}));
    return node;
}

TEST(NodeCommissioningRequests, CarryTheOperationAndTheMacIdInTheTag)
{
    NodeCommissioning node(5);
    // 0x10C is 268; the address write sends only 0x0C, as the third case expects.
    node.NewAddress = 0x10C;  // only the low byte travels
    node.NewDataRate = QStringLiteral("250 kbps");
    const struct {
        Operation operation;
        std::uint32_t tag;
        const char* path;
        std::uint8_t service;
        QByteArray data;
    } cases[] = {
        {Operation::ReadAddress, 0x105, "20 03 24 01 30 01", 0x0E, {}},
        {Operation::ReadDataRate, 0x205, "20 03 24 01 30 02", 0x0E, {}},
        {Operation::WriteAddress, 0x305, "20 03 24 01 30 01", 0x10, Bytes({0x0C})},
        {Operation::WriteDataRate, 0x405, "20 03 24 01 30 02", 0x10, Bytes({1})},
    };
    for (const auto& c : cases) {
        const NodeRequest request = node.Request(c.operation);
        EXPECT_EQ(request.tag, c.tag);
        EXPECT_STREQ(request.pathText, c.path);
        EXPECT_EQ(request.service, c.service);
        EXPECT_EQ(request.data, c.data) << c.tag;
    }
}

TEST(NodeCommissioningRequests, DataRateTextsAndValues)
{
    const struct {
        const char* text;
        std::uint8_t value;
    } cases[] = {{"125 kbps", 0}, {"250 kbps", 1}, {"500 kbps", 2}, {"125", 2}, {"", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(DataRateValue(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(DataRateText(1), QStringLiteral("250 kbps"));
    // Values past 2 have no text, which is how an unknown rate shows as blank.
    EXPECT_TRUE(DataRateText(3).isEmpty());
}

TEST(NodeCommissioningEntry, TakesMacIdsOnly)
{
    const struct {
        const char* text;
        std::optional<int> value;
        const char* prompt;
    } cases[] = {
        {" 12 ", 12, ""},
        {"63", 63, ""},
        {"", std::nullopt, "Please enter an integer."},
        {"1a", std::nullopt, "Please enter an integer."},
        {"64", std::nullopt, "Please enter an integer between 0 and 63."},
        {"-1", std::nullopt, "Please enter an integer between 0 and 63."},
    };
    for (const auto& c : cases) {
        const AddressEntry entry = CheckAddressEntry(QString::fromLatin1(c.text));
        EXPECT_EQ(entry.value, c.value) << c.text;
        EXPECT_EQ(entry.prompt, QString::fromLatin1(c.prompt)) << c.text;
    }
}

TEST(NodeCommissioningReplies, ReadsFillTheCurrentSettings)
{
    NodeCommissioning node(5);
    // An address read alone fills the current and new address but enables no Apply and sets no
    // message.
    node.ReplyArrived(0x105, 1, 0x8E, Bytes({7}));
    EXPECT_EQ(node.CurrentAddress, 7);
    EXPECT_EQ(node.NewAddress, 7);
    EXPECT_FALSE(node.AddressApplyEnabled);
    EXPECT_TRUE(node.Messages.isEmpty());

    // Nothing can be applied before the data rate is known.
    node.NewAddressChanged(9);
    EXPECT_FALSE(node.AddressApplyEnabled);

    node.ReplyArrived(0x205, 1, 0x8E, Bytes({1}));
    // With the data-rate reply in, ValuesRead is set and both the current and the new rate read
    // 250 kbps.
    EXPECT_TRUE(node.ValuesRead);
    EXPECT_EQ(node.CurrentDataRate, QStringLiteral("250 kbps"));
    EXPECT_EQ(node.NewDataRate, QStringLiteral("250 kbps"));
}

TEST(NodeCommissioningReplies, AnUnknownDataRateStillLetsTheUserApply)
{
    NodeCommissioning node(5);
    // Value 3 has no text, so the current rate stays blank and any chosen rate differs from it.
    // With only the data-rate read answered, the address can be applied too, unlike in the test
    // above, where only the address read had come back.
    node.ReplyArrived(0x205, 1, 0x8E, Bytes({3}));
    EXPECT_TRUE(node.CurrentDataRate.isEmpty());
    node.DataRateSelected(QStringLiteral("125 kbps"));
    EXPECT_TRUE(node.DataRateApplyEnabled);
    node.NewAddressChanged(9);
    EXPECT_TRUE(node.AddressApplyEnabled);
}

TEST(NodeCommissioningReplies, ApplyIsOfferedOnlyForAChange)
{
    NodeCommissioning node = ReadNode();
    const struct {
        int address;
        bool enabled;
    } addresses[] = {{5, false}, {6, true}, {0x105, false}, {0, true}};
    for (const auto& c : addresses) {
        node.NewAddressChanged(c.address);
        EXPECT_EQ(node.AddressApplyEnabled, c.enabled) << c.address;
    }
    const struct {
        const char* rate;
        bool enabled;
    } rates[] = {{"500 kbps", false}, {"250 kbps", true}, {"500 kbps", false}};
    for (const auto& c : rates) {
        node.DataRateSelected(QString::fromLatin1(c.rate));
        EXPECT_EQ(node.DataRateApplyEnabled, c.enabled) << c.rate;
    }
}

TEST(NodeCommissioningReplies, AWriteConfirmedTakesTheValueSent)
{
    NodeCommissioning node = ReadNode();
    node.NewDataRate = QStringLiteral("250 kbps");
    node.DataRateSelected(node.NewDataRate);
    // WriteSent clears the message, which is why it is set to old first.
    node.Messages = QStringLiteral("old");
    node.WriteSent(Operation::WriteDataRate);
    EXPECT_TRUE(node.Messages.isEmpty());
    // What the user picks meanwhile is not what the node confirmed.
    node.NewDataRate = QStringLiteral("125 kbps");
    // Apply stays off after this confirmation, even though NewDataRate now says 125 kbps.
    node.ReplyArrived(0x405, 1, 0x90, {});
    EXPECT_EQ(node.Messages, QStringLiteral("Success"));
    EXPECT_EQ(node.CurrentDataRate, QStringLiteral("250 kbps"));
    EXPECT_FALSE(node.DataRateApplyEnabled);

    node.NewAddressChanged(9);
    node.WriteSent(Operation::WriteAddress);
    node.ReplyArrived(0x305, 1, 0x90, {});
    // The confirmed address becomes the current one.
    EXPECT_EQ(node.CurrentAddress, 9);
    EXPECT_FALSE(node.AddressApplyEnabled);
    // The window still speaks to the MAC ID it was opened for.
    EXPECT_EQ(node.Request(Operation::WriteDataRate).tag, 0x405u);
}

// Replies that must not change what the window shows, only its message.
TEST(NodeCommissioningReplies, FailuresAreShownAndChangeNoValue)
{
    const QString attributeNotSettable = NodeGeneralStatusText(0x0E);
    // Error replies (0x94) take their text from the first data byte only, so an extra byte changes
    // nothing and no byte gives Unknown error. Transfer statuses other than 1 give their own text
    // or Transfer status N. A success reply to another MAC ID's tag (0x306), or one with data,
    // only sets Success; a two-byte read leaves old.
    const struct {
        const char* name;
        std::uint32_t tag;
        std::uint8_t status;
        std::uint8_t service;
        QByteArray data;
        QString message;
    } cases[] = {
        {"write refused", 0x305, 1, 0x94, Bytes({0x0E}), attributeNotSettable},
        {"refusal with extended status", 0x405, 1, 0x94, Bytes({0x0E, 0xFF}), attributeNotSettable},
        {"refusal without status", 0x305, 1, 0x94, {}, QStringLiteral("Unknown error")},
        {"read refused", 0x105, 1, 0x94, Bytes({0x14}), NodeGeneralStatusText(0x14)},
        {"rate read refused", 0x205, 1, 0x94, Bytes({0x08}), NodeGeneralStatusText(0x08)},
        {"node offline", 0x305, 4, 0, {}, QStringLiteral("Node is offline")},
        {"transfer status without text", 0x105, 99, 0, {}, QStringLiteral("Transfer status 99")},
        {"write with data", 0x305, 1, 0x90, Bytes({1}), QStringLiteral("Success")},
        {"another node's write", 0x306, 1, 0x90, {}, QStringLiteral("Success")},
        {"read with two bytes", 0x105, 1, 0x8E, Bytes({9, 0}), QStringLiteral("old")},
    };
    // Every case starts from the same read node, with both Apply buttons on and the message old,
    // so any change to a value or button shows that a reply leaked through.
    for (const auto& c : cases) {
        NodeCommissioning node = ReadNode();
        node.NewAddressChanged(9);
        node.NewDataRate = QStringLiteral("125 kbps");
        node.DataRateSelected(node.NewDataRate);
        node.Messages = QStringLiteral("old");
        node.ReplyArrived(c.tag, c.status, c.service, c.data);
        EXPECT_EQ(node.Messages, c.message) << c.name;
        // No WriteSent precedes these replies, and even the Success replies to 0x305 leave the
        // values at 5 and 500 kbps.
        EXPECT_EQ(node.CurrentAddress, 5) << c.name;
        EXPECT_EQ(node.CurrentDataRate, QStringLiteral("500 kbps")) << c.name;
        EXPECT_TRUE(node.AddressApplyEnabled) << c.name;
        EXPECT_TRUE(node.DataRateApplyEnabled) << c.name;
    }
}

TEST(NodeCommissioningReplies, ARefusedReadLeavesTheStartValues)
{
    NodeCommissioning node(5);
    node.ReplyArrived(0x105, 1, 0x94, Bytes({0x14}));
    node.ReplyArrived(0x205, 1, 0x94, Bytes({0x01}));
    // Error replies to both reads leave the start values: address 0 and a blank rate.
    EXPECT_EQ(node.CurrentAddress, 0);
    EXPECT_TRUE(node.CurrentDataRate.isEmpty());
    // The node answers, so it can still be given a new address.
    EXPECT_TRUE(node.ValuesRead);
    // NoReply sets the timeout message.
    node.NoReply();
    EXPECT_EQ(node.Messages, QStringLiteral("Device timed out"));
}

TEST(NodeStatusTexts, KeepTheWindowsOwnWording)
{
    const struct {
        std::uint8_t code;
        const char* text;
    } cases[] = {
        {0x02,
         "Resource unavailable: Resources needed for the object to perform the requested "
         "service were unavailable"},
        {0x09, "Invalid attribute value: Invalid attribute data detected."},
        {0x0B,
         "Already in requested mode/state: The object is already in the mode/state being "
         "requested by the service."},
        {0x0E,
         "Attribute not settable: A request to modify a nonmodifiable attribute was "
         "received."},
        {0x10,
         "Device state conflict: The device\u2019s current mode/state prohibits the "
         "execution of the requested service."},
        {0x2A, "Group 2 only server general failure."},
        {0x01, "Unknown failure."},
        {0x21, "Unknown failure."},
        {0x2B, "Unknown failure."},
        {70, "Unknown failure."},
    };
    // Codes without a text of their own, whether low, in the gaps or past the end, all read
    // Unknown failure. fromUtf8 carries the curly apostrophe in the text for 0x10.
    for (const auto& c : cases)
        EXPECT_EQ(NodeGeneralStatusText(c.code), QString::fromUtf8(c.text)) << int(c.code);
}

}  // namespace
