/*
 * A top-level window for one device. Its tabs come from DeviceWindowPages, using the network's
 * online state at construction, and it keeps a pointer to each page it refreshes. Every tab change
 * runs the newly active page's refresh. Load and Save exchange the device's data file through
 * UserPrompt dialogs; a successful load refreshes the pages. Closing first lets the parameter and
 * scan list pages settle unwritten values, then waits until their transfers are idle. When the
 * device leaves the network's list, transfers are abandoned and the window closes without asking.
 */
#include "device/ui/DeviceNetDeviceGuiform.h"

#include "app/ui/HelpBrowser.h"
#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "device/ui/AdvancedForm.h"
#include "device/ui/EdsForm.h"
#include "device/ui/ParameterForm.h"
#include "device/ui/ScannerPagePlaceholder.h"
#include "network/DeviceFile.h"
#include "network/DeviceNetWork.h"
#include "scanner/ui/AdrForm.h"
#include "scanner/ui/ScanListForm.h"
#include "scanner/ui/ScannerMappingForm.h"
#include "scanner/ui/ScannerStatusForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvix {

namespace {

// Shared by the open and save dialogs; the suffix also forms the file name that SaveToFile
// proposes.
const QString DataFileFilter = QStringLiteral("Saved device data files (*.dev)");
const QString DataFileSuffix = QStringLiteral("dev");

}  // namespace

TDeviceNetDeviceGuiform::TDeviceNetDeviceGuiform(TDeviceNetWork* network, TDeviceNetDevice* device,
                                                 const QIcon& icon, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      network_(network),
      device_(device),
      pageControl_(new QTabWidget(this)),
      loadButton_(new QPushButton(QStringLiteral("Load from file"), this)),
      saveButton_(new QPushButton(QStringLiteral("Save to file"), this)),
      helpButton_(new QPushButton(QStringLiteral("Help"), this)),
      closeButton_(new QPushButton(QStringLiteral("Close"), this))
{
    setWindowTitle(DeviceWindowCaption(*device_));
    setWindowIcon(icon);
    setMinimumSize(350, 178);

    // Pages are created once, in the order DeviceWindowPages gives. pages_ records that order, so
    // a tab index maps back to its DevicePage.
    for (DevicePage page : DeviceWindowPages(*device_, network_->IsOnline())) {
        addPage(page, createPage(page));
    }

    auto* bottomPanel = new QHBoxLayout;
    bottomPanel->addWidget(loadButton_);
    bottomPanel->addWidget(saveButton_);
    bottomPanel->addStretch();
    bottomPanel->addWidget(closeButton_);
    bottomPanel->addWidget(helpButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageControl_, 1);
    layout->addLayout(bottomPanel);

    // 500 by 480, or what the pages need to show their labels uncut (the scan list page's
    // settings do not fit 500 pixels).
    resize(QSize(500, 480).expandedTo(layout->minimumSize()));

    connect(loadButton_, &QPushButton::clicked, this, &TDeviceNetDeviceGuiform::LoadFromFile);
    connect(saveButton_, &QPushButton::clicked, this, &TDeviceNetDeviceGuiform::SaveToFile);
    connect(helpButton_, &QPushButton::clicked, this, &TDeviceNetDeviceGuiform::ShowHelp);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    AddHelpKey(*this, [this] { ShowHelp(); });

    connect(pageControl_, &QTabWidget::currentChanged, this,
            &TDeviceNetDeviceGuiform::ActivatePage);
    // Any change to the network's device list checks whether this window's device still exists.
    connect(network_, &TDeviceNetWork::deviceListChanged, this,
            &TDeviceNetDeviceGuiform::followDeviceList);

    // Centred on the owner: the owner's global centre minus this window's own centre gives the
    // top-left corner. For example, an owner centred at (800, 600) and a 500 by 480 window, whose
    // rect().center() is (249, 239), give (551, 361).
    if (owner) {
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    }
}

TDeviceNetDeviceGuiform::~TDeviceNetDeviceGuiform() = default;

// Stores each page that the window later refreshes in its QPointer member. The EDS page is not
// kept because nothing refreshes it. The final nullptr is reached only for a value outside the
// listed cases.
QWidget* TDeviceNetDeviceGuiform::createPage(DevicePage page)
{
    switch (page) {
        case DevicePage::Parameter:
            parameterPage_ = new TParameterForm(network_, device_);
            return parameterPage_;
        case DevicePage::ScanList:
            scanListPage_ = new TScanListForm(network_, device_);
            return scanListPage_;
        case DevicePage::InputMapping:
            inputMappingPage_ = new TScannerMappingForm(network_, device_, MapDirection::Input);
            return inputMappingPage_;
        case DevicePage::OutputMapping:
            outputMappingPage_ = new TScannerMappingForm(network_, device_, MapDirection::Output);
            return outputMappingPage_;
        case DevicePage::Adr:
            adrPage_ = new TADRForm(network_, device_);
            return adrPage_;
        case DevicePage::Diagnostics:
            diagnosticsPage_ = new TScannerStatusForm(network_, device_);
            return diagnosticsPage_;
        case DevicePage::Advanced:
            advancedPage_ = new TAdvancedform(network_, device_);
            return advancedPage_;
        case DevicePage::Eds:
            return new TEDSForm(*device_);
    }
    return nullptr;
}

void TDeviceNetDeviceGuiform::addPage(DevicePage page, QWidget* form)
{
    pageControl_->addTab(form, DevicePageCaption(page));
    pages_.append(page);
}

TParameterForm* TDeviceNetDeviceGuiform::ParameterPage() const
{
    return parameterPage_;
}

TScanListForm* TDeviceNetDeviceGuiform::ScanListPage() const
{
    return scanListPage_;
}

TADRForm* TDeviceNetDeviceGuiform::AdrPage() const
{
    return adrPage_;
}

TScannerMappingForm* TDeviceNetDeviceGuiform::InputMappingPage() const
{
    return inputMappingPage_;
}

TScannerMappingForm* TDeviceNetDeviceGuiform::OutputMappingPage() const
{
    return outputMappingPage_;
}

TScannerStatusForm* TDeviceNetDeviceGuiform::DiagnosticsPage() const
{
    return diagnosticsPage_;
}

TAdvancedform* TDeviceNetDeviceGuiform::AdvancedPage() const
{
    return advancedPage_;
}

int TDeviceNetDeviceGuiform::PageIndex(DevicePage page) const
{
    return int(pages_.indexOf(page));
}

// On an empty tab widget currentIndex is -1, which falls back to Eds; ActivatePage treats Eds as
// having nothing to do.
DevicePage TDeviceNetDeviceGuiform::activePage() const
{
    return pages_.value(pageControl_->currentIndex(), DevicePage::Eds);
}

void TDeviceNetDeviceGuiform::ActivatePage()
{
    // Once the device has left the network, no page is refreshed.
    if (deviceGone_) {
        return;
    }
    switch (activePage()) {
        // Every page in pages_ was built by createPage, so the member for the active page has been
        // set.
        case DevicePage::Parameter:
            parameterPage_->FormRefresh();
            break;
        case DevicePage::ScanList:
            scanListPage_->PageRefresh();
            break;
        case DevicePage::InputMapping:
        case DevicePage::OutputMapping:
            // The scan list page first: its key check may change the scan list the mapping
            // page then shows.
            if (scanListPage_) {
                scanListPage_->PageRefresh();
            }
            (activePage() == DevicePage::InputMapping ? inputMappingPage_ : outputMappingPage_)
                ->Refresh();
            break;
        case DevicePage::Diagnostics:
            diagnosticsPage_->PageRefresh();
            break;
        case DevicePage::Advanced:
            advancedPage_->Activate();
            break;
        case DevicePage::Adr:
            adrPage_->PageRefresh();
            break;
        default:
            break;  // the other scanner pages and the EDS page show nothing that changes
    }
}

// The folder is left unset when the network has no file path yet.
FileDialogRequest TDeviceNetDeviceGuiform::dataFileRequest(FileDialogRequest::Mode mode,
                                                           const QString& caption) const
{
    FileDialogRequest request;
    request.mode = mode;
    request.caption = caption;
    // Device files usually live beside the network file they were taken from.
    if (!network_->FilePath.isEmpty()) {
        request.folder = QFileInfo(network_->FilePath).path();
    }
    request.filter = DataFileFilter;
    request.defaultSuffix = DataFileSuffix;
    return request;
}

void TDeviceNetDeviceGuiform::LoadFromFile()
{
    const QStringList chosen = UserPrompt::current().chooseFiles(
        dataFileRequest(FileDialogRequest::Mode::OpenOne, QStringLiteral("Load device data")));
    if (chosen.isEmpty()) {
        return;
    }
    try {
        // A false return means the file belongs to another kind of device; a CorvixError reports
        // any other failure. In both cases the pages are not refreshed.
        if (!LoadDeviceFile(*device_, chosen.first())) {
            // Loading a file of another device would otherwise look like a load that worked.
            UserPrompt::current().message(
                QStringLiteral("%1 holds the data of another kind of device; nothing was loaded.")
                    .arg(QFileInfo(chosen.first()).fileName()),
                PromptIcon::Warning);
            return;
        }
    } catch (const CorvixError& error) {
        UserPrompt::current().message(error.message(), PromptIcon::Error);
        return;
    }
    if (parameterPage_) {
        parameterPage_->FormRefresh();
    }
    if (scanListPage_) {
        // On a load, the scan list page uses RefreshScanner rather than the PageRefresh it gets on
        // activation.
        scanListPage_->RefreshScanner();
    }
    // The braced list holds raw pointers taken from the QPointers; a pointer is null when the
    // window lacks that page.
    for (TScannerMappingForm* page : {inputMappingPage_.data(), outputMappingPage_.data()}) {
        if (page) {
            page->Refresh();
        }
    }
}

void TDeviceNetDeviceGuiform::SaveToFile()
{
    // The file keeps the scanner settings; a scan rate the scanner cannot keep up with is
    // better questioned now than found on the plant floor.
    if (scanListPage_ && !scanListPage_->ScanRateAccepted()) {
        return;
    }
    FileDialogRequest request =
        dataFileRequest(FileDialogRequest::Mode::Save, QStringLiteral("Save device data"));
    // The device name is proposed only when it is non-empty and passes IsFileSafeName; for
    // example, a device named Drive1 proposes Drive1.dev.
    if (!device_->Name.isEmpty() && IsFileSafeName(device_->Name)) {
        request.fileName = device_->Name + u'.' + DataFileSuffix;
    }
    const QStringList chosen = UserPrompt::current().chooseFiles(request);
    if (chosen.isEmpty()) {
        return;
    }
    try {
        SaveDeviceFile(*device_, chosen.first());
    } catch (const CorvixError& error) {
        UserPrompt::current().message(error.message(), PromptIcon::Error);
    }
}

void TDeviceNetDeviceGuiform::ShowHelp()
{
    // The help topic is chosen from the active tab's caption text.
    ShowHelpTopic(DevicePageHelpTopic(pageControl_->tabText(pageControl_->currentIndex())));
}

bool TDeviceNetDeviceGuiform::event(QEvent* event)
{
    if (const WindowMessage* message = AsWindowMessage(event)) {
        // The online-state message is consumed here. Every other event, including other window
        // messages, goes on to QWidget.
        if (message->id() == DeviceWindowOnlineStateMessage) {
            ActivatePage();
            return true;
        }
    }
    return QWidget::event(event);
}

void TDeviceNetDeviceGuiform::closeEvent(QCloseEvent* event)
{
    // closing_ makes the questions run only on the first close attempt. A later attempt, such as
    // the close made by closeWhenIdle, goes straight to the idle check.
    if (!closing_) {
        closing_ = true;
        // Values edited here but not written would silently differ from the device's.
        if (!deviceGone_ && network_->IsOnline()) {
            if (parameterPage_) {
                parameterPage_->SameAsNetWork();
            }
            if (scanListPage_) {
                scanListPage_->ClosePrompt();
            }
        }
    }
    // A download the questions started needs the window on the screen (hiding it ends a run):
    // the window stays until the transfers have ended, then closes.
    if (!deviceGone_ && !PagesIdle()) {
        event->ignore();
        closeWhenIdle();
        return;
    }
    event->accept();
    // An accepted close destroys the window rather than leaving it hidden.
    deleteLater();
}

bool TDeviceNetDeviceGuiform::PagesIdle() const
{
    // A page the window does not have counts as idle.
    return (!parameterPage_ || parameterPage_->Idle()) && (!scanListPage_ || scanListPage_->Idle());
}

void TDeviceNetDeviceGuiform::closeWhenIdle()
{
    // A repeated, ignored close finds the connections already made and returns, so there is at
    // most one pair. Each page's idleChanged reruns the check. Both connections are dropped only
    // when both pages are idle, just before close() re-enters closeEvent.
    if (closeWhenIdle_ || closeWhenScanListIdle_) {
        return;
    }
    const auto closeOnceIdle = [this] {
        if (PagesIdle()) {
            disconnect(closeWhenIdle_);
            disconnect(closeWhenScanListIdle_);
            close();
        }
    };
    if (parameterPage_) {
        closeWhenIdle_ = connect(parameterPage_, &TParameterForm::idleChanged, this, closeOnceIdle);
    }
    if (scanListPage_) {
        closeWhenScanListIdle_ =
            connect(scanListPage_, &TScanListForm::idleChanged, this, closeOnceIdle);
    }
}

void TDeviceNetDeviceGuiform::followDeviceList()
{
    const auto& devices = network_->Devices();
    // Compares object pointers, so a device rebuilt as a new object also counts as gone.
    const bool present = std::any_of(devices.begin(), devices.end(), [this](const auto& device) {
        return device.get() == device_;
    });
    if (!present) {
        // Set before close(), so closeEvent skips both the questions and the idle wait and accepts
        // at once.
        deviceGone_ = true;
        if (parameterPage_) {
            parameterPage_->AbandonTransfer();
        }
        if (scanListPage_) {
            scanListPage_->AbandonTransfer();
        }
        if (adrPage_) {
            adrPage_->AbandonTransfer();
        }
        close();
        return;
    }
    // Still present: the caption is rebuilt from the device's current data.
    setWindowTitle(DeviceWindowCaption(*device_));
}

}  // namespace corvix
