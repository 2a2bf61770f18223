// The network-wide upload and download end to end: the network online through each real driver
// library (the serial adapter driver on the simulator's pseudo-terminal, the gateway driver to
// the simulated bridge on loopback) to simulated nodes, the network window with its progress
// window on top.
#include "base/ScriptedPrompt.h"
#include "core/ControlCommand.h"
#include "core/NetworkDescription.h"
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"
#include "device/ParameterGroupTransfer.h"
#include "drivers/GatewayDriverHost.h"
#include "network/NetworkCompare.h"
#include "network/NetworkFixtures.h"
#include "network/NetworkTransfer.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "network/ui/NetworkCompareForm.h"
#include "network/ui/NetworkProgressForm.h"
#include "online/SimulatedSerialLine.h"
#include "scanner/DevScannerCfg.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>

#include <optional>

using namespace corvix;
using namespace corvix::sim;
using corvix::test::ExampleLibrary;
using corvix::test::WaitFor;

namespace {

const QString NotAvailable =
    QStringLiteral("The requested module was not available on the network");

enum class Driver { Serial, Gateway };

void PrintTo(Driver driver, std::ostream* out)
{
    *out << (driver == Driver::Serial ? "Serial" : "Gateway");
}

// A request line of the simulator's log as "MAC service class/instance":
// "serial MAC 5 Get_Attribute_Single (0E) class 0F instance 3 attribute 1 -> ..." gives
// "5 0E 0F/3".
QString Request(const QString& logLine)
{
    static const QRegularExpression pattern(
        QStringLiteral("MAC (\\d+) .*\\((\\w\\w)\\) class (\\w+) instance (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(logLine);
    return match.captured(1) + u' ' + match.captured(2) + u' ' + match.captured(3) + u'/' +
           match.captured(4);
}

// Lines compared as one text, so a failure prints them.
std::string Text(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

SimNetwork DemoNodes(std::initializer_list<int> macIds)
{
    SimNetwork demo =
        LoadNetworkDescription(QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")).network;
    SimNetwork chosen;
    for (const int macId : macIds) chosen.addNode(*demo.node(uint8_t(macId)));
    return chosen;
}

// What the progress window shows at one moment, as one line.
QString Shown(const TNetworkProgress& p)
{
    return QStringLiteral("%1/%2 %3 | %4")
        .arg(p.UpperPosition)
        .arg(p.UpperMaximum)
        .arg(p.UpperText, p.LowerText);
}

// The lines the progress window shows while the parameters of a device go by: the bar stepped
// once when the device comes up and once per parameter done, full at the end.
QStringList ParameterLines(int position, int devices, const TDeviceNetDevice& device, bool upload)
{
    const int count = device.ParameterCount(0);
    int steps = 0;
    for (int i = 0; i < count; ++i) {
        steps += upload || !device.ParameterAt(0, i)->IsReadOnly() ? 1 : 0;
    }
    QStringList lines;
    const QString head =
        QStringLiteral("%1/%2 Processing node: %3 | ").arg(position).arg(devices).arg(device.MacId);
    const QString prefix =
        upload ? QStringLiteral("Reading parameter: ") : QStringLiteral("Writing parameter: ");
    for (int k = 1; k <= std::max(steps, 1); ++k) {
        lines.append(head + prefix + QStringLiteral("%1/%2").arg(std::min(k, count)).arg(count));
    }
    if (steps < count) {
        lines.append(head + prefix + QStringLiteral("%1/%1").arg(count));
    }
    return lines;
}

// The network window on a document of the nodes the test chooses, in an MDI area as the main
// window keeps it, online through the driver of the test's parameter.
class NetworkTransferOnline : public ::testing::TestWithParam<Driver> {
protected:
    void start(SimNetwork nodes)
    {
        simulated = std::move(nodes);
        const auto record = [this](const QString& line) {
            requests.append(Request(line));
            if (onRequest) onRequest();
        };
        corvix::test::StartFrontEnd(simulated, GetParam() == Driver::Serial, pty, bridge, record);
        auto window = std::make_unique<TDeviceNetWorkWindow>(
            std::make_unique<TDeviceNetWork>(library.path()));
        networkWindow = window.get();
        sub = area.addSubWindow(window.release());
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        sub->show();
        ASSERT_TRUE(goOnline());
        TNetworkTransfer& transfer = network().Transfer();
        // What the window shows each time the lower bar's text changes.
        QObject::connect(&transfer, &TNetworkTransfer::progressChanged, [this, &transfer] {
            const TNetworkProgress& progress = transfer.Progress();
            if (progress.LowerText != lastLowerText) shown.append(Shown(progress));
            lastLowerText = progress.LowerText;
        });
        QObject::connect(&transfer, &TNetworkTransfer::finished,
                         [this](bool completed) { finished.append(completed); });
    }
    void TearDown() override
    {
        onRequest = nullptr;
        if (networkWindow) network().ReleaseDriver();
        delete sub;
        UserPrompt::setCurrent(nullptr);
        TParameterGroupTransfer::ReplyTimeLimitMs = 10000;
    }

    // Goes online as the program does; the browse that follows fills the document with the
    // simulated nodes. Afterwards the test's own prompt answers and nothing is recorded yet.
    bool goOnline()
    {
        UserPrompt::setCurrent(&goingOnline);
        const bool online = corvix::test::GoOnlineThroughFrontEnd(network(), pty, bridge);
        QObject::connect(&network(), &TDeviceNetWork::connectionStateChanged, networkWindow,
                         [this] {
                             networkWindow->onConnectionStateChanged(
                                 network().IsOnline(), int(network().NetworkStatus()));
                         });
        requests.clear();
        UserPrompt::setCurrent(&asked);
        return online;
    }

    TDeviceNetWork& network() const { return networkWindow->Network(); }
    TNetworkTransfer& transfer() const { return network().Transfer(); }
    bool idle() const { return network().TransferIdle(); }
    // Runs a transfer to its end.
    void run(bool upload)
    {
        finished.clear();
        shown.clear();
        lastLowerText.clear();
        requests.clear();
        ASSERT_TRUE(upload ? networkWindow->UploadNetwork() : networkWindow->DownloadNetwork());
        EXPECT_TRUE(networkWindow->ProgressForm());
        ASSERT_TRUE(WaitFor([&] { return idle(); }, 60000));
    }
    // The requests of the parameters of a device, in their order, as node and service (a
    // write goes to the parameter's linked path when it has one).
    QStringList parameterRequests(int macId, bool upload) const
    {
        const TDeviceNetDevice& device = *network().DeviceAt(macId);
        QStringList list;
        for (int i = 0; i < device.ParameterCount(0); ++i) {
            if (upload || !device.ParameterAt(0, i)->IsReadOnly()) {
                list.append(QStringLiteral("%1 %2").arg(macId).arg(upload ? "0E" : "10"));
            }
        }
        return list;
    }

    ScriptedPrompt goingOnline;
    ScriptedPrompt asked;
    ExampleLibrary library;
    SimNetwork simulated;
    std::optional<PtyFrontEnd> pty;
    std::optional<EnipFrontEnd> bridge;
    QMdiArea area;
    QPointer<QMdiSubWindow> sub;
    QPointer<TDeviceNetWorkWindow> networkWindow;
    QStringList requests;
    QStringList shown;
    QString lastLowerText;
    QList<bool> finished;
    std::function<void()> onRequest;
};

TEST_P(NetworkTransferOnline, TwoDevicesWithoutScannerGoDeviceByDeviceThenQuickConnect)
{
    start(DemoNodes({5, 7}));
    ASSERT_EQ(network().Devices().size(), 2u);
    const TDeviceNetDevice& drive = *network().DeviceAt(5);
    const TDeviceNetDevice& block = *network().DeviceAt(7);
    ASSERT_GT(drive.ParameterCount(0), 0);
    ASSERT_GT(block.ParameterCount(0), 0);

    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        run(upload);
        EXPECT_EQ(finished, QList<bool>{true});
        EXPECT_TRUE(asked.texts().isEmpty()) << asked.texts().join(u'\n').toStdString();
        EXPECT_TRUE(WaitFor([&] { return !networkWindow->ProgressForm(); }));

        const QString quickConnect = upload
                                         ? QStringLiteral("Upload Quick Connect Settings: ")
                                         : QStringLiteral("Downloading Quick Connect Settings: ");
        // Upload: the presence and Quick Connect reads of both devices, the presence replies
        // counted; download: the write and save of the drive, the only one with Quick Connect.
        const QStringList quickConnectRequests =
            upload ? QStringList{"5 0E 01/1", "5 0E 03/1", "7 0E 01/1", "7 0E 03/1"}
                   : QStringList{"5 10 03/1", "5 16 03/0"};
        const int steps = upload ? 2 : 1;
        QStringList expectedShown =
            ParameterLines(0, 2, drive, upload) + ParameterLines(1, 2, block, upload);
        for (int k = 1; k <= steps; ++k) {
            expectedShown.append(
                QStringLiteral("2/2 %1 | %1%2/%3").arg(quickConnect).arg(k).arg(steps));
        }
        EXPECT_EQ(Text(shown), Text(expectedShown));
        EXPECT_EQ(transfer().Progress().UpperPosition, 2);
        const QStringList parameterSteps =
            parameterRequests(5, upload) + parameterRequests(7, upload);
        QStringList nodeAndService;
        for (const QString& request : requests.mid(0, parameterSteps.size())) {
            nodeAndService.append(request.section(u' ', 0, 1));
        }
        EXPECT_EQ(Text(nodeAndService), Text(parameterSteps));
        EXPECT_EQ(Text(requests.mid(parameterSteps.size())), Text(quickConnectRequests));
    }
    EXPECT_TRUE(network().UploadedInSession);
}

TEST_P(NetworkTransferOnline, CancelInTheProgressWindowStopsAfterTheStepUnderWay)
{
    start(DemoNodes({5, 7}));
    QPointer<TNetworkProgressForm> form;
    onRequest = [&] {
        if (requests.size() == 3 && form) form->CancelButton().click();
    };
    ASSERT_TRUE(networkWindow->UploadNetwork());
    form = networkWindow->ProgressForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Scanlist Upload/Download progress"));
    ASSERT_TRUE(WaitFor([&] { return idle(); }, 30000));
    EXPECT_FALSE(form);
    EXPECT_TRUE(transfer().TransferCancelled());
    EXPECT_EQ(finished, QList<bool>{false});
    // Nothing was sent after the request under way.
    EXPECT_EQ(requests.size(), 3);
    EXPECT_TRUE(asked.texts().isEmpty());
    EXPECT_FALSE(network().UploadedInSession);
}

TEST_P(NetworkTransferOnline, GoingOfflineStopsTheTransfer)
{
    start(DemoNodes({5, 7}));
    onRequest = [&] {
        if (requests.size() == 4) network().ReleaseDriver();
    };
    ASSERT_TRUE(networkWindow->DownloadNetwork());
    ASSERT_TRUE(WaitFor([&] { return idle(); }, 30000));
    EXPECT_FALSE(network().IsOnline());
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_EQ(requests.size(), 4);
    EXPECT_TRUE(WaitFor([&] { return !networkWindow->ProgressForm(); }));
    EXPECT_TRUE(asked.texts().isEmpty());
}

TEST_P(NetworkTransferOnline, ClosingTheWindowWhileRunningHidesItAndClosesItAfterTheStop)
{
    start(DemoNodes({5, 7}));
    asked.queueButton(PromptButton::No);  // the uploaded values are not saved
    bool heldBack = false;
    onRequest = [&] {
        if (requests.size() != 2) return;
        sub->close();
        // Held back: hidden, still there, the transfer running on to the end of its step.
        heldBack = sub && !sub->isVisible() && !idle();
    };
    ASSERT_TRUE(networkWindow->UploadNetwork());
    ASSERT_TRUE(WaitFor([&] { return !sub; }, 30000));
    EXPECT_TRUE(heldBack);
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_EQ(requests.size(), 2);
    EXPECT_EQ(asked.texts().size(), 1);  // the question whether to save
}

TEST_P(NetworkTransferOnline, HeldBackCloseThatTheUserCancelsShowsTheWindowAgain)
{
    start(DemoNodes({5, 7}));
    asked.queueButton(PromptButton::Cancel);  // to the question whether to save
    onRequest = [&] {
        if (requests.size() == 2) sub->close();
    };
    ASSERT_TRUE(networkWindow->UploadNetwork());
    ASSERT_TRUE(WaitFor([&] { return idle() && asked.texts().size() == 1; }, 30000));
    EXPECT_TRUE(WaitFor([&] { return sub && sub->isVisible(); }));
    // A later close is not held back any more.
    asked.queueButton(PromptButton::No);
    sub->close();
    EXPECT_TRUE(WaitFor([&] { return !sub; }));
}

TEST_P(NetworkTransferOnline, AfterATransferClosingTheWindowFreesIt)
{
    start(DemoNodes({7}));
    run(true);
    ASSERT_EQ(finished, QList<bool>{true});
    asked.queueButton(PromptButton::No);
    sub->close();
    EXPECT_TRUE(WaitFor([&] { return !sub && !networkWindow; }));
}

TEST_P(NetworkTransferOnline, NodeThatStopsAnsweringEndsTheRunWithTheMessage)
{
    TParameterGroupTransfer::ReplyTimeLimitMs = 300;
    start(DemoNodes({5, 7}));
    onRequest = [&] {
        if (requests.size() == 2) ApplyControlCommand(simulated, QStringLiteral("drop 5 on"));
    };
    run(true);
    EXPECT_EQ(asked.texts(), QStringList{NotAvailable});
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_TRUE(network().DeviceAt(5)->NotResponding);
    // The device after it and the Quick Connect step are left alone.
    EXPECT_TRUE(requests.filter(QRegularExpression(QStringLiteral("^7 "))).isEmpty());
    EXPECT_TRUE(network().IsOnline());
}

TEST_P(NetworkTransferOnline, DeviceMarkedNotAnsweringIsSkippedWithTheMessage)
{
    start(DemoNodes({5, 7}));
    network().DeviceAt(5)->SetNotResponding(true);  // as a browse that did not find it leaves it
    run(true);
    EXPECT_EQ(asked.texts(), QStringList{NotAvailable});
    EXPECT_EQ(finished, QList<bool>{true});
    // Only the Quick Connect step asks it, as it asks every device.
    EXPECT_EQ(Text(requests.filter(QRegularExpression(QStringLiteral("^5 ")))),
              Text({"5 0E 01/1", "5 0E 03/1"}));
    // The other device: every parameter and the two Quick Connect reads.
    EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^7 0E "))).size(),
              network().DeviceAt(7)->ParameterCount(0) + 2);
}

TEST_P(NetworkTransferOnline, DemoNetworkUploadThenDownload)
{
    start(DemoNodes({0, 5, 7, 9}));
    ASSERT_EQ(network().Devices().size(), 4u);
    run(true);
    ASSERT_EQ(finished, QList<bool>{true});
    EXPECT_TRUE(asked.texts().isEmpty()) << asked.texts().join(u'\n').toStdString();
    TDevScannerCfgClass& scanner = *network().DeviceAt(0)->ScannerConfig;
    // As demo.json describes the scanner: the drive and the I/O block in its scan list, ADR on
    // for the drive, Quick Connect for the drive in the scanner and in the drive.
    for (int mac = 0; mac < 64; ++mac) EXPECT_EQ(scanner.IsInScanList(mac), mac == 5 || mac == 7);
    EXPECT_TRUE(scanner.QuickConnectInScanner[5]);
    EXPECT_TRUE(network().DeviceAt(5)->QuickConnectEnabled);
    EXPECT_TRUE(requests.filter(QStringLiteral(" 8F/")).size() >= 64);  // ADR: every node
    EXPECT_EQ(transfer().Progress().UpperPosition, 4);
    EXPECT_TRUE(network().UploadedInSession);

    // A changed value and a changed flag go back to the nodes.
    TDevParameterClass* speed = nullptr;  // "Speed reference", a REAL
    for (const auto& parameter : network().DeviceAt(5)->Parameters()) {
        if (parameter->Number() == 5) speed = parameter.get();
    }
    ASSERT_TRUE(speed);
    speed->SetFromUserText(QStringLiteral("42"));
    scanner.QuickConnectInScanner[7] = true;
    run(false);
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_TRUE(asked.texts().isEmpty()) << asked.texts().join(u'\n').toStdString();
    EXPECT_TRUE(simulated.node(0)->scanner->quickConnect[7]);
    EXPECT_EQ(simulated.node(5)->parameters.find(5)->value, QByteArray::fromHex("00002842"));
    EXPECT_TRUE(requests.contains(QStringLiteral("0 02 91/6")));  // the drive's scan-list entry
}

TEST_P(NetworkTransferOnline, ScannerInRunModeGetsNoAdrSettingsAfterItsScanListFailed)
{
    start(DemoNodes({0, 5}));
    simulated.node(0)->scanner->runMode = true;
    run(false);
    EXPECT_TRUE(asked.texts().contains(
        QStringLiteral("Unable to download scanlist - Scanner is in Run Mode")))
        << Text(asked.texts());
    EXPECT_TRUE(network().DeviceAt(0)->ScannerConfig->TransferError);
    EXPECT_TRUE(requests.filter(QStringLiteral(" 8F/")).isEmpty());
    // The rest of the network is still written.
    EXPECT_FALSE(requests.filter(QRegularExpression(QStringLiteral("^5 10 "))).isEmpty());
}

// The menu's download asks to compare a document that was neither uploaded nor compared. Yes
// runs the compare instead: an upload into a copy, with the progress window, then the compare
// window; nothing is written and the document keeps what it held. A download after a compare
// goes without the question.
TEST_P(NetworkTransferOnline, DownloadAsksToCompareFirstAndTheCompareChangesNothing)
{
    start(DemoNodes({0, 5}));
    asked.queueButton(PromptButton::Yes);
    networkWindow->DownloadNetworkCommand();
    ASSERT_FALSE(asked.texts().isEmpty());
    EXPECT_TRUE(asked.texts().last().endsWith(QStringLiteral("Compare first?")));
    EXPECT_TRUE(networkWindow->ProgressForm());
    ASSERT_TRUE(WaitFor([&] { return networkWindow->CompareForm() != nullptr; }, 60000));
    EXPECT_TRUE(requests.filter(QRegularExpression(QStringLiteral("^\\d+ (10|02) "))).isEmpty())
        << "nothing written";
    const TNetworkCompare& compare = networkWindow->CompareForm()->Compare();
    EXPECT_FALSE(compare.IsEqual()) << "the scanner holds entries the new document lacks";
    EXPECT_FALSE(network().DeviceAt(0)->ScannerConfig->IsInScanList(5));
    EXPECT_TRUE(network().ComparedInSession);
    EXPECT_FALSE(network().UploadedInSession);

    const qsizetype told = asked.texts().size();
    networkWindow->CompareForm()->close();
    finished.clear();
    networkWindow->DownloadNetworkCommand();
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }, 60000));
    EXPECT_EQ(asked.texts().size(), told);
}

TEST_P(NetworkTransferOnline, UploadFillsADetachedCopyThroughTheNetworksChannel)
{
    start(DemoNodes({0, 5}));
    TDeviceNetWork copy(library.path());
    copy.AddDevice(0, 1313, 12, 100, 1, QString());
    copy.AddDevice(5, 1313, 2, 202, 3, QString());
    TNetworkTransfer transfer(copy, network().Channel());
    std::optional<bool> completed;
    QObject::connect(&transfer, &TNetworkTransfer::finished,
                     [&completed](bool done) { completed = done; });
    ASSERT_TRUE(transfer.UploadNetwork());
    ASSERT_TRUE(WaitFor([&] { return completed.has_value(); }, 60000));
    EXPECT_TRUE(*completed);
    EXPECT_TRUE(asked.texts().isEmpty()) << Text(asked.texts());
    EXPECT_TRUE(copy.UploadedInSession);
    EXPECT_TRUE(copy.DeviceAt(0)->ScannerConfig->IsInScanList(5));
    EXPECT_TRUE(copy.DeviceAt(5)->QuickConnectEnabled);
    // The network whose channel it used keeps what it held, and shows no progress window.
    EXPECT_FALSE(network().UploadedInSession);
    EXPECT_FALSE(network().DeviceAt(0)->ScannerConfig->IsInScanList(5));
    EXPECT_FALSE(network().DeviceAt(5)->QuickConnectEnabled);
    EXPECT_FALSE(networkWindow->ProgressForm());
}

INSTANTIATE_TEST_SUITE_P(Drivers, NetworkTransferOnline,
                         ::testing::Values(Driver::Serial, Driver::Gateway));

}  // namespace
