#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvix::nodesetup {

// The four requests of the window. The operation sits in bits 8 to 15 of the request tag and
// the node's MAC ID in the low byte, so one reply entry point tells the replies apart.
enum class Operation : std::uint32_t {
    ReadAddress = 1,
    ReadDataRate = 2,
    WriteAddress = 3,
    WriteDataRate = 4
};

// One explicit request to the node's DeviceNet object (class 0x03, instance 1).
struct NodeRequest {
    std::uint32_t tag = 0;
    const char* pathText = nullptr;
    std::uint8_t service = 0;
    QByteArray data;
};

// "125 kbps", "250 kbps", "500 kbps" for the DeviceNet data-rate values 0, 1, 2; empty for
// anything else.
QString DataRateText(int value);
// The value of a data-rate text: "125 kbps" 0, "250 kbps" 1, any other text 2.
std::uint8_t DataRateValue(const QString& text);

// A MAC ID typed by the user: the number, or the prompt that says what is wrong with the text.
struct AddressEntry {
    std::optional<int> value;
    QString prompt;
};
AddressEntry CheckAddressEntry(const QString& text);

// What the Node Commissioning window knows about one node and the rules it follows: which
// requests it sends, what a reply changes, when an Apply button may be pressed. The window
// only shows these fields and hands in what the user and the driver do.
class NodeCommissioning {
public:
    explicit NodeCommissioning(std::uint8_t macId) : MacId(macId) {}

    // Every request goes to the MAC ID the tool was started with, even after the node has
    // taken a new one: the window describes the node it was opened for.
    const std::uint8_t MacId;
    // False until the node has answered the data-rate read; until then nothing can be applied.
    bool ValuesRead = false;
    std::uint8_t CurrentAddress = 0;
    QString CurrentDataRate;
    int NewAddress = 0;
    QString NewDataRate;
    QString Messages;
    bool AddressApplyEnabled = false;
    bool DataRateApplyEnabled = false;

    std::uint32_t Tag(Operation operation) const;
    // The request as it is sent now: the writes carry the low byte of NewAddress and the value
    // of NewDataRate.
    NodeRequest Request(Operation operation) const;

    // The user changed the new address or picked a data rate from the list.
    void NewAddressChanged(int address);
    void DataRateSelected(const QString& text);
    // A write is about to go out: the messages of the last one go, and the value the write
    // carries is what the current setting becomes when the node confirms it.
    void WriteSent(Operation operation);

    // The end of a request as the driver reports it.
    void ReplyArrived(std::uint32_t tag, std::uint8_t transferStatus, std::uint8_t service,
                      const QByteArray& data);
    // The node did not answer in time.
    void NoReply();

private:
    void TakeValues(Operation operation, std::uint8_t service, const QByteArray& data);

    std::uint8_t writtenAddress_ = 0;
    QString writtenDataRate_;
};

}  // namespace corvix::nodesetup
