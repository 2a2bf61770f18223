// The set-up window "RS232 Interface", driven the way a user fills it in.
#include "SerialDriverHost.h"
#include "core/PtyFrontEnd.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMap>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTimer>

using namespace corvix;
using corvix::test::SerialDriverLibrary;
using corvix::test::SerialHost;
using corvix::test::WaitFor;

namespace {

// The host's settings functions: a plain map instead of the registry.
QMap<QByteArray, int32_t> g_stored;
// A name missing from g_stored reads back as defaultValue.
int32_t ReadInteger(const char* name, int32_t defaultValue)
{
    return g_stored.value(name, defaultValue);
}
void WriteInteger(const char* name, int32_t value)
{
    g_stored[name] = value;
}

// Records what the window showed on appearing, read before `fill` changes anything. portListed
// tells whether the port text is one of ComboBox1's entries.
struct WindowState {
    QString title;
    QString port;
    bool portListed = false;
    QString rate;
    QString mac;
};

// Runs `fill` on the window once it is shown, then presses the named button.
void WhenShown(const char* button, const std::function<void(QDialog&)>& fill, WindowState& seen)
{
    // setUp shows the window modally, so the check runs from this timer inside the dialog's event
    // loop. fill and button are captured by value because WhenShown returns before the timer
    // fires. ASSERT_NE here leaves only the lambda.
    QTimer::singleShot(50, [=, &seen] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        const auto* ports = window->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        seen = {window->windowTitle(), ports->currentText(),
                ports->findText(ports->currentText()) >= 0,
                window->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->currentText(),
                window->findChild<QComboBox*>(QStringLiteral("ComboBox3"))->currentText()};
        fill(*window);
        window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
}

// A null text pointer means setUp handed nothing back.
QByteArray ReturnedText(int32_t length, const char* text)
{
    return text == nullptr ? QByteArray() : QByteArray(text, length);
}

}  // namespace

TEST(SerialSetupWindow, CancelWithoutSettingsOpensNothingAndHandsNothingBack)
{
    // No callbacks are registered on this library, so the window starts from its built-in
    // defaults.
    SerialDriverLibrary driver;
    ASSERT_TRUE(driver.library.isLoaded());
    SerialHost host;
    WindowState seen;
    WhenShown(
        "Button2", [](QDialog&) {}, seen);
    int32_t length = 0;
    const char* text = nullptr;
    EXPECT_EQ(driver.setUp(nullptr, host.status.address(), &length, &text), 0u);
    EXPECT_EQ(seen.title, QStringLiteral("RS232 Interface"));
    EXPECT_EQ(seen.rate, QStringLiteral("500 k")) << "defaults without settings functions";
    EXPECT_EQ(seen.mac, QStringLiteral("63"));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(text, nullptr);
    // The condition never holds, so WaitFor runs out its 100. That gives a late status call time
    // to arrive before checking that none came.
    WaitFor([] { return false; }, 100);
    EXPECT_TRUE(host.statuses.isEmpty());
}

// The window asked for with the network's settings starts from them, whatever the stored choice
// of the last set-up was; Cancel hands them back untouched, so going online later still works.
TEST(SerialSetupWindow, ShowsTheNetworksSettingsAndCancelKeepsThem)
{
    SerialDriverLibrary driver;
    ASSERT_TRUE(driver.library.isLoaded());
    sim::SimNetwork network;
    sim::PtyFrontEnd pty(network, false);
    // The stored rate index 2 and MAC 63 differ from every row, so the checks below pass only if
    // the window uses the settings handed in.
    g_stored = {{"SerialCOMDriverLastCOMPort", 0},
                {"SerialCOMDriverLastBaudRate", 2},
                {"SerialCOMDriverLastMacID", 63}};
    driver.registerCallbacks(&ReadInteger, &WriteInteger, nullptr, nullptr, nullptr, nullptr);
    const QList<QSerialPortInfo> listed = QSerialPortInfo::availablePorts();
    // The last listed port is used; if none is listed, that row is skipped.
    const QString listedPort = listed.isEmpty() ? QString() : listed.last().portName();

    const struct {
        const char* what;
        QString port;
        QByteArray macAndRate;
        QString rate;
        bool goesOnline;
    } cases[] = {
        {"a listed port", listedPort, ",5,0", QStringLiteral("125 k"), false},
        {"a pseudo-terminal", pty.slavePath(), ",10,1", QStringLiteral("250 k"), true},
        {"an adapter not plugged in", QStringLiteral("/dev/ttyUSB0"), ",0,3",
         QStringLiteral("1Mbit"), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        if (row.port.isEmpty()) continue;  // this machine lists no serial port
        const QByteArray settings = row.port.toLocal8Bit() + row.macAndRate;
        SerialHost host;
        WindowState seen;
        WhenShown(
            "Button2", [](QDialog&) {}, seen);
        // A negative length with text pointing at settings hands in the network's settings. After
        // Cancel the same text must come back.
        int32_t length = -int32_t(settings.size());
        const char* text = settings.constData();
        EXPECT_EQ(driver.setUp(nullptr, host.status.address(), &length, &text), 0u);
        EXPECT_EQ(seen.port, row.port);
        // This also holds for the pseudo-terminal and /dev/ttyUSB0 rows.
        EXPECT_TRUE(seen.portListed) << "the port is one of the list's entries";
        EXPECT_EQ(seen.mac, QString::fromLatin1(row.macAndRate.split(',').at(1)));
        // The rows show rate index 0 as "125 k", 1 as "250 k" and 3 as "1Mbit".
        EXPECT_EQ(seen.rate, row.rate);
        EXPECT_EQ(ReturnedText(length, text), settings);
        WaitFor([] { return false; }, 100);
        EXPECT_TRUE(host.statuses.isEmpty());
        // Only the pseudo-terminal row has a simulated adapter behind it.
        if (!row.goesOnline) continue;
        // The returned length and text are passed in again, and no WhenShown is queued for this
        // call. It goes online, and the adapter takes MAC 10 from ",10,1".
        const CorvixDriverHandle handle =
            driver.setUp(nullptr, host.status.address(), &length, &text);
        ASSERT_NE(handle, 0u);
        EXPECT_TRUE(WaitFor([&] { return host.statuses.contains(CORVIX_NET_ONLINE); }));
        EXPECT_EQ(pty.adapter().macId(), 10);
        EXPECT_EQ(driver.close(handle), 0);
    }
}

TEST(SerialSetupWindow, GoOnlineWithATypedPortStoresTheChoice)
{
    SerialDriverLibrary driver;
    ASSERT_TRUE(driver.library.isLoaded());
    sim::SimNetwork network;
    sim::PtyFrontEnd pty(network, false);
    // No port is stored, so the port must be typed.
    g_stored = {{"SerialCOMDriverLastBaudRate", 1}, {"SerialCOMDriverLastMacID", 7}};
    driver.registerCallbacks(&ReadInteger, &WriteInteger, nullptr, nullptr, nullptr, nullptr);

    SerialHost host;
    WindowState seen;
    const QString port = pty.slavePath();
    WhenShown(
        "Button1",
        [&](QDialog& window) {
            window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(port);
            // Index 10 of the MAC list is "10". With the stored rate index 1 kept, the result is
            // ",10,1".
            window.findChild<QComboBox*>(QStringLiteral("ComboBox3"))->setCurrentIndex(10);
        },
        seen);
    int32_t length = 0;
    const char* text = nullptr;
    const CorvixDriverHandle handle = driver.setUp(nullptr, host.status.address(), &length, &text);
    ASSERT_NE(handle, 0u);
    // seen is read before fill runs, so it shows the stored rate 1 and MAC 7.
    EXPECT_EQ(seen.rate, QStringLiteral("250 k")) << "preselected from the stored settings";
    EXPECT_EQ(seen.mac, QStringLiteral("7"));
    EXPECT_EQ(ReturnedText(length, text), port.toLocal8Bit() + ",10,1");
    // Going online writes the chosen MAC and rate back through WriteInteger.
    EXPECT_EQ(g_stored.value("SerialCOMDriverLastMacID"), 10);
    EXPECT_EQ(g_stored.value("SerialCOMDriverLastBaudRate"), 1);
    ASSERT_TRUE(WaitFor([&] { return host.statuses.contains(CORVIX_NET_ONLINE); }));
    EXPECT_EQ(pty.adapter().macId(), 10);
    EXPECT_EQ(driver.close(handle), 0);
}

namespace {

TEST(SerialSetupWindow, NetworksTypedPortScreenshot)
{
    SerialDriverLibrary driver;
    ASSERT_TRUE(driver.library.isLoaded());
    SerialHost host;
    WindowState seen;
    WhenShown(
        "Button2",
        [](QDialog& window) {
            // The screenshot is taken before Button2 closes the window.
            test::SaveScreenshot(window, QStringLiteral("serial-setup-window"));
        },
        seen);
    // A long by-id path handed in as settings must appear whole as the port text.
    const QByteArray settings = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00,10,1";
    int32_t length = -int32_t(settings.size());
    const char* text = settings.constData();
    EXPECT_EQ(driver.setUp(nullptr, host.status.address(), &length, &text), 0u);
    EXPECT_EQ(seen.port.toLatin1() + ",10,1", settings);
}

}  // namespace
