#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace corvix {

class TDeviceNetDevice;
class TDeviceNetWork;

// What a difference between two documents is about.
enum class CompareKind {
    MissingDevice,   // in the user's document, not in the other
    ExtraDevice,     // in the other, not in the user's document
    Identity,        // both hold a device at the node, of another vendor, type, code or revision
    Name,            // the user's name for the node
    Parameter,       // a parameter value
    ScanList,        // a scan-list entry, or one of its fields
    ScannerSetting,  // a scanner-wide setting of the scan list
    Mapping,         // where a node's I/O lies in the scanner's memory tables
    Adr,             // automatic device replacement
    QuickConnect,    // a device's Quick Connect setting, or the scanner's flag for a node
};

// Every kind, in the order above.
const QList<CompareKind>& AllCompareKinds();
// "Missing device", "Parameter", ...: what the window and the plain listing show.
QString CompareKindText(CompareKind kind);
// "missing", "parameter", ...: the stable key of the JSON listing.
QString CompareKindKey(CompareKind kind);

// What the user chose for a difference.
enum class CompareChoice {
    Open,         // nothing chosen yet
    DeviceValue,  // the other side's value was taken into the user's document
    FileValue,    // the user's document is right: online, its value is to be written
};

struct TCompareRow {
    int Node = 0;  // MAC ID: the device, or the scanner whose configuration differs
    CompareKind Kind = CompareKind::Parameter;
    QString Item;             // what differs: "3: Accel time", "Node 5: Poll Rx size", ...
    QString FileValue;        // the user's document, as the user reads it (with units)
    QString DeviceValue;      // the other document (uploaded from the network, or a second file)
    int ParameterNumber = 0;  // the parameter instance of a Parameter row, else 0
    CompareChoice Choice = CompareChoice::Open;
};

// The differences between the user's document and another document of the same network: a
// detached copy filled from the network by an upload, or a second network file. Building the
// compare reads both and changes neither; only TakeDeviceValue changes the user's document.
//
// Against the network: make DetachedCopy(document), let the upload fill it (its parameters
// read through the document's request channel, which ReadFromDevice takes as an argument), and
// compare the document with it. Once the user has decided, RowsToWrite names what the devices
// are to get from the document.
//
// Rows come in node order (0..63); within a node, the device before its parameters before its
// scanner configuration. A device of another identity gets one Identity row and no rows for
// its parameters or scanner, since they cannot be matched.
class TNetworkCompare {
public:
    // Compares document with other, which the compare keeps. document must outlive the compare.
    TNetworkCompare(TDeviceNetWork& document, std::unique_ptr<TDeviceNetWork> other);
    ~TNetworkCompare();
    TNetworkCompare(const TNetworkCompare&) = delete;
    TNetworkCompare& operator=(const TNetworkCompare&) = delete;

    const QList<TCompareRow>& Rows() const { return rows_; }
    bool IsEqual() const { return rows_.isEmpty(); }
    TDeviceNetWork& Document() const { return document_; }
    const TDeviceNetWork& Other() const { return *other_; }

    // Copies the other side's value of the row into the user's document (removing, adding or
    // replacing the device for the device rows) and marks the document modified. False, and
    // nothing changed, when the row was already decided or the document no longer has what the
    // row was about.
    bool TakeDeviceValue(int row);
    // Keeps the user's document as it is for the row. Offline that is all; online the row then
    // belongs to RowsToWrite. False when the row was already decided.
    bool TakeFileValue(int row);
    // The rows whose file value is to be written to the network: decided for the file value
    // and about something a device or scanner holds (not missing, extra or renamed devices).
    QList<int> RowsToWrite() const;

    // How a row's other-side value is taken into the user's document.
    using Take = std::function<bool(TDeviceNetWork& document, const TDeviceNetWork& other)>;

private:
    void compareDevices();
    void compareDevice(const TDeviceNetDevice& mine, const TDeviceNetDevice& theirs);
    void compareParameters(const TDeviceNetDevice& mine, const TDeviceNetDevice& theirs);
    void add(TCompareRow row, Take take);

    TDeviceNetWork& document_;
    std::unique_ptr<TDeviceNetWork> other_;
    QList<TCompareRow> rows_;
    std::vector<Take> takes_;
};

// The row as one line of a listing: "MAC 12  Parameter  2: Output fault action: Clear  ->
// Hold last state", the user's value first.
QString CompareRowLine(const TCompareRow& row);
// The node as a listing groups it: "Node 12: Belt (Example IO-88 Block)", from the user's
// document, or from the other one where only that holds the node.
QString CompareNodeTitle(const TNetworkCompare& compare, int node);
// A text file of the rows: a heading naming both documents, then the rows grouped under their
// node titles. rows are indexes into compare.Rows(), in the order to list them.
QStringList CompareReportLines(const TNetworkCompare& compare, const QList<int>& rows);

// Whether a row of this kind is about a value a device or scanner holds, which an online
// compare can write back.
bool IsWritableKind(CompareKind kind);

}  // namespace corvix
