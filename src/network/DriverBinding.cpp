// What the network document does with its driver session: choosing the library, going online
// and offline, reacting to the driver's status reports and to the browse for nodes.
#include "base/CorvixError.h"
#include "base/Delay.h"
#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/DriverFileName.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace corvix {

namespace {

constexpr int LastMacId = TDeviceNetWork::MaxDevices - 1;

void ShowError(const QString& text)
{
    UserPrompt::current().message(text, PromptIcon::Error);
}

uint16_t LowFirst(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

// The text status panel 0 shows for a listed status that reports a fault of the network.
QString MasterOnlineFault(uint32_t status)
{
    switch (status) {
        case CORVIX_NET_BUS_OFF:
            return QStringLiteral("Bus off error!");
        case CORVIX_NET_DUPLICATE_MAC_ID:
            return QStringLiteral("Duplicate MAC-ID failure!");
        case CORVIX_NET_NO_POWER:
            return QStringLiteral("No network power!");
        case CORVIX_NET_UNKNOWN_ERROR:
            return QStringLiteral("Unknown network error!");
        default:
            return {};
    }
}

bool IsListedStatus(uint32_t status)
{
    switch (status) {
        case CORVIX_NET_ONLINE:
        case CORVIX_NET_BUS_OFF:
        case CORVIX_NET_DUPLICATE_MAC_ID:
        case CORVIX_NET_OFFLINE:
        case CORVIX_NET_NO_POWER:
        case CORVIX_NET_UNKNOWN_ERROR:
        case CORVIX_NET_INTERFACE_TIMEOUT:
        case CORVIX_NET_DRIVER_RELEASED:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool TDeviceNetWork::event(QEvent* event)
{
    if (const WindowMessage* message = AsWindowMessage(event)) {
        if (message->id() == NetworkStatusMessage) {
            HandleNetworkStatus(uint32_t(message->lParam()) & 0xFFFFu);
            return true;
        }
    }
    return QObject::event(event);
}

void TDeviceNetWork::ConfigureDriver(
    const std::function<int(const QList<DriverListEntry>&)>& choose)
{
    const QList<DriverListEntry> drivers = ListDrivers(DriverFolder);
    const int result = choose(drivers);
    if (result < 1 || result > drivers.size()) {
        return;  // Cancel, or an answer outside the list: nothing is chosen
    }
    const QString chosen = drivers[result - 1].file;
    if (!IsOnline()) {
        bindChosenDriver(chosen);
        return;
    }
    // The user has to go offline first. Nothing waits here: the choice is kept and bound when
    // the network goes offline, unless the limit passes first or another choice replaces it.
    chosenDriver_ = chosen;
    // Without a word the choice would seem lost; going offline clears the line again.
    Q_EMIT statusPanelChanged(2, QStringLiteral("Go offline to set up the chosen driver (%1)")
                                     .arg(drivers[result - 1].caption));
    disconnect(offlineWait_);
    offlineWait_ = connect(this, &TDeviceNetWork::connectionStateChanged, this, [this] {
        if (!IsOnline() && !chosenDriver_.isEmpty()) {
            disconnect(offlineWait_);
            bindChosenDriver(std::exchange(chosenDriver_, QString()));
        }
    });
    QTimer::singleShot(OfflineWaitLimitMs, this, [this, chosen] {
        if (chosenDriver_ == chosen) {
            disconnect(offlineWait_);
            chosenDriver_.clear();
        }
    });
}

void TDeviceNetWork::bindChosenDriver(const QString& driverFile)
{
    const QString storedFile = DriverFile;
    const QString storedConfig = DriverConfig;
    DriverFile = driverFile;
    // Another driver cannot read this one's settings; the same driver starts from them.
    if (DriverFileName(driverFile) != DriverFileName(storedFile)) {
        DriverConfig.clear();
    }
    ReleaseDriver();
    bindDriver(true, storedFile, storedConfig);
}

void TDeviceNetWork::GoOnline(const std::function<int(const QList<DriverListEntry>&)>& choose)
{
    // The file may name the driver by file name alone, or by a path of another machine.
    const QString driver = ResolveDriverFile(DriverFile, DriverFolder);
    if (driver.isEmpty()) {
        ConfigureDriver(choose);
        return;
    }
    const QString storedFile = std::exchange(DriverFile, driver);
    const QString storedConfig = DriverConfig;
    ReleaseDriver();
    bindDriver(false, storedFile, storedConfig);
}

void TDeviceNetWork::bindDriver(bool registerSettings, const QString& storedFile,
                                const QString& storedConfig)
{
    session_.Open(DriverFile, DriverConfig, registerSettings);
    // The network file keeps the driver's file name and settings text: when either differs
    // from what the network held before, closing must offer to save. The driver's folder is not
    // kept, so finding the same driver elsewhere changes nothing.
    if (DriverFileName(DriverFile) != DriverFileName(storedFile) || DriverConfig != storedConfig) {
        MarkModified();
    }
}

void TDeviceNetWork::ReleaseDriver()
{
    if (ReleasingDriver) {
        return;
    }
    ReleasingDriver = true;
    if (session_.Module()) {
        session_.Close();
        QPointer<TDeviceNetWork> alive(this);
        Delay(0, ReleasePauseMs);
        if (!alive) {
            return;
        }
        PostNetworkStatus(this, CORVIX_NET_OFFLINE);
    }
    ReleasingDriver = false;
}

void TDeviceNetWork::HandleNetworkStatus(uint32_t status)
{
    // The questions below let events run; the network may be closed meanwhile.
    QPointer<TDeviceNetWork> alive(this);
    if (status != session_.Status) {
        session_.Status = status;
        // A driver repeats its status now and then; only a change ends a browse under way, or
        // its last answer would find the browse already over and leave the bar standing.
        Browsing = false;
        // Offline, no node is missing any more. Cleared before the views hear of the change,
        // so the repaint it brings shows the nodes as they are.
        clearMissingMarksWhenOffline();
        if (IsListedStatus(status)) {
            Q_EMIT connectionStateChanged();
        }
        const QString fault = withDriverFault(MasterOnlineFault(status));
        if (status == CORVIX_NET_ONLINE) {
            Q_EMIT statusPanelChanged(0, QStringLiteral("Network Online"));
            if (UserPrompt::current().confirmOkCancel(QStringLiteral(
                    "Network connection established, press OK to update network!"))) {
                BrowseNetwork();
            }
        } else if (!fault.isEmpty()) {
            Q_EMIT statusPanelChanged(
                0, QStringLiteral("Master Online - ") + fault.section(u'\n', 0, 0));
            if (UserPrompt::current().ask(fault, PromptIcon::Error, {PromptButton::Ok}) ==
                PromptButton::Ok) {
                BrowseNetwork();  // starts nothing unless the network counts as online
            }
        } else if (status == CORVIX_NET_OFFLINE) {
            Q_EMIT statusPanelChanged(0, QStringLiteral("Network Offline"));
            ShowProgress(QString(), 0, 0);
            Q_EMIT statusPanelChanged(2, QString());
        } else if (status == CORVIX_NET_INTERFACE_TIMEOUT) {
            const QString text =
                QStringLiteral("Connection to interface timed out, check cable and power!");
            Q_EMIT statusPanelChanged(0, text);
            // Asked before the driver is closed: afterwards it has nothing left to tell.
            const QString told = withDriverFault(text);
            ReleaseDriver();
            ShowError(told);
            ShowProgress(QString(), 0, 0);
        } else if (status == CORVIX_NET_DRIVER_RELEASED) {
            ReleaseDriver();
            DriverConfig.clear();
            DriverFile.clear();
        }
    }
    if (!alive) {
        return;
    }
    clearMissingMarksWhenOffline();
    Q_EMIT changed();
}

QString TDeviceNetWork::withDriverFault(const QString& text) const
{
    // The status code says what kind of fault; the driver may know which port or bridge and
    // what exactly failed, which is what a technician goes on.
    const QString detail = text.isEmpty() ? QString() : session_.LastFaultText();
    return detail.isEmpty() ? text : text + u'\n' + detail;
}

void TDeviceNetWork::clearMissingMarksWhenOffline()
{
    if (!IsOnline()) {
        for (const auto& device : devices_) {
            device->SetNotResponding(false);
        }
        SetNodeFaults({});
    }
}

void TDeviceNetWork::BrowseNetwork()
{
    if (!IsOnline() || Browsing) {
        return;
    }
    Browsing = true;
    WhoAnswers = 0;
    session_.Who();
}

void TDeviceNetWork::HandleWhoAnswer(int32_t length, const uint8_t* data)
{
    if (!data) {
        return;
    }
    if (length == CORVIX_BROWSE_RECORD_PRESENT || length == CORVIX_BROWSE_RECORD_ABSENT) {
        Q_EMIT whoAnswer(QByteArray(reinterpret_cast<const char*>(data), length));
    }
    if (length == CORVIX_BROWSE_RECORD_PRESENT) {
        countWhoAnswer();
        try {
            AddDevice(data[CORVIX_BROWSE_MAC_ID], LowFirst(data + CORVIX_BROWSE_VENDOR_ID),
                      LowFirst(data + CORVIX_BROWSE_DEVICE_TYPE),
                      LowFirst(data + CORVIX_BROWSE_PRODUCT_CODE),
                      data[CORVIX_BROWSE_MAJOR_REVISION], QString());
        } catch (const CorvixError& error) {
            // Nothing may escape into the driver that called us; the answer still counts.
            ShowError(error.message());
        }
        Q_EMIT deviceListChanged();
    } else if (length == CORVIX_BROWSE_RECORD_ABSENT) {
        if (TDeviceNetDevice* device = DeviceAt(data[CORVIX_BROWSE_MAC_ID])) {
            device->SetNotResponding(true);
            Q_EMIT changed();
        }
        countWhoAnswer();
    } else {
        return;
    }
    if (WhoAnswers >= MaxDevices && Browsing) {
        ShowProgress(QString(), 0, 0);
        Browsing = false;
        Q_EMIT browseFinished();
    }
}

void TDeviceNetWork::countWhoAnswer()
{
    ++WhoAnswers;
    if (WhoAnswers <= LastMacId) {
        SetProgress(QStringLiteral("Loading Network"), LastMacId, WhoAnswers);
    }
}

}  // namespace corvix
