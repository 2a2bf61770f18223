#pragma once

#include "scanner/QuickConnectView.h"
#include "scanner/ui/ScannerProgressForm.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace corvix {

class TDeviceNetWork;
class TQuickConnectTransfer;

// Sent by the network window when its connection state changes.
constexpr int QuickConnectOnlineStateMessage = 0x464;

// Follows a Quick Connect upload or download: a line of text over a bar of the transfer's
// steps, and Cancel, which only asks the transfer to stop.
class TQuickConnectProgressForm : public TScannerProgressform {
    Q_OBJECT
public:
    TQuickConnectProgressForm(int maximum, QWidget* parent);
};

// The Quick Connect window of one network: the network's devices with their Quick Connect
// setting, and for a chosen scanner its per-node flags; check boxes to switch Quick Connect on
// or off for the selected nodes in the devices and in the scanner; and the upload and download
// of all these settings, which need the network online. The network window opens one per
// network and tells it when the connection state changes (QuickConnectOnlineStateMessage).
//
// Closing while a transfer waits for its last reply stops the transfer and hides the window at
// once; the window goes when that reply has been handled. Only this window disappears then.
class TQuickConnectForm : public QWidget {
    Q_OBJECT
public:
    explicit TQuickConnectForm(TDeviceNetWork& network, QWidget* parent = nullptr);
    ~TQuickConnectForm() override;

    TDeviceNetWork& Network() const { return network_; }

    // Start reading or writing the settings of the whole network. With the window itself as
    // notifyWindow the progress window follows the transfer; another notify window gets the
    // transfer's progress messages and follows it itself.
    bool UploadQuickConnect(QObject* notifyWindow);
    bool DownloadQuickConnect(QObject* notifyWindow);

    // Rebuilds the node list for the current choice and selects its first row.
    void RefreshNodes();

    TQuickConnectTransfer& Transfer() const { return *transfer_; }
    QComboBox& SelectionList() const { return *selection_; }
    QTreeWidget& NodeList() const { return *nodes_; }
    QCheckBox& DeviceCheck() const { return *deviceCheck_; }
    QCheckBox& ScannerCheck() const { return *scannerCheck_; }
    QPushButton& UploadButton() const { return *upload_; }
    QPushButton& DownloadButton() const { return *download_; }
    QPushButton& CloseButton() const { return *close_; }
    QPushButton& HelpButton() const { return *help_; }
    // The progress window while a transfer started here runs.
    TQuickConnectProgressForm* Progress() const { return progress_; }
    // Close was asked while a transfer still waited for a reply.
    bool Closing() const { return closeRequested_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void chosen();
    // Shows the rows of the current choice; keeps the selected MAC IDs when there are any.
    void showRows(const QList<int>& selectMacIds);
    void fitColumns();
    QList<TQuickConnectRow> selectedRows() const;
    QList<int> selectedMacIds() const;
    TDevScannerCfgClass* chosenScanner() const;
    void showChecks();
    void deviceCheckClicked(bool on);
    void scannerCheckClicked(bool on);
    bool startTransfer(bool upload, QObject* notifyWindow);
    void stepProgress();
    void closeProgress();
    void transferEnded();
    void onlineStateChanged();
    void showTransferButtons();
    QList<TDeviceNetDevice*> networkDevices() const;
    QIcon rowIcon(const TQuickConnectRow& row) const;

    TDeviceNetWork& network_;
    TQuickConnectTransfer* transfer_;
    QList<TQuickConnectChoice> choices_;
    QList<TQuickConnectRow> rows_;
    QComboBox* selection_ = nullptr;
    QTreeWidget* nodes_ = nullptr;
    QCheckBox* deviceCheck_ = nullptr;
    QCheckBox* scannerCheck_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* upload_ = nullptr;
    QPushButton* download_ = nullptr;
    QPointer<TQuickConnectProgressForm> progress_;
    bool closeRequested_ = false;
};

}  // namespace corvix
