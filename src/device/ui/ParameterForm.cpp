/*
 * Parameter page setup and behaviour. A table model over the device's parameter groups drives a
 * grid, a group combo, the group buttons and a red status line. refill rebuilds the grid for the
 * chosen group and online state. setupColwidth then divides the width between the name and value
 * columns, plus two picture columns when online. A click on a picture cell transfers one parameter
 * through the TParameterGroupTransfer. The event filter tells mouse selection from keyboard
 * selection and routes F1 to parameter help. It also stops a transfer when the watched window is
 * hidden.
 */
#include "device/ui/ParameterForm.h"

#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"
#include "device/ParameterGroupTransfer.h"
#include "device/ui/ParameterItemDelegate.h"
#include "device/ui/ParameterTableModel.h"
#include "network/DeviceNetWork.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace corvix {

namespace {

constexpr int RowHeight = 21;
// Width of each of the two transfer picture columns.
constexpr int PictureColumnWidth = 17;
// Room the column widths leave beside the scroll bar for the grid's frame and the page margin.
constexpr int GridAllowance = 8;

const QString UploadQuestion = QStringLiteral(
    "Some or all parameters may not be synchronized. do you want to upload these before "
    "entering?");

}  // namespace

TParameterForm::TParameterForm(TDeviceNetWork* network, TDeviceNetDevice* device, QWidget* parent)
    : QWidget(parent),
      network_(network),
      device_(device),
      transfer_(std::make_unique<TParameterGroupTransfer>(device, &network->Channel())),
      model_(new TParameterTableModel(device, this))
{
    setWindowTitle(Caption());
    buildControls();
    // Combo entries follow the ParameterGroups order, so a combo index is the group index given to
    // the model.
    for (const TParameterGroup& group : device_->ParameterGroups) {
        groupCombo_->addItem(group.Name);
    }
    // Set before the signal is connected, so no refill fires here; the refill call at the end of
    // the constructor builds the grid instead.
    groupCombo_->setCurrentIndex(0);
    connect(groupCombo_, &QComboBox::currentIndexChanged, this, &TParameterForm::refill);
    connect(model_, &TParameterTableModel::userTextRefused, this, &TParameterForm::showRefusedText);
    connect(model_, &TParameterTableModel::userTextTaken, statusLine_, &QLabel::clear);
    connect(sg_, &QTableView::clicked, this, &TParameterForm::cellClicked);
    // Moving onto a transfer picture with the keyboard selects the cell as a click does; a
    // press of the mouse moves the current cell too, and its click does the work then.
    connect(sg_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!pointerSelecting_) {
                    cellClicked(current);
                }
            });
    connectTransfer();
    updateButtons();
    refill();
}

TParameterForm::~TParameterForm()
{
    // Disconnected first, so that no transfer signal reaches this page while it is being
    // destroyed.
    transfer_->disconnect(this);
    transfer_->Stop();
}

QString TParameterForm::Caption()
{
    return QStringLiteral("&Parameter");
}

void TParameterForm::buildControls()
{
    groupCombo_ = new QComboBox(this);
    groupCombo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    sg_ = new QTableView(this);
    sg_->setModel(model_);
    sg_->setItemDelegate(new TParameterItemDelegate(model_, sg_));
    sg_->horizontalHeader()->hide();
    sg_->horizontalHeader()->setMinimumSectionSize(0);
    sg_->verticalHeader()->hide();
    sg_->verticalHeader()->setMinimumSectionSize(0);
    sg_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg_->verticalHeader()->setDefaultSectionSize(RowHeight);
    sg_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the column widths, which leave room for it, fit either way.
    sg_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sg_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg_->setSelectionMode(QAbstractItemView::SingleSelection);
    sg_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    sg_->setWordWrap(false);
    sg_->installEventFilter(this);
    sg_->viewport()->installEventFilter(this);

    uploadButton_ = new QPushButton(QStringLiteral("&Upload"), this);
    downloadButton_ = new QPushButton(QStringLiteral("&Download"), this);
    helpButton_ = new QPushButton(QStringLiteral("&Param Help"), this);
    connect(uploadButton_, &QPushButton::clicked, this,
            &TParameterForm::ParameterUploadBitBtnClick);
    connect(downloadButton_, &QPushButton::clicked, this,
            &TParameterForm::ParameterDownloadBitBtnClick);
    connect(helpButton_, &QPushButton::clicked, this, &TParameterForm::ParamHelpBitBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(uploadButton_);
    buttons->addWidget(downloadButton_);
    buttons->addStretch();
    buttons->addWidget(helpButton_);

    // The grid's frame and the page margin together take what the column widths leave.
    const int margin = std::max(0, (GridAllowance - 2 * sg_->frameWidth()) / 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(groupCombo_);
    layout->addWidget(sg_, 1);
    statusLine_ = new QLabel(this);
    statusLine_->setStyleSheet(QStringLiteral("color: #FF0000"));
    layout->addWidget(statusLine_);
    layout->addLayout(buttons);
}

void TParameterForm::FormRefresh()
{
    // Going offline stops a running group transfer before the buttons and grid follow the new
    // state.
    if (!online()) {
        StopTransfer();
    }
    updateButtons();
    refill();
}

void TParameterForm::refill()
{
    // currentIndex is -1 when the device has no groups; group 0 is used then.
    const int groupIndex = std::max(0, groupCombo_->currentIndex());
    const bool sameGroup = groupIndex == model_->GroupIndex();
    // The current row is kept only within the same group. After a group change, or when the kept
    // row is out of range, row 0 becomes current.
    const int row = sameGroup ? sg_->currentIndex().row() : -1;
    model_->Show(groupIndex, online());
    setupColwidth();
    if (model_->rowCount() > 0) {
        sg_->setCurrentIndex(model_->index(row >= 0 && row < model_->rowCount() ? row : 0,
                                           TParameterTableModel::NameColumn));
    }
}

void TParameterForm::setupColwidth()
{
    // For example, a 500-pixel page and a 17-pixel scroll bar give width 475 and half 237. Online,
    // the columns are 237, 203, 17 and 17. Offline, the value column keeps 237 and the picture
    // columns are hidden at 0.
    const QWidget* parent = sg_->parentWidget();
    const int width =
        parent->width() - GridAllowance - sg_->verticalScrollBar()->sizeHint().width();
    const int half = width / 2;
    const bool withPictures = model_->Online();
    sg_->setColumnWidth(TParameterTableModel::NameColumn, half);
    sg_->setColumnWidth(TParameterTableModel::ValueColumn,
                        withPictures ? half - 2 * PictureColumnWidth : half);
    sg_->setColumnWidth(TParameterTableModel::UploadColumn, withPictures ? PictureColumnWidth : 0);
    sg_->setColumnWidth(TParameterTableModel::DownloadColumn,
                        withPictures ? PictureColumnWidth : 0);
}

void TParameterForm::updateButtons()
{
    // The group buttons work only while online and while no group transfer runs.
    const bool enabled = online() && Idle();
    uploadButton_->setEnabled(enabled);
    downloadButton_->setEnabled(enabled);
}

bool TParameterForm::online() const
{
    // network_ is a QPointer, so a deleted network counts as offline.
    return network_ && network_->IsOnline();
}

void TParameterForm::cellClicked(const QModelIndex& index)
{
    TDevParameterClass* parameter = model_->ParameterAt(index.row());
    if (!parameter || !online() || !Idle()) {
        return;
    }
    // Only the two picture columns start a transfer; clicks on the name and value cells do nothing
    // here.
    if (index.column() == TParameterTableModel::UploadColumn) {
        transfer_->UploadOne(parameter);
    } else if (index.column() == TParameterTableModel::DownloadColumn) {
        transfer_->DownloadOne(parameter);
    }
}

void TParameterForm::ParamHelpBitBtnClick()
{
    const TDevParameterClass* parameter =
        model_->ParameterAt(std::max(0, sg_->currentIndex().row()));
    if (parameter) {
        UserPrompt::current().ask(ShownHelpText(*parameter), PromptIcon::Information,
                                  {PromptButton::Ok}, parameter->DisplayName());
    }
}

void TParameterForm::showRefusedText(const QString& caption, const QString& reason)
{
    // Told beside the grid rather than in a box, so the user can simply type again.
    statusLine_->setText(caption + QStringLiteral(": ") + reason);
}

void TParameterForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Widths are recomputed on every show, since the page's width may have changed while it was
    // hidden; the question is asked only on the first show.
    setupColwidth();
    if (shownBefore_) {
        return;
    }
    shownBefore_ = true;
    // Asked once the window is on the screen, so the user sees what the question is about.
    if (online()) {
        QMetaObject::invokeMethod(this, &TParameterForm::askUploadOnEntry, Qt::QueuedConnection);
    }
}

void TParameterForm::askUploadOnEntry()
{
    // Checked again when the queued call runs, because the network state or a transfer may have
    // changed in between.
    if (online() && Idle() && UserPrompt::current().confirmYesNo(UploadQuestion)) {
        runGroupTransfer(Direction::Upload);
    }
}

void TParameterForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setupColwidth();
}

bool TParameterForm::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse press and release on the viewport bracket pointerSelecting_, so the currentChanged
    // handler leaves mouse clicks to the clicked signal. Viewport events are never consumed.
    if (watched == sg_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            pointerSelecting_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pointerSelecting_ = false;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == sg_) {
        // F1 in the grid is the parameter's help, ahead of the device window's own help key.
        const bool isKey =
            event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        // Accepting the ShortcutOverride keeps the window's F1 shortcut from firing. The help
        // opens only on the KeyPress that follows, so it opens once.
        if (isKey && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                ParamHelpBitBtnClick();
            }
            return true;
        }
    } else if (watched == watchedWindow_ && event->type() == QEvent::Hide &&
               !watchedWindow_->isVisible()) {
        StopTransfer();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvix
