#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvix {

class TNetworkCompare;

// The differences between a network document and what is on the wire (or a second file),
// grouped by node: a tree of nodes, each with its rows (item, kind, both values, what was
// chosen). A text filter and a kind filter narrow the rows shown; the user takes the device
// value into the document or keeps the file value, for the selected rows or for every row
// shown, and exports the rows shown to a text file.
class TNetworkCompareForm : public QDialog {
    Q_OBJECT
public:
    // Columns of the tree.
    enum Column { ItemColumn, KindColumn, FileColumn, DeviceColumn, ChoiceColumn, ColumnCount };

    // The form keeps the compare; deviceTitle heads the other side's column ("Device value"
    // for the network, the file's name for a second file).
    explicit TNetworkCompareForm(std::unique_ptr<TNetworkCompare> compare,
                                 const QString& deviceTitle = QStringLiteral("Device value"),
                                 QWidget* parent = nullptr);
    ~TNetworkCompareForm() override;

    TNetworkCompare& Compare() const { return *compare_; }
    QTreeWidget& DifferenceTree() const { return *tree_; }
    QLineEdit& TextFilter() const { return *textFilter_; }
    QComboBox& KindFilter() const { return *kindFilter_; }
    QLabel& Summary() const { return *summary_; }
    QPushButton& TakeDeviceButton() const { return *takeDevice_; }
    QPushButton& TakeFileButton() const { return *takeFile_; }
    QPushButton& TakeAllDeviceButton() const { return *takeAllDevice_; }
    QPushButton& TakeAllFileButton() const { return *takeAllFile_; }
    QPushButton& ExportButton() const { return *export_; }

    // The rows shown (after both filters), as indexes into the compare's rows, in tree order.
    QList<int> ShownRows() const;
    // The rows of the selection: a selected node stands for its rows shown.
    QList<int> SelectedRows() const;

    void TakeDeviceValues(const QList<int>& rows);
    void TakeFileValues(const QList<int>& rows);
    // Asks for a file and writes the rows shown to it; false when cancelled or not written.
    bool ExportRows();

Q_SIGNALS:
    // A device value was taken: the user's document changed.
    void documentChanged();

private:
    void buildTree();
    void applyFilter();
    void refreshRow(QTreeWidgetItem* item);
    void refreshRows();
    void updateSummary();
    void updateButtons();
    void showContextMenu(const QPoint& position);

    std::unique_ptr<TNetworkCompare> compare_;
    QLabel* summary_;
    QLineEdit* textFilter_;
    QComboBox* kindFilter_;
    QTreeWidget* tree_;
    QPushButton* takeDevice_;
    QPushButton* takeFile_;
    QPushButton* takeAllDevice_;
    QPushButton* takeAllFile_;
    QPushButton* export_;
};

}  // namespace corvix
