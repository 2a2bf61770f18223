#pragma once

#include "network/ScanListCheck.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvix {

class TDeviceNetDevice;
class TDeviceNetWork;
class TScanCycleView;

// What is asked before downloading a scan list the check finds errors in: the errors, at most
// five, each on its own line.
QString ScanListErrorsQuestion(const TScanListCheck& check);

// The scan list check of one scanner in a window of its own: the timing figures at all three
// data rates, the frames of each connection and the picture of one scan cycle at the chosen
// rate, and what the check found, each finding leading to the scan list entry it is about.
// It stays open beside the scan list page and follows its edits through Refresh().
class TScanListCheckForm : public QDialog {
    Q_OBJECT
public:
    TScanListCheckForm(TDeviceNetWork* network, TDeviceNetDevice* scanner,
                       QWidget* parent = nullptr);
    ~TScanListCheckForm() override;

    // Checks the configuration again and shows the result.
    void Refresh();
    // The data rate the scanner reported: chosen in the box, and said so beside it, unless the
    // user has picked a rate in the box since the window opened.
    void SetRateFromScanner(int rateKbit);
    int RateKbit() const;
    const TScanListCheck& Check() const { return check_; }

    QComboBox& RateBox() const { return *rate_; }
    QLabel& RateSourceLabel() const { return *rateSource_; }
    QTableWidget& FiguresTable() const { return *figures_; }
    QTableWidget& ConnectionTable() const { return *connections_; }
    QTreeWidget& FindingsList() const { return *findings_; }
    QLabel& SummaryLabel() const { return *summary_; }

Q_SIGNALS:
    // A finding about a scan list node was double-clicked: its entry should be edited.
    void editEntryRequested(int macId);

private:
    void rateChosen();
    void showFigures();
    void showConnections();
    void showFindings();
    void fitFindingRows();
    void findingActivated(const QTreeWidgetItem* item);

    TDeviceNetWork* network_;
    TDeviceNetDevice* scanner_;
    TScanListCheck check_;
    bool userChoseRate_ = false;

    QComboBox* rate_;
    QLabel* rateSource_;
    QTableWidget* figures_;
    QTableWidget* connections_;
    TScanCycleView* picture_;
    QTreeWidget* findings_;
    QLabel* summary_;
};

}  // namespace corvix
