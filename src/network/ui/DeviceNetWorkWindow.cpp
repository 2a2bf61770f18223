/*
 * Hosts one network document. It owns the TDeviceNetWork, shows it in a TBusView above a status
 * bar, and turns menu choices, keys and view signals into edits on the network or into request
 * signals for driver and EDS-wizard handlers. Requests go through requestOrTell, which emits only
 * when a receiver is connected and otherwise tells the user the feature is unavailable. Device
 * windows and the quick-connect window are direct children, found again with findChildren, so that
 * each device and the network have at most one open. Closing runs in stages: a running transfer is
 * first asked to stop, then the device windows close, and only then is the user asked to save.
 */
#include "network/ui/DeviceNetWorkWindow.h"

#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "device/ui/DeviceNetDeviceGuiform.h"
#include "network/DeviceClipboard.h"
#include "network/NetworkTransfer.h"
#include "network/ui/BusView.h"
#include "network/ui/DeviceNetWorkWindowPrivate.h"
#include "network/ui/MacIdDlg.h"
#include "network/ui/NetworkCompareForm.h"
#include "network/ui/ReportWindow.h"
#include "scanner/ui/QuickConnectForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

namespace corvix {

namespace {

bool IsDeviceSection(const QStringList& lines)
{
    // A device section starts with this marker line. An empty clipboard gives an empty first line,
    // which does not match.
    return lines.value(0) == QStringLiteral("$Device Begin");
}

QString NoDriverBinding()
{
    return QStringLiteral("Going online is not available yet.");
}

QString NoEdsWizard()
{
    return QStringLiteral("The EDS wizard is not available yet.");
}

void BringToFront(QWidget& window)
{
    // Raising alone leaves a minimized window on the task bar.
    if (window.isMinimized()) {
        window.showNormal();
    }
    window.raise();
    window.activateWindow();
}

}  // namespace

TDeviceNetWorkWindow::TDeviceNetWorkWindow(std::unique_ptr<TDeviceNetWork> network, QWidget* parent)
    : QWidget(parent), network_(std::move(network)), d_(std::make_unique<Private>())
{
    // A null network is replaced by an empty one, so the rest of the class dereferences network_
    // without checks.
    if (!network_) {
        network_ = std::make_unique<TDeviceNetWork>();
    }
    setWindowTitle(network_->Caption);
    setAcceptDrops(true);

    d_->view = new TBusView(*network_, this);
    d_->view->setContextMenuPolicy(Qt::CustomContextMenu);
    d_->statusBar = new QStatusBar(this);
    d_->statusBar->setSizeGripEnabled(false);
    d_->captionPanel = new QLabel(network_->Caption, this);
    d_->captionPanel->setAutoFillBackground(true);
    d_->captionPanel->setMargin(2);
    // The caption panel is shown only while the network has a caption.
    d_->captionPanel->setVisible(!network_->Caption.isEmpty());
    d_->connectionPanel = new QLabel(this);
    d_->connectionPanel->setMargin(2);
    d_->progressText = new QLabel(this);
    d_->progressBar = new QProgressBar(this);
    d_->progressBar->setValue(0);
    d_->progressBar->setMaximumWidth(200);
    d_->progressBar->hide();
    d_->statusBar->addWidget(d_->connectionPanel);
    d_->statusBar->addWidget(d_->captionPanel);
    // Stretch 1 gives the progress text the width left between the panels and the bar.
    d_->statusBar->addWidget(d_->progressText, 1);
    d_->statusBar->addPermanentWidget(d_->progressBar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d_->view, 1);
    layout->addWidget(d_->statusBar);

    d_->popup = new QMenu(this);
    d_->deviceMenu = d_->popup->addMenu(QStringLiteral("Device"));
    d_->networkMenu = d_->popup->addMenu(QStringLiteral("Network"));
    // The items are rebuilt each time the menu opens, so that their enabled states follow the
    // current selection, clipboard and online state. The call below fills the menu for its first
    // showing.
    connect(d_->popup, &QMenu::aboutToShow, this, &TDeviceNetWorkWindow::rebuildMenu);
    rebuildMenu();
    // Starts with the inactive caption colour until the frame reports activation.
    SetActive(false);

    connect(d_->view, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // A right click on a device selects it before the menu opens. On empty space the selection
        // is kept.
        if (const TDeviceNetDevice* device = d_->view->DeviceAt(point)) {
            d_->view->SelectMacId(device->MacId);
        }
        d_->popup->popup(d_->view->viewport()->mapToGlobal(point));
    });
    connect(d_->view, &TBusView::selectionChanged, this, &TDeviceNetWorkWindow::stateChanged);
    connect(d_->view, &TBusView::deviceActivated, this, &TDeviceNetWorkWindow::activateDevice);
    connect(d_->view, &TBusView::dragStarted, this, &TDeviceNetWorkWindow::startDrag);
    // Adding, removing or renumbering devices places the icons again.
    connect(network_.get(), &TDeviceNetWork::deviceListChanged, d_->view,
            &TBusView::ArrangeDevices);
    connect(network_.get(), &TDeviceNetWork::selectionRequested, this, [this](int macId) {
        d_->view->SelectMacId(macId);
        activateWindow();
    });
    // A changed caption updates the title, the panel and its visibility.
    connect(network_.get(), &TDeviceNetWork::changed, this, [this] {
        setWindowTitle(network_->Caption);
        d_->captionPanel->setText(network_->Caption);
        d_->captionPanel->setVisible(!network_->Caption.isEmpty());
        Q_EMIT stateChanged();
    });
    connect(network_.get(), &TDeviceNetWork::progressChanged, this,
            &TDeviceNetWorkWindow::showProgress);
    // Panel 0 of the driver binding is the connection state, panel 2 the progress text.
    connect(network_.get(), &TDeviceNetWork::statusPanelChanged, this,
            [this](int panel, const QString& text) {
                (panel == 0 ? d_->connectionPanel : d_->progressText)->setText(text);
            });
    // Focus given to the window goes to the view.
    setFocusProxy(d_->view);
    bindTransfer();
}

template <typename... Args>
void TDeviceNetWorkWindow::requestOrTell(void (TDeviceNetWorkWindow::*signal)(Args...),
                                         const QString& missing, Args... args)
{
    // isSignalConnected tells whether any receiver listens. Without one, the user gets the
    // missing-feature text instead of a signal nobody hears. Args is deduced from both the signal
    // and the values passed, so their types must agree for the call to compile.
    if (isSignalConnected(QMetaMethod::fromSignal(signal))) {
        Q_EMIT(this->*signal)(args...);
    } else {
        UserPrompt::current().message(missing);
    }
}

TDeviceNetWorkWindow::~TDeviceNetWorkWindow()
{
    // A drag started here must not keep pointing at a destroyed window.
    if (CurrentDrag().window == this) {
        CurrentDrag() = {};
    }
    // The compare window and the device windows hold the document, which goes before the
    // window's children: a device window stopping a transfer on its way out still needs it.
    delete d_->compareForm;
    qDeleteAll(findChildren<TDeviceNetDeviceGuiform*>(Qt::FindDirectChildrenOnly));
}

QString TDeviceNetWorkWindow::ConnectionStateText() const
{
    return d_->connectionPanel->text();
}

int TDeviceNetWorkWindow::SelectedMacId() const
{
    return d_->view->SelectedMacId();
}

TBusView& TDeviceNetWorkWindow::BusView() const
{
    return *d_->view;
}

QMenu& TDeviceNetWorkWindow::PopupMenu() const
{
    return *d_->popup;
}

bool TDeviceNetWorkWindow::IsActive() const
{
    return d_->active;
}

void TDeviceNetWorkWindow::SetActive(bool active)
{
    d_->active = active;
    QPalette palette = d_->captionPanel->palette();
    // The caption panel uses the highlight colour while active and the dark colour otherwise. The
    // text colour stays the same in both.
    palette.setColor(QPalette::Window,
                     this->palette().color(active ? QPalette::Highlight : QPalette::Dark));
    palette.setColor(QPalette::WindowText, this->palette().color(QPalette::HighlightedText));
    d_->captionPanel->setPalette(palette);
    Q_EMIT stateChanged();
}

void TDeviceNetWorkWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Inside an MDI area the sub-window tells when it becomes the active one.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The stored connection ensures it is made only once, however often the window is shown.
    if (frame != nullptr && !d_->frameActivation) {
        d_->frameActivation = connect(frame, &QMdiSubWindow::windowStateChanged, this,
                                      [this](Qt::WindowStates, Qt::WindowStates now) {
                                          // SetActive runs only on a real change, since it always
                                          // emits stateChanged.
                                          if (now.testFlag(Qt::WindowActive) != d_->active) {
                                              SetActive(now.testFlag(Qt::WindowActive));
                                          }
                                      });
    }
    // Laid out again now that the viewport has its shown size.
    d_->view->ArrangeDevices();
}

void TDeviceNetWorkWindow::showProgress(const QString& text, int maximum, int position)
{
    // The bar shows only from position 1 up, so position 0 hides it while the text stays.
    d_->progressBar->setVisible(position >= 1);
    d_->progressBar->setMaximum(maximum);
    d_->progressBar->setValue(position);
    d_->progressText->setText(text);
}

void TDeviceNetWorkWindow::onConnectionStateChanged(bool online, int networkStatus)
{
    d_->online = online;
    d_->networkStatus = networkStatus;
    d_->view->SetNetworkStatus(online, networkStatus);
    // Every open device window and quick-connect window is told of the new connection state.
    for (TDeviceNetDeviceGuiform* window :
         findChildren<TDeviceNetDeviceGuiform*>(Qt::FindDirectChildrenOnly)) {
        PostWindowMessage(window, DeviceWindowOnlineStateMessage);
    }
    for (TQuickConnectForm* window : findChildren<TQuickConnectForm*>(Qt::FindDirectChildrenOnly)) {
        PostWindowMessage(window, QuickConnectOnlineStateMessage);
    }
    Q_EMIT stateChanged();
}

void TDeviceNetWorkWindow::onLibraryChanged()
{
    // Cached icons are dropped before relinking, so the next paint loads them from the changed
    // library.
    d_->view->ForgetIcons();
    network_->RelinkDevices();
    d_->view->ArrangeDevices();
}

void TDeviceNetWorkWindow::rebuildMenu()
{
    const TDeviceNetDevice* device = network_->DeviceAt(SelectedMacId());
    const bool selected = device != nullptr;
    const int mac = SelectedMacId();
    // Copyable means the network produced copy lines for the device. Devices that cannot be copied
    // get Information in place of Properties.
    const bool copyable = selected && !network_->CopyDevice(mac).isEmpty();

    QMenu* menu = d_->deviceMenu;
    menu->clear();
    menu->addAction(QStringLiteral("Copy"), this, &TDeviceNetWorkWindow::CopyDevice)
        ->setEnabled(copyable);
    // Paste appears only when the clipboard holds a device section, and is enabled only offline.
    if (IsDeviceSection(DeviceClipboard())) {
        menu->addAction(QStringLiteral("Paste"), this, &TDeviceNetWorkWindow::PasteDevice)
            ->setEnabled(!d_->online);
    }
    menu->addAction(QStringLiteral("Delete"), this, &TDeviceNetWorkWindow::DeleteDevice)
        ->setEnabled(selected);
    menu->addAction(QStringLiteral("Rename"), this, &TDeviceNetWorkWindow::EditDeviceName)
        ->setEnabled(selected);
    if (!copyable) {
        menu->addAction(
                QStringLiteral("Information"), this,
                [this] {
                    // The selection is read again when the action fires, not when the menu was
                    // built.
                    if (const TDeviceNetDevice* shown = network_->DeviceAt(SelectedMacId())) {
                        shown->ShowIdentity();
                    }
                })
            ->setEnabled(selected);
    }
    if (selected && device->WithoutEds) {
        // The MAC ID is captured when the menu is built, so the action targets the device selected
        // then.
        menu->addAction(QStringLiteral("Register EDS-file"), this, [this, mac] {
            requestOrTell(&TDeviceNetWorkWindow::edsWizardRequested, NoEdsWizard(), mac);
        });
    }
    if (copyable) {
        menu->addAction(QStringLiteral("Properties"), this, [this, mac] { activateDevice(mac); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Change Node Address"), this,
                    &TDeviceNetWorkWindow::ChangeNodeAddress)
        ->setEnabled(selected);

    // The driver binding answers these.
    const auto request = [this](void (TDeviceNetWorkWindow::*signal)()) {
        return [this, signal] { requestOrTell(signal, NoDriverBinding()); };
    };
    menu = d_->networkMenu;
    menu->clear();
    menu->addAction(QStringLiteral("Configure Driver"), this,
                    request(&TDeviceNetWorkWindow::configureDriverRequested));
    menu->addAction(QStringLiteral("Go Online"), this,
                    request(&TDeviceNetWorkWindow::goOnlineRequested))
        ->setEnabled(!d_->online);
    menu->addAction(QStringLiteral("Go Offline"), this,
                    request(&TDeviceNetWorkWindow::goOfflineRequested))
        ->setEnabled(d_->online);
    menu->addAction(QStringLiteral("Update (%1)")
                        .arg(QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText)),
                    this, request(&TDeviceNetWorkWindow::browseRequested))
        ->setEnabled(d_->online);
}

void TDeviceNetWorkWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Delete:
            DeleteDevice();
            break;
        case Qt::Key_F2:
            EditDeviceName();
            break;
        case Qt::Key_F5:
            // F5 browses when online and asks to go online when offline.
            requestOrTell(d_->online ? &TDeviceNetWorkWindow::browseRequested
                                     : &TDeviceNetWorkWindow::goOnlineRequested,
                          NoDriverBinding());
            break;
        case Qt::Key_Plus:
            requestOrTell(&TDeviceNetWorkWindow::goOnlineRequested, NoDriverBinding());
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            activateDevice(SelectedMacId());  // as a double click does
            break;
        default:
            // Other keys go to QWidget and are not accepted here.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TDeviceNetWorkWindow::activateDevice(int macId)
{
    const TDeviceNetDevice* device = network_->DeviceAt(macId);
    // Both a null and a non-responding device end here.
    if (!device || device->NotResponding) {
        return;  // a missing device has nothing to open
    }
    if (device->WithoutEds) {
        // A device without an EDS file has no pages to show, so the wizard is requested instead.
        requestOrTell(&TDeviceNetWorkWindow::edsWizardRequested, NoEdsWizard(), macId);
    } else {
        OpenDeviceWindow(macId);
    }
}

TDeviceNetDeviceGuiform* TDeviceNetWorkWindow::OpenDeviceWindow(int macId)
{
    TDeviceNetDevice* device = network_->DeviceAt(macId);
    if (!device) {
        return nullptr;
    }
    // One window per device: a second one would show values the first one edits.
    for (TDeviceNetDeviceGuiform* window :
         findChildren<TDeviceNetDeviceGuiform*>(Qt::FindDirectChildrenOnly)) {
        // A window that is already closing is passed over, so that a new one can open beside it.
        if (window->Device() == device && !window->Closing()) {
            BringToFront(*window);
            return window;
        }
    }
    // The device window gets the same icon the bus view shows for the device.
    auto* window = new TDeviceNetDeviceGuiform(network_.get(), device,
                                               QIcon(d_->view->DeviceIcon(*device)), this);
    // Modal to the main window, so the network cannot change under the device's pages; the
    // help window stays usable beside it.
    window->setWindowModality(Qt::WindowModal);
    window->show();
    return window;
}

Treportwindow* TDeviceNetWorkWindow::PrintReport()
{
    auto* report = new Treportwindow(*this);
    report->Open();
    return report;
}

TQuickConnectForm* TDeviceNetWorkWindow::OpenQuickConnectWindow()
{
    // One per network: two would edit the same settings.
    for (TQuickConnectForm* window : findChildren<TQuickConnectForm*>(Qt::FindDirectChildrenOnly)) {
        // Any open quick-connect window that is not closing is reused.
        if (!window->Closing()) {
            BringToFront(*window);
            return window;
        }
    }
    auto* window = new TQuickConnectForm(*network_, this);
    window->show();
    return window;
}

void TDeviceNetWorkWindow::CopyDevice()
{
    const QStringList lines = network_->CopyDevice(SelectedMacId());
    // An empty result leaves the clipboard as it was. stateChanged lets others see that paste is
    // now possible.
    if (!lines.isEmpty()) {
        DeviceClipboard() = lines;
        Q_EMIT stateChanged();
    }
}

void TDeviceNetWorkWindow::PasteDevice()
{
    const QStringList clipboard = DeviceClipboard();
    // Pasting needs the network offline, a device section on the clipboard and fewer than
    // MaxDevices devices. Any failed check returns silently.
    if (d_->online || !IsDeviceSection(clipboard) ||
        network_->Devices().size() >= TDeviceNetWork::MaxDevices) {
        return;
    }
    // Cancelling the MAC ID choice ends the paste.
    const std::optional<int> macId = TMacIdDlg::Choose(*network_, this);
    if (!macId) {
        return;
    }
    try {
        if (const TDeviceNetDevice* added = network_->PasteDevice(clipboard, *macId)) {
            d_->view->SelectMacId(added->MacId);
        }
    } catch (const CorvixError& error) {
        // Errors the network raises while pasting are shown to the user instead of escaping the
        // slot.
        UserPrompt::current().message(error.message(), PromptIcon::Error);
    }
}

void TDeviceNetWorkWindow::DeleteDevice()
{
    if (!network_->TransferIdle()) {
        return;  // the transfer is working on the devices
    }
    if (network_->DeleteDevice(SelectedMacId())) {
        // The selection is cleared only when the network really deleted the device.
        d_->view->SelectMacId(-1);
    }
}

void TDeviceNetWorkWindow::EditDeviceName()
{
    const int macId = SelectedMacId();
    const TDeviceNetDevice* device = network_->DeviceAt(macId);
    if (!device) {
        return;
    }
    network_->MarkModified();
    // The prompt offers the current caption. Cancelling gives no value, and nothing is renamed.
    const std::optional<QString> name = UserPrompt::current().inputText(
        device->ProductName, QStringLiteral("New name for this device"),
        device->Name.isEmpty() ? device->ProductName : device->Name);
    // A name that was entered but refused gets the warning. A cancel stays silent.
    if (name && !network_->RenameDevice(macId, *name)) {
        UserPrompt::current().message(
            QStringLiteral("A device name cannot contain a line break or start with \"$\"."),
            PromptIcon::Warning);
    }
}

void TDeviceNetWorkWindow::ChangeNodeAddress()
{
    const int macId = SelectedMacId();
    TDeviceNetDevice* device = network_->DeviceAt(macId);
    if (!device || network_->Devices().size() >= TDeviceNetWork::MaxDevices ||
        !network_->TransferIdle()) {
        return;
    }
    if (UserPrompt::current().ask(QStringLiteral("Changing MAC-ID might affect I/O-connections "
                                                 "and I/O-mapping, are you sure?"),
                                  PromptIcon::Warning,
                                  {PromptButton::Yes, PromptButton::No}) != PromptButton::Yes) {
        return;
    }
    const std::optional<int> newMacId = TMacIdDlg::Choose(*network_, this);
    if (!newMacId) {
        return;
    }
    // Online, the device makes the change and answers later, so the selection is left where it is.
    // Offline, the network renumbers at once, and the selection follows the new MAC ID.
    if (d_->online) {
        device->ChangeMacId(this, *newMacId);  // the device answers when the node took it
    } else if (network_->ChangeMacId(macId, *newMacId)) {
        d_->view->SelectMacId(*newMacId);
    }
}

bool TDeviceNetWorkWindow::CloseQuery()
{
    // A saved network closes without a question.
    if (network_->IsSaved()) {
        return true;
    }
    switch (UserPrompt::current().yesNoCancel(
        network_->Caption + QStringLiteral(" has been modified, do you want to save?"))) {
        case PromptButton::Yes:
            // A save that failed or whose dialog was cancelled must not lose the network.
            return network_->SaveNetwork();
        case PromptButton::No:
            return true;
        default:
            return false;
    }
}

void TDeviceNetWorkWindow::closeEvent(QCloseEvent* event)
{
    // A running transfer still uses the devices: the window goes out of sight and the transfer
    // stops after its step under way; then the close is made again.
    if (!network_->TransferIdle()) {
        // Remembers that the frame was hidden, so that a refused save question can show it again.
        d_->closeHeldBack = true;
        frame().hide();
        // The transfer is asked to stop, and the close is made again once it has stopped.
        network_->Transfer().RequestClose();
        event->ignore();
        return;
    }
    // The device windows close first: online, each offers to download the values edited in it
    // but not written, which would otherwise be lost with the network window.
    QList<TDeviceNetDeviceGuiform*> stillOpen;
    for (TDeviceNetDeviceGuiform* window :
         findChildren<TDeviceNetDeviceGuiform*>(Qt::FindDirectChildrenOnly)) {
        if (!window->close()) {
            stillOpen.append(window);
        }
    }
    // A download that question started runs on in its window; this window closes after it.
    if (!stillOpen.isEmpty()) {
        event->ignore();
        for (TDeviceNetDeviceGuiform* window : stillOpen) {
            // UniqueConnection keeps repeated close attempts from connecting the same window
            // twice.
            connect(window, &QObject::destroyed, this,
                    &TDeviceNetWorkWindow::closeWhenDeviceWindowsAreGone, Qt::UniqueConnection);
        }
        return;
    }
    if (CloseQuery()) {
        event->accept();
    } else {
        event->ignore();
        // std::exchange clears the flag while reading it, so the frame is shown again at most
        // once.
        if (std::exchange(d_->closeHeldBack, false)) {
            frame().show();
        }
    }
}

void TDeviceNetWorkWindow::closeWhenDeviceWindowsAreGone()
{
    // Runs as each waiting device window is destroyed.
    const auto windows = findChildren<TDeviceNetDeviceGuiform*>(Qt::FindDirectChildrenOnly);
    const bool anyOpen =
        std::any_of(windows.begin(), windows.end(),
                    [](const TDeviceNetDeviceGuiform* w) { return !w->Closing(); });
    // Windows that are already closing do not hold the close back. close() runs closeEvent again,
    // where the save question can still refuse it.
    if (windows.isEmpty() || !anyOpen) {
        close();
    }
}

}  // namespace corvix
