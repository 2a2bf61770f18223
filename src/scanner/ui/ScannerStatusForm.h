#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvix {

class TDeviceNetDevice;
class TDeviceNetWork;
class TScannerStatusRead;

// The diagnostics page of a scanner's device window: on "Update" it reads the scanner's status
// and lists the slaves the scanner reports as faulted, with their fault texts, and the
// scanner's own mode. The faulted nodes are also handed to the network document, whose bus
// view marks them. "Auto refresh" repeats the update every AutoRefreshMs while the page is
// shown and the network online, one read at a time; a read that fails stops it after telling
// the user once. A double click on a faulted node selects it in the network window.
class TScannerStatusForm : public QWidget {
    Q_OBJECT
public:
    TScannerStatusForm(TDeviceNetWork* network, TDeviceNetDevice* scanner,
                       QWidget* parent = nullptr);
    ~TScannerStatusForm() override;

    // Clears the list and sends the status request; the groups and the button stay disabled
    // until the read ends.
    void Update();
    // The device window's refresh on activation and on a change of the online state: the
    // button follows the online state; offline the status text is cleared and a read ends.
    void PageRefresh();
    bool Idle() const;

    QTreeWidget& FaultList() const { return *faultList_; }
    QGroupBox& FaultGroup() const { return *faultGroup_; }
    QGroupBox& ModeGroup() const { return *modeGroup_; }
    QLabel& StatusLabel() const { return *statusLabel_; }
    QPushButton& UpdateButton() const { return *update_; }
    QCheckBox& AutoRefreshCheck() const { return *autoRefresh_; }
    // The text after "Scanner Status : ".
    QString ModeText() const { return statusText_; }

    static inline int AutoRefreshMs = 2000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void readFinished(bool completed);
    void setStatusText(const QString& text);
    void followAutoRefresh();
    void autoRefreshDue();
    void selectNode(QTreeWidgetItem* item);

    TDeviceNetWork* network_;
    TDeviceNetDevice* scanner_;
    std::unique_ptr<TScannerStatusRead> read_;
    QString statusText_;

    QGroupBox* faultGroup_;
    QTreeWidget* faultList_;
    QGroupBox* modeGroup_;
    QLabel* statusLabel_;
    QPushButton* update_;
    QCheckBox* autoRefresh_;
    QTimer* autoTimer_;
};

}  // namespace corvix
