/*
 * Keeps one scanner's scan list page in step with its configuration and the network. Buttons,
 * double clicks and the setting boxes write straight into the scanner's configuration, mark it
 * edited, then rebuild both lists through refresh(), which also brings a visible check window up
 * to date. Uploads and downloads run through one TScanListTransfer: startTransfer opens the
 * progress window, progress arrives as window messages read in event(), and transferFinished
 * closes the window and refreshes with the key check. The device window drives the page through
 * PageRefresh, showEvent and ClosePrompt. The refresh flags keep nested refreshes in order, and
 * the scanner's data rate is read once per online session.
 */
#include "scanner/ui/ScanListForm.h"

#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceIconFile.h"
#include "network/DeviceNetWork.h"
#include "network/ScanListCheck.h"
#include "scanner/DataRateRead.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/IoConfig.h"
#include "scanner/ScanListMapping.h"
#include "scanner/ScanListTransfer.h"
#include "scanner/ScanRateCheck.h"
#include "scanner/ui/BoldCaption.h"
#include "scanner/ui/IoConfigForm.h"
#include "scanner/ui/KeyMismatchForm.h"
#include "scanner/ui/NodeIcon.h"
#include "scanner/ui/ScanListCheckForm.h"
#include "scanner/ui/ScanRateCheckForm.h"
#include "scanner/ui/ScannerProgressForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvix {

namespace {

// Used both for the lists' icon size and for the icons NodeListIcon draws, so the two match.
constexpr int ListIconSize = 32;

const QString UploadQuestion = QStringLiteral(
    "The scanlist may not be synchronized, do you want to upload this before entering?");
const QString DownloadQuestion = QStringLiteral(
    "The scanlist may not be synchronized, do you want to download this before exiting?");

// The boxes start at 0; a maximum of 65535 keeps the values inside the uint16_t casts in
// settingChanged.
QSpinBox* SettingBox(int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setMinimumWidth(75);
    return box;
}

}  // namespace

// Every widget is created with the page as its parent, so Qt deletes it with the page.
TScanListForm::TScanListForm(TDeviceNetWork* network, TDeviceNetDevice* scanner, QWidget* parent)
    : QWidget(parent),
      network_(network),
      scanner_(scanner),
      upload_(new QPushButton(QStringLiteral("Upload scanlist"), this)),
      download_(new QPushButton(QStringLiteral("Download scanlist"), this)),
      check_(new QPushButton(QStringLiteral("Check..."), this)),
      available_(new QListWidget(this)),
      added_(new QListWidget(this)),
      add_(new QPushButton(QStringLiteral("Add ->"), this)),
      remove_(new QPushButton(QStringLiteral("<- Remove"), this)),
      addAll_(new QPushButton(QStringLiteral("Add all ->>"), this)),
      removeAll_(new QPushButton(QStringLiteral("<<- Remove all"), this)),
      editSlave_(new QPushButton(QStringLiteral("Edit Slave"), this)),
      automap_(new QCheckBox(QStringLiteral("Automap on add"), this)),
      interscanDelay_(SettingBox(65535, this)),
      backgroundPollRatio_(SettingBox(10000, this)),
      expectedPacketRate_(SettingBox(65535, this)),
      transmitRetries_(SettingBox(65535, this))
{
    setWindowTitle(QStringLiteral("&Scanlist"));
    // Without a ScannerConfig, transfer_ stays null; setTransferButtons, Idle and startTransfer
    // all test for that.
    if (scanner_->ScannerConfig) {
        transfer_ =
            std::make_unique<TScanListTransfer>(*scanner_->ScannerConfig, &network_->Channel());
        connect(transfer_.get(), &TScanListTransfer::finished, this,
                &TScanListForm::transferFinished);
    }

    // Extended selection lets Add, Remove and Edit Slave work on several nodes at once.
    for (QListWidget* list : {available_, added_}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setIconSize(QSize(ListIconSize, ListIconSize));
        // Long names wrap rather than hide the marks at their ends ("( Shared inputs )").
        list->setWordWrap(true);
        list->setTextElideMode(Qt::ElideNone);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Adjust lays the items out again on a resize, so wrapped captions follow the list's
        // width.
        list->setResizeMode(QListView::Adjust);
    }
    // Automap starts checked, so applyToNodes maps new entries unless the user unchecks it.
    automap_->setChecked(true);

    auto* lists = new QHBoxLayout;
    auto* availableColumn = new QVBoxLayout;
    availableColumn->addWidget(BoldCaption(QStringLiteral("Available"), this));
    availableColumn->addWidget(available_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {add_, remove_, addAll_, removeAll_}) {
        buttons->addWidget(button);
    }
    buttons->addSpacing(12);
    buttons->addWidget(editSlave_);
    buttons->addStretch();
    auto* addedColumn = new QVBoxLayout;
    addedColumn->addWidget(BoldCaption(QStringLiteral("Added"), this));
    addedColumn->addWidget(added_, 1);
    // Each list gets half of the width beside the buttons.
    lists->addLayout(availableColumn, 1);
    lists->addLayout(buttons, 0);
    lists->addLayout(addedColumn, 1);

    auto* settings = new QGroupBox(QStringLiteral("Scanner settings"), this);
    auto* settingsLayout = new QGridLayout(settings);
    const struct {
        const char* caption;
        QSpinBox* box;
    } rows[] = {{"Interscan Delay (ms):", interscanDelay_},
                {"Background Poll Ratio:", backgroundPollRatio_},
                {"Expected Packet Rate:", expectedPacketRate_},
                {"Transmit Retries:", transmitRetries_}};
    // Puts the four label and box pairs on a two by two grid: entry r goes to grid row r/2, label
    // column (r%2)*2 and box column one further. For example, r=3 (Transmit Retries) lands in row
    // 1, with its label in column 2 and its box in column 3.
    for (int row = 0; row < 4; ++row) {
        auto* label = new QLabel(QString::fromLatin1(rows[row].caption), settings);
        label->setBuddy(rows[row].box);
        settingsLayout->addWidget(label, row / 2, (row % 2) * 2);
        settingsLayout->addWidget(rows[row].box, row / 2, (row % 2) * 2 + 1);
    }
    // Empty column 4 takes the spare width, so the pairs stay on the left.
    settingsLayout->setColumnStretch(4, 1);

    auto* transfers = new QHBoxLayout;
    transfers->addWidget(upload_);
    transfers->addWidget(download_);
    transfers->addSpacing(12);
    transfers->addWidget(check_);
    transfers->addStretch();
    transfers->addWidget(automap_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(transfers);
    layout->addLayout(lists, 1);
    layout->addWidget(settings);

    connect(upload_, &QPushButton::clicked, this, &TScanListForm::UploadScanList);
    connect(download_, &QPushButton::clicked, this, &TScanListForm::DownloadScanList);
    connect(check_, &QPushButton::clicked, this, &TScanListForm::OpenCheck);
    connect(add_, &QPushButton::clicked, this, &TScanListForm::AddSelected);
    connect(remove_, &QPushButton::clicked, this, &TScanListForm::RemoveSelected);
    connect(addAll_, &QPushButton::clicked, this, &TScanListForm::AddAll);
    connect(removeAll_, &QPushButton::clicked, this, &TScanListForm::RemoveAll);
    connect(editSlave_, &QPushButton::clicked, this, &TScanListForm::EditSlave);
    // A double click in Available adds the whole selection, as Add does; in Added it opens the
    // edit dialog.
    connect(available_, &QListWidget::itemDoubleClicked, this, &TScanListForm::AddSelected);
    connect(added_, &QListWidget::itemDoubleClicked, this, &TScanListForm::EditSlave);
    // Both signals are needed, because updateEditSlave tests the current item as well as the
    // selection.
    connect(added_, &QListWidget::itemSelectionChanged, this, &TScanListForm::updateEditSlave);
    connect(added_, &QListWidget::currentItemChanged, this, &TScanListForm::updateEditSlave);
    for (QSpinBox* box :
         {interscanDelay_, backgroundPollRatio_, expectedPacketRate_, transmitRetries_}) {
        // Only user edits reach settingChanged; showSettings blocks these signals while it loads
        // values.
        connect(box, &QSpinBox::valueChanged, this, &TScanListForm::settingChanged);
    }
    // Changes to the device list rebuild the lists without the key check.
    connect(network_, &TDeviceNetWork::deviceListChanged, this, &TScanListForm::RefreshScanner);

    RefreshScanner();
    setTransferButtons(network_->IsOnline());
    // Starts disabled; updateEditSlave enables it once Added has a current node with a device and
    // a selection.
    editSlave_->setEnabled(false);
}

TScanListForm::~TScanListForm()
{
    // The transfer reports to this page; it must not outlive it mid-run.
    if (transfer_) {
        transfer_->Stop();
    }
}

void TScanListForm::RefreshScanner()
{
    // Edits and device list changes refresh without asking about key mismatches.
    refresh(false);
}

void TScanListForm::refresh(bool checkKeys)
{
    // Without a ScannerConfig the lists and boxes are left as they are.
    if (!scanner_->ScannerConfig) {
        return;
    }
    // The key mismatch dialog runs the event loop: a refresh asked for meanwhile runs after
    // this one, with the key check if either asked for it.
    if (refreshing_) {
        refreshAgain_ = true;
        checkKeysAgain_ = checkKeysAgain_ || checkKeys;
        return;
    }
    // Set before anything that can run the event loop, so nested calls queue instead of rebuilding
    // mid-way.
    refreshing_ = true;
    showSettings();
    // Only with checkKeys does the resolver ask the user through TKeyMismatchForm; otherwise it
    // stays default-constructed.
    KeyMismatchResolver resolver;
    if (checkKeys) {
        resolver = [this](const TKeyMismatch& mismatch) {
            return TKeyMismatchForm::Ask(mismatch, this);
        };
    }
    // view_ is kept for ScanRateAccepted, which reads its HasIo, and for View().
    view_ = BuildScanListView(*scanner_, network_->DeviceList(), resolver);
    fillList(*available_, view_.Available);
    fillList(*added_, view_.Added);
    updateEditSlave();
    refreshCheck();
    refreshing_ = false;
    // Example: a refresh(false) arrives while the key dialog is open, so refreshAgain_ is set and
    // checkKeysAgain_ stays false; once this pass ends, one more refresh(false) runs. The flags
    // are cleared before that call, so requests made during it queue again.
    if (refreshAgain_) {
        const bool check = checkKeysAgain_;
        refreshAgain_ = checkKeysAgain_ = false;
        refresh(check);
    }
}

void TScanListForm::fillList(QListWidget& list, const QList<TScanListViewItem>& items)
{
    // clear() deletes the old items; the MAC ID stored under UserRole is how deviceOf,
    // RemoveSelected and editEntry find the node.
    list.clear();
    for (const TScanListViewItem& entry : items) {
        auto* item = new QListWidgetItem(itemIcon(entry), entry.Caption, &list);
        item->setData(Qt::UserRole, entry.MacId);
        item->setToolTip(entry.Caption);
        // An entry with no network device gets an explaining tooltip in place of its caption.
        if (entry.RemovedFromConfiguration()) {
            item->setToolTip(
                QStringLiteral(
                    "The scan list holds MAC ID %1, but the network has no device there.")
                    .arg(entry.MacId));
        }
    }
}

QIcon TScanListForm::itemIcon(const TScanListViewItem& item) const
{
    const QString library = network_->Library().LibraryPath();
    QString file;
    // A null Device marks an entry whose MAC ID has no network device; it takes the library's
    // removed-from-config icon.
    if (item.Device) {
        file = DeviceIconFile(library, *item.Device);
    } else {
        file = FindLibraryFile(library, QStringLiteral("ICONS\\removed from config.ico"));
    }
    return NodeListIcon(file, ListIconSize, item.SharedInputsMark);
}

TDeviceNetDevice* TScanListForm::deviceOf(const QListWidgetItem* item) const
{
    // A null item gives null; callers treat a null device as nothing to configure.
    return item ? network_->DeviceAt(item->data(Qt::UserRole).toInt()) : nullptr;
}

void TScanListForm::showSettings()
{
    const TDevScannerCfgClass& cfg = *scanner_->ScannerConfig;
    // The blockers hold until the function returns, so loading values does not call
    // settingChanged. That call would mark the configuration edited and run the check again.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(interscanDelay_), QSignalBlocker(backgroundPollRatio_),
        QSignalBlocker(expectedPacketRate_), QSignalBlocker(transmitRetries_)};
    interscanDelay_->setValue(cfg.InterscanDelay);
    backgroundPollRatio_->setValue(cfg.BackgroundPollRatio);
    expectedPacketRate_->setValue(cfg.ExpectedPacketRate);
    transmitRetries_->setValue(cfg.TransmitRetries);
}

void TScanListForm::settingChanged()
{
    TDevScannerCfgClass& cfg = *scanner_->ScannerConfig;
    cfg.InterscanDelay = uint16_t(interscanDelay_->value());
    cfg.BackgroundPollRatio = uint16_t(backgroundPollRatio_->value());
    cfg.ExpectedPacketRate = uint16_t(expectedPacketRate_->value());
    // The scanner keeps the retries in one byte.
    cfg.TransmitRetries = uint8_t(transmitRetries_->value() & 0xFF);
    // Every change leaves the configuration unsaved and unsynchronized, and updates a visible
    // check window.
    markEdited();
    refreshCheck();
}

void TScanListForm::markEdited()
{
    // NotSynchronized is what later brings up the upload question in showEvent and the download
    // question in ClosePrompt.
    scanner_->ScannerConfig->Saved = false;
    scanner_->ScannerConfig->NotSynchronized = true;
}

void TScanListForm::AddSelected()
{
    // Only selected items with a network device are taken; if none remain, nothing changes.
    QList<TDeviceNetDevice*> nodes;
    for (QListWidgetItem* item : available_->selectedItems()) {
        if (TDeviceNetDevice* node = deviceOf(item)) {
            nodes.append(node);
        }
    }
    if (nodes.isEmpty()) {
        return;
    }
    markEdited();
    // One dialog for the first node; the others take its settings.
    TIOConfigForm dialog(this, *nodes.first(), *scanner_);
    dialog.CheckActiveAndKeys();
    // The dialog starts with shared inputs set when another scanner already holds the first node.
    if (HeldByAnotherScanner(*scanner_, network_->DeviceList(), nodes.first()->MacId)) {
        dialog.SetSharedInputs(true);
    }
    if (dialog.exec() == QDialog::Accepted) {
        applyToNodes(dialog, nodes, nodes.first());
    }
    // Runs whether the dialog was accepted or not.
    RefreshScanner();
}

void TScanListForm::AddAll()
{
    // Selecting everything lets AddSelected work on every available node.
    available_->selectAll();
    AddSelected();
}

void TScanListForm::RemoveSelected()
{
    const QList<QListWidgetItem*> selected = added_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    markEdited();
    for (const QListWidgetItem* item : selected) {
        // Removal goes by MAC ID, so entries with no network device can be removed too.
        scanner_->ScannerConfig->RemoveEntriesOfMacId(item->data(Qt::UserRole).toInt());
    }
    RefreshScanner();
}

void TScanListForm::RemoveAll()
{
    added_->selectAll();
    RemoveSelected();
}

void TScanListForm::editEntry(int macId)
{
    // If no row in Added holds the MAC ID, nothing happens. ClearAndSelect makes the row current
    // and the only one selected, so EditSlave applies to this node alone.
    for (int row = 0; row < added_->count(); ++row) {
        if (added_->item(row)->data(Qt::UserRole).toInt() == macId) {
            added_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            EditSlave();
            return;
        }
    }
}

void TScanListForm::EditSlave()
{
    // The dialog shows the current node; the other selected nodes take its settings.
    TDeviceNetDevice* focused = deviceOf(added_->currentItem());
    if (!focused) {
        return;  // a node removed from the network has nothing to configure
    }
    markEdited();
    TIOConfigForm dialog(this, *focused, *scanner_);
    dialog.CheckActiveAndKeys();
    if (dialog.exec() == QDialog::Accepted) {
        QList<TDeviceNetDevice*> nodes;
        for (QListWidgetItem* item : added_->selectedItems()) {
            if (TDeviceNetDevice* node = deviceOf(item)) {
                nodes.append(node);
            }
        }
        // The current item may be unselected (for example after a ctrl-click), but it is still
        // edited, and it goes first.
        if (!nodes.contains(focused)) {
            nodes.prepend(focused);
        }
        // The other nodes' old entries are removed, so applyToNodes writes them again from the
        // dialog's values.
        for (TDeviceNetDevice* node : nodes) {
            if (node != focused) {
                scanner_->ScannerConfig->RemoveEntriesOfMacId(node->MacId);
            }
        }
        applyToNodes(dialog, nodes, focused);
    }
    RefreshScanner();
}

void TScanListForm::applyToNodes(const TIOConfigForm& dialog, const QList<TDeviceNetDevice*>& nodes,
                                 TDeviceNetDevice* shownNode)
{
    TDevScannerCfgClass& cfg = *scanner_->ScannerConfig;
    const QList<TDeviceNetDevice*> devices = network_->DeviceList();
    for (TDeviceNetDevice* node : nodes) {
        if (node == shownNode) {
            continue;  // OK of the dialog wrote its entry
        }
        // The other nodes take the dialog's choices, each as its own kind of node: its slave
        // mode and whether another scanner owns it are its own.
        TIoConfigValues values = dialog.Values();
        // SlaveMode is true only when the node is the scanner itself.
        values.SlaveMode = node == scanner_;
        // Cleared first, so the shown node's shared-inputs choice does not carry over to nodes no
        // other scanner holds.
        values.SharedInputs = false;
        if (HeldByAnotherScanner(*scanner_, devices, node->MacId)) {
            SetSharedInputs(values);
        }
        ApplyIoConfig(values, true, cfg, *node);
    }
    // Automap covers every node passed in, the shown node included.
    if (automap_->isChecked()) {
        automap(nodes);
    }
}

// Maps each node's entry and gathers what stays unmapped into one warning, one line per message;
// nothing is shown when the list is empty.
void TScanListForm::automap(const QList<TDeviceNetDevice*>& nodes)
{
    TDevScannerCfgClass& cfg = *scanner_->ScannerConfig;
    QStringList unmapped;
    for (const TDeviceNetDevice* node : nodes) {
        for (const TUnmappedMessage& message :
             MapScanlistEntry(cfg, cfg.FindEntryByMacId(node->MacId))) {
            unmapped.append(UnmappedMessageText(cfg, node->MacId, message));
        }
    }
    if (!unmapped.isEmpty()) {
        UserPrompt::current().message(unmapped.join(u'\n'), PromptIcon::Warning);
    }
}

void TScanListForm::updateEditSlave()
{
    // Example: a current item on a removed entry disables the button even when other nodes are
    // selected.
    editSlave_->setEnabled(deviceOf(added_->currentItem()) != nullptr &&
                           !added_->selectedItems().isEmpty());
}

bool TScanListForm::Idle() const
{
    // A page without a transfer object counts as idle.
    return !transfer_ || !transfer_->Running();
}

void TScanListForm::AbandonTransfer()
{
    if (transfer_) {
        transfer_->Stop();
    }
    // Closes the progress window here rather than through transferFinished.
    closeProgress();
}

void TScanListForm::setTransferButtons(bool enabled)
{
    // Transfers need the network online and a transfer object.
    upload_->setEnabled(enabled && transfer_);
    download_->setEnabled(enabled && transfer_);
}

bool TScanListForm::ScanRateAccepted()
{
    // The question is skipped without a configuration or when ScanRateNeedsWarning finds nothing;
    // HasIo comes from the last refresh.
    if (!scanner_->ScannerConfig || !ScanRateNeedsWarning(*scanner_->ScannerConfig, view_.HasIo)) {
        return true;
    }
    return TScanRateEPRCheckForm::ConfirmScanRate(this);
}

void TScanListForm::UploadScanList()
{
    // An upload asks nothing first; a download puts both questions.
    startTransfer(true);
}

void TScanListForm::DownloadScanList()
{
    // If the scan-rate question is declined, the scan list check does not run.
    if (ScanRateAccepted() && ScanListCheckAccepted()) {
        startTransfer(false);
    }
}

bool TScanListForm::ScanListCheckAccepted()
{
    if (!scanner_->ScannerConfig) {
        return true;
    }
    // Judged at checkRateKbit, the same rate the check window shows when it exists.
    const TScanListCheck check = CheckScanList(*network_, scanner_->MacId, checkRateKbit());
    return !check.HasErrors() || UserPrompt::current().confirmYesNo(ScanListErrorsQuestion(check));
}

TScanListCheckForm* TScanListForm::CheckWindow() const
{
    return checkWindow_;
}

void TScanListForm::OpenCheck()
{
    if (!checkWindow_) {
        // Created once, with the page as parent; the QPointer turns null if the window is deleted.
        // The scanner's rate is passed on only once it is known.
        checkWindow_ = new TScanListCheckForm(network_, scanner_, this);
        connect(checkWindow_, &TScanListCheckForm::editEntryRequested, this,
                &TScanListForm::editEntry);
        if (scannerRateKbit_ > 0) {
            checkWindow_->SetRateFromScanner(scannerRateKbit_);
        }
    } else {
        // An existing window may have been hidden while refreshCheck skipped it, so it is
        // refreshed before showing.
        checkWindow_->Refresh();
    }
    checkWindow_->show();
    checkWindow_->raise();
    checkWindow_->activateWindow();
}

int TScanListForm::checkRateKbit() const
{
    // The rate the user sees in the check window; else the scanner's own, once it told it.
    if (checkWindow_) {
        return checkWindow_->RateKbit();
    }
    // Example: with no window, a scanner that reported 500 gives 500; before any answer,
    // DefaultRateKbit is used.
    return scannerRateKbit_ > 0 ? scannerRateKbit_ : DefaultRateKbit;
}

void TScanListForm::readScannerRate()
{
    // Going offline forgets the read and the rate, so the next online session asks again.
    if (!network_->IsOnline()) {
        // Another online session may run at another rate: it is asked again then.
        delete rateRead_;
        rateRead_ = nullptr;
        scannerRateKbit_ = 0;
        return;
    }
    // A non-null rateRead_ means this session already asked, answered or not.
    if (rateRead_ || !scanner_->ScannerConfig) {
        return;  // asked once: a silent scanner is not asked again on every refresh
    }
    // Parented to the page, so it goes with the page if it is not deleted on going offline.
    rateRead_ = new TDataRateRead(&network_->Channel(), SystemStepClock::Instance(), this);
    connect(rateRead_, &TDataRateRead::finished, this, &TScanListForm::scannerRateRead);
    rateRead_->Read(scanner_->MacId);
}

void TScanListForm::scannerRateRead(bool completed)
{
    // Without an answer the check stays at the chosen rate; nobody is bothered with it.
    if (!completed || rateRead_->RateKbit() == 0) {
        return;
    }
    // Kept for later checks, and passed to an open check window.
    scannerRateKbit_ = rateRead_->RateKbit();
    if (checkWindow_) {
        checkWindow_->SetRateFromScanner(scannerRateKbit_);
    }
}

void TScanListForm::refreshCheck()
{
    // A hidden window is brought up to date when it is opened again.
    if (checkWindow_ && checkWindow_->isVisible()) {
        checkWindow_->Refresh();
    }
}

bool TScanListForm::startTransfer(bool upload)
{
    // Refuses when there is no transfer object or one is already running.
    if (!transfer_ || transfer_->Running()) {
        return false;
    }
    // The buttons are disabled before starting, so a second click cannot start another transfer.
    setTransferButtons(false);
    progress_ = new TScannerProgressform(this);
    // Cancel in the progress window stops the transfer.
    connect(progress_, &TScannerProgressform::cancelled, transfer_.get(), &StepMachine::Stop);
    progress_->show();
    const bool started = upload ? transfer_->UploadScanList(scanner_->MacId, this)
                                : transfer_->DownloadScanList(scanner_->MacId, this);
    // If the transfer will not start, the window and buttons are put back, and idleChanged is not
    // emitted.
    if (!started) {
        closeProgress();
        setTransferButtons(network_->IsOnline());
        return false;
    }
    // Emitted only after a successful start, so it pairs with the idleChanged(true) in
    // transferFinished.
    Q_EMIT idleChanged(false);
    return true;
}

void TScanListForm::transferFinished()
{
    closeProgress();
    setTransferButtons(network_->IsOnline());
    // After a transfer the lists are rebuilt with the key check before the page reports itself
    // idle.
    refresh(true);
    Q_EMIT idleChanged(true);
}

void TScanListForm::closeProgress()
{
    if (progress_) {
        progress_->hide();
        // deleteLater hands the deletion to the event loop instead of deleting the window inside
        // the current call.
        progress_->deleteLater();
        progress_ = nullptr;
    }
}

bool TScanListForm::event(QEvent* event)
{
    // The record count comes from ReplyCount. An upload reads records from the scanner and a
    // download writes them, hence the captions. Both messages are consumed even with no progress
    // window.
    if (const WindowMessage* message = AsWindowMessage(event)) {
        const bool uploading = message->id() == ScanListUploadProgressMessage;
        if (uploading || message->id() == ScanListDownloadProgressMessage) {
            const int done = int(scanner_->ScannerConfig->ReplyCount);
            if (progress_) {
                progress_->Step((uploading ? QStringLiteral("Reading record No :")
                                           : QStringLiteral("Writing record No :")) +
                                    QString::number(done),
                                done);
            }
            return true;
        }
    }
    return QWidget::event(event);
}

void TScanListForm::PageRefresh()
{
    const bool online = network_->IsOnline();
    // Going offline stops a running transfer, closes its window and lets the next online show ask
    // again.
    if (!online) {
        askedOnShow_ = false;
        if (transfer_ && transfer_->Running()) {
            transfer_->Stop();
        }
        closeProgress();
    }
    // During a transfer the buttons stay disabled whatever the online state.
    if (Idle()) {
        setTransferButtons(online);
    }
    // The rate read starts before the refresh, so an answer can reach the check window it updates.
    readScannerRate();
    refresh(true);
}

void TScanListForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The question comes up only online, with a configuration, when idle, and once per online
    // stretch.
    if (!network_->IsOnline() || !scanner_->ScannerConfig || askedOnShow_ || !Idle()) {
        return;
    }
    askedOnShow_ = true;
    if (scanner_->ScannerConfig->NotSynchronized &&
        UserPrompt::current().confirmYesNo(UploadQuestion)) {
        // After the page is on the screen, so the progress window has its owner to sit on.
        QMetaObject::invokeMethod(this, &TScanListForm::UploadScanList, Qt::QueuedConnection);
    }
}

void TScanListForm::ClosePrompt()
{
    // Offered only when the list may be out of step and no transfer runs; DownloadScanList still
    // puts its own two questions.
    if (scanner_->ScannerConfig && scanner_->ScannerConfig->NotSynchronized && Idle() &&
        UserPrompt::current().confirmYesNo(DownloadQuestion)) {
        DownloadScanList();
    }
}

}  // namespace corvix
