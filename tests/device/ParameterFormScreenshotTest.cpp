// A picture of the parameter page as a user sees it online: a drive with forty parameters,
// enumerations, units, scaled values, read-only ones and values in error, in a device window
// of the size it opens with. Saved only when CORVIX_SCREENSHOT_DIR is set (scripts/screenshots).
#include "base/ScriptedPrompt.h"
#include "device/DeviceFixtures.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "device/ui/ParameterForm.h"
#include "device/ui/ParameterProgressDialog.h"
#include "device/ui/ParameterTableModel.h"
#include "network/DeviceNetWork.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTemporaryDir>

using namespace corvix;

namespace {

// Forty parameters of an AC drive; every fifth one is read-only, every seventh an enumeration.
QByteArray DriveEds()
{
    // Each name goes to the parameter of the same position, counted from 1.
    const char* const names[] = {"Output Frequency",   "Commanded Freq",
                                 "Output Current",     "Output Voltage",
                                 "DC Bus Voltage",     "Drive Status",
                                 "Fault Code",         "Heatsink Temperature",
                                 "Motor NP Volts",     "Motor NP Hertz",
                                 "Motor NP Current",   "Motor NP RPM",
                                 "Acceleration Time",  "Deceleration Time",
                                 "Minimum Frequency",  "Maximum Frequency",
                                 "Start Source",       "Stop Mode",
                                 "Speed Reference",    "Digital Input 1",
                                 "Digital Input 2",    "Relay Out Sel",
                                 "Analog Out Sel",     "Boost Select",
                                 "Skip Frequency",     "Skip Freq Band",
                                 "Current Limit",      "Motor OL Current",
                                 "PWM Frequency",      "Auto Restart Tries",
                                 "Auto Restart Delay", "Comm Loss Action",
                                 "Comm Loss Time",     "Purge Frequency",
                                 "Internal Freq",      "Preset Freq 1",
                                 "Preset Freq 2",      "Preset Freq 3",
                                 "Elapsed Run Time",   "Control Software Version"};
    QByteArray raw = "[ParamClass] MaxInst = 40; Descriptor = 0x0004;\n[Params]\n";
    QByteArray enums = "[EnumPar]\n";
    for (int i = 1; i <= 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray name = names[i - 1];
        // The tests run in this order, so a number that is a multiple of both 7 and 5, such as 35,
        // becomes an enumeration; 15 and 30 take the second branch ahead of the Hz branch.
        if (i % 7 == 0) {
            raw += "Param" + n + " = 0,,,0x0000,0xC6,1,\"" + name + "\",\"\",\"Chooses how the " +
                   "drive acts\",0,3,1;\n";
            // Each enumeration gets four strings, matching its limits 0 to 3.
            enums += "Param" + n + " = \"Disabled\", \"Ramp to Stop\", \"Coast to Stop\", " +
                     "\"DC Brake\";\n";
        } else if (i % 5 == 0) {
            raw += "Param" + n + " = 0,,,0x0054,0xC7,2,\"" + name +
                   "\",\"V\",\"Measured by the drive\",0,1000,0,1,10,1,0,,,,,1;\n";
        } else if (i % 3 == 0) {
            raw += "Param" + n + " = 0,,,0x0044,0xC7,2,\"" + name +
                   "\",\"Hz\",\"Frequency\\nin tenths of a hertz\",0,4000,600,1,1,1,0,,,,,1;\n";
        } else {
            raw += "Param" + n + " = 0,,,0x0000,0xC7,2,\"" + name + "\",\"s\",\"\",0,600,10;\n";
        }
    }
    // The group holds 4 parameters, numbers 9 to 12, the motor nameplate values.
    return raw + enums + "[Groups] Group1 = \"Motor Data\", 4, 9, 10, 11, 12;\n";
}

TEST(ParameterFormScreenshot, DriveWithFortyParametersOnline)
{
    ScriptedPrompt prompt;
    // Answers the upload question the page asks when it first shows online, so the picture is
    // taken without a box open.
    prompt.queueButton(PromptButton::No);
    UserPrompt::setCurrent(&prompt);
    QTemporaryDir library;
    TDeviceNetWork network(library.path());
    // Only the session status is set, so the page shows online without any driver.
    network.Session().Status = CORVIX_NET_ONLINE;
    auto device = corvix::test::DeviceFromRaw(DriveEds());
    ASSERT_EQ(device->Parameters().size(), 40u);
    // Values the device could not give or the file held wrongly show red.
    device->ParameterAt(0, 13)->DataType().SetValue(QStringLiteral("-1"));
    // Index 10 is parameter 11, a plain number, and "x" is not a number.
    device->ParameterAt(0, 10)->DataType().SetValue(QStringLiteral("x"));

    device->ProductName = QStringLiteral("Example AC Drive");
    device->Name = QStringLiteral("Conveyor 3");
    TDeviceNetDeviceGuiform window(&network, device.get(), QIcon(), nullptr);
    window.show();
    // Waits until the queued No has been used, meaning the question was asked and answered, before
    // the window is captured.
    ASSERT_TRUE(corvix::test::WaitFor([&] { return prompt.scriptUsedUp(); }));
    corvix::test::SaveScreenshot(window, QStringLiteral("parameter-page-online"));
    UserPrompt::setCurrent(nullptr);
}

// The valve's "Data Type" offered by name in its drop-down, not edited as the number 195.
TEST(ParameterFormScreenshot, ValueKeyedEnumerationAsDropDown)
{
    QTemporaryDir library;
    TDeviceNetWork network(library.path());
    auto device = corvix::test::DeviceFromRaw(corvix::test::VatDataTypeParameter());
    ASSERT_EQ(device->Parameters().size(), 1u);
    device->ProductName = QStringLiteral("APC Valve");
    TDeviceNetDeviceGuiform window(&network, device.get(), QIcon(), nullptr);
    window.resize(520, 260);
    window.show();
    // The test needs the window to have a parameter page; without one there is nothing to open.
    TParameterForm* page = window.ParameterPage();
    ASSERT_NE(page, nullptr);
    const QModelIndex value = page->Model().index(0, TParameterTableModel::ValueColumn);
    page->Grid().setCurrentIndex(value);
    // Opening the editor on the value cell is what creates the drop-down checked below.
    page->Grid().edit(value);
    auto* list = qobject_cast<QComboBox*>(page->Grid().indexWidget(value));
    ASSERT_NE(list, nullptr);
    // The editor opens on the name belonging to the current value, not on the number.
    EXPECT_EQ(list->currentText(), QStringLiteral("INT"));
    corvix::test::SaveScreenshot(window, QStringLiteral("parameter-enumeration-editor"));
    // The open list is captured through its view's own window, which is separate from the device
    // window.
    list->showPopup();
    corvix::test::SaveScreenshot(*list->view()->window(),
                                 QStringLiteral("parameter-enumeration-drop-down"));
    list->hidePopup();
}

TEST(ParameterFormScreenshot, ProgressWindowDuringAnUpload)
{
    QWidget owner;
    owner.resize(500, 480);
    owner.show();
    // A dialog for 40 steps, moved on to step 13 with the text it shows.
    TParameteprogressdialog progress(40, &owner);
    progress.Advance(QStringLiteral("Processing parameter request 13/40"), 13);
    corvix::test::SaveScreenshot(progress, QStringLiteral("parameter-progress-window"));
}

}  // namespace
