/*
 * Runs the Quick Connect window. The choice list comes from QuickConnectChoices, the node tree
 * from QuickConnectRows, and the two check boxes from QuickConnectChecks; upload and download
 * drive a TQuickConnectTransfer. Every change goes through showRows, which rebuilds rows_ and the
 * tree together, with the selected MAC IDs passed in so the selection survives. These changes are
 * a new choice, a check click, a finished transfer and an online-state message. selectedRows
 * relies on rows_ having the same order as the tree's top-level items. Progress and connection
 * changes arrive as window messages in event(), and the transfer's finished signal ends a run.
 */
#include "scanner/ui/QuickConnectForm.h"

#include "app/ui/HelpBrowser.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceIconFile.h"
#include "network/DeviceNetWork.h"
#include "network/ui/StateImages.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/QuickConnectTransfer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvix {

namespace {

// Column indices in the order of the header labels set in buildWindow.
enum Column { NodeColumn, SlaveColumn, ScannerColumn };
constexpr int IconSize = 16;

// A check box that shows a mix of settings as partly checked. A click on a mixed box switches
// every selected node on, a second click all of them off, as check boxes of that kind do
// everywhere.
class SettingCheckBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // From checked a click goes to unchecked; from unchecked or partly checked it goes to checked.
    // The user therefore never produces the mixed state, and clicked() reports true unless the box
    // was fully checked.
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

}  // namespace

// The bar counts the transfer's steps; the caller passes the transfer's ProgressMaximum.
TQuickConnectProgressForm::TQuickConnectProgressForm(int maximum, QWidget* parent)
    : TScannerProgressform(parent)
{
    setWindowTitle(QStringLiteral("Quick Connect Settings"));
    Bar().setRange(0, maximum);
}

TQuickConnectForm::TQuickConnectForm(TDeviceNetWork& network, QWidget* parent)
    : QWidget(parent, Qt::Window),
      network_(network),
      transfer_(new TQuickConnectTransfer(network, SystemStepClock::Instance(), this))
{
    setWindowTitle(QStringLiteral("Quick Connect"));
    // The widgets must exist before the choices are filled in, because chosen() reads selection_
    // and nodes_.
    buildWindow();
    connect(transfer_, &TQuickConnectTransfer::finished, this, &TQuickConnectForm::transferEnded);

    // The index of each choice in choices_ equals its index in the combo box; chosen, showRows and
    // chosenScanner all rely on that.
    choices_ = QuickConnectChoices(networkDevices());
    {
        // The first addItem would fire currentIndexChanged with one choice in the list. Blocking
        // it lets chosen run once, below, with every choice present.
        const QSignalBlocker quiet(selection_);
        for (const TQuickConnectChoice& choice : choices_) {
            selection_->addItem(choice.Caption);
        }
        selection_->setCurrentIndex(0);
    }
    chosen();
    // Upload and download start enabled only if the network is already online.
    showTransferButtons();
}

TQuickConnectForm::~TQuickConnectForm() = default;

void TQuickConnectForm::buildWindow()
{
    selection_ = new QComboBox(this);
    selection_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(selection_, &QComboBox::currentIndexChanged, this, &TQuickConnectForm::chosen);

    nodes_ = new QTreeWidget(this);
    nodes_->setColumnCount(3);
    nodes_->setHeaderLabels(
        {QStringLiteral("Node"), QStringLiteral("Quick Connect Slave"), QStringLiteral("Scanner")});
    nodes_->setRootIsDecorated(false);
    nodes_->setUniformRowHeights(true);
    nodes_->setAllColumnsShowFocus(true);
    // Several nodes can be selected, and a check click applies to all of them.
    nodes_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    nodes_->setIconSize(QSize(IconSize, IconSize));
    nodes_->header()->setStretchLastSection(true);
    // Each selection change recomputes the two check boxes for the new set of nodes.
    connect(nodes_, &QTreeWidget::itemSelectionChanged, this, &TQuickConnectForm::showChecks);

    deviceCheck_ = new SettingCheckBox(QStringLiteral("Enabled in Device"), this);
    scannerCheck_ = new SettingCheckBox(QStringLiteral("Enabled in Scanner"), this);
    // They stay disabled until showChecks finds the selection usable.
    deviceCheck_->setEnabled(false);
    scannerCheck_->setEnabled(false);
    // Clicks only: the boxes are set in code on every selection change without acting.
    connect(deviceCheck_, &QCheckBox::clicked, this, &TQuickConnectForm::deviceCheckClicked);
    connect(scannerCheck_, &QCheckBox::clicked, this, &TQuickConnectForm::scannerCheckClicked);
    auto* settings = new QGroupBox(QStringLiteral("Quick Connect Settings"), this);
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->addWidget(deviceCheck_);
    settingsLayout->addWidget(scannerCheck_);

    upload_ = new QPushButton(QStringLiteral("Upload"), this);
    download_ = new QPushButton(QStringLiteral("Download"), this);
    help_ = new QPushButton(QStringLiteral("Help"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    // The window passes itself as notify window, so startTransfer opens the progress window.
    connect(upload_, &QPushButton::clicked, this, [this] { UploadQuickConnect(this); });
    connect(download_, &QPushButton::clicked, this, [this] { DownloadQuickConnect(this); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // The Help button and the help key share one handler.
    const auto showHelp = [] { ShowHelpTopic(QStringLiteral("quickconnect.htm")); };
    connect(help_, &QPushButton::clicked, this, showHelp);
    AddHelpKey(*this, showHelp);

    auto* side = new QVBoxLayout;
    side->addWidget(settings);
    side->addStretch(1);
    for (QPushButton* button : {upload_, download_, help_, close_}) {
        side->addWidget(button);
    }
    auto* body = new QHBoxLayout;
    body->addWidget(nodes_, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selection_, 0, Qt::AlignLeft);
    layout->addLayout(body, 1);
    // Only a starting size; fitColumns may widen the window when the columns need it.
    resize(620, 360);
}

// The list holds pointers without owning them; they are valid only while the network keeps its
// devices.
QList<TDeviceNetDevice*> TQuickConnectForm::networkDevices() const
{
    QList<TDeviceNetDevice*> devices;
    for (const auto& device : network_.Devices()) {
        devices.append(device.get());
    }
    return devices;
}

void TQuickConnectForm::chosen()
{
    // value() gives a default-constructed choice when the index is out of range, as with -1 for an
    // empty combo box.
    const TQuickConnectChoice choice = choices_.value(selection_->currentIndex());
    nodes_->setColumnHidden(ScannerColumn, choice.What != TQuickConnectChoice::Kind::Scanner);
    // An empty list keeps no earlier selection; showRows then selects the first row.
    showRows({});
}

void TQuickConnectForm::RefreshNodes()
{
    // No MAC IDs are passed, so the old selection is dropped and only the first row is selected.
    showRows({});
}

void TQuickConnectForm::showRows(const QList<int>& selectMacIds)
{
    // rows_ is rebuilt before the tree so that row i of rows_ matches top-level item i.
    rows_ = QuickConnectRows(networkDevices(), choices_.value(selection_->currentIndex()));
    {
        // Without the blocker, clear() and each setSelected would fire itemSelectionChanged,
        // running showChecks against a half-built list. It runs once at the end instead.
        const QSignalBlocker quiet(nodes_);
        nodes_->clear();
        for (const TQuickConnectRow& row : rows_) {
            auto* item = new QTreeWidgetItem(nodes_, {row.Caption, row.SlaveText, row.ScannerText});
            item->setIcon(NodeColumn, rowIcon(row));
            item->setData(NodeColumn, Qt::UserRole, row.MacId);
            // Rows are matched by MAC ID, not by position, because the rebuilt list can differ
            // from the old one. With no IDs, only the first item is selected: it is added while
            // the count is 1. With three rows, item 0 is selected and items 1 and 2 are not.
            const bool selected = selectMacIds.contains(row.MacId) ||
                                  (selectMacIds.isEmpty() && nodes_->topLevelItemCount() == 1);
            item->setSelected(selected);
            if (selected && !nodes_->currentItem()) {
                // NoUpdate moves the current item without touching the selection, which would
                // otherwise lose the other selected rows.
                nodes_->setCurrentItem(item, NodeColumn, QItemSelectionModel::NoUpdate);
            }
        }
    }
    fitColumns();
    showChecks();
}

void TQuickConnectForm::fitColumns()
{
    // Names are never cut: the list is as wide as its columns need.
    int width = 2 * nodes_->frameWidth() + nodes_->verticalScrollBar()->sizeHint().width();
    for (int column = NodeColumn; column <= ScannerColumn; ++column) {
        // The Scanner column, hidden for non-scanner choices, adds nothing to the width.
        if (!nodes_->isColumnHidden(column)) {
            nodes_->resizeColumnToContents(column);
            width += nodes_->columnWidth(column);
        }
    }
    nodes_->setMinimumWidth(width);
    // The window grows with the list rather than squeezing it under the settings beside it.
    if (layout()) {
        // activate() makes minimumSizeHint reflect the list's new minimum width. expandedTo only
        // grows the window and never shrinks it.
        layout()->activate();
        resize(size().expandedTo(minimumSizeHint()));
    }
}

QIcon TQuickConnectForm::rowIcon(const TQuickConnectRow& row) const
{
    // A row with a device uses that device's icon file; a row without one uses the library's icon
    // for a node removed from the configuration.
    const QString library = network_.Library().LibraryPath();
    const QString file =
        row.Device ? DeviceIconFile(library, *row.Device)
                   : FindLibraryFile(library, QStringLiteral("ICONS\\removed from config.ico"));
    // A missing file gives an empty path, shown as the generic device picture.
    return file.isEmpty() ? StateImages::GenericDevice() : QIcon(file);
}

QList<TQuickConnectRow> TQuickConnectForm::selectedRows() const
{
    QList<TQuickConnectRow> selected;
    for (int i = 0; i < nodes_->topLevelItemCount(); ++i) {
        // Top-level item i stands for rows_[i]; the size test keeps a tree item without a row from
        // indexing past rows_.
        if (nodes_->topLevelItem(i)->isSelected() && i < rows_.size()) {
            selected.append(rows_[i]);
        }
    }
    return selected;
}

QList<int> TQuickConnectForm::selectedMacIds() const
{
    QList<int> macIds;
    for (const TQuickConnectRow& row : selectedRows()) {
        macIds.append(row.MacId);
    }
    return macIds;
}

TDevScannerCfgClass* TQuickConnectForm::chosenScanner() const
{
    const TQuickConnectChoice choice = choices_.value(selection_->currentIndex());
    // Only a scanner choice has a scanner. Null makes the scanner check box depend on
    // QuickConnectChecks with no scanner.
    if (choice.What != TQuickConnectChoice::Kind::Scanner) {
        return nullptr;
    }
    const TDeviceNetDevice* scanner = network_.DeviceAt(choice.ScannerMacId);
    // DeviceAt can find no device at the choice's MAC ID, and then there is no scanner either.
    return scanner ? QuickConnectScannerOf(*scanner) : nullptr;
}

void TQuickConnectForm::showChecks()
{
    // QuickConnectChecks turns the selected rows' settings into a state per box, partly checked
    // when they differ, and tells whether each box can be used.
    const TQuickConnectChecks checks = QuickConnectChecks(selectedRows(), chosenScanner());
    deviceCheck_->setCheckState(checks.Device);
    deviceCheck_->setEnabled(checks.DeviceUsable);
    scannerCheck_->setCheckState(checks.Scanner);
    scannerCheck_->setEnabled(checks.ScannerUsable);
}

void TQuickConnectForm::deviceCheckClicked(bool on)
{
    const QList<TQuickConnectRow> selected = selectedRows();
    // The network is marked modified only when SetQuickConnectInDevices reports a change. The rows
    // are rebuilt in any case, keeping the selection, so the columns show the new settings.
    if (SetQuickConnectInDevices(selected, on)) {
        network_.MarkModified();
    }
    showRows(selectedMacIds());
}

void TQuickConnectForm::scannerCheckClicked(bool on)
{
    // Without a chosen scanner nothing changes, but the rows are still rebuilt.
    TDevScannerCfgClass* scanner = chosenScanner();
    const QList<TQuickConnectRow> selected = selectedRows();
    // The configuration is now unsaved; the network tells its windows so.
    if (scanner && SetQuickConnectInScanner(*scanner, selected, on)) {
        network_.MarkModified();
    }
    showRows(selectedMacIds());
}

bool TQuickConnectForm::UploadQuickConnect(QObject* notifyWindow)
{
    return startTransfer(true, notifyWindow);
}

bool TQuickConnectForm::DownloadQuickConnect(QObject* notifyWindow)
{
    return startTransfer(false, notifyWindow);
}

bool TQuickConnectForm::startTransfer(bool upload, QObject* notifyWindow)
{
    // Only one transfer runs at a time. A second request while one is running returns false and
    // changes nothing.
    if (transfer_->Running()) {
        return false;
    }
    // The buttons go off before the start. If the start fails, showTransferButtons restores them
    // according to the online state.
    upload_->setEnabled(false);
    download_->setEnabled(false);
    const bool started = upload ? transfer_->UploadQuickConnect(notifyWindow)
                                : transfer_->DownloadQuickConnect(notifyWindow);
    if (!started) {
        showTransferButtons();
        return false;
    }
    // A run with nothing to send has already ended and restored the window.
    if (notifyWindow == this && transfer_->Running()) {
        // Only a run started for this window gets a progress window; another notify window follows
        // the run itself.
        progress_ = new TQuickConnectProgressForm(transfer_->ProgressMaximum(), this);
        connect(progress_, &TScannerProgressform::cancelled, this, [this] {
            // Nothing more is sent; the buttons come back once the reply under way is in.
            transfer_->Stop();
            // The progress window goes at once, but Running() stays true until finished arrives
            // and transferEnded restores the buttons.
            closeProgress();
        });
        progress_->show();
    }
    return true;
}

void TQuickConnectForm::closeProgress()
{
    // progress_ is a QPointer, so it reads null if the progress window was already destroyed.
    // deleteLater is needed because this can run inside the progress window's own cancelled
    // signal, and deleting the sender during its emit would destroy it under the call.
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
}

void TQuickConnectForm::stepProgress()
{
    if (progress_) {
        // The text follows the direction of the run, and the bar moves to the transfer's current
        // step count.
        progress_->Step(transfer_->Uploading()
                            ? QStringLiteral("Uploading Quick Connect settings")
                            : QStringLiteral("Downloading Quick Connect settings"),
                        transfer_->Progress());
    }
}

void TQuickConnectForm::transferEnded()
{
    // Order matters. The rows show the settings just read, the buttons come back, and only then
    // does a close asked during the run go ahead: closeEvent now finds no running transfer and
    // accepts.
    closeProgress();
    showRows(selectedMacIds());
    showTransferButtons();
    if (closeRequested_) {
        close();
    }
}

void TQuickConnectForm::onlineStateChanged()
{
    // Offline the transfer ends at once; otherwise after the reply under way.
    transfer_->Stop();
    // Online, the progress window stays until the reply under way ends the run and transferEnded
    // closes it.
    if (!network_.IsOnline()) {
        closeProgress();
    }
    showRows(selectedMacIds());
    showTransferButtons();
}

void TQuickConnectForm::showTransferButtons()
{
    // Both buttons need the network online and no transfer running.
    const bool usable = network_.IsOnline() && !transfer_->Running();
    upload_->setEnabled(usable);
    download_->setEnabled(usable);
}

bool TQuickConnectForm::event(QEvent* event)
{
    // AsWindowMessage gives null for other events, and those go on to QWidget::event. Returning
    // true marks the message as handled.
    if (const WindowMessage* message = AsWindowMessage(event)) {
        if (message->id() == QuickConnectProgressMessage) {
            stepProgress();
            return true;
        }
        if (message->id() == QuickConnectOnlineStateMessage) {
            onlineStateChanged();
            return true;
        }
    }
    return QWidget::event(event);
}

void TQuickConnectForm::closeEvent(QCloseEvent* event)
{
    // Set first, so that transferEnded knows to close the window once the last reply is in.
    closeRequested_ = true;
    transfer_->Stop();
    closeProgress();
    if (transfer_->Running()) {
        // The reply under way is still awaited; the window goes once it is in (transferEnded).
        // Only this window hides meanwhile.
        hide();
        event->ignore();
        return;
    }
    event->accept();
    // A window opened from the menu frees itself once closed.
    deleteLater();
}

}  // namespace corvix
