/*
 * A dialog that finds EtherNet/IP bridges and lets the user pick a DeviceNet port reached through
 * one. A UDP socket sends ListIdentity to each target at once and every five seconds after; each
 * reply becomes a top-level tree entry whose port entries come from the bridge's installed EDS
 * file. Selecting or expanding a bridge starts a BackplaneBrowse for each of its backplane ports,
 * and the modules found are added below that port with their own EDS ports. Selecting a DeviceNet
 * port stores the route, bridge address and TCP port in the settings, and OK adds the typed
 * message time-out. done() stops discovery and ends the browses before the tree entries they point
 * at are deleted.
 */
#include "gateway/CNwScanDlg.h"

#include "gateway/BackplaneBrowse.h"
#include "gateway/EnipCodec.h"
#include "gateway/TransactionTable.h"
#include "platform/Windows1252Text.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTreeWidget>

namespace corvix::gateway {

namespace {

// Period of the repeated ListIdentity send, and the message time-out the field starts with.
constexpr int ResendMs = 5000;
constexpr int DefaultTimeoutMs = 7000;
// Item data roles, all kept on column 0: kind of entry, the port or slot number used in the route,
// port type, the port's object path, whether its modules were read, and for bridge entries the
// IPv4 address and TCP port.
enum Role {
    KindRole = Qt::UserRole,
    NumberRole,
    TypeRole,
    PathRole,
    BrowsedRole,
    AddressRole,
    TcpPortRole
};
enum Kind { ModuleEntry = 0, PortEntry = 1, BridgeEntry = 2 };

std::optional<std::pair<QHostAddress, quint16>> ParseTarget(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    bool isIpv4 = false;
    const QHostAddress address(parts.first());
    address.toIPv4Address(&isIpv4);
    // With no colon the port counts as valid and stays EnipPort; with one colon portOk is
    // overwritten by the number's conversion.
    bool portOk = parts.size() == 1;
    const uint port = parts.size() == 2 ? parts[1].toUInt(&portOk) : EnipPort;
    if (!isIpv4 || !portOk || parts.size() > 2 || port == 0 || port > 0xFFFF) return std::nullopt;
    return std::pair(address, quint16(port));
}

}  // namespace

std::pair<QHostAddress, quint16> CNwScanDlg::DiscoveryTarget()
{
    // An unset or malformed variable falls back to the broadcast address.
    const auto configured = ParseTarget(qEnvironmentVariable("CORVIX_GATEWAY_DISCOVERY"));
    return configured.value_or(std::pair(QHostAddress(QHostAddress::Broadcast), EnipPort));
}

CNwScanDlg::CNwScanDlg(QWidget* parent)
    : QDialog(parent),
      tree_(new QTreeWidget),
      ok_(new QPushButton(QStringLiteral("OK"))),
      timeout_(new QLineEdit),
      timeoutHint_(new QLabel),
      address_(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Browse for network"));
    tree_->setObjectName(QStringLiteral("4001"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    // Room for an address with a bridge's full product name, and a module's port below it.
    tree_->setMinimumWidth(tree_->fontMetrics().horizontalAdvance(
                               QStringLiteral("255.255.255.255 Simulated DeviceNet bridge")) +
                           60);
    ok_->setDefault(true);
    ok_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    timeout_->setObjectName(QStringLiteral("4002"));
    // The validator still lets the field go empty while typing, so typedTimeout checks the text
    // again.
    timeout_->setValidator(new QIntValidator(1, 3600000, timeout_));
    timeout_->setText(QString::number(DefaultTimeoutMs));
    timeoutHint_->setObjectName(QStringLiteral("timeoutHint"));
    timeoutHint_->setWordWrap(true);
    address_->setObjectName(QStringLiteral("bridgeAddress"));
    address_->setPlaceholderText(QStringLiteral("IP address"));
    auto* add = new QPushButton(QStringLiteral("Add bridge"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(tree_, 0, 0, 7, 1);
    layout->addWidget(ok_, 0, 1, 1, 2);
    layout->addWidget(cancel, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Msg Timeout:")), 2, 1, 1, 2);
    layout->addWidget(timeout_, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("ms")), 3, 2);
    layout->addWidget(address_, 4, 1, 1, 2);
    layout->addWidget(add, 5, 1, 1, 2);
    layout->setRowStretch(6, 1);
    layout->addWidget(timeoutHint_, 7, 0, 1, 3);

    connect(ok_, &QPushButton::clicked, this, &CNwScanDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CNwScanDlg::reject);
    connect(add, &QPushButton::clicked, this, &CNwScanDlg::addBridgeByAddress);
    connect(timeout_, &QLineEdit::textChanged, this, &CNwScanDlg::timeoutChanged);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { selectionChanged(item); });
    connect(tree_, &QTreeWidget::itemExpanded, this, &CNwScanDlg::selectionChanged);
    connect(&udp_, &QUdpSocket::readyRead, this, &CNwScanDlg::readDatagrams);
    connect(&resend_, &QTimer::timeout, this, &CNwScanDlg::sendDiscovery);

    udp_.setProxy(QNetworkProxy::NoProxy);  // discovery asks the local segment only
    // Port 0 lets the system choose the local port; replies arrive there and trigger
    // readDatagrams.
    if (!udp_.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        // Discovery ends; the dialog stays usable for Cancel.
        QTimer::singleShot(0, this, [this] { error(QStringLiteral("Bind Error")); });
        return;
    }
    targets_.append(DiscoveryTarget());
    // The first send waits for the event loop; the timer repeats it every ResendMs.
    QTimer::singleShot(0, this, &CNwScanDlg::sendDiscovery);
    resend_.start(ResendMs);
}

void CNwScanDlg::error(const QString& text)
{
    // Clearing the flag stops sendDiscovery and addBridgeByAddress; replies still arriving are
    // read and shown.
    discovering_ = false;
    resend_.stop();
    QMessageBox::critical(this, QStringLiteral("Error"), text);
}

void CNwScanDlg::sendDiscovery()
{
    for (const auto& [address, port] : std::as_const(targets_)) {
        // Tested per target because a failed send calls error(), which clears the flag, so one
        // failure ends the remaining sends.
        if (!discovering_) return;
        if (udp_.writeDatagram(ListIdentityPacket(), address, port) < 0)
            error(QStringLiteral("Sendto Error - Error code:%1").arg(int(udp_.error())));
    }
}

void CNwScanDlg::addBridgeByAddress()
{
    const auto target = ParseTarget(address_->text());
    // Unparsable text does nothing, and typed targets are ignored once discovery has ended.
    if (!target || !discovering_) return;
    // Kept in targets_ so each periodic round asks it again; a target already listed is not added
    // twice.
    if (!targets_.contains(*target)) targets_.append(*target);
    if (udp_.writeDatagram(ListIdentityPacket(), target->first, target->second) < 0)
        error(QStringLiteral("Sendto Error - Error code:%1").arg(int(udp_.error())));
}

void CNwScanDlg::readDatagrams()
{
    while (udp_.hasPendingDatagrams()) {
        // At most 200 bytes are taken from each datagram; every pending datagram is consumed,
        // parsable or not, so the loop ends.
        const QNetworkDatagram datagram = udp_.receiveDatagram(200);
        if (const auto identity = ParseListIdentity(datagram.data()))
            addBridge(*identity, quint16(datagram.senderPort()));
    }
}

void CNwScanDlg::addBridge(const BridgeIdentity& identity, quint16 tcpPort)
{
    // Bridges are keyed by the address inside the reply, so the answers to each repeated round add
    // nothing and the first reply's port stays.
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (tree_->topLevelItem(i)->data(0, AddressRole).toUInt() == identity.ipAddress) return;
    const QString address = QHostAddress(identity.ipAddress).toString();
    const QString name = platform::TextFromWindows1252(identity.productName);
    auto* root = new QTreeWidgetItem;
    root->setData(0, KindRole, BridgeEntry);
    root->setData(0, AddressRole, identity.ipAddress);
    root->setData(0, TcpPortRole, tcpPort);
    const auto eds = ReadBridgeEds(BridgeEdsFolder(), identity.edsFileName());
    // Without an EDS file the bridge still appears but has no port entries, so no DeviceNet port
    // can be chosen through it.
    if (!eds) {
        root->setText(0, QStringLiteral("%1 No EDS-file registered for\"%2\"").arg(address, name));
        tree_->addTopLevelItem(root);
        return;
    }
    root->setText(0, address + QLatin1Char(' ') + name);
    tree_->addTopLevelItem(root);
    // A file found by name whose own identity numbers differ keeps the entry but adds no ports.
    if (!eds->matches(identity.vendorId, identity.deviceType, identity.productCode,
                      identity.majorRevision))
        return;
    addPorts(root, eds->ports, -1);
    // Making it current runs selectionChanged, which starts reading its backplane ports; the entry
    // stays collapsed.
    tree_->setCurrentItem(root);
    root->setExpanded(false);
}

void CNwScanDlg::selectionChanged(QTreeWidgetItem* item)
{
    if (item == nullptr) return;
    // A bridge entry cannot be chosen itself; selecting it only starts reading its modules.
    if (item->parent() == nullptr) {
        ok_->setEnabled(false);
        browsePorts(item);
        return;
    }
    // Only a port entry whose EDS type is exactly "DeviceNet" enables OK; other entries disable it
    // but leave the last stored settings as they were.
    const bool deviceNetPort = item->data(0, KindRole).toInt() == PortEntry &&
                               item->data(0, TypeRole).toByteArray() == "DeviceNet";
    ok_->setEnabled(deviceNetPort);
    if (!deviceNetPort) return;
    // [port, MAC ID placeholder], preceded by the port or slot numbers on the way up.
    QByteArray route;
    route.append(char(item->data(0, NumberRole).toInt()));
    route.append('\0');
    QTreeWidgetItem* root = item;
    // Each ancestor below the bridge entry puts its number in front; the bridge entry adds none.
    // DeviceNet port 2 on the module in slot 3 behind bridge port 1 gives [2, 0], then [3, 2, 0],
    // then [1, 3, 2, 0].
    for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) {
        root = up;
        if (up->parent() != nullptr) route.prepend(char(up->data(0, NumberRole).toInt()));
    }
    settings_.route = route;
    // Address and TCP port come from the top-level entry the loop ended on.
    settings_.bridge = QHostAddress(root->data(0, AddressRole).toUInt());
    settings_.tcpPort = quint16(root->data(0, TcpPortRole).toUInt());
}

void CNwScanDlg::addPorts(QTreeWidgetItem* parent, const QList<BridgePortRecord>& ports,
                          int skippedNumber)
{
    for (const BridgePortRecord& port : ports) {
        // A bridge's own ports pass -1 so only TCP ports are dropped; a module passes the bridge
        // port number it was found through.
        if (port.type.startsWith("TCP") || port.number == skippedNumber) continue;
        auto* item = new QTreeWidgetItem(parent);
        // Shown as "number, name, type", e.g. "2, DeviceNet, DeviceNet", with the EDS texts
        // decoded as Windows-1252.
        item->setText(0, QStringLiteral("%1, %2, %3")
                             .arg(port.number)
                             .arg(platform::TextFromWindows1252(port.name),
                                  platform::TextFromWindows1252(port.type)));
        item->setData(0, KindRole, PortEntry);
        item->setData(0, NumberRole, port.number);
        item->setData(0, TypeRole, port.type);
        item->setData(0, PathRole, port.objectPath);
        // Marked unread so the first selection of the bridge reads its modules.
        item->setData(0, BrowsedRole, false);
    }
}

void CNwScanDlg::browsePorts(QTreeWidgetItem* root)
{
    const QHostAddress bridge(root->data(0, AddressRole).toUInt());
    const auto tcpPort = quint16(root->data(0, TcpPortRole).toUInt());
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* port = root->child(i);
        // All ports of a bridge are marked in one pass, so a marked first port means this bridge
        // was already read and selecting it again starts no new reads.
        if (port->data(0, BrowsedRole).toBool()) break;
        port->setData(0, BrowsedRole, true);
        // Module entries from an earlier read are deleted before a new read fills the port.
        qDeleteAll(port->takeChildren());
        const QByteArray path = port->data(0, PathRole).toByteArray();
        // Only ports whose path has 0x66 at byte 1, the test isBackplane makes, are read; other
        // ports are just marked.
        if (path.size() != 4 || std::uint8_t(path[1]) != 0x66) continue;
        const int portNumber = port->data(0, NumberRole).toInt();
        // Parented to the dialog and listed in browses_ so done() can delete it while the captured
        // port entry still exists; each module it reports is added under that port.
        browses_.append(new BackplaneBrowse(
            bridge, tcpPort, path,
            [this, port, portNumber](const SlotModule& module) {
                addModule(port, portNumber, module);
            },
            this));
    }
}

void CNwScanDlg::addModule(QTreeWidgetItem* port, int portNumber, const SlotModule& module)
{
    auto* item = new QTreeWidgetItem(port);
    item->setData(0, KindRole, ModuleEntry);
    // The slot number is what selectionChanged puts into the route for this module.
    item->setData(0, NumberRole, module.slot);
    const QString name = platform::TextFromWindows1252(module.productName);
    const auto eds = ReadBridgeEds(
        BridgeEdsFolder(),
        EdsFileName(module.vendorId, module.deviceType, module.productCode, module.majorRevision));
    if (!eds) {
        item->setText(
            0, QStringLiteral("%1 No EDS-file registered for\"%2\"").arg(module.slot).arg(name));
        return;
    }
    item->setText(0, QStringLiteral("%1 %2").arg(module.slot).arg(name));
    // The module's port numbered like the bridge port it was reached through is left out, as is
    // any TCP port.
    if (eds->matches(module.vendorId, module.deviceType, module.productCode, module.majorRevision))
        addPorts(item, eds->ports, portNumber);
}

std::optional<int> CNwScanDlg::typedTimeout() const
{
    bool ok = false;
    const int timeout = timeout_->text().toInt(&ok);
    // Empty text, non-numbers and values of 0 or less give nothing.
    if (!ok || timeout <= 0) return std::nullopt;
    return timeout;
}

void CNwScanDlg::timeoutChanged()
{
    const std::optional<int> timeout = typedTimeout();
    if (!timeout) {
        timeoutHint_->setText(
            QStringLiteral("Msg Timeout: type a whole number of milliseconds, 1 or more."));
        return;
    }
    // The bridge is granted more time per request than a short time-out allows; requests wait
    // for its answer all the same, so say how long.
    const int waitMs = TransactionTable::RequestWaitMs(*timeout);
    // Empty when the typed time-out is at least the wait; otherwise names GrantedRouteMs and the
    // wait.
    timeoutHint_->setText(
        *timeout < waitMs
            ? QStringLiteral("The bridge may take up to %1 ms; requests wait at least %2 ms.")
                  .arg(GrantedRouteMs)
                  .arg(waitMs)
            : QString());
}

void CNwScanDlg::accept()
{
    const std::optional<int> timeout = typedTimeout();
    if (!timeout) {
        // The hint already says what is wrong; the dialog stays open on the field.
        timeout_->setFocus();
        timeout_->selectAll();
        return;
    }
    // Only the time-out is set here; bridge, TCP port and route were stored by selectionChanged,
    // and OK is enabled only while a DeviceNet port is selected.
    settings_.timeoutMs = *timeout;
    QDialog::accept();
}

void CNwScanDlg::done(int result)
{
    // Runs for OK and Cancel alike, since QDialog's accept and reject both end in done().
    discovering_ = false;
    resend_.stop();
    // The module reads hold tree entries: they end before the entries go.
    qDeleteAll(browses_);
    browses_.clear();
    tree_->clear();
    QDialog::done(result);
}

}  // namespace corvix::gateway
