#pragma once

#include "scanner/MappingView.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace corvix {

class TDeviceNetDevice;
class TDeviceNetWork;
class TMappingGrid;

// The Input or the Output page of a scanner's device window: where each node's messages lie in
// the scanner's memory tables of that direction. A list of the messages the scan list exchanges
// and a grid of the selected table's bits, with buttons over read-only and mapped bits; Automap
// places the selected message at the first free bits from the chosen offset, Unmap frees it.
// Export writes the scanner's whole I/O map as CSV.
class TScannerMappingForm : public QWidget {
    Q_OBJECT
public:
    TScannerMappingForm(TDeviceNetWork* network, TDeviceNetDevice* scanner, MapDirection direction,
                        QWidget* parent = nullptr);
    ~TScannerMappingForm() override;

    // Rebuilds the message list and the grid from the configuration; no message is selected
    // afterwards.
    void Refresh();

    void Automap();
    void Unmap();
    void ShowOptions();
    void ExportMap();
    void ShowLinearViewHelp();

    // The selected message-list row, -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);
    const QList<TMappingListRow>& ListRows() const { return rows_; }

    QComboBox& TableSelector() const { return *table_; }
    QLabel& RowOffsetLabel() const { return *rowOffsetLabel_; }
    QSpinBox& RowOffsetBox() const { return *rowOffset_; }
    QSpinBox& BitOffsetBox() const { return *bitOffset_; }
    QComboBox& LinearViewSelector() const { return *linearView_; }
    QPushButton& LinearViewHelpButton() const { return *linearHelp_; }
    QTreeWidget& MessageList() const { return *list_; }
    TMappingGrid& Grid() const { return *grid_; }
    QPushButton& AutomapButton() const { return *automap_; }
    QPushButton& UnmapButton() const { return *unmap_; }
    QPushButton& OptionsButton() const { return *options_; }
    QPushButton& ExportButton() const { return *export_; }

private:
    TDevScannerCfgClass& cfg() const;
    int tableIndex() const;
    TMappingTable selectedTable() const;
    bool linearViewsShown() const;
    void fillList();
    void showTable();
    void selectionChanged();
    void tableChanged();
    void linearViewChanged(int index);
    // After Automap or Unmap: the page again, with the message selected and on the screen.
    void refreshAndSelect(int macId, uint8_t messageType);

    TDeviceNetWork* network_;
    TDeviceNetDevice* scanner_;
    MapDirection direction_;
    QList<TMappingListRow> rows_;

    QLabel* tableLabel_;
    QComboBox* table_;
    QLabel* rowOffsetLabel_;
    QSpinBox* rowOffset_;
    QLabel* bitOffsetLabel_;
    QSpinBox* bitOffset_;
    QLabel* linearViewLabel_;
    QComboBox* linearView_;
    QPushButton* linearHelp_;
    QTreeWidget* list_;
    TMappingGrid* grid_;
    QPushButton* automap_;
    QPushButton* unmap_;
    QPushButton* options_;
    QPushButton* export_;
};

}  // namespace corvix
