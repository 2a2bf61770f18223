/*
 * A modal dialog that edits one node's scan-list entry through the rules of IoConfig.h. The
 * constructor first snapshots the entry, the node's poll sizes and the configuration's Saved and
 * NotSynchronized flags. It then builds four groups of controls, loads them with the entry's
 * values and derives which controls are enabled and which timing boxes are marked red. Clicks and
 * value changes set changed_ and recompute those states, but changes made by the program while
 * filling_ is set do not count. OK writes through ApplyIoConfig before asking about timing
 * conflicts, so Cancel writes the snapshot back.
 */
#include "scanner/ui/IoConfigForm.h"

#include "app/ui/HelpBrowser.h"
#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvix {

namespace {

// The range comes from a TIoRange, so QSpinBox clamps any value later given to setValue into
// Min..Max.
QSpinBox* spinBox(QWidget* parent, const char* name, TIoRange range)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(range.Min, range.Max);
    box->setAlignment(Qt::AlignRight);
    // All boxes as wide as the widest value any of them takes, so the columns line up.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("32000")) + 44);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Each label is tied to its box as buddy; setEnabledWithLabel later keeps both enabled or disabled
// together.
QLabel* labelFor(QWidget* parent, QWidget* buddy, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

void setEnabledWithLabel(QLabel* label, QWidget* box, bool enabled)
{
    label->setEnabled(enabled);
    box->setEnabled(enabled);
}

void setMarked(QSpinBox* box, bool marked)
{
    // An empty palette inherits the dialog's, so an unmarked box shows the usual text colour.
    QPalette palette;
    if (marked) {
        palette = box->palette();
        palette.setColor(QPalette::Text, Qt::red);
    }
    // The palette is set in both cases, so a box that was red gets the default colours back once
    // it is no longer marked.
    box->setPalette(palette);
}

}  // namespace

// The initialiser list depends on member declaration order: cfg_ must be bound before entryIndex_
// is looked up, and entryIndex_ must be set before savedEntry_ copies the entry. entryIndex_ is
// one-based, so the node must already have an entry in the scan list. Slave mode means the node's
// MAC ID is the scanner's own.
TIOConfigForm::TIOConfigForm(QWidget* owner, TDeviceNetDevice& node, TDeviceNetDevice& scanner)
    : QDialog(owner),
      node_(node),
      cfg_(*scanner.ScannerConfig),
      slaveMode_(node.MacId == scanner.MacId),
      entryIndex_(cfg_.FindEntryByMacId(node.MacId)),
      savedEntry_(cfg_.ScanList.at(entryIndex_ - 1)),
      savedPollOutputSize_(node.PollOutputSize),
      savedPollInputSize_(node.PollInputSize),
      savedSaved_(cfg_.Saved),
      savedNotSynchronized_(cfg_.NotSynchronized)
{
    // For example, MAC ID 12 and product name "Valve" give the title "Node: 12 Valve".
    setWindowTitle(QStringLiteral("Node") + QStringLiteral(": ") + QString::number(node.MacId) +
                   QStringLiteral(" ") + node.ProductName);
    // Widgets are created in reading order, which is also their tab order.
    buildStrobeGroup();
    buildPollGroup();
    buildCosGroup();
    buildKeyGroup();
    // Created after the groups so that it follows them in tab order.
    active_ = checkBox(this, "Active", QStringLiteral("Active Node"));
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    cancel_ = new QPushButton(QStringLiteral("C&ancel"), this);
    ok_->setDefault(true);
    // accept and reject are overridden, so OK runs the timing question and Cancel restores the
    // snapshot.
    connect(ok_, &QPushButton::clicked, this, &TIOConfigForm::accept);
    connect(cancel_, &QPushButton::clicked, this, &TIOConfigForm::reject);
    layOut();

    AddHelpKey(*this, [] { ShowHelpTopic(QStringLiteral("scanlisttableslaveioconf.htm")); });
    // Modal to the owner's windows only, so the help window F1 opens still scrolls and follows
    // links while the dialog is open.
    setWindowModality(Qt::WindowModal);

    if (slaveMode_) {
        // As a slave, the scanner's strobe captions swap Rx and Tx.
        strobeSizeLabel_->setText(QStringLiteral("Tx (bytes)"));
        strobeBit_->setText(QStringLiteral("Enable Rx Strobe Bit"));
        // What the scanner offers as a slave: its master decides timing, rate and keys.
        for (QWidget* w :
             std::initializer_list<QWidget*>{heartbeatLabel_, heartbeat_, ackLabel_, ack_,
                                             inhibitLabel_, inhibit_, pollRate_, keyGroup_}) {
            w->hide();
        }
    }

    // showValues must run first, because updateEnabled and updateTimingMarks both read the
    // controls through Values(). While showValues fills the controls, the timing boxes already
    // call updateTimingMarks on partly filled values, and the final call corrects this.
    showValues(IoConfigFromEntry(savedEntry_, node_, slaveMode_));
    updateEnabled();
    updateTimingMarks();
}

TIOConfigForm::~TIOConfigForm() = default;

void TIOConfigForm::buildStrobeGroup()
{
    strobeGroup_ = new QGroupBox(QStringLiteral("Bit Strobed"), this);
    strobeEnable_ = checkBox(strobeGroup_, "StrobeEnable", QStringLiteral("Enable"));
    strobeSize_ = spinBox(strobeGroup_, "StrobeSize", StrobeSizeRange);
    strobeSizeLabel_ = labelFor(strobeGroup_, strobeSize_, QStringLiteral("Rx (bytes)"));
    strobeBit_ = checkBox(strobeGroup_, "StrobeBit", QStringLiteral("Enable Tx Strobe Bit"));

    auto* grid = new QGridLayout(strobeGroup_);
    // The Enable box spans both columns; column 0 stretches so the size boxes stay at the right
    // edge, and the empty row 3 takes the spare height.
    grid->addWidget(strobeEnable_, 0, 0, 1, 2);
    grid->addWidget(strobeSizeLabel_, 1, 0);
    grid->addWidget(strobeSize_, 1, 1);
    grid->addWidget(strobeBit_, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);

    // clicked is emitted only for user clicks, so a checkbox set by the program does not mark the
    // dialog as changed.
    connect(strobeEnable_, &QCheckBox::clicked, this, &TIOConfigForm::connectionChoiceClicked);
    // valueChanged also fires on setValue, so sizeChanged must check filling_.
    connect(strobeSize_, &QSpinBox::valueChanged, this, &TIOConfigForm::sizeChanged);
    // The strobe bit is an output bit of the node: switching it changes the node's I/O like a
    // size does.
    connect(strobeBit_, &QCheckBox::clicked, this, &TIOConfigForm::sizeChanged);
}

void TIOConfigForm::buildPollGroup()
{
    pollGroup_ = new QGroupBox(QStringLiteral("Polled"), this);
    pollEnable_ = checkBox(pollGroup_, "PollEnable", QStringLiteral("Enable"));
    pollRate_ = new QComboBox(pollGroup_);
    pollRate_->setObjectName(QStringLiteral("PollRate"));
    // The item order is the stored value: PollRate 0 is every scan cycle and 1 is the background
    // rate.
    pollRate_->addItems(
        {QStringLiteral("Poll every scan cycle"), QStringLiteral("Poll at background rate")});
    pollRx_ = spinBox(pollGroup_, "PollRx", ConnectionSizeRange);
    pollRxLabel_ = labelFor(pollGroup_, pollRx_, QStringLiteral("Rx (bytes)"));
    pollTx_ = spinBox(pollGroup_, "PollTx", ConnectionSizeRange);
    pollTxLabel_ = labelFor(pollGroup_, pollTx_, QStringLiteral("Tx (bytes)"));

    auto* grid = new QGridLayout(pollGroup_);
    grid->addWidget(pollEnable_, 0, 0, 1, 2);
    grid->addWidget(pollRate_, 1, 0, 1, 2);
    grid->addWidget(pollRxLabel_, 2, 0);
    grid->addWidget(pollRx_, 2, 1);
    grid->addWidget(pollTxLabel_, 3, 0);
    grid->addWidget(pollTx_, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);

    connect(pollEnable_, &QCheckBox::clicked, this, &TIOConfigForm::connectionChoiceClicked);
    connect(pollRx_, &QSpinBox::valueChanged, this, &TIOConfigForm::sizeChanged);
    connect(pollTx_, &QSpinBox::valueChanged, this, &TIOConfigForm::sizeChanged);
}

void TIOConfigForm::buildCosGroup()
{
    cosGroup_ = new QGroupBox(QStringLiteral("Change Of State/Cyclic"), this);
    cosEnable_ = checkBox(cosGroup_, "CosEnable", QStringLiteral("Enable"));
    // Both radio buttons share cosGroup_ as parent, so Qt makes them mutually exclusive.
    changeOfState_ = new QRadioButton(QStringLiteral("Change Of State"), cosGroup_);
    changeOfState_->setObjectName(QStringLiteral("ChangeOfState"));
    cyclic_ = new QRadioButton(QStringLiteral("Cyclic"), cosGroup_);
    cyclic_->setObjectName(QStringLiteral("Cyclic"));
    cosRx_ = spinBox(cosGroup_, "CosRx", ConnectionSizeRange);
    cosRxLabel_ = labelFor(cosGroup_, cosRx_, QStringLiteral("Rx (bytes)"));
    cosTx_ = spinBox(cosGroup_, "CosTx", ConnectionSizeRange);
    cosTxLabel_ = labelFor(cosGroup_, cosTx_, QStringLiteral("Tx (bytes)"));
    heartbeat_ = spinBox(cosGroup_, "Heartbeat", HeartbeatRange);
    heartbeatLabel_ = labelFor(cosGroup_, heartbeat_, QStringLiteral("Heart Beat Rate(ms)"));
    ack_ = spinBox(cosGroup_, "Ack", AckRange);
    ackLabel_ = labelFor(cosGroup_, ack_, QStringLiteral("Ack Time(ms)"));
    inhibit_ = spinBox(cosGroup_, "Inhibit", InhibitRange);
    inhibitLabel_ = labelFor(cosGroup_, inhibit_, QStringLiteral("Inhibit Time"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(changeOfState_);
    choice->addWidget(cyclic_);
    choice->addStretch();
    auto* grid = new QGridLayout(cosGroup_);
    grid->addWidget(cosEnable_, 0, 0, 1, 2);
    grid->addLayout(choice, 1, 0, 1, 2);
    const std::pair<QLabel*, QSpinBox*> rows[] = {{cosRxLabel_, cosRx_},
                                                  {cosTxLabel_, cosTx_},
                                                  {heartbeatLabel_, heartbeat_},
                                                  {ackLabel_, ack_},
                                                  {inhibitLabel_, inhibit_}};
    // The five label and box pairs fill rows 2 to 6, so the loop leaves row at 7, and that empty
    // row takes the stretch.
    int row = 2;
    for (const auto& [label, box] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(row, 1);

    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(cosEnable_), static_cast<QAbstractButton*>(changeOfState_),
          static_cast<QAbstractButton*>(cyclic_)}) {
        connect(button, &QAbstractButton::clicked, this, &TIOConfigForm::connectionChoiceClicked);
    }
    connect(cosRx_, &QSpinBox::valueChanged, this, &TIOConfigForm::sizeChanged);
    connect(cosTx_, &QSpinBox::valueChanged, this, &TIOConfigForm::sizeChanged);
    // Timing boxes only recompute the red marks; they are neither a connection choice nor a size,
    // so they never set changed_.
    for (QSpinBox* box : {heartbeat_, ack_, inhibit_}) {
        connect(box, &QSpinBox::valueChanged, this, &TIOConfigForm::updateTimingMarks);
    }
}

void TIOConfigForm::buildKeyGroup()
{
    keyGroup_ = new QGroupBox(QStringLiteral("Identity Verification Keys"), this);
    vendorKey_ = checkBox(keyGroup_, "VendorKey", QStringLiteral("Vendor ID"));
    productTypeKey_ = checkBox(keyGroup_, "ProductTypeKey", QStringLiteral("Product Type"));
    productCodeKey_ = checkBox(keyGroup_, "ProductCodeKey", QStringLiteral("Product Code"));
    // The key boxes have no signals; their states reach the entry only through Values().
    auto* column = new QVBoxLayout(keyGroup_);
    column->addWidget(vendorKey_);
    column->addWidget(productTypeKey_);
    column->addWidget(productCodeKey_);
    column->addStretch();
}

void TIOConfigForm::layOut()
{
    // Left: the scanner-driven connections and the keys; right: the node-driven connection with
    // its timing, the node's state below it.
    auto* grid = new QGridLayout;
    grid->addWidget(strobeGroup_, 0, 0);
    grid->addWidget(pollGroup_, 1, 0);
    grid->addWidget(keyGroup_, 2, 0);
    // The Change Of State group spans the first two rows of the right column.
    grid->addWidget(cosGroup_, 0, 1, 2, 1);
    grid->addWidget(active_, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    // With a fixed size constraint the dialog always takes its size hint, so it shrinks when slave
    // mode hides widgets.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TIOConfigForm::CheckActiveAndKeys()
{
    // setChecked does not emit clicked, so this changes neither changed_ nor which controls are
    // enabled.
    for (QCheckBox* box : {active_, vendorKey_, productTypeKey_, productCodeKey_}) {
        box->setChecked(true);
    }
}

void TIOConfigForm::showValues(const TIoConfigValues& v)
{
    // Set for the whole fill, so the valueChanged signals from setValue do not count as user
    // changes.
    filling_ = true;
    strobeEnable_->setChecked(v.StrobeEnabled);
    strobeSize_->setValue(v.StrobeSize);
    strobeBit_->setChecked(v.StrobeBit);
    pollEnable_->setChecked(v.PollEnabled);
    pollRate_->setCurrentIndex(v.PollRate);
    pollRx_->setValue(v.PollRxSize);
    pollTx_->setValue(v.PollTxSize);
    cosEnable_->setChecked(v.CosEnabled);
    (v.Cyclic ? cyclic_ : changeOfState_)->setChecked(true);
    cosRx_->setValue(v.CosRxSize);
    cosTx_->setValue(v.CosTxSize);
    heartbeat_->setValue(v.HeartbeatTime);
    ack_->setValue(v.AckTime);
    inhibit_->setValue(v.InhibitTime);
    vendorKey_->setChecked(v.VendorKey);
    productTypeKey_->setChecked(v.ProductTypeKey);
    productCodeKey_->setChecked(v.ProductCodeKey);
    active_->setChecked(v.Active);
    filling_ = false;
}

TIoConfigValues TIOConfigForm::Values() const
{
    // Hidden controls still report their values; sharedInputs_ and slaveMode_ have no control of
    // their own and come from the dialog's state.
    TIoConfigValues v;
    v.Active = active_->isChecked();
    v.VendorKey = vendorKey_->isChecked();
    v.ProductTypeKey = productTypeKey_->isChecked();
    v.ProductCodeKey = productCodeKey_->isChecked();
    v.StrobeEnabled = strobeEnable_->isChecked();
    v.StrobeSize = strobeSize_->value();
    v.StrobeBit = strobeBit_->isChecked();
    v.PollEnabled = pollEnable_->isChecked();
    v.PollRate = pollRate_->currentIndex();
    v.PollRxSize = pollRx_->value();
    v.PollTxSize = pollTx_->value();
    v.CosEnabled = cosEnable_->isChecked();
    v.Cyclic = cyclic_->isChecked();
    v.CosRxSize = cosRx_->value();
    v.CosTxSize = cosTx_->value();
    v.HeartbeatTime = heartbeat_->value();
    v.AckTime = ack_->value();
    v.InhibitTime = inhibit_->value();
    v.SharedInputs = sharedInputs_;
    v.SlaveMode = slaveMode_;
    return v;
}

void TIOConfigForm::SetSharedInputs(bool on)
{
    sharedInputs_ = on;
    if (on) {
        TIoConfigValues v = Values();
        // Qualified to reach the free function of the same name instead of this member. Only the
        // two Tx sizes are copied back to the boxes; turning shared inputs off re-enables the
        // boxes but keeps their zero values.
        corvix::SetSharedInputs(v);
        // Zeroing a size the user sees counts as a change of the node's I/O.
        pollTx_->setValue(v.PollTxSize);
        cosTx_->setValue(v.CosTxSize);
    }
    updateEnabled();
}

int TIOConfigForm::Apply(TDeviceNetDevice& node)
{
    // changed_ is passed on, so the entry is started afresh only when the user changed a choice or
    // a size.
    return ApplyIoConfig(Values(), changed_, cfg_, node);
}

void TIOConfigForm::accept()
{
    // The entry is written before the question, so it stays written when the user chooses to stay;
    // reject undoes this.
    Apply(node_);
    updateTimingMarks();
    const TIoConfigValues v = Values();
    // In slave mode the timing boxes are hidden: there is nothing the user could change.
    const TIoTimingConflict conflict = slaveMode_ ? TIoTimingConflict::None : IoOkTimingConflict(v);
    if (conflict != TIoTimingConflict::None) {
        // With an inhibit-above-heartbeat conflict, a prompt closed without Yes or No keeps the
        // dialog open at the inhibit box. With the other conflict, the same answer lets the dialog
        // close.
        const PromptButton answer = UserPrompt::current().ask(
            IoOkWarning(v), PromptIcon::Warning, {PromptButton::Yes, PromptButton::No});
        // An inhibit time above the heartbeat is kept only on an explicit "No"; a short
        // heartbeat is changed only on an explicit "Yes".
        QSpinBox* const stayIn = conflict == TIoTimingConflict::InhibitAboveHeartbeat
                                     ? (answer != PromptButton::No ? inhibit_ : nullptr)
                                     : (answer == PromptButton::Yes ? heartbeat_ : nullptr);
        if (stayIn) {
            stayIn->setFocus();
            // Selecting the text lets the user type over the value at once; the return keeps the
            // dialog open.
            stayIn->selectAll();
            return;
        }
    }
    QDialog::accept();
}

void TIOConfigForm::reject()
{
    // OK may have written the entry before the user chose to stay and then cancelled: put back
    // what the dialog found, so Cancel never leaves an entry the user did not confirm.
    cfg_.ScanList.at(entryIndex_ - 1) = savedEntry_;
    // The node's poll sizes and the two configuration flags are restored together with the entry:
    // the same set the constructor saved.
    node_.PollOutputSize = savedPollOutputSize_;
    node_.PollInputSize = savedPollInputSize_;
    cfg_.Saved = savedSaved_;
    cfg_.NotSynchronized = savedNotSynchronized_;
    QDialog::reject();
}

void TIOConfigForm::connectionChoiceClicked()
{
    // Reached only through clicked signals, which the program's own setChecked calls never emit,
    // so no filling_ check is needed.
    changed_ = true;
    updateEnabled();
}

void TIOConfigForm::sizeChanged()
{
    if (!filling_) {
        changed_ = true;
    }
}

void TIOConfigForm::updateEnabled()
{
    const TIoConfigValues v = Values();
    // IoControlsEnabled decides every enabled state from the current values. The group Enable
    // boxes, the keys and Active Node are never disabled here.
    const TIoControlsEnabled e = IoControlsEnabled(v);
    setEnabledWithLabel(strobeSizeLabel_, strobeSize_, e.StrobeSize);
    strobeBit_->setEnabled(e.StrobeBit);
    pollRate_->setEnabled(e.PollRate);
    setEnabledWithLabel(pollRxLabel_, pollRx_, e.PollRxSize);
    setEnabledWithLabel(pollTxLabel_, pollTx_, e.PollTxSize);
    changeOfState_->setEnabled(e.CosChoice);
    cyclic_->setEnabled(e.CosChoice);
    setEnabledWithLabel(cosRxLabel_, cosRx_, e.CosRxSize);
    setEnabledWithLabel(cosTxLabel_, cosTx_, e.CosTxSize);
    setEnabledWithLabel(heartbeatLabel_, heartbeat_, e.HeartbeatTime);
    setEnabledWithLabel(ackLabel_, ack_, e.AckTime);
    setEnabledWithLabel(inhibitLabel_, inhibit_, e.InhibitTime);
    // The heartbeat caption depends on the values, so it is recomputed with the enabled states.
    heartbeatLabel_->setText(HeartbeatCaption(v));
}

void TIOConfigForm::updateTimingMarks()
{
    // Runs after any timing value changes, after loading, and again on OK before the conflict
    // check.
    const TIoTimingMarks marks = IoTimingMarks(Values());
    setMarked(heartbeat_, marks.HeartbeatTime);
    setMarked(ack_, marks.AckTime);
    setMarked(inhibit_, marks.InhibitTime);
}

}  // namespace corvix
