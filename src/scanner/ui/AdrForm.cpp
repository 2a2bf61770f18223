/*
 * Builds and runs the ADR page: a node list built by BuildAdrView, the scanner's ADR space fields,
 * the recovery checkboxes and the upload and download buttons that drive a TAdrTransfer. Each
 * change made through the node checkboxes or Load Device Settings is followed by Rebuild, which
 * redraws the list from the configuration while keeping the selection and the current item.
 * Transfers report through window messages handled in event, which advance a TADRProgressForm
 * until it is full. closeProgress stops the transfer threads, drops the progress window and resets
 * the buttons by online state. Without a scanner configuration no transfer object exists and
 * Rebuild does nothing.
 */
#include "scanner/ui/AdrForm.h"

#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "device/DeviceNetDevice.h"
#include "library/LibraryFolder.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceIconFile.h"
#include "network/DeviceNetWork.h"
#include "scanner/AdrDeviceSettings.h"
#include "scanner/AdrTransfer.h"
#include "scanner/AdrView.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/ui/NodeIcon.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvix {

namespace {

constexpr int ListIconSize = 16;
// Progress bar lengths per direction; event also subtracts UploadSteps from the bar position to
// show a node number during a download.
constexpr int UploadSteps = 64;
constexpr int DownloadSteps = 129;

QLineEdit* readOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

}  // namespace

TADRForm::TADRForm(TDeviceNetWork* network, TDeviceNetDevice* scanner, QWidget* parent)
    : QWidget(parent),
      network_(network),
      scanner_(scanner),
      list_(new QTreeWidget(this)),
      autoAddress_(new QCheckBox(QStringLiteral("Enable Auto-Address Recovery"), this)),
      total_(readOnlyField(this)),
      used_(readOnlyField(this)),
      configRecovery_(new QCheckBox(QStringLiteral("Configuration Recovery"), this)),
      addressRecovery_(new QCheckBox(QStringLiteral("Auto Address Recovery"), this)),
      load_(new QPushButton(QStringLiteral("Load Device Settings"), this)),
      upload_(new QPushButton(QStringLiteral("Upload from Scanner"), this)),
      download_(new QPushButton(QStringLiteral("Download to Scanner"), this))
{
    setWindowTitle(QStringLiteral("&ADR"));
    // The transfer object exists only with a configuration, and setTransferButtons checks it, so
    // without one both transfer buttons stay disabled.
    if (scanner_->ScannerConfig) {
        transfer_ = std::make_unique<TAdrTransfer>(*scanner_->ScannerConfig, &network_->Channel());
        connect(transfer_.get(), &TAdrTransfer::finished, this, &TADRForm::transferFinished);
    }

    list_->setColumnCount(3);
    list_->setHeaderLabels(
        {QStringLiteral("Added nodes"), QStringLiteral("ADR"), QStringLiteral("# Bytes")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setIconSize(QSize(ListIconSize, ListIconSize));
    // The names get the room; the two short columns are as wide as their texts.
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Column 0 already takes the spare room, so the last column must not stretch too.
    list_->header()->setStretchLastSection(false);

    auto* space = new QGroupBox(QStringLiteral("ADR Space (in Bytes):"), this);
    auto* spaceFields = new QFormLayout(space);
    spaceFields->addRow(QStringLiteral("Total:"), total_);
    spaceFields->addRow(QStringLiteral("Used:"), used_);
    auto* settings = new QGroupBox(QStringLiteral("ADR Settings"), this);
    auto* settingsBoxes = new QVBoxLayout(settings);
    settingsBoxes->addWidget(configRecovery_);
    settingsBoxes->addWidget(addressRecovery_);
    settingsBoxes->addWidget(load_);

    auto* side = new QVBoxLayout;
    side->addWidget(autoAddress_);
    side->addWidget(space);
    side->addWidget(settings);
    side->addStretch(1);
    side->addWidget(upload_);
    side->addWidget(download_);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("Available Devices:"), this));
    listColumn->addWidget(list_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(side);

    // showSelection depends on both the current item and whether it is selected, so both signals
    // refresh it.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TADRForm::showSelection);
    connect(list_, &QTreeWidget::currentItemChanged, this, &TADRForm::showSelection);
    connect(configRecovery_, &QCheckBox::clicked, this, &TADRForm::configurationRecoveryClicked);
    connect(addressRecovery_, &QCheckBox::clicked, this, &TADRForm::addressRecoveryClicked);
    connect(autoAddress_, &QCheckBox::clicked, this, &TADRForm::autoAddressRecoveryClicked);
    connect(load_, &QPushButton::clicked, this, &TADRForm::LoadDeviceSettings);
    connect(upload_, &QPushButton::clicked, this, &TADRForm::UploadFromScanner);
    connect(download_, &QPushButton::clicked, this, &TADRForm::DownloadToScanner);

    setTransferButtons(network_->IsOnline());
    Rebuild();
}

TADRForm::~TADRForm()
{
    // Stops the transfer threads before transfer_, and the transfer it owns, is destroyed with the
    // form.
    if (transfer_) {
        transfer_->StopAdrThreads();
    }
}

void TADRForm::Rebuild()
{
    if (!scanner_->ScannerConfig) {
        return;
    }
    const TDevScannerCfgClass& cfg = *scanner_->ScannerConfig;
    // The selection and current item are kept as MAC IDs because clear deletes the items; the loop
    // restores them by matching MAC ID.
    const QList<int> selected = selectedMacIds();
    const QTreeWidgetItem* current = list_->currentItem();
    const int currentMac = current ? current->data(0, Qt::UserRole).toInt() : -1;
    const QString library = network_->Library().LibraryPath();
    {
        // Blocks the list's signals so clearing and reselecting do not call showSelection per
        // item; it is called once at the end.
        const QSignalBlocker blocker(list_);
        list_->clear();
        for (const TAdrViewItem& node :
             BuildAdrView(cfg, scanner_->MacId, network_->DeviceList())) {
            auto* item = new QTreeWidgetItem(list_, {node.Caption, node.Adr, node.Bytes});
            item->setData(0, Qt::UserRole, node.MacId);
            // A node with no device on the network gets the removed-from-config icon.
            const QString icon =
                node.Device
                    ? DeviceIconFile(library, *node.Device)
                    : FindLibraryFile(library, QStringLiteral("ICONS\\removed from config.ico"));
            item->setIcon(0, NodeListIcon(icon, ListIconSize, false));
            item->setSelected(selected.contains(node.MacId));
            if (node.MacId == currentMac) {
                // NoUpdate makes the item current without changing the selection just restored.
                list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            }
        }
    }
    const TADRNodeDataType& adr = cfg.AdrData;
    total_->setText(AdrSpaceText(adr.AdrSpaceTotal, adr.TotalIsEstimate));
    used_->setText(AdrSpaceText(adr.AdrSpaceUsed, adr.UsedIsEstimate));
    autoAddress_->setChecked(adr.AutoAddressRecovery);
    showSelection();
}

QList<int> TADRForm::selectedMacIds() const
{
    QList<int> macIds;
    for (const QTreeWidgetItem* item : list_->selectedItems()) {
        macIds.append(item->data(0, Qt::UserRole).toInt());
    }
    return macIds;
}

void TADRForm::showSelection()
{
    const QTreeWidgetItem* focused = list_->currentItem();
    const TADRNodeRecord* node = nullptr;
    // A node is shown only when the focused item is also selected; its MAC ID indexes the
    // configuration's Nodes directly.
    if (focused && focused->isSelected() && scanner_->ScannerConfig) {
        node =
            &scanner_->ScannerConfig->AdrData.Nodes[size_t(focused->data(0, Qt::UserRole).toInt())];
    }
    // Configuration recovery is offered only for a node with parameters, and address recovery only
    // when configuration recovery is checked; a node with ParameterCount 0 has both disabled and
    // unchecked.
    const bool records = node && node->ParameterCount > 0;
    configRecovery_->setEnabled(records);
    configRecovery_->setChecked(records && node->ConfigurationRecovery);
    addressRecovery_->setEnabled(configRecovery_->isChecked());
    addressRecovery_->setChecked(configRecovery_->isChecked() && node->AddressRecovery);
    // Loading works on the whole selection, so it needs no focused item.
    load_->setEnabled(!list_->selectedItems().isEmpty());
}

void TADRForm::configurationRecoveryClicked(bool on)
{
    // Applies to every selected node, not just the focused one; Rebuild then refreshes the columns
    // and the space fields.
    SetAdrConfigurationRecovery(*scanner_->ScannerConfig, selectedMacIds(), on);
    Rebuild();
}

void TADRForm::addressRecoveryClicked(bool on)
{
    SetAdrAddressRecovery(*scanner_->ScannerConfig, selectedMacIds(), on);
    Rebuild();
}

void TADRForm::autoAddressRecoveryClicked(bool on)
{
    // The checkbox already shows the new scanner-wide state, so no Rebuild follows.
    SetAdrAutoAddressRecovery(*scanner_->ScannerConfig, on);
}

void TADRForm::LoadDeviceSettings()
{
    // Selected nodes with no device on the network are skipped; a failing node reports its error
    // and the loop goes on with the rest.
    for (const int macId : selectedMacIds()) {
        if (const TDeviceNetDevice* device = network_->DeviceAt(macId)) {
            try {
                LoadAdrDeviceSettings(*scanner_->ScannerConfig, *device);
            } catch (const CorvixError& error) {
                UserPrompt::current().message(error.message(), PromptIcon::Error);
            }
        }
    }
    Rebuild();
}

void TADRForm::UploadFromScanner()
{
    startTransfer(true);
}

void TADRForm::DownloadToScanner()
{
    startTransfer(false);
}

bool TADRForm::startTransfer(bool upload)
{
    // Without a transfer object, or while a transfer runs, nothing changes and false is returned.
    if (!transfer_ || transfer_->Running()) {
        return false;
    }
    setTransferButtons(false);
    if (!upload) {
        // A download resets the configuration's reply counter and next entry index before the
        // online check.
        scanner_->ScannerConfig->ReplyCount = 0;
        scanner_->ScannerConfig->NextEntryIndex = 1;
        if (!network_->IsOnline()) {
            return false;
        }
    }
    // The bar length follows the direction; Cancel only reaches closeProgress, which stops the
    // threads.
    progress_ = new TADRProgressForm(upload ? UploadSteps : DownloadSteps, this);
    connect(progress_, &TADRProgressForm::cancelled, this, &TADRForm::closeProgress);
    progress_->show();
    const bool started = upload ? transfer_->StartAdrUpload(scanner_->MacId, this)
                                : transfer_->StartAdrDownload(scanner_->MacId, this);
    // A transfer that fails to start closes the window and restores the buttons by online state.
    if (!started) {
        closeProgress();
        return false;
    }
    return true;
}

void TADRForm::transferFinished()
{
    closeProgress();
    Rebuild();
}

void TADRForm::closeProgress()
{
    if (transfer_) {
        transfer_->StopAdrThreads();
    }
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    // Buttons follow the online state again once no progress window remains.
    setTransferButtons(network_->IsOnline());
}

void TADRForm::setTransferButtons(bool enabled)
{
    // Both the caller's flag and an existing transfer object are needed.
    upload_->setEnabled(enabled && transfer_);
    download_->setEnabled(enabled && transfer_);
}

bool TADRForm::event(QEvent* event)
{
    // Each progress message moves the bar one step; lParam picks the text: AdrNodeProcessed shows
    // the bar position as the node, other values show position minus 64, so position 70 reads
    // "Node: 6". A full bar closes the window and rebuilds the page.
    if (const WindowMessage* message = AsWindowMessage(event)) {
        if (message->id() == AdrProgressMessage) {
            if (progress_) {
                const int position = progress_->Position();
                const QString node = QStringLiteral("Processing Configuration. Node: ");
                switch (message->lParam()) {
                    case AdrNodeProcessed:
                        progress_->Advance(node + QString::number(position));
                        break;
                    case AdrSaveDone:
                        progress_->Advance(QStringLiteral("Saving configuration"));
                        break;
                    default:
                        progress_->Advance(node + QString::number(position - UploadSteps));
                        break;
                }
                if (progress_->Full()) {
                    closeProgress();
                    Rebuild();
                }
            }
            // Progress messages are consumed even when no progress window is open.
            return true;
        }
        // The transfer asked to close early: the threads stop and the page shows what the
        // configuration now holds.
        if (message->id() == AdrProgressCloseMessage) {
            closeProgress();
            Rebuild();
            return true;
        }
    }
    return QWidget::event(event);
}

void TADRForm::PageRefresh()
{
    const bool online = network_->IsOnline();
    // Going offline stops the transfer threads and drops the progress window.
    if (!online) {
        closeProgress();
    }
    // While a transfer runs the buttons stay disabled even when online.
    if (Idle()) {
        setTransferButtons(online);
    }
    Rebuild();
}

bool TADRForm::Idle() const
{
    return !transfer_ || !transfer_->Running();
}

void TADRForm::AbandonTransfer()
{
    // Stops the threads and drops the window with no message to the user.
    closeProgress();
}

}  // namespace corvix
