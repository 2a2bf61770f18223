/*
 * Compares a network document with another network, node by node, and keeps one row per
 * difference. The document's values are the file values and the other's are the device values.
 * Each row is paired with a take function that copies the other network's value into the document.
 * A take runs only on an open row, and it looks the devices up again by node when it runs, so it
 * returns false instead of acting when the document no longer matches. Rows record the user's
 * choice, and the report text and writable rows are derived from them.
 */
#include "network/NetworkCompare.h"

#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkCopy.h"
#include "network/ScannerCompare.h"

namespace corvix {

namespace {

// Pairs a kind with the text shown to the user and a short lowercase key.
struct KindNames {
    CompareKind kind;
    const char* text;
    const char* key;
};

// NamesOf indexes this array by the kind's integer value, so the entries must stay in the order of
// CompareKind's values; AllCompareKinds lists kinds in this same order.
const KindNames Kinds[] = {
    {CompareKind::MissingDevice, "Missing device", "missing"},
    {CompareKind::ExtraDevice, "Extra device", "extra"},
    {CompareKind::Identity, "Identity", "identity"},
    {CompareKind::Name, "Name", "name"},
    {CompareKind::Parameter, "Parameter", "parameter"},
    {CompareKind::ScanList, "Scan list", "scanlist"},
    {CompareKind::ScannerSetting, "Scanner setting", "scanner"},
    {CompareKind::Mapping, "Mapping", "mapping"},
    {CompareKind::Adr, "ADR", "adr"},
    {CompareKind::QuickConnect, "Quick Connect", "quickconnect"},
};

const KindNames& NamesOf(CompareKind kind)
{
    return Kinds[int(kind)];
}

const QString NotPresent = QStringLiteral("Not present");
const QString DeviceItem = QStringLiteral("Device");

QString IdentityText(const TDeviceNetDevice& device)
{
    return QStringLiteral("%1 (vendor %2, type %3, code %4, revision %5)")
        .arg(device.ProductName)
        .arg(device.VendorCode)
        .arg(device.ProductType)
        .arg(device.ProductCode)
        .arg(device.MajorRevision);
}

QString NameText(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("(no name)") : name;
}

// The parameter's value as the user reads it; the raw value is added where two different raw
// values would read the same (rounding by the display precision).
QString ParameterText(const TDevParameterClass& parameter, const TDevParameterClass& other)
{
    // The raw value is added only when both sides read the same. For example, if both show "1.2 V"
    // the row reads "1.2 V (raw …)" with each side's own raw value.
    const QString text = parameter.DisplayTextWithUnits();
    if (text == other.DisplayTextWithUnits()) {
        return QStringLiteral("%1 (raw %2)").arg(text, parameter.DataType().Value());
    }
    return text;
}

// Puts a device of the other document's identity, name and values at its node.
bool AddCopyOf(TDeviceNetWork& document, const TDeviceNetDevice& source)
{
    // Fails without copying anything when AddDevice gives no device.
    TDeviceNetDevice* added =
        document.AddDevice(source.MacId, source.VendorCode, source.ProductType, source.ProductCode,
                           source.MajorRevision, source.Name);
    if (!added) {
        return false;
    }
    CopyDeviceSettings(source, *added);
    // The copied parameters and scanner settings are marked not saved, like any other value
    // changed in this document.
    for (const auto& parameter : added->Parameters()) {
        parameter->SetSaved(false);
    }
    if (added->ScannerConfig) {
        added->ScannerConfig->Saved = false;
    }
    document.MarkModified();
    return true;
}

// The devices at node in both documents, when both are there with the same identity.
struct DevicePair {
    TDeviceNetDevice* file = nullptr;
    const TDeviceNetDevice* device = nullptr;
    // A pair counts only when both devices exist and still have the same identity. Takes check
    // this when they run because the document may have changed since the rows were built.
    explicit operator bool() const { return file && device && file->SameIdentity(*device); }
};

DevicePair PairAt(const TDeviceNetWork& document, const TDeviceNetWork& other, int node)
{
    return {document.DeviceAt(node), other.DeviceAt(node)};
}

}  // namespace

// Built once from Kinds on first use.
const QList<CompareKind>& AllCompareKinds()
{
    static const QList<CompareKind> kinds = [] {
        QList<CompareKind> all;
        for (const KindNames& k : Kinds) {
            all.append(k.kind);
        }
        return all;
    }();
    return kinds;
}

QString CompareKindText(CompareKind kind)
{
    return QLatin1String(NamesOf(kind).text);
}

QString CompareKindKey(CompareKind kind)
{
    return QLatin1String(NamesOf(kind).key);
}

// Rows of these four kinds concern which devices exist or what they are called; RowsToWrite leaves
// them out.
bool IsWritableKind(CompareKind kind)
{
    switch (kind) {
        case CompareKind::MissingDevice:
        case CompareKind::ExtraDevice:
        case CompareKind::Identity:
        case CompareKind::Name:
            return false;
        default:
            return true;
    }
}

// For node 5 with a Name row, this gives "MAC  5  Name  Name: (no name)  ->  Pump"; the node is
// padded to two characters.
QString CompareRowLine(const TCompareRow& row)
{
    return QStringLiteral("MAC %1  %2  %3: %4  ->  %5")
        .arg(row.Node, 2)
        .arg(CompareKindText(row.Kind), row.Item, row.FileValue, row.DeviceValue);
}

// Prefers the document's device and falls back to the other network's; when neither has one, only
// the node number is shown.
QString CompareNodeTitle(const TNetworkCompare& compare, int node)
{
    const TDeviceNetDevice* device = compare.Document().DeviceAt(node);
    if (!device) {
        device = compare.Other().DeviceAt(node);
    }
    if (!device) {
        return QStringLiteral("Node %1").arg(node);
    }
    if (device->Name.isEmpty()) {
        return QStringLiteral("Node %1: %2").arg(node).arg(device->ProductName);
    }
    return QStringLiteral("Node %1: %2 (%3)").arg(node).arg(device->Name, device->ProductName);
}

// A heading, preceded by a blank line, is written each time the node changes. rows is therefore
// expected in node order, as RowsToWrite gives it, or headings repeat.
QStringList CompareReportLines(const TNetworkCompare& compare, const QList<int>& rows)
{
    QStringList lines = {QStringLiteral("Differences between %1 and %2: %3")
                             .arg(compare.Document().Caption, compare.Other().Caption)
                             .arg(rows.size())};
    int node = -1;
    for (int index : rows) {
        const TCompareRow& row = compare.Rows().at(index);
        if (row.Node != node) {
            node = row.Node;
            lines << QString() << CompareNodeTitle(compare, node);
        }
        lines << QStringLiteral("  ") + CompareRowLine(row);
    }
    return lines;
}

// Comparing happens here, and the rows are fixed from then on; only their choices change. The
// compare owns the other network.
TNetworkCompare::TNetworkCompare(TDeviceNetWork& document, std::unique_ptr<TDeviceNetWork> other)
    : document_(document), other_(std::move(other))
{
    compareDevices();
}

TNetworkCompare::~TNetworkCompare() = default;

// rows_ and takes_ grow together, so a row index is also the index of its take.
void TNetworkCompare::add(TCompareRow row, Take take)
{
    rows_.append(std::move(row));
    takes_.push_back(std::move(take));
}

void TNetworkCompare::compareDevices()
{
    // Nodes are visited in ascending order, so the rows come out sorted by node.
    for (int node = 0; node < TDeviceOwner::MaxDevices; ++node) {
        const TDeviceNetDevice* mine = document_.DeviceAt(node);
        const TDeviceNetDevice* theirs = other_->DeviceAt(node);
        if (!mine && !theirs) {
            continue;
        }
        // Taking the other network's side of a missing device deletes the document's device.
        if (!theirs) {
            add({node, CompareKind::MissingDevice, DeviceItem, IdentityText(*mine), NotPresent},
                [node](TDeviceNetWork& document, const TDeviceNetWork&) {
                    return document.DeleteDevice(node);
                });
            continue;
        }
        // The copy is added only if the node is still empty in the document when the take runs.
        if (!mine) {
            add({node, CompareKind::ExtraDevice, DeviceItem, NotPresent, IdentityText(*theirs)},
                [node](TDeviceNetWork& document, const TDeviceNetWork& other) {
                    const TDeviceNetDevice* source = other.DeviceAt(node);
                    return source && !document.DeviceAt(node) && AddCopyOf(document, *source);
                });
            continue;
        }
        // Different identities are not compared value by value; taking replaces the whole device
        // with a copy.
        if (!mine->SameIdentity(*theirs)) {
            add({node, CompareKind::Identity, DeviceItem, IdentityText(*mine),
                 IdentityText(*theirs)},
                [node](TDeviceNetWork& document, const TDeviceNetWork& other) {
                    const TDeviceNetDevice* source = other.DeviceAt(node);
                    return source && document.DeleteDevice(node) && AddCopyOf(document, *source);
                });
            continue;
        }
        compareDevice(*mine, *theirs);
    }
}

void TNetworkCompare::compareDevice(const TDeviceNetDevice& mine, const TDeviceNetDevice& theirs)
{
    const int node = mine.MacId;
    if (mine.Name != theirs.Name) {
        add({node, CompareKind::Name, QStringLiteral("Name"), NameText(mine.Name),
             NameText(theirs.Name)},
            [node](TDeviceNetWork& document, const TDeviceNetWork& other) {
                const DevicePair pair = PairAt(document, other, node);
                return pair && document.RenameDevice(node, pair.device->Name);
            });
    }
    if (mine.QuickConnectEnabled != theirs.QuickConnectEnabled) {
        add({node, CompareKind::QuickConnect, QStringLiteral("Quick Connect enabled"),
             mine.QuickConnectEnabled ? QStringLiteral("Yes") : QStringLiteral("No"),
             theirs.QuickConnectEnabled ? QStringLiteral("Yes") : QStringLiteral("No")},
            [node](TDeviceNetWork& document, const TDeviceNetWork& other) {
                const DevicePair pair = PairAt(document, other, node);
                if (!pair) {
                    return false;
                }
                pair.file->QuickConnectEnabled = pair.device->QuickConnectEnabled;
                document.MarkModified();
                return true;
            });
    }
    compareParameters(mine, theirs);
    // Scanner settings are compared only when both devices have a scanner configuration; when only
    // one side has one, no row is added.
    if (mine.ScannerConfig && theirs.ScannerConfig) {
        CompareScannerConfigs(
            *mine.ScannerConfig, *theirs.ScannerConfig,
            [this, node](CompareKind kind, const QString& item, const QString& fileValue,
                         const QString& deviceValue, ScannerTake take) {
                add({node, kind, item, fileValue, deviceValue},
                    [node, take = std::move(take)](TDeviceNetWork& document,
                                                   const TDeviceNetWork& other) {
                        const DevicePair pair = PairAt(document, other, node);
                        if (!pair || !pair.file->ScannerConfig || !pair.device->ScannerConfig) {
                            return false;
                        }
                        take(*pair.file->ScannerConfig, *pair.device->ScannerConfig);
                        pair.file->ScannerConfig->Saved = false;
                        // Marks the configuration as differing from what is on the device as well
                        // as unsaved.
                        pair.file->ScannerConfig->NotSynchronized = true;
                        document.MarkModified();
                        return true;
                    });
            });
    }
}

void TNetworkCompare::compareParameters(const TDeviceNetDevice& mine,
                                        const TDeviceNetDevice& theirs)
{
    const int node = mine.MacId;
    const auto& a = mine.Parameters();
    const auto& b = theirs.Parameters();
    // This row's take always returns false, so TakeDeviceValue refuses it and the row stays open.
    if (a.size() != b.size()) {
        // The same identity with other parameter lists: the two libraries hold different EDS
        // files for it, and values cannot be matched one by one.
        add({node, CompareKind::Parameter, QStringLiteral("Parameter list"),
             QStringLiteral("%1 parameters").arg(a.size()),
             QStringLiteral("%1 parameters").arg(b.size())},
            [](TDeviceNetWork&, const TDeviceNetWork&) { return false; });
        return;
    }
    // Parameters are matched by position and compared by raw value.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i]->DataType().Value() == b[i]->DataType().Value()) {
            continue;
        }
        TCompareRow row{node, CompareKind::Parameter, a[i]->DisplayName(),
                        ParameterText(*a[i], *b[i]), ParameterText(*b[i], *a[i])};
        row.ParameterNumber = a[i]->Number();
        add(std::move(row), [node, i](TDeviceNetWork& document, const TDeviceNetWork& other) {
            const DevicePair pair = PairAt(document, other, node);
            // The sizes are checked again because index i is valid only while both lists still
            // have equal length.
            if (!pair || pair.file->Parameters().size() != pair.device->Parameters().size()) {
                return false;
            }
            TDevParameterClass& target = *pair.file->Parameters()[i];
            target.DataType().SetValue(pair.device->Parameters()[i]->DataType().Value());
            target.SetSaved(false);
            document.MarkModified();
            return true;
        });
    }
}

// The choice is recorded only when the take succeeds; a failed take leaves the row open, so it can
// be tried again.
bool TNetworkCompare::TakeDeviceValue(int row)
{
    if (row < 0 || row >= rows_.size() || rows_[row].Choice != CompareChoice::Open) {
        return false;
    }
    if (!takes_[size_t(row)](document_, *other_)) {
        return false;
    }
    rows_[row].Choice = CompareChoice::DeviceValue;
    return true;
}

// Only records the choice: the document keeps its own value and no take runs.
bool TNetworkCompare::TakeFileValue(int row)
{
    if (row < 0 || row >= rows_.size() || rows_[row].Choice != CompareChoice::Open) {
        return false;
    }
    rows_[row].Choice = CompareChoice::FileValue;
    return true;
}

// Returns, in ascending order, the writable rows whose file value was chosen.
QList<int> TNetworkCompare::RowsToWrite() const
{
    QList<int> rows;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Choice == CompareChoice::FileValue && IsWritableKind(rows_[i].Kind)) {
            rows.append(i);
        }
    }
    return rows;
}

}  // namespace corvix
