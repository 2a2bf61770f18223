/*
 * Holds the window-independent logic: the request for each operation, the rules that enable the
 * Apply buttons, and how replies change the shown values. Each request carries a tag from Tag()
 * that encodes the operation and the MAC ID, and ReplyArrived decodes it to pick the value to
 * take. Edits are ignored until the reply to the data rate read sets ValuesRead. WriteSent records
 * the value being written, so that a successful empty write reply can make it current.
 */
#include "nodesetup/NodeCommissioning.h"

#include "nodesetup/NodeStatusText.h"

#include <CorvixDriverContract.h>

namespace corvix::nodesetup {

namespace {

// DeviceNet object, instance 1: attribute 1 the MAC ID, attribute 2 the data rate.
const char* const AddressPath = "20 03 24 01 30 01";
const char* const DataRatePath = "20 03 24 01 30 02";
constexpr int MaxMacId = 63;

}  // namespace

// Values other than 0, 1 and 2 give empty text, which callers treat as an unknown rate.
QString DataRateText(int value)
{
    switch (value) {
        case 0:
            return QStringLiteral("125 kbps");
        case 1:
            return QStringLiteral("250 kbps");
        case 2:
            return QStringLiteral("500 kbps");
        default:
            return {};
    }
}

// Any other text, empty included, maps to 2, that is 500 kbps.
std::uint8_t DataRateValue(const QString& text)
{
    if (text == DataRateText(0)) return 0;
    if (text == DataRateText(1)) return 1;
    return 2;
}

// Trims before parsing, so " 20 " passes, while "abc" gets the integer prompt and 64 the range
// prompt.
AddressEntry CheckAddressEntry(const QString& text)
{
    bool isNumber = false;
    const int value = text.trimmed().toInt(&isNumber);
    if (!isNumber) return {std::nullopt, QStringLiteral("Please enter an integer.")};
    if (value < 0 || value > MaxMacId)
        return {std::nullopt,
                QStringLiteral("Please enter an integer between %1 and %2.").arg(0).arg(MaxMacId)};
    return {value, {}};
}

// Operation above bit 8 and MAC ID in the low byte: operation value 2 with MAC ID 5 gives 0x205,
// one tag per operation and node.
std::uint32_t NodeCommissioning::Tag(Operation operation) const
{
    return (static_cast<std::uint32_t>(operation) << 8) + MacId;
}

// Reads carry no data; writes carry one byte, either the low byte of the new address or the rate
// value.
NodeRequest NodeCommissioning::Request(Operation operation) const
{
    NodeRequest request;
    request.tag = Tag(operation);
    const bool address =
        operation == Operation::ReadAddress || operation == Operation::WriteAddress;
    request.pathText = address ? AddressPath : DataRatePath;
    switch (operation) {
        case Operation::ReadAddress:
        case Operation::ReadDataRate:
            request.service = CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE;
            break;
        case Operation::WriteAddress:
            request.service = CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE;
            request.data = QByteArray(1, static_cast<char>(NewAddress & 0xFF));
            break;
        case Operation::WriteDataRate:
            request.service = CORVIX_SERVICE_SET_ATTRIBUTE_SINGLE;
            request.data = QByteArray(1, static_cast<char>(DataRateValue(NewDataRate)));
            break;
    }
    return request;
}

void NodeCommissioning::NewAddressChanged(int address)
{
    // Until the reads finish, Apply stays disabled whatever the user enters.
    if (!ValuesRead) return;
    NewAddress = address;
    // Compares the low byte with the current address: with current 5, a new value of 20 enables
    // Apply and 5 disables it.
    AddressApplyEnabled = (NewAddress & 0xFF) != CurrentAddress;
}

void NodeCommissioning::DataRateSelected(const QString& text)
{
    if (!ValuesRead) return;
    DataRateApplyEnabled = text != CurrentDataRate;
}

void NodeCommissioning::WriteSent(Operation operation)
{
    // Clears the previous outcome, so the next message belongs to this write.
    Messages.clear();
    if (operation == Operation::WriteAddress)
        writtenAddress_ = static_cast<std::uint8_t>(NewAddress & 0xFF);
    else if (operation == Operation::WriteDataRate)
        writtenDataRate_ = NewDataRate;
}

void NodeCommissioning::ReplyArrived(std::uint32_t tag, std::uint8_t transferStatus,
                                     std::uint8_t service, const QByteArray& data)
{
    // A failed transfer carries no node data, so no value is taken and ValuesRead is not set.
    if (transferStatus != CORVIX_TRANSFER_SUCCESS) {
        Messages = NodeTransferStatusText(transferStatus);
        return;
    }
    // Bits 8 to 15 of the tag give the operation: 0x205 gives 2.
    const std::uint32_t operation = (tag >> 8) & 0xFF;
    if (service == CORVIX_SERVICE_ERROR_REPLY) {
        // Adapters may add an extended status after the general status; the general status
        // alone says what went wrong.
        Messages = data.isEmpty() ? QStringLiteral("Unknown error")
                                  : NodeGeneralStatusText(static_cast<std::uint8_t>(data[0]));
    } else if (operation > static_cast<std::uint32_t>(Operation::ReadDataRate)) {
        // Only writes report success; a successful read shows its value instead.
        Messages = QStringLiteral("Success");
    }
    // Values are taken only when the masked tag equals this MAC ID: 0x205 masks to 5 for MAC ID 5.
    if ((tag & 0xFFFF00FFu) != MacId) return;
    TakeValues(static_cast<Operation>(operation), service, data);
}

void NodeCommissioning::TakeValues(Operation operation, std::uint8_t service,
                                   const QByteArray& data)
{
    // Refused or malformed replies leave the values as they were.
    const bool refused = service == CORVIX_SERVICE_ERROR_REPLY;
    switch (operation) {
        case Operation::ReadAddress:
            // An error reply carries a status code, not an address.
            if (!refused && data.size() == 1) {
                CurrentAddress = static_cast<std::uint8_t>(data[0]);
                NewAddress = CurrentAddress;
            }
            break;
        case Operation::ReadDataRate:
            if (!refused && data.size() == 1) {
                const QString text = DataRateText(static_cast<std::uint8_t>(data[0]));
                if (!text.isEmpty()) {
                    CurrentDataRate = text;
                    NewDataRate = text;
                }
            }
            // The node answers: it can be given a new address even when it keeps its data rate
            // to itself.
            ValuesRead = true;
            break;
        case Operation::WriteAddress:
            // A write reply carries no data; only then does the recorded value become current.
            if (!refused && data.isEmpty()) {
                CurrentAddress = writtenAddress_;
                AddressApplyEnabled = false;
            }
            break;
        case Operation::WriteDataRate:
            if (!refused && data.isEmpty()) {
                CurrentDataRate = writtenDataRate_;
                DataRateApplyEnabled = false;
            }
            break;
    }
}

void NodeCommissioning::NoReply()
{
    // Gives the same text as a driver's time-out status, so both ways a silent node ends read
    // alike.
    Messages = NodeTransferStatusText(CORVIX_TRANSFER_DEVICE_TIMED_OUT);
}

}  // namespace corvix::nodesetup
