#pragma once

#include "scanner/ui/AdrProgressForm.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace corvix {

class TAdrTransfer;
class TDeviceNetDevice;
class TDeviceNetWork;

// The ADR page of a scanner's device window: the nodes the scanner scans or keeps settings
// for, with what it keeps for each; the scanner's ADR space; the recovery switches of the
// selected nodes and of the scanner; loading a node's settings from its device; and the upload
// and download of the ADR data with their progress window.
class TADRForm : public QWidget {
    Q_OBJECT
public:
    TADRForm(TDeviceNetWork* network, TDeviceNetDevice* scanner, QWidget* parent = nullptr);
    ~TADRForm() override;

    // Rebuilds the list and the fields from the configuration, keeping the selection.
    void Rebuild();
    // What the device window runs when the page becomes active and on a change of the online
    // state: going offline ends the transfer and closes its progress window.
    void PageRefresh();
    bool Idle() const;
    // The scanner left the network: the transfer ends without a word.
    void AbandonTransfer();

    void LoadDeviceSettings();
    void UploadFromScanner();
    void DownloadToScanner();

    QTreeWidget& NodeList() const { return *list_; }
    QCheckBox& AutoAddressRecoveryCheck() const { return *autoAddress_; }
    QCheckBox& ConfigurationRecoveryCheck() const { return *configRecovery_; }
    QCheckBox& AddressRecoveryCheck() const { return *addressRecovery_; }
    QLineEdit& TotalField() const { return *total_; }
    QLineEdit& UsedField() const { return *used_; }
    QPushButton& LoadButton() const { return *load_; }
    QPushButton& UploadButton() const { return *upload_; }
    QPushButton& DownloadButton() const { return *download_; }
    TADRProgressForm* Progress() const { return progress_; }

protected:
    bool event(QEvent* event) override;

private:
    QList<int> selectedMacIds() const;
    void showSelection();
    void configurationRecoveryClicked(bool on);
    void addressRecoveryClicked(bool on);
    void autoAddressRecoveryClicked(bool on);
    bool startTransfer(bool upload);
    void transferFinished();
    void closeProgress();
    void setTransferButtons(bool enabled);

    TDeviceNetWork* network_;
    TDeviceNetDevice* scanner_;
    std::unique_ptr<TAdrTransfer> transfer_;
    QPointer<TADRProgressForm> progress_;

    QTreeWidget* list_;
    QCheckBox* autoAddress_;
    QLineEdit* total_;
    QLineEdit* used_;
    QCheckBox* configRecovery_;
    QCheckBox* addressRecovery_;
    QPushButton* load_;
    QPushButton* upload_;
    QPushButton* download_;
};

}  // namespace corvix
