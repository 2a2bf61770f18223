/*
 * Builds the class/instance editor. A left column holds service, class, instance, attribute and
 * the Send button; a right column holds the bytes to send above the received bytes. The simple
 * form picks the service with Get/Set radios and the class from a named list, and each writes its
 * hexadecimal text into the full form's number fields; the full form shows those fields instead.
 * Button1Click gathers every field into a ClassInstanceFields value for TClassInstanceSender,
 * whose replyShown signal fills the received box. Activate has to run whenever the page is shown,
 * since it alone enables sending while the network is online.
 */
#include "device/ui/ClassInstanceEditorForm.h"

#include "device/ClassInstanceFields.h"
#include "device/ClassInstanceSender.h"
#include "device/ui/ClassInstanceDataEdit.h"
#include "device/ui/ClassInstanceNumberEdit.h"
#include "network/DeviceNetWork.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvix {

namespace {

// The codes the Get and Set attribute radios write into ServiceEdit.
const QString GetAttributeService = QStringLiteral("0x0e");
const QString SetAttributeService = QStringLiteral("0x10");

// Sets the object name and returns the widget with its own type, so it can be created and named in
// one expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A group box whose edit fills it.
QGroupBox* GroupAround(const QString& title, QWidget* edit, const char* name)
{
    auto* group = Named(new QGroupBox(title), name);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(edit);
    return group;
}

}  // namespace

// The sender uses the network's request channel and is parented to the form, so it is destroyed
// with the form.
TClassInstanceeditorForm::TClassInstanceeditorForm(TDeviceNetWork* network,
                                                   TDeviceNetDevice* device, QWidget* parent)
    : QWidget(parent),
      network_(network),
      sender_(new TClassInstanceSender(&network->Channel(), device, this))
{
    setWindowTitle(Caption());
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(createRequestPanel());
    layout->addWidget(createDataPanel(), 1);

    // The radios and the combo only write into the full form's fields. What is sent is always read
    // from those fields in fields(), so both forms send the same way.
    connect(c_.GetRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) c_.ServiceEdit->SetText(GetAttributeService);
    });
    connect(c_.SetRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) c_.ServiceEdit->SetText(SetAttributeService);
    });
    // An index below zero means the combo has no current entry; the class field then keeps its
    // text.
    connect(c_.ClassCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) c_.ClassEdit->SetText(ClassTextOfEntry(c_.ClassCombo->itemText(index)));
    });
    // Unchecking Send Attribute only disables the attribute field. The flag itself reaches the
    // sender through fields().
    connect(c_.SendAttribute, &QCheckBox::toggled, c_.AttributeEdit, &QWidget::setEnabled);
    connect(c_.SimpleCheck, &QCheckBox::toggled, this, &TClassInstanceeditorForm::applySimpleForm);
    connect(c_.Button1, &QPushButton::clicked, this, &TClassInstanceeditorForm::Button1Click);
    // Enter in a number field or Ctrl+Enter in the data sends, as the button would.
    for (TClassInstanceNumberEdit* edit :
         {c_.ServiceEdit, c_.ClassEdit, c_.InstanceEdit, c_.AttributeEdit}) {
        connect(edit, &TClassInstanceNumberEdit::returnPressed, c_.Button1, &QPushButton::click);
    }
    connect(c_.RichEdit1, &TClassInstanceDataEdit::sendRequested, c_.Button1, &QPushButton::click);
    connect(sender_, &TClassInstanceSender::replyShown, c_.RichEdit2,
            &QPlainTextEdit::setPlainText);

    // toggled fires only on later changes, so the starting visibility is set here; Activate then
    // sets the button's state.
    applySimpleForm();
    Activate();
}

TClassInstanceeditorForm::~TClassInstanceeditorForm() = default;

QString TClassInstanceeditorForm::Caption()
{
    return QStringLiteral("Class/Instance editor");
}

QWidget* TClassInstanceeditorForm::createRequestPanel()
{
    c_.Label4 = Named(new QLabel(QStringLiteral("Service:")), "Label4");
    c_.GetRadio = Named(new QRadioButton(QStringLiteral("Get attribute")), "GetRadio");
    // Get is checked before any toggled connection exists, so ServiceEdit is built with
    // GetAttributeService to match it.
    c_.GetRadio->setChecked(true);
    c_.SetRadio = Named(new QRadioButton(QStringLiteral("Set attribute ")), "SetRadio");
    c_.ServiceEdit = Named(new TClassInstanceNumberEdit(GetAttributeService), "ServiceEdit");
    c_.Label1 = Named(new QLabel(QStringLiteral("Class:")), "Label1");
    c_.ClassCombo = Named(new QComboBox, "ClassCombo");
    c_.ClassCombo->addItems(ClassInstanceClassEntries());
    // This index is set before the combo is connected, so ClassEdit keeps its own "0x01".
    // Button1Click takes the class from the combo when the simple form sends.
    c_.ClassCombo->setCurrentIndex(0);
    // The panel stays narrow; the open list is as wide as its longest name.
    c_.ClassCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c_.ClassCombo->setMinimumContentsLength(12);
    // The closed box is kept to about 12 characters; its popup list is widened to the widest entry
    // plus a margin.
    c_.ClassCombo->view()->setMinimumWidth(c_.ClassCombo->view()->sizeHintForColumn(0) + 24);
    c_.ClassEdit = Named(new TClassInstanceNumberEdit(QStringLiteral("0x01")), "ClassEdit");
    c_.Label2 = Named(new QLabel(QStringLiteral("Instance:")), "Label2");
    c_.InstanceEdit = Named(new TClassInstanceNumberEdit(QStringLiteral("0x01")), "InstanceEdit");
    c_.Label3 = Named(new QLabel(QStringLiteral("Attribute:")), "Label3");
    c_.AttributeEdit = Named(new TClassInstanceNumberEdit(QStringLiteral("0x01")), "AttributeEdit");
    c_.SendAttribute = Named(new QCheckBox(QStringLiteral("Send Attribute")), "SendAttribute");
    c_.SendAttribute->setChecked(true);
    c_.SimpleCheck = Named(new QCheckBox(QStringLiteral("Simple")), "SimpleCheck");
    c_.SimpleCheck->setChecked(true);
    c_.Button1 = Named(new QPushButton(QStringLiteral("Send Request")), "Button1");

    // One width for the fields of both forms, so the data boxes stay put when the user
    // switches between them.
    QWidget* const fieldsOfBothForms[] = {c_.ClassCombo,   c_.GetRadio,  c_.SetRadio,
                                          c_.ServiceEdit,  c_.ClassEdit, c_.InstanceEdit,
                                          c_.AttributeEdit};
    // Takes the widest size hint among the fields of both forms: hints of 90, 110 and 120 make
    // every one of them at least 120 wide.
    int fieldWidth = 0;
    for (QWidget* field : fieldsOfBothForms) {
        fieldWidth = std::max(fieldWidth, field->sizeHint().width());
    }
    for (QWidget* field : fieldsOfBothForms) {
        field->setMinimumWidth(fieldWidth);
    }

    auto* service = new QVBoxLayout;
    service->addWidget(c_.GetRadio);
    service->addWidget(c_.SetRadio);
    service->addWidget(c_.ServiceEdit);
    auto* classChoice = new QVBoxLayout;
    classChoice->addWidget(c_.ClassCombo);
    classChoice->addWidget(c_.ClassEdit);

    auto* panel = Named(new QWidget, "LeftPanel");
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(c_.Label4, service);
    form->addRow(c_.Label1, classChoice);
    form->addRow(c_.Label2, c_.InstanceEdit);
    form->addRow(c_.Label3, c_.AttributeEdit);
    // An empty label puts the check boxes in the field column, lined up with the edits.
    form->addRow(QString(), c_.SendAttribute);
    form->addRow(QString(), c_.SimpleCheck);
    form->addRow(c_.Button1);
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(panel);
    // The stretch below keeps the form at the top of the column when the window is taller.
    columnLayout->addStretch(1);
    return column;
}

QWidget* TClassInstanceeditorForm::createDataPanel()
{
    // A fixed-width font keeps the hexadecimal bytes lined up in columns.
    const QFont bytesFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    c_.RichEdit1 = Named(new TClassInstanceDataEdit, "RichEdit1");
    c_.RichEdit1->setFont(bytesFont);
    c_.RichEdit2 = Named(new QPlainTextEdit, "RichEdit2");
    c_.RichEdit2->setReadOnly(true);
    c_.RichEdit2->setFont(bytesFont);
    c_.DataGroup = GroupAround(QStringLiteral("Data to send"), c_.RichEdit1, "DataGroup");
    c_.ReceivedGroup = GroupAround(QStringLiteral("Received data"), c_.RichEdit2, "ReceivedGroup");

    // Equal stretch and no height of their own: each box keeps half of the panel.
    auto* panel = Named(new QWidget, "RightPanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QGroupBox* group : {c_.DataGroup, c_.ReceivedGroup}) {
        // An Ignored vertical policy keeps the text's own height out of the layout, so the equal
        // stretch splits the panel in half.
        group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        layout->addWidget(group, 1);
    }
    return panel;
}

// Each of these widgets belongs to exactly one form. Instance, Attribute, Send Attribute and the
// button are in neither list and stay visible in both forms.
void TClassInstanceeditorForm::applySimpleForm()
{
    const bool simple = c_.SimpleCheck->isChecked();
    QWidget* const simpleOnly[] = {c_.ClassCombo, c_.GetRadio, c_.SetRadio};
    QWidget* const fullOnly[] = {c_.ClassEdit, c_.ServiceEdit};
    for (QWidget* widget : simpleOnly) {
        widget->setVisible(simple);
    }
    for (QWidget* widget : fullOnly) {
        widget->setVisible(!simple);
    }
}

void TClassInstanceeditorForm::Activate()
{
    applySimpleForm();
    // The button is enabled only with a network that is online. A form built while offline stays
    // disabled until Activate runs again.
    c_.Button1->setEnabled(network_ && network_->IsOnline());
}

// The order follows ClassInstanceFields: service, class, instance, attribute, the Send Attribute
// flag, then the data text.
ClassInstanceFields TClassInstanceeditorForm::fields() const
{
    return {c_.ServiceEdit->text(),   c_.ClassEdit->text(),          c_.InstanceEdit->text(),
            c_.AttributeEdit->text(), c_.SendAttribute->isChecked(), c_.RichEdit1->toPlainText()};
}

void TClassInstanceeditorForm::Button1Click()
{
    // The received box is cleared first, so an earlier answer is not left on show while this
    // request is under way.
    c_.RichEdit2->clear();
    // The simple form sends the class chosen by name, whatever the full form's field holds.
    if (c_.SimpleCheck->isChecked() && c_.ClassCombo->currentIndex() >= 0) {
        c_.ClassEdit->SetText(ClassTextOfEntry(c_.ClassCombo->currentText()));
    }
    // The last step: the form may be gone once the driver has sent.
    sender_->Send(fields());
}

}  // namespace corvix
