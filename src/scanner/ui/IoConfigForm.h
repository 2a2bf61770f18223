#pragma once

#include "scanner/IoConfig.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace corvix {

class TDeviceNetDevice;

// The I/O configuration of one node of a scanner's scan list: which connections the scanner
// opens to the node, their sizes and timing, the identity keys and whether the node is active.
// A thin window on the rules of IoConfig.h. For the scanner's own MAC ID it configures what the
// scanner offers as a slave (slave mode).
//
// OK writes the node's entry; Cancel leaves the entry as it was when the dialog opened, even
// after an OK whose warning the user answered by staying in the dialog.
class TIOConfigForm : public QDialog {
    Q_OBJECT
public:
    // scanner is the device that owns the scanner configuration.
    TIOConfigForm(QWidget* owner, TDeviceNetDevice& node, TDeviceNetDevice& scanner);
    ~TIOConfigForm() override;

    // Shared inputs: another scanner owns the node, so both Tx sizes become 0 and stay
    // disabled, and the entry is marked as a shared-inputs entry.
    void SetSharedInputs(bool on);

    TIoConfigValues Values() const;
    // "Active Node" and the three identity keys checked: how the scan list page opens the
    // dialog for a node it adds or edits, so the scanner verifies what the user chose.
    void CheckActiveAndKeys();
    // The user changed a connection choice or a size since the dialog opened; applying then
    // starts the entry afresh, which drops its mappings.
    bool Changed() const { return changed_; }

    // Writes the dialog's values into that node's entry of the scanner configuration and returns
    // the entry index. OK applies to the dialog's own node; the scan list page applies the same
    // values to further nodes added together with it.
    int Apply(TDeviceNetDevice& node);

    void accept() override;  // OK, with the timing question
    void reject() override;  // Cancel: the entry as it was

private:
    void buildStrobeGroup();
    void buildPollGroup();
    void buildCosGroup();
    void buildKeyGroup();
    void layOut();
    void showValues(const TIoConfigValues& values);
    void connectionChoiceClicked();
    void sizeChanged();
    void updateEnabled();
    void updateTimingMarks();

    TDeviceNetDevice& node_;
    TDevScannerCfgClass& cfg_;
    bool slaveMode_;
    bool changed_ = false;
    bool sharedInputs_ = false;
    bool filling_ = false;  // controls are being set by the program, not the user

    // What Cancel puts back.
    int entryIndex_;
    TScanListEntry savedEntry_;
    int64_t savedPollOutputSize_, savedPollInputSize_;
    bool savedSaved_, savedNotSynchronized_;

    QGroupBox* strobeGroup_;
    QCheckBox* strobeEnable_;
    QLabel* strobeSizeLabel_;
    QSpinBox* strobeSize_;
    QCheckBox* strobeBit_;

    QGroupBox* pollGroup_;
    QCheckBox* pollEnable_;
    QComboBox* pollRate_;
    QLabel* pollRxLabel_;
    QSpinBox* pollRx_;
    QLabel* pollTxLabel_;
    QSpinBox* pollTx_;

    QGroupBox* cosGroup_;
    QCheckBox* cosEnable_;
    QRadioButton* changeOfState_;
    QRadioButton* cyclic_;
    QLabel* cosRxLabel_;
    QSpinBox* cosRx_;
    QLabel* cosTxLabel_;
    QSpinBox* cosTx_;
    QLabel* heartbeatLabel_;
    QSpinBox* heartbeat_;
    QLabel* ackLabel_;
    QSpinBox* ack_;
    QLabel* inhibitLabel_;
    QSpinBox* inhibit_;

    QGroupBox* keyGroup_;
    QCheckBox* vendorKey_;
    QCheckBox* productTypeKey_;
    QCheckBox* productCodeKey_;

    QCheckBox* active_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace corvix
