/*
 * Builds the diagnostics page that reads one scanner's status over the network's channel through
 * TScannerStatusRead and shows its faulted nodes and mode. Update starts a read and disables the
 * page. readFinished fills the fault list, sets the mode text, passes the fault codes to the
 * network and enables the groups again. followAutoRefresh runs the timer only while the box is
 * checked, the page is visible and the network is online, and it is re-run on show, hide, a toggle
 * of the box and connection changes. Update does nothing while a read is running, so reads never
 * overlap.
 */
#include "scanner/ui/ScannerStatusForm.h"

#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "scanner/ScannerStatus.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvix {

namespace {

const QString StatusCaption = QStringLiteral("Scanner Status : ");

}  // namespace

TScannerStatusForm::TScannerStatusForm(TDeviceNetWork* network, TDeviceNetDevice* scanner,
                                       QWidget* parent)
    : QWidget(parent),
      network_(network),
      scanner_(scanner),
      read_(std::make_unique<TScannerStatusRead>(&network->Channel())),
      faultGroup_(new QGroupBox(QStringLiteral("Faulted Node Table"), this)),
      faultList_(new QTreeWidget(faultGroup_)),
      modeGroup_(new QGroupBox(QStringLiteral("Scanner Mode"), this)),
      statusLabel_(new QLabel(StatusCaption, modeGroup_)),
      update_(new QPushButton(QStringLiteral("Update"), this)),
      autoRefresh_(new QCheckBox(QStringLiteral("Auto refresh"), this)),
      autoTimer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("&Diagnostics"));
    faultList_->setColumnCount(2);
    faultList_->setHeaderLabels(
        {QStringLiteral("Faulted Nodes"), QStringLiteral("Fault Description")});
    faultList_->setRootIsDecorated(false);
    faultList_->setUniformRowHeights(true);
    faultList_->header()->setStretchLastSection(true);
    // The first column is as wide as its header text plus 24 pixels.
    faultList_->setColumnWidth(
        0, faultList_->fontMetrics().horizontalAdvance(QStringLiteral("Faulted Nodes")) + 24);
    faultList_->setToolTip(QStringLiteral("Double click a node to select it in the network"));

    auto* faultLayout = new QVBoxLayout(faultGroup_);
    faultLayout->addWidget(faultList_);
    auto* modeLayout = new QHBoxLayout(modeGroup_);
    modeLayout->addWidget(statusLabel_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(autoRefresh_);
    buttons->addStretch();
    buttons->addWidget(update_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(faultGroup_, 1);
    layout->addWidget(modeGroup_);
    layout->addLayout(buttons);

    // The groups stay disabled until a read completes; Update is available only while online.
    faultGroup_->setEnabled(false);
    modeGroup_->setEnabled(false);
    update_->setEnabled(network_->IsOnline());

    autoTimer_->setInterval(AutoRefreshMs);
    connect(autoTimer_, &QTimer::timeout, this, &TScannerStatusForm::autoRefreshDue);
    connect(autoRefresh_, &QCheckBox::toggled, this, &TScannerStatusForm::followAutoRefresh);
    connect(update_, &QPushButton::clicked, this, &TScannerStatusForm::Update);
    connect(read_.get(), &TScannerStatusRead::finished, this, &TScannerStatusForm::readFinished);
    connect(faultList_, &QTreeWidget::itemDoubleClicked, this, &TScannerStatusForm::selectNode);
    connect(network_, &TDeviceNetWork::connectionStateChanged, this,
            &TScannerStatusForm::followAutoRefresh);
}

TScannerStatusForm::~TScannerStatusForm() = default;

bool TScannerStatusForm::Idle() const
{
    return !read_->Running();
}

void TScannerStatusForm::Update()
{
    if (!Idle()) {
        return;
    }
    // The list is cleared first, so it stays empty when the read fails.
    faultList_->clear();
    if (!read_->Read(scanner_->MacId)) {
        return;  // offline, or the link has told the user why nothing can be sent
    }
    // The read may already have ended (the link refused the request on its way out).
    if (read_->Running()) {
        faultGroup_->setEnabled(false);
        modeGroup_->setEnabled(false);
        update_->setEnabled(false);
    }
}

void TScannerStatusForm::readFinished(bool completed)
{
    // Whatever the result, the button follows the connection; results that arrive after going
    // offline are dropped.
    update_->setEnabled(network_->IsOnline());
    if (!network_->IsOnline()) {
        return;
    }
    if (!completed) {
        // A read that ended with no result and no error text, such as one that was stopped, leaves
        // the page as it is.
        if (!read_->ErrorText().isEmpty()) {
            // Repeating a read that failed would only repeat the message.
            autoRefresh_->setChecked(false);
            UserPrompt::current().message(read_->ErrorText(), PromptIcon::Error);
        }
        return;
    }
    const TScannerStatus& status = read_->Status();
    // The map keeps one code per MAC ID, so if a MAC ID appears twice the last code wins, although
    // the list shows both rows.
    QMap<int, int> codes;
    for (const TFaultedNode& node : status.faulted) {
        auto* item = new QTreeWidgetItem(faultList_, {QString::number(node.macId), node.text});
        item->setData(0, Qt::UserRole, node.macId);
        codes.insert(node.macId, node.code);
    }
    // A status without mode text keeps the previous text.
    if (status.modeText) {
        setStatusText(*status.modeText);
    }
    network_->SetNodeFaults(codes);
    faultGroup_->setEnabled(true);
    modeGroup_->setEnabled(true);
}

void TScannerStatusForm::PageRefresh()
{
    const bool online = network_->IsOnline();
    if (!online) {
        // Going offline stops any running read and clears the mode text.
        read_->Stop();
        setStatusText({});
    }
    update_->setEnabled(online && Idle());
    followAutoRefresh();
}

void TScannerStatusForm::setStatusText(const QString& text)
{
    statusText_ = text;
    statusLabel_->setText(StatusCaption + text);
}

void TScannerStatusForm::followAutoRefresh()
{
    const bool wanted = autoRefresh_->isChecked() && isVisible() && network_->IsOnline();
    // Nothing is done when the timer already matches, so repeated calls neither restart it nor
    // start extra reads.
    if (wanted == autoTimer_->isActive()) {
        return;
    }
    if (!wanted) {
        autoTimer_->stop();
        return;
    }
    autoTimer_->start(AutoRefreshMs);
    Update();  // the first at once
}

void TScannerStatusForm::autoRefreshDue()
{
    // A read still waiting for its reply is not joined by another.
    if (Idle() && network_->IsOnline()) {
        Update();
    }
}

void TScannerStatusForm::selectNode(QTreeWidgetItem* item)
{
    if (item) {
        // The MAC ID stored by readFinished selects the node in the network.
        network_->RequestSelection(item->data(0, Qt::UserRole).toInt());
    }
}

void TScannerStatusForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the page re-evaluates the timer.
    followAutoRefresh();
}

void TScannerStatusForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding the page re-evaluates the timer in the same way.
    followAutoRefresh();
}

}  // namespace corvix
