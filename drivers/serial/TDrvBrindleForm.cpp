/*
 * Builds the "RS232 Interface" dialog, fills it from the system's serial ports and the host's
 * stored integers, and hands the choice back as LineSettings. The constructor lays out the widgets
 * and then calls FormCreate to fill the lists and restore the stored indexes. Preselect may then
 * replace that choice with a running network's settings. Button1Click writes the three current
 * indexes back through the host and accepts, after which chosen reads the boxes.
 */
#include "TDrvBrindleForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>

namespace corvix::serial {

namespace {

// Host setting keys, each stored with the index of one box. For the port this is its position in
// the list, not its name.
const char* const LastPortName = "SerialCOMDriverLastCOMPort";
const char* const LastRateName = "SerialCOMDriverLastBaudRate";
const char* const LastMacName = "SerialCOMDriverLastMacID";

}  // namespace

TDrvBrindleForm::TDrvBrindleForm(const HostSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setWindowTitle(QStringLiteral("RS232 Interface"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QGridLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Room for a device path such as /dev/ttyUSB0 or a pseudo-terminal, not only "ttyS0"; a
    // longer one scrolls in the box instead of stretching the window across the screen.
    ComboBox1->setMinimumContentsLength(24);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    layout->addWidget(new QLabel(QStringLiteral("COM-port:"), this), 0, 0);
    layout->addWidget(ComboBox1, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("DeviceNet Baudrate:"), this), 1, 0);
    layout->addWidget(ComboBox2, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("DeviceNet MAC ID:"), this), 2, 0);
    layout->addWidget(ComboBox3, 2, 1);
    auto* button1 = new QPushButton(QStringLiteral("Go Online"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    button1->setDefault(true);
    auto* button2 = new QPushButton(QStringLiteral("Cancel"), this);
    button2->setObjectName(QStringLiteral("Button2"));
    layout->addWidget(button1, 3, 0);
    layout->addWidget(button2, 3, 1);
    connect(button1, &QPushButton::clicked, this, &TDrvBrindleForm::Button1Click);
    connect(button2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TDrvBrindleForm::FormCreate()
{
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        ComboBox1->addItem(port.portName());
    ComboBox2->addItems({QStringLiteral("125 k"), QStringLiteral("250 k"), QStringLiteral("500 k"),
                         QStringLiteral("1Mbit")});
    // Item i of ComboBox3 reads i, so the box index is the MAC ID itself; chosen and Preselect
    // rely on this.
    for (int mac = 0; mac < CORVIX_MAC_ID_COUNT; ++mac) ComboBox3->addItem(QString::number(mac));
    int portIndex = 0;
    int rateIndex = 2;
    int macId = 63;
    if (settings_.readInteger != nullptr) {
        portIndex = settings_.readInteger(LastPortName, 0);
        rateIndex = settings_.readInteger(LastRateName, 2);
        macId = settings_.readInteger(LastMacName, 63);
    }
    // A stored index from another machine may point past this machine's lists.
    if (portIndex >= 0 && portIndex < ComboBox1->count()) ComboBox1->setCurrentIndex(portIndex);
    // Index 2 is the third entry, "500 k". For example, a stored rate index of 7 falls outside the
    // four entries, so 2 is selected instead. An out-of-range port index leaves ComboBox1 on its
    // own current item.
    ComboBox2->setCurrentIndex(rateIndex >= 0 && rateIndex < ComboBox2->count() ? rateIndex : 2);
    ComboBox3->setCurrentIndex(macId >= 0 && macId < CORVIX_MAC_ID_COUNT ? macId : 63);
}

void TDrvBrindleForm::Preselect(const LineSettings& current)
{
    // current.port may be a typed device path. For example, "/dev/pts/3" is not among the listed
    // ports, so it is appended and selected at index count - 1.
    int portIndex = ComboBox1->findText(current.port);
    if (portIndex < 0) {
        ComboBox1->addItem(current.port);
        portIndex = ComboBox1->count() - 1;
    }
    ComboBox1->setCurrentIndex(portIndex);
    ComboBox2->setCurrentIndex(current.rateIndex);
    ComboBox3->setCurrentIndex(current.macId);
}

void TDrvBrindleForm::Button1Click()
{
    if (settings_.writeInteger != nullptr) {
        // Indexes are stored rather than texts, so the port restored next time is whatever entry
        // sits at that position in the next session's list.
        settings_.writeInteger(LastPortName, ComboBox1->currentIndex());
        settings_.writeInteger(LastRateName, ComboBox2->currentIndex());
        settings_.writeInteger(LastMacName, ComboBox3->currentIndex());
    }
    accept();
}

LineSettings TDrvBrindleForm::chosen() const
{
    // The brace order follows LineSettings (port, macId, rateIndex), so ComboBox3 comes before
    // ComboBox2. The port is the box text, so a typed path passes through unchanged.
    return {ComboBox1->currentText(), ComboBox3->currentIndex(), ComboBox2->currentIndex()};
}

}  // namespace corvix::serial
