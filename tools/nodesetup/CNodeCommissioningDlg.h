#pragma once

#include "nodesetup/NodeCommissioning.h"

#include <CorvixDriverContract.h>

#include <QDialog>

#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace corvix::nodesetup {

// The "Node Commissioning" window: reads a node's MAC ID and data rate through the host's
// driver and gives the node a new one of either. Requests go through the driver's NetWorkRequest
// with the reply entry point below, which finds the open window through one process-wide
// pointer; so only one window may be open at a time.
class CNodeCommissioningDlg : public QDialog {
    Q_OBJECT
public:
    // A silent node must not leave the window waiting for ever: every request that has not
    // ended after this long ends with "Device timed out". Longer than the gateway driver's
    // own message time-out, so that a driver's report of a node it cannot reach comes first.
    static constexpr int DefaultReplyTimeLimitMs = 8000;

    // netWorkRequest: the driver's export, looked up in the driver library the host handed
    // over; without it the window shows its start values and sends nothing.
    CNodeCommissioningDlg(CorvixDriverHandle driverHandle, CorvixNetWorkRequestFn netWorkRequest,
                          std::uint8_t macId, QWidget* parent = nullptr,
                          int replyTimeLimitMs = DefaultReplyTimeLimitMs);
    ~CNodeCommissioningDlg() override;

    // Opening: becomes the window replies go to and asks the node for its MAC ID and data
    // rate. Called once, before the window is shown.
    void OnInitDialog();

    // The reply callback handed to the driver with every request. A reply for a request the
    // open window no longer waits for (or after it closed) is dropped.
    static void CORVIX_STDCALL ReplyEntry(std::uint32_t tag, std::uint8_t transferStatus,
                                          std::uint8_t replyService, std::uint32_t replyLength,
                                          const std::uint8_t* replyData);

    const NodeCommissioning& State() const { return state_; }
    // Whether a request with this tag is still waiting for its reply.
    bool Waiting(std::uint32_t tag) const { return pending_.count(tag) > 0; }

private:
    void ReplyArrived(std::uint32_t tag, std::uint8_t transferStatus, std::uint8_t service,
                      const QByteArray& data);
    void Send(Operation operation);
    void NoReply(std::uint32_t tag);

    void NewAddressChanged();
    void DataRateSelected(int index);
    void AddressApplyClicked();
    void DataRateApplyClicked();

    // Fields to controls, and controls to fields; the latter false (after telling the user)
    // when the new address is no MAC ID.
    void ShowFields();
    bool TakeControls();
    // Only the Apply buttons: what the user's typing and choosing change.
    void ShowButtons();

    CorvixDriverHandle driverHandle_;
    CorvixNetWorkRequestFn netWorkRequest_;
    int replyTimeLimitMs_;
    NodeCommissioning state_;
    std::map<std::uint32_t, std::unique_ptr<QTimer>> pending_;

    QLabel* currentAddress_;
    QLabel* currentDataRate_;
    QSpinBox* newAddress_;
    QPushButton* addressApply_;
    QComboBox* newDataRate_;
    QPushButton* dataRateApply_;
    QLabel* messages_;
};

}  // namespace corvix::nodesetup
