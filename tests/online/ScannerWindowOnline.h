#pragma once

// The simulator's demo network behind the serial adapter and the same nodes in an online
// network window, with the scanner's device window open on one of its pages: the fixture of the
// scanner pages' end-to-end tests.
#include "base/ScriptedPrompt.h"
#include "core/NetworkDescription.h"
#include "core/PtyFrontEnd.h"
#include "device/ParameterFormFixture.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "network/NetworkFixtures.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "online/SimulatedSerialLine.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QTabWidget>

#include <functional>

namespace corvix::test {

class ScannerWindowOnline : public ::testing::Test {
protected:
    static constexpr int ScannerMac = 0;

    // The demo network with the document's devices at the scanner, the drive at 5, the I/O
    // block at 7 and the sensor at 9; every request line the adapter sees goes to log. The
    // parameter page's question on entering is answered No, and so is the scan list page's.
    void openScannerPage(DevicePage page, std::function<void(const QString&)> log)
    {
        UserPrompt::setCurrent(&prompt);
        simulated =
            sim::LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json"))
                .network;
        pty.emplace(simulated, false);
        pty->adapter().log = std::move(log);
        auto document = std::make_unique<TDeviceNetWork>(library.path());
        document->AddDevice(ScannerMac, 1313, 12, 100, 1, QString());
        document->AddDevice(5, 1313, 2, 202, 3, QString());
        document->AddDevice(7, 1313, 7, 101, 1, QString());
        document->AddDevice(9, 1313, 6, 305, 1, QString());
        networkWindow = ShownNetworkWindow(std::move(document));
        ASSERT_TRUE(GoOnlineThroughSerialDriver(networkWindow->Network(), *pty));

        prompt.queueButton(PromptButton::No);
        window = networkWindow->OpenDeviceWindow(ScannerMac);
        ASSERT_TRUE(WaitFor([&] { return prompt.texts().contains(UploadQuestion); }));
        if (page == DevicePage::ScanList) {
            prompt.queueButton(PromptButton::No);
        }
        window->PageControl().setCurrentIndex(window->PageIndex(page));
        told = int(prompt.texts().size());
    }
    void TearDown() override
    {
        networkWindow.reset();
        UserPrompt::setCurrent(nullptr);
    }

    TDeviceNetWork& network() const { return networkWindow->Network(); }
    // What the user was told since the page opened.
    QStringList newTexts() const { return prompt.texts().mid(told); }

    ScriptedPrompt prompt;
    ExampleLibrary library;
    sim::SimNetwork simulated;
    std::optional<sim::PtyFrontEnd> pty;
    std::unique_ptr<TDeviceNetWorkWindow> networkWindow;
    QPointer<TDeviceNetDeviceGuiform> window;
    int told = 0;
};

}  // namespace corvix::test
