#pragma once

#include "scanner/ScanListView.h"
#include "scanner/ui/ScannerProgressForm.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace corvix {

class TDeviceNetDevice;
class TDeviceNetWork;
class TIOConfigForm;
class TScanListCheckForm;
class TDataRateRead;
class TScanListTransfer;

// The scan list page of a scanner's device window: the network's nodes the scanner does not
// scan ("Available") and those it does ("Added"), moved between the lists through the I/O
// configuration dialog; the scanner-wide settings; and the upload and download of the scan list
// with their progress window. "Check..." opens the scan list check beside the page; it follows
// the page's edits, and a download the check finds errors in asks first.
//
// After every transfer and whenever the page becomes active again, the identity keys of the
// scan list are checked against the network's devices (the key mismatch dialog asks what to do
// about each difference); the refreshes that follow an edit do not check.
class TScanListForm : public QWidget {
    Q_OBJECT
public:
    TScanListForm(TDeviceNetWork* network, TDeviceNetDevice* scanner, QWidget* parent = nullptr);
    ~TScanListForm() override;

    // Rebuilds both lists and the settings boxes from the configuration, without key check.
    void RefreshScanner();
    // What the device window runs when the page becomes active, and again on a change of the
    // online state: ends a progress window the network left, follows the online state with
    // the transfer buttons and refreshes with the key check.
    void PageRefresh();
    // The device window closes while online: offers to download a scan list the scanner may
    // not have.
    void ClosePrompt();
    // The scan-rate question before a download or a save of the device file: true when the
    // settings are fine or the user goes on anyway.
    bool ScanRateAccepted();
    // The scan list check before a download, at the rate of the check window when there is one,
    // else at the rate the online scanner told (asked for when the page refreshes online), else
    // at 125 kbit/s: true when it finds no errors or the user downloads anyway.
    bool ScanListCheckAccepted();
    // Opens the page's check window, or brings it to the front.
    void OpenCheck();
    bool Idle() const;
    // The scanner left the network: the transfer ends without a word.
    void AbandonTransfer();

    void UploadScanList();
    void DownloadScanList();
    void AddSelected();
    void AddAll();
    void RemoveSelected();
    void RemoveAll();
    void EditSlave();

    QListWidget& AvailableList() const { return *available_; }
    QListWidget& AddedList() const { return *added_; }
    QPushButton& UploadButton() const { return *upload_; }
    QPushButton& DownloadButton() const { return *download_; }
    QPushButton& EditSlaveButton() const { return *editSlave_; }
    QPushButton& CheckButton() const { return *check_; }
    TScanListCheckForm* CheckWindow() const;
    QCheckBox& AutomapCheck() const { return *automap_; }
    QSpinBox& InterscanDelayBox() const { return *interscanDelay_; }
    QSpinBox& BackgroundPollRatioBox() const { return *backgroundPollRatio_; }
    QSpinBox& ExpectedPacketRateBox() const { return *expectedPacketRate_; }
    QSpinBox& TransmitRetriesBox() const { return *transmitRetries_; }
    TScannerProgressform* Progress() const { return progress_; }
    const TScanListView& View() const { return view_; }

Q_SIGNALS:
    // A transfer started (false) or ended (true).
    void idleChanged(bool idle);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh(bool checkKeys);
    void fillList(QListWidget& list, const QList<TScanListViewItem>& items);
    QIcon itemIcon(const TScanListViewItem& item) const;
    TDeviceNetDevice* deviceOf(const QListWidgetItem* item) const;
    void showSettings();
    void settingChanged();
    void markEdited();
    // Puts the nodes into the scan list with the dialog's settings and maps them when asked.
    void applyToNodes(const TIOConfigForm& dialog, const QList<TDeviceNetDevice*>& nodes,
                      TDeviceNetDevice* shownNode);
    void automap(const QList<TDeviceNetDevice*>& nodes);
    void updateEditSlave();
    // The I/O configuration dialog of a scan list node, as a double click on it opens it.
    void editEntry(int macId);
    void refreshCheck();
    // Asks the scanner once per online session for the data rate the check judges at.
    void readScannerRate();
    void scannerRateRead(bool completed);
    int checkRateKbit() const;
    bool startTransfer(bool upload);
    void transferFinished();
    void closeProgress();
    void setTransferButtons(bool enabled);

    TDeviceNetWork* network_;
    TDeviceNetDevice* scanner_;
    std::unique_ptr<TScanListTransfer> transfer_;
    QPointer<TScannerProgressform> progress_;
    QPointer<TScanListCheckForm> checkWindow_;
    TDataRateRead* rateRead_ = nullptr;  // a child of the page while online
    int scannerRateKbit_ = 0;            // 0 until the scanner told it
    TScanListView view_;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    bool checkKeysAgain_ = false;
    // The question on show is put once while the network stays online.
    bool askedOnShow_ = false;

    QPushButton* upload_;
    QPushButton* download_;
    QPushButton* check_;
    QListWidget* available_;
    QListWidget* added_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* addAll_;
    QPushButton* removeAll_;
    QPushButton* editSlave_;
    QCheckBox* automap_;
    QSpinBox* interscanDelay_;
    QSpinBox* backgroundPollRatio_;
    QSpinBox* expectedPacketRate_;
    QSpinBox* transmitRetries_;
};

}  // namespace corvix
