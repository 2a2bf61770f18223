// The I/O configuration dialog on a scanner at MAC ID 0 and a node at MAC ID 5: what it opens
// with, how clicks enable its controls, the timing marks and questions, and what OK, Cancel and
// Apply leave in the scan list.
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "scanner/ui/IoConfigForm.h"
#include "support/HelpProbe.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <stdexcept>

namespace corvix {
namespace {

// The node's MAC ID appears in the window title "Node: 5 Photo Eye".
constexpr int ScannerMac = 0;
constexpr int NodeMac = 5;

// Both questions are compared as exact strings, so the space before the comma and the trailing
// space must stay as they are.
const QString InhibitQuestion = QStringLiteral(
    "Inhibit time value is not allowed to be greater than Heart beat time value, do you want to "
    "change this before exiting? ");
const QString AckQuestion = QStringLiteral(
    "Heart beat time value must be at least three times larger than Acktime , do you want to "
    "change this before exiting? ");

// Looks a child up by object name and type. It throws instead of returning null, so a renamed or
// retyped control fails the test with its name rather than crashing.
template <class T>
T& control(const QWidget& form, const QString& name)
{
    T* widget = form.findChild<T*>(name);
    if (!widget) {
        throw std::runtime_error("no control " + name.toStdString());
    }
    return *widget;
}

QSpinBox& box(const QWidget& form, const QString& name)
{
    return control<QSpinBox>(form, name);
}

QAbstractButton& button(const QWidget& form, const QString& name)
{
    return control<QAbstractButton>(form, name);
}

// Matches the visible caption including the mnemonic ampersand, so "&Ok" and "C&ancel" must equal
// the dialog's button texts exactly.
QPushButton& pushButton(const QWidget& form, const QString& text)
{
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return *b;
        }
    }
    throw std::runtime_error("no button " + text.toStdString());
}

// Returns null when no label has the widget as its buddy. Callers that dereference the result rely
// on the control having a label.
const QLabel* labelOf(const QWidget& form, const QWidget& buddy)
{
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (label->buddy() == &buddy) {
            return label;
        }
    }
    return nullptr;
}

bool isRed(const QSpinBox& box)
{
    // Only the exact colour Qt::red in the Text role counts; any other shade reads as not marked.
    return box.palette().color(QPalette::Text) == QColor(Qt::red);
}

void pressKey(QWidget& target, Qt::Key key)
{
    // Only a press is sent, straight to the widget regardless of focus. If the box ignores the
    // key, Qt passes it up to the dialog, which is how Esc and Return reach it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
}

class IoConfigForm : public ::testing::Test {
protected:
    // The scripted prompt is installed before any form exists, so every question a form asks goes
    // to it. Saved and NotSynchronized start at the opposite of what a stored edit sets, so tests
    // can see them flip.
    void SetUp() override
    {
        UserPrompt::setCurrent(&prompt);
        scanner->ScannerConfig = std::make_unique<TDevScannerCfgClass>(scanner.get(), QByteArray());
        cfg().Saved = true;
        cfg().NotSynchronized = false;
        node->ProductName = QStringLiteral("Photo Eye");
    }
    // The prompt is a member destroyed with the fixture, so the current pointer is cleared first.
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    // Valid only after SetUp has created ScannerConfig.
    TDevScannerCfgClass& cfg() const { return *scanner->ScannerConfig; }
    TScanListEntry& entry(int macId = NodeMac) const { return cfg().ScanList[macId]; }

    // The node in the scan list with all three kinds of connection and a mapped input.
    void putNodeInScanList() const
    {
        TScanListEntry& e = entry();
        e.Active = 1;
        e.ConnectionFlags = ScanListBitStrobed | ScanListPolled | ScanListChangeOfState;
        e.StrobeRxSize = 1, e.PollRxSize = 4, e.PollTxSize = 2, e.CosRxSize = 2;
        // These timing values equal the defaults a new node opens with, and they fit each other,
        // so OK asks nothing unless a test changes them.
        e.HeartbeatTime = 250, e.AckTime = 16, e.InhibitTime = 1;
        // A non-zero mapped length lets the tests see whether OK drops the mapping (length 0) or
        // keeps it (32).
        e.InputMap[0].BitLength = 32;
    }

    // Shown and active, as a person sees it: focus and keys then behave as on a desktop.
    static void showActive(QWidget& form)
    {
        form.show();
        form.activateWindow();
        // Focus and Esc and Return handling are checked only after the window is really active, so
        // this waits for the window system.
        ASSERT_TRUE(test::WaitFor([&form] { return QApplication::activeWindow() == &form; }));
    }

    ScriptedPrompt prompt;
    // The arguments after the MAC ID become the vendor, product type and product code keys: the
    // Apply test gets 44 and 77 from device 7, and the screenshot uses 1, 7 and 34 for this node.
    std::unique_ptr<TDeviceNetDevice> scanner =
        TDeviceNetDevice::CreateWithoutEds(nullptr, ScannerMac, 1, 12, 100, 1);
    std::unique_ptr<TDeviceNetDevice> node =
        TDeviceNetDevice::CreateWithoutEds(nullptr, NodeMac, 1, 7, 34, 1);
};

// The node is not in the scan list, so the dialog takes its values from the device. With
// DefaultConnections at 1 and the poll sizes set, only polling is on. The heartbeat box stays
// disabled because change of state is off.
TEST_F(IoConfigForm, ANewPolledNodeOpensWithItsEdsConnectionAndTheTimingDefaults)
{
    node->DefaultConnections = 1;
    node->PollOutputSize = 2;
    node->PollInputSize = 4;
    TIOConfigForm form(nullptr, *node, *scanner);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Node: 5 Photo Eye"));
    TIoConfigValues expected;
    expected.PollEnabled = true, expected.PollTxSize = 2, expected.PollRxSize = 4;
    expected.HeartbeatTime = 250, expected.AckTime = 16, expected.InhibitTime = 1;
    EXPECT_EQ(form.Values(), expected);
    // Opening with derived values does not count as a change.
    EXPECT_FALSE(form.Changed());
    EXPECT_TRUE(box(form, "PollTx").isEnabled());
    EXPECT_FALSE(box(form, "Heartbeat").isEnabled());
}

TEST_F(IoConfigForm, ClicksEnableTheControlsOfTheChosenConnections)
{
    // Every control is checked in every case, so a control wrongly left enabled also fails, and
    // each label must follow its control's enabled state.
    const QStringList controls = {"StrobeSize", "StrobeBit",     "PollRate", "PollRx",
                                  "PollTx",     "ChangeOfState", "Cyclic",   "CosRx",
                                  "CosTx",      "Heartbeat",     "Ack",      "Inhibit"};
    const QStringList changeOfState = {"ChangeOfState", "Cyclic", "CosRx",  "CosTx",
                                       "Heartbeat",     "Ack",    "Inhibit"};
    // Choosing Cyclic renames the heartbeat label to "Send Rate(ms)" and disables the inhibit
    // time.
    const QString heartbeat = QStringLiteral("Heart Beat Rate(ms)");
    const struct {
        const char* name;
        QStringList clicks;
        QStringList enabled;
        QString heartbeatCaption;
    } cases[] = {
        {"nothing clicked", {}, {}, heartbeat},
        {"strobe", {"StrobeEnable"}, {"StrobeSize", "StrobeBit"}, heartbeat},
        {"poll", {"PollEnable"}, {"PollRate", "PollRx", "PollTx"}, heartbeat},
        {"poll on and off again", {"PollEnable", "PollEnable"}, {}, heartbeat},
        {"change of state", {"CosEnable"}, changeOfState, heartbeat},
        {"cyclic has no inhibit time and a send rate",
         {"CosEnable", "Cyclic"},
         {"ChangeOfState", "Cyclic", "CosRx", "CosTx", "Heartbeat", "Ack"},
         QStringLiteral("Send Rate(ms)")},
        {"back to change of state",
         {"CosEnable", "Cyclic", "ChangeOfState"},
         changeOfState,
         heartbeat},
        {"poll takes the change-of-state outputs",
         {"CosEnable", "PollEnable"},
         {"PollRate", "PollRx", "PollTx", "ChangeOfState", "Cyclic", "CosRx", "Heartbeat", "Ack",
          "Inhibit"},
         heartbeat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIOConfigForm form(nullptr, *node, *scanner);
        for (const QString& name : c.clicks) {
            button(form, name).click();
        }
        // Any click marks the dialog changed, even polling on and off again, which ends where it
        // began.
        EXPECT_EQ(form.Changed(), !c.clicks.isEmpty());
        for (const QString& name : controls) {
            const QWidget& widget = control<QWidget>(form, name);
            EXPECT_EQ(widget.isEnabled(), c.enabled.contains(name)) << name.toStdString();
            if (const QLabel* label = labelOf(form, widget)) {
                EXPECT_EQ(label->isEnabled(), widget.isEnabled()) << name.toStdString();
            }
        }
        EXPECT_EQ(labelOf(form, box(form, "Heartbeat"))->text(), c.heartbeatCaption);
    }
}

// The mapping is dropped only when a connection or an I/O size changes. Keys, the active flag, the
// poll rate and the timing leave the 32-bit input mapping in place.
TEST_F(IoConfigForm, OnlyAChangedConnectionOrSizeDropsTheMappingOnOk)
{
    const struct {
        const char* name;
        void (*edit)(TIOConfigForm&);
        bool mappingKept;
    } cases[] = {
        {"a key", [](TIOConfigForm& f) { button(f, "VendorKey").click(); }, true},
        {"active", [](TIOConfigForm& f) { button(f, "Active").click(); }, true},
        {"poll rate",
         [](TIOConfigForm& f) { control<QComboBox>(f, "PollRate").setCurrentIndex(1); }, true},
        {"timing", [](TIOConfigForm& f) { box(f, "Heartbeat").setValue(500); }, true},
        {"a size", [](TIOConfigForm& f) { box(f, "PollRx").setValue(6); }, false},
        {"the strobe bit is an output bit",
         [](TIOConfigForm& f) { button(f, "StrobeBit").click(); }, false},
        {"a connection", [](TIOConfigForm& f) { button(f, "StrobeEnable").click(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry is rebuilt for each case, restoring the mapping a previous case may have
        // cleared.
        putNodeInScanList();
        TIOConfigForm form(nullptr, *node, *scanner);
        c.edit(form);
        pushButton(form, "&Ok").click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(entry().InputMap[0].BitLength, c.mappingKept ? 32 : 0);
    }
}

// The rules are heartbeat >= 3 x ack and inhibit <= heartbeat. With 250/100, 300 > 250 marks
// heartbeat and ack. With 250/83, 249 fits. With 250/16/300, the inhibit is too large and marks
// heartbeat and inhibit. With 48/17, 51 > 48 marks heartbeat and ack again.
TEST_F(IoConfigForm, TimingBoxesTurnRedWhileTheyContradictEachOther)
{
    // The rows run in order on one dialog, so each also shows the marks of the row before going.
    const struct {
        int heartbeat, ack, inhibit;
        bool heartbeatRed, ackRed, inhibitRed;
    } rows[] = {
        {250, 100, 1, true, true, false},  {250, 83, 1, false, false, false},
        {250, 16, 300, true, false, true}, {400, 16, 300, false, false, false},
        {48, 17, 1, true, true, false},
    };
    TIOConfigForm form(nullptr, *node, *scanner);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.heartbeat << "/" << r.ack << "/" << r.inhibit);
        // The boxes are set heartbeat first, so the marks are checked only after all three values
        // of a row are in.
        box(form, "Heartbeat").setValue(r.heartbeat);
        box(form, "Ack").setValue(r.ack);
        box(form, "Inhibit").setValue(r.inhibit);
        EXPECT_EQ(isRed(box(form, "Heartbeat")), r.heartbeatRed);
        EXPECT_EQ(isRed(box(form, "Ack")), r.ackRed);
        EXPECT_EQ(isRed(box(form, "Inhibit")), r.inhibitRed);
    }
}

TEST_F(IoConfigForm, SharedInputsZeroAndLockBothTxSizes)
{
    // The node starts with mapped inputs and all three connections before its flags are narrowed
    // below.
    putNodeInScanList();
    // Change of state alone, so its outputs are open to input before the switch.
    entry().ConnectionFlags = ScanListChangeOfState;
    entry().CosTxSize = 3;
    TIOConfigForm form(nullptr, *node, *scanner);
    ASSERT_TRUE(box(form, "CosTx").isEnabled());
    // Turning shared inputs on forces both Tx sizes to 0 and disables them and their labels. The
    // CosTx value of 3 does not survive.
    form.SetSharedInputs(true);
    button(form, "PollEnable").click();  // the rules run again and keep both locked
    for (const char* name : {"PollTx", "CosTx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(box(form, name).value(), 0);
        EXPECT_FALSE(box(form, name).isEnabled());
        EXPECT_FALSE(labelOf(form, box(form, name))->isEnabled());
    }
    // Only the outputs are locked; input sizes stay editable.
    EXPECT_TRUE(box(form, "PollRx").isEnabled());
    pushButton(form, "&Ok").click();
    EXPECT_EQ(entry().EntryFlags & ScanListSharedInputs, ScanListSharedInputs);
    // Polling was added by the click, and the strobe connection of the original entry is gone.
    EXPECT_EQ(entry().ConnectionFlags, ScanListPolled | ScanListChangeOfState);
    EXPECT_EQ(entry().PollRxSize, 4);
    EXPECT_EQ(entry().PollTxSize, 0);
    EXPECT_EQ(entry().CosTxSize, 0);
}

TEST_F(IoConfigForm, TheScannersOwnNodeIsConfiguredAsASlave)
{
    const struct {
        const char* name;
        bool slave;
        const char* strobeSize;
        const char* strobeBit;
    } cases[] = {
        {"a node of the scan list", false, "Rx (bytes)", "Enable Tx Strobe Bit"},
        {"the scanner itself", true, "Tx (bytes)", "Enable Rx Strobe Bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the scanner as the configured device puts the dialog in slave mode.
        TIOConfigForm form(nullptr, c.slave ? *scanner : *node, *scanner);
        EXPECT_EQ(form.Values().SlaveMode, c.slave);
        for (const char* name : {"Heartbeat", "Ack", "Inhibit"}) {
            EXPECT_EQ(box(form, name).isHidden(), c.slave) << name;
            EXPECT_EQ(labelOf(form, box(form, name))->isHidden(), c.slave) << name;
        }
        EXPECT_EQ(control<QComboBox>(form, "PollRate").isHidden(), c.slave);
        // The key check boxes are hidden through their container, not one by one.
        EXPECT_EQ(control<QCheckBox>(form, "VendorKey").parentWidget()->isHidden(), c.slave);
        // In slave mode the strobe captions swap Rx and Tx, because the scanner sends where a node
        // would receive.
        EXPECT_EQ(labelOf(form, box(form, "StrobeSize"))->text(), QLatin1String(c.strobeSize));
        EXPECT_EQ(button(form, "StrobeBit").text(), QLatin1String(c.strobeBit));
    }
}

TEST_F(IoConfigForm, OkStoresNoSizesForAConnectionThatIsOff)
{
    TIOConfigForm form(nullptr, *node, *scanner);
    // Polling is off, so these sizes are typed into a connection that is never stored.
    box(form, "PollRx").setValue(8);
    box(form, "PollTx").setValue(8);
    form.show();
    pushButton(form, "&Ok").click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(entry().PollRxSize, 0);
    EXPECT_EQ(entry().PollTxSize, 0);
    EXPECT_EQ(entry().ConnectionFlags, 0);
    EXPECT_FALSE(cfg().Saved);
    // OK counts as an edit even when nothing usable was stored: the configuration becomes unsaved
    // and unsynchronized.
    EXPECT_TRUE(cfg().NotSynchronized);
    // The default times fit, so OK asks no question.
    EXPECT_TRUE(prompt.questions().isEmpty());
}

// Yes keeps the dialog open with focus on the box to change. No closes it and stores the
// contradicting times as they are.
TEST_F(IoConfigForm, OkAsksAboutContradictingTimesAndStaysWhereTheUserWantsToChangeThem)
{
    const struct {
        const char* name;
        int ack, inhibit;  // heartbeat 250
        PromptButton answer;
        QString question;
        const char* stayIn;  // nullptr: the dialog closes with OK
    } cases[] = {
        {"inhibit above heartbeat, No keeps it", 16, 300, PromptButton::No, InhibitQuestion,
         nullptr},
        {"inhibit above heartbeat, Yes goes to the inhibit time", 16, 300, PromptButton::Yes,
         InhibitQuestion, "Inhibit"},
        {"ack too long, Yes goes to the heartbeat", 100, 1, PromptButton::Yes, AckQuestion,
         "Heartbeat"},
        {"ack too long, No keeps it", 100, 1, PromptButton::No, AckQuestion, nullptr},
        {"times that fit ask nothing", 83, 250, PromptButton::Yes, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own prompt with its one queued answer. The fixture's prompt is put
        // back at the end of the case.
        ScriptedPrompt answers;
        UserPrompt::setCurrent(&answers);
        answers.queueButton(c.answer);
        putNodeInScanList();
        TIOConfigForm form(nullptr, *node, *scanner);
        showActive(form);
        box(form, "Ack").setValue(c.ack);
        box(form, "Inhibit").setValue(c.inhibit);
        pushButton(form, "&Ok").click();
        EXPECT_EQ(answers.texts(), c.question.isEmpty() ? QStringList() : QStringList{c.question});
        EXPECT_EQ(form.isVisible(), c.stayIn != nullptr);
        if (c.stayIn) {
            EXPECT_TRUE(box(form, c.stayIn).hasFocus());
            // Closes the dialog that the Yes answer kept open, before the next case builds a new
            // one.
            form.reject();
        } else {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(entry().AckTime, c.ack);
            EXPECT_EQ(entry().InhibitTime, c.inhibit);
        }
        UserPrompt::setCurrent(&prompt);
    }
}

// Each way of closing must leave the scan list entry, the saved and synchronized flags, and the
// device's poll sizes as they were, even after the edits below.
TEST_F(IoConfigForm, CancelLeavesTheEntryAsItWas)
{
    const struct {
        const char* name;
        void (*close)(TIOConfigForm&, ScriptedPrompt&);
    } cases[] = {
        {"Cancel", [](TIOConfigForm& f, ScriptedPrompt&) { pushButton(f, "C&ancel").click(); }},
        {"Esc",
         [](TIOConfigForm& f, ScriptedPrompt&) { pressKey(box(f, "PollRx"), Qt::Key_Escape); }},
        {"Cancel after OK's warning kept the dialog open",
         [](TIOConfigForm& f, ScriptedPrompt& answers) {
             // 300 exceeds the heartbeat of 250, so OK asks the inhibit question.
             box(f, "Inhibit").setValue(300);
             // The answer is queued on the prompt passed in, which is the fixture's current
             // prompt.
             answers.queueButton(PromptButton::Yes);
             pushButton(f, "&Ok").click();
             ASSERT_TRUE(f.isVisible());
             pushButton(f, "C&ancel").click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putNodeInScanList();
        cfg().Saved = true;
        cfg().NotSynchronized = false;
        node->PollInputSize = 4, node->PollOutputSize = 2;
        const TScanListEntry before = entry();
        TIOConfigForm form(nullptr, *node, *scanner);
        showActive(form);
        box(form, "PollRx").setValue(9);
        button(form, "Active").click();
        c.close(form, prompt);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(entry(), before);
        EXPECT_TRUE(cfg().Saved);
        EXPECT_FALSE(cfg().NotSynchronized);
        EXPECT_EQ(node->PollInputSize, 4);
        EXPECT_EQ(node->PollOutputSize, 2);
    }
}

TEST_F(IoConfigForm, EnterInABoxIsOk)
{
    TIOConfigForm form(nullptr, *node, *scanner);
    showActive(form);
    button(form, "PollEnable").click();
    box(form, "PollRx").setValue(3);
    pressKey(box(form, "PollRx"), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(entry().PollRxSize, 3);
}

// The settings stored by OK are copied to another node, but each key takes that node's own
// identity. The product type key stays 0 because its box was never checked.
TEST_F(IoConfigForm, ApplyGivesFurtherNodesTheSameSettingsWithTheirOwnKeys)
{
    const auto second = TDeviceNetDevice::CreateWithoutEds(nullptr, 7, 44, 9, 77, 1);
    TIOConfigForm form(nullptr, *node, *scanner);
    button(form, "PollEnable").click();
    box(form, "PollRx").setValue(4);
    box(form, "PollTx").setValue(2);
    button(form, "VendorKey").click();
    button(form, "ProductCodeKey").click();
    button(form, "Active").click();
    pushButton(form, "&Ok").click();
    ASSERT_EQ(form.result(), QDialog::Accepted);

    // Apply's result is compared with 8 as a fixed number.
    EXPECT_EQ(form.Apply(*second), 8);
    TScanListEntry expected;
    expected.MacId = 7, expected.Active = 1, expected.ConnectionFlags = ScanListPolled;
    expected.PollRxSize = 4, expected.PollTxSize = 2;
    expected.VendorKey = 44, expected.ProductCodeKey = 77;
    expected.HeartbeatTime = 250, expected.AckTime = 16, expected.InhibitTime = 1;
    EXPECT_EQ(entry(7), expected);
    // Apply also writes the poll sizes to the second device.
    EXPECT_EQ(second->PollInputSize, 4);
    EXPECT_EQ(second->PollOutputSize, 2);
    // The first node keeps the vendor ID 1 it was created with.
    EXPECT_EQ(entry().VendorKey, 1) << "the first node keeps its own identity";
}

TEST_F(IoConfigForm, F1OpensItsHelpPage)
{
    TIOConfigForm form(nullptr, *node, *scanner);
    test::PressF1(form);
    EXPECT_TRUE(test::HelpShowsAndCloses(QStringLiteral("scanlisttableslaveioconf.htm")));
}

TEST_F(IoConfigForm, Screenshot)
{
    // The entry uses the node's own identity for all three keys.
    putNodeInScanList();
    entry().ConnectionFlags = ScanListPolled | ScanListChangeOfState;
    entry().StrobeRxSize = 0;
    entry().VendorKey = 1, entry().ProductTypeKey = 7, entry().ProductCodeKey = 34;
    TIOConfigForm form(nullptr, *node, *scanner);
    test::SaveScreenshot(form, QStringLiteral("IoConfigForm"));
    // Slave mode, with its timing, poll rate and keys hidden.
    TIOConfigForm slave(nullptr, *scanner, *scanner);
    test::SaveScreenshot(slave, QStringLiteral("IoConfigFormSlaveMode"));
}

}  // namespace
}  // namespace corvix
