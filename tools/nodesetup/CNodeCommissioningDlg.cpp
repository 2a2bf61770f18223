/*
 * Runs the commissioning window: its widgets, their wiring to a NodeCommissioning state object,
 * and the traffic with the driver. Each request goes out through the driver's NetWorkRequest with
 * ReplyEntry as callback. It is then tracked in pending_ under its tag with a one-shot timer, and
 * whichever of reply or timer comes first erases the entry, so the later one is dropped. Replies
 * find the window through the file-wide openWindow pointer, which OnInitDialog sets and the
 * destructor clears. State flows into the controls through ShowFields, and user edits flow back
 * through NewAddressChanged, DataRateSelected and TakeControls.
 */
#include "nodesetup/CNodeCommissioningDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace corvix::nodesetup {

namespace {

// The window replies go to; set while it is open.
CNodeCommissioningDlg* openWindow = nullptr;

// The spin box accepts MAC IDs from 0 up to this value.
constexpr int MaxMacId = 63;
constexpr int MessageLines = 6;

// Puts the field at the left and its Apply button at the right, with stretch between; the group
// box the caller sets it on takes ownership of the returned layout.
QHBoxLayout* FieldWithApply(QWidget* field, QPushButton* apply)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addStretch();
    row->addWidget(apply);
    return row;
}

}  // namespace

CNodeCommissioningDlg::CNodeCommissioningDlg(CorvixDriverHandle driverHandle,
                                             CorvixNetWorkRequestFn netWorkRequest,
                                             std::uint8_t macId, QWidget* parent,
                                             int replyTimeLimitMs)
    : QDialog(parent),
      driverHandle_(driverHandle),
      netWorkRequest_(netWorkRequest),
      replyTimeLimitMs_(replyTimeLimitMs),
      state_(macId),
      currentAddress_(new QLabel),
      currentDataRate_(new QLabel),
      newAddress_(new QSpinBox),
      addressApply_(new QPushButton(QStringLiteral("Apply"))),
      newDataRate_(new QComboBox),
      dataRateApply_(new QPushButton(QStringLiteral("Apply"))),
      messages_(new QLabel)
{
    setWindowTitle(QStringLiteral("Node Commissioning"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // These object names let code outside the class, such as the tests, find each control with
    // findChild.
    currentAddress_->setObjectName(QStringLiteral("CurrentAddress"));
    currentDataRate_->setObjectName(QStringLiteral("CurrentDataRate"));
    newAddress_->setObjectName(QStringLiteral("NewAddress"));
    addressApply_->setObjectName(QStringLiteral("AddressApply"));
    newDataRate_->setObjectName(QStringLiteral("NewDataRate"));
    dataRateApply_->setObjectName(QStringLiteral("DataRateApply"));
    messages_->setObjectName(QStringLiteral("Messages"));

    auto* current = new QGroupBox(QStringLiteral("Current Settings"));
    auto* currentForm = new QFormLayout(current);
    currentForm->addRow(QStringLiteral("Address:"), currentAddress_);
    currentForm->addRow(QStringLiteral("Data Rate:"), currentDataRate_);

    // The spin box is the edit field with its up-down control; it takes MAC IDs only.
    newAddress_->setRange(0, MaxMacId);
    auto* address = new QGroupBox(QStringLiteral("New Address"));
    address->setLayout(FieldWithApply(newAddress_, addressApply_));

    // A list to choose from: a typed rate the node does not know would be sent as 500 kbit/s.
    newDataRate_->addItems({DataRateText(0), DataRateText(1), DataRateText(2)});
    auto* dataRate = new QGroupBox(QStringLiteral("New Data Rate"));
    dataRate->setLayout(FieldWithApply(newDataRate_, dataRateApply_));

    // General status texts run to several lines: room for them, so the window keeps its size.
    messages_->setWordWrap(true);
    messages_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    messages_->setMinimumHeight(messages_->fontMetrics().lineSpacing() * MessageLines);
    messages_->setFrameShape(QFrame::StyledPanel);
    messages_->setFrameShadow(QFrame::Sunken);
    messages_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* close = new QPushButton(QStringLiteral("Close"));
    // Close is the default and the Apply buttons are not auto-default, so pressing Enter closes
    // the window rather than sending a write.
    close->setDefault(true);
    addressApply_->setAutoDefault(false);
    dataRateApply_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(current);
    layout->addWidget(address);
    layout->addWidget(dataRate);
    layout->addWidget(new QLabel(QStringLiteral("Messages:")));
    layout->addWidget(messages_);
    layout->addLayout(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);

    // valueChanged also fires on the program's own changes, which is why ShowFields blocks
    // signals; activated fires only on a user's choice, so the data rate is wired to it.
    connect(newAddress_, &QSpinBox::valueChanged, this, [this] { NewAddressChanged(); });
    connect(newDataRate_, &QComboBox::activated, this, &CNodeCommissioningDlg::DataRateSelected);
    connect(addressApply_, &QPushButton::clicked, this,
            &CNodeCommissioningDlg::AddressApplyClicked);
    connect(dataRateApply_, &QPushButton::clicked, this,
            &CNodeCommissioningDlg::DataRateApplyClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Shows the state's start values; nothing is sent until OnInitDialog.
    ShowFields();
}

CNodeCommissioningDlg::~CNodeCommissioningDlg()
{
    // Clears the shared pointer only if it still names this window, so ReplyEntry drops later
    // replies; the timers in pending_ are destroyed with this object, so no time-out follows.
    if (openWindow == this) openWindow = nullptr;
}

void CNodeCommissioningDlg::OnInitDialog()
{
    // Set before the reads go out, since a driver may call ReplyEntry from inside Send.
    openWindow = this;
    // Starts the rate choice at the first list entry until a read supplies the node's rate.
    state_.NewDataRate = DataRateText(0);
    ShowFields();
    // Each read has its own tag and timer, so their replies may come in either order; the data
    // rate reply is the one that lets the user's edits count.
    Send(Operation::ReadAddress);
    Send(Operation::ReadDataRate);
}

void CORVIX_STDCALL CNodeCommissioningDlg::ReplyEntry(std::uint32_t tag,
                                                      std::uint8_t transferStatus,
                                                      std::uint8_t replyService,
                                                      std::uint32_t replyLength,
                                                      const std::uint8_t* replyData)
{
    // With no window open the reply has nowhere to go.
    if (openWindow == nullptr) return;
    // A null pointer or zero length gives an empty array, which the write handlers take as a
    // success without data.
    const QByteArray bytes = replyData != nullptr && replyLength > 0
                                 ? QByteArray(reinterpret_cast<const char*>(replyData),
                                              static_cast<qsizetype>(replyLength))
                                 : QByteArray();
    openWindow->ReplyArrived(tag, transferStatus, replyService, bytes);
}

void CNodeCommissioningDlg::ReplyArrived(std::uint32_t tag, std::uint8_t transferStatus,
                                         std::uint8_t service, const QByteArray& replyData)
{
    // A reply to a request that already timed out, or that this window never sent, must not
    // pass for the answer to a newer one.
    if (pending_.erase(tag) == 0) return;
    // The erase above has already destroyed this request's timer, so it cannot also report a
    // time-out.
    state_.ReplyArrived(tag, transferStatus, service, replyData);
    ShowFields();
}

void CNodeCommissioningDlg::Send(Operation operation)
{
    if (netWorkRequest_ == nullptr) return;
    const NodeRequest request = state_.Request(operation);
    // One timer per request, owned by pending_; after replyTimeLimitMs_ (8000 ms by default) it
    // reports the tag as unanswered.
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    connect(timer.get(), &QTimer::timeout, this, [this, tag = request.tag] { NoReply(tag); });
    timer->start(replyTimeLimitMs_);
    // Waiting before the call: a driver may answer from inside NetWorkRequest.
    pending_[request.tag] = std::move(timer);
    netWorkRequest_(driverHandle_, request.tag, state_.MacId, request.pathText, request.service,
                    static_cast<std::uint32_t>(request.data.size()),
                    reinterpret_cast<const std::uint8_t*>(request.data.constData()), &ReplyEntry);
    // Disables the Apply button of a write just sent, now that its tag is pending.
    ShowButtons();
}

void CNodeCommissioningDlg::NoReply(std::uint32_t tag)
{
    // Erasing deletes the timer that is calling: let it return first.
    QTimer::singleShot(0, this, [this, tag] {
        // The reply may have arrived between the time-out and this call; then there is nothing to
        // report.
        if (pending_.erase(tag) == 0) return;
        state_.NoReply();
        ShowFields();
    });
}

void CNodeCommissioningDlg::NewAddressChanged()
{
    // The state ignores the value until the data rate read has been answered, so Apply stays
    // disabled until then.
    state_.NewAddressChanged(newAddress_->value());
    ShowButtons();
}

void CNodeCommissioningDlg::DataRateSelected(int index)
{
    // Compares the chosen text with the node's current rate: choosing 250 kbps on a 500 kbps node
    // enables Apply.
    state_.DataRateSelected(newDataRate_->itemText(index));
    ShowButtons();
}

void CNodeCommissioningDlg::AddressApplyClicked()
{
    // On a rejected entry nothing in the state changes and nothing is sent.
    if (!TakeControls()) return;
    // Records the value before Send, because a reply handled inside Send already makes it the
    // current value.
    state_.WriteSent(Operation::WriteAddress);
    Send(Operation::WriteAddress);
    // Shows the cleared message area and the disabled Apply button.
    ShowFields();
}

void CNodeCommissioningDlg::DataRateApplyClicked()
{
    if (!TakeControls()) return;
    state_.WriteSent(Operation::WriteDataRate);
    Send(Operation::WriteDataRate);
    ShowFields();
}

void CNodeCommissioningDlg::ShowFields()
{
    currentAddress_->setText(QString::number(state_.CurrentAddress));
    currentDataRate_->setText(state_.CurrentDataRate);
    {
        // Blocked so that the program's own change does not run NewAddressChanged and re-enable
        // Apply.
        const QSignalBlocker quiet(newAddress_);
        newAddress_->setValue(state_.NewAddress);
    }
    {
        const QSignalBlocker quiet(newDataRate_);
        const int index = newDataRate_->findText(state_.NewDataRate);
        // A text that is not in the list leaves the current choice as it is.
        if (index >= 0) newDataRate_->setCurrentIndex(index);
    }
    messages_->setText(state_.Messages);
    ShowButtons();
}

void CNodeCommissioningDlg::ShowButtons()
{
    // A write still on its way cannot be sent a second time.
    addressApply_->setEnabled(state_.AddressApplyEnabled &&
                              !Waiting(state_.Tag(Operation::WriteAddress)));
    dataRateApply_->setEnabled(state_.DataRateApplyEnabled &&
                               !Waiting(state_.Tag(Operation::WriteDataRate)));
}

bool CNodeCommissioningDlg::TakeControls()
{
    // Applies the same 0 to 63 rule to the spin box text that the state uses.
    const AddressEntry entry = CheckAddressEntry(newAddress_->cleanText());
    if (!entry.value) {
        QMessageBox::warning(this, windowTitle(), entry.prompt);
        newAddress_->setFocus();
        return false;
    }
    state_.NewAddress = *entry.value;
    // The combo's current text is what a data rate write sends.
    state_.NewDataRate = newDataRate_->currentText();
    return true;
}

}  // namespace corvix::nodesetup
