/*
 * Builds the Input or the Output mapping page of one scanner and keeps it in step with the
 * scanner's configuration through cfg(). Refresh is the one rebuild path. fillList replaces rows_
 * and the tree items, showTable hands the grid the selected table with two callbacks that read
 * cfg() and rows_ when the grid asks, and selectionChanged sets the buttons from the selected row.
 * Automap and Unmap change the configuration and then call refreshAndSelect, which rebuilds and
 * finds the same message again by MAC ID and message type. Each list item stores its index into
 * rows_, so the list and rows_ must always be rebuilt together.
 */
#include "scanner/ui/ScannerMappingForm.h"

#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceIconFile.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"
#include "scanner/IoMapExport.h"
#include "scanner/ui/MappingGrid.h"
#include "scanner/ui/NodeIcon.h"
#include "scanner/ui/ScannerMappingOptionsForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvix {

namespace {

constexpr int ListIconSize = 16;

enum ListColumn { NodeColumn, TypeColumn, SizeColumn, MapColumn };

bool isInput(MapDirection direction)
{
    return direction == MapDirection::Input;
}

// The label of a control, its buddy, on the left.
QLabel* labelFor(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TScannerMappingForm::TScannerMappingForm(TDeviceNetWork* network, TDeviceNetDevice* scanner,
                                         MapDirection direction, QWidget* parent)
    : QWidget(parent),
      network_(network),
      scanner_(scanner),
      direction_(direction),
      table_(new QComboBox(this)),
      rowOffset_(new QSpinBox(this)),
      bitOffset_(new QSpinBox(this)),
      linearView_(new QComboBox(this)),
      linearHelp_(new QPushButton(QStringLiteral("?"), this)),
      list_(new QTreeWidget(this)),
      grid_(new TMappingGrid(this)),
      automap_(new QPushButton(QStringLiteral("Automap"), this)),
      unmap_(new QPushButton(QStringLiteral("Unmap"), this)),
      options_(new QPushButton(QStringLiteral("Options..."), this)),
      export_(new QPushButton(QStringLiteral("Export..."), this))
{
    const bool input = isInput(direction_);
    setWindowTitle(input ? QStringLiteral("&Input") : QStringLiteral("&Output"));

    // The combo's index is the table index passed to MappingTable; tableIndex reads it back.
    table_->addItems(input ? cfg().InputTableNames : cfg().OutputTableNames);
    tableLabel_ = labelFor(QStringLiteral("Table :"), table_, this);
    // With a single table the selector and its label stay hidden and the combo stays at index 0.
    const bool severalTables = MappingTableCount(cfg(), direction_) > 1;
    tableLabel_->setVisible(severalTables);
    table_->setVisible(severalTables);

    // Automap starts a message on an element boundary unless the options say otherwise.
    const int bitsPerRow = selectedTable().BitsPerRow;
    // Each time the page is built, MapAlignment is reset to the byte width of the table selected
    // at construction, which is the first table. For example, 16 bits per row gives 2 (word) and 8
    // gives 1 (byte); 32 gives 4.
    cfg().MapAlignment = uint8_t(bitsPerRow / 8);
    rowOffsetLabel_ = labelFor(RowOffsetCaption(bitsPerRow), rowOffset_, this);
    bitOffsetLabel_ = labelFor(QStringLiteral("Bit Offset :"), bitOffset_, this);
    bitOffset_->setRange(0, 15);

    for (const THitachiLinearMappingTable& view : LinearViews(cfg(), direction_)) {
        linearView_->addItem(view.Name);
    }
    linearView_->setCurrentIndex(
        int(input ? cfg().HitachiInputSelection : cfg().HitachiOutputSelection));
    linearView_->setToolTip(QStringLiteral("The addresses the grid's rows are labelled with"));
    linearViewLabel_ = labelFor(QStringLiteral("Row addresses :"), linearView_, this);
    // Shown only with a single table and at least one linear view (see linearViewsShown).
    linearViewLabel_->setVisible(linearViewsShown());
    linearView_->setVisible(linearViewsShown());
    linearHelp_->setVisible(linearViewsShown());
    // The width is set to the height hint, so the "?" button stays square.
    linearHelp_->setFixedWidth(linearHelp_->sizeHint().height());

    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Node"), QStringLiteral("Type"),
                            input ? QStringLiteral("Rx") : QStringLiteral("Tx"),
                            QStringLiteral("Map")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(ListIconSize, ListIconSize));
    // The node column takes the spare width; the other three fit their contents.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(NodeColumn, QHeaderView::Stretch);
    for (int column : {TypeColumn, SizeColumn, MapColumn}) {
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    list_->setMinimumWidth(300);
    grid_->setMinimumWidth(320);

    automap_->setToolTip(
        QStringLiteral("Places the selected message at the first free bits of the table from "
                       "the offsets on"));
    unmap_->setToolTip(QStringLiteral("Frees the bits of the selected message"));
    options_->setToolTip(QStringLiteral("Where Automap may start a message"));
    export_->setToolTip(
        QStringLiteral("Writes the scanner's whole input and output map to a CSV file"));

    auto* offsets = new QHBoxLayout;
    offsets->addWidget(tableLabel_);
    offsets->addWidget(table_);
    offsets->addSpacing(12);
    offsets->addWidget(rowOffsetLabel_);
    offsets->addWidget(rowOffset_);
    offsets->addSpacing(12);
    offsets->addWidget(bitOffsetLabel_);
    offsets->addWidget(bitOffset_);
    offsets->addStretch();
    offsets->addWidget(linearViewLabel_);
    offsets->addWidget(linearView_);
    offsets->addWidget(linearHelp_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(list_);
    splitter->addWidget(grid_);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 5);

    auto* actions = new QHBoxLayout;
    actions->addWidget(automap_);
    actions->addWidget(unmap_);
    actions->addWidget(options_);
    actions->addStretch();
    actions->addWidget(export_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(offsets);
    layout->addWidget(splitter, 1);
    layout->addLayout(actions);

    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            &TScannerMappingForm::selectionChanged);
    connect(grid_, &TMappingGrid::pieceClicked, this, &TScannerMappingForm::SelectRow);
    connect(table_, &QComboBox::currentIndexChanged, this, &TScannerMappingForm::tableChanged);
    connect(linearView_, &QComboBox::currentIndexChanged, this,
            &TScannerMappingForm::linearViewChanged);
    connect(linearHelp_, &QPushButton::clicked, this, &TScannerMappingForm::ShowLinearViewHelp);
    connect(automap_, &QPushButton::clicked, this, &TScannerMappingForm::Automap);
    connect(unmap_, &QPushButton::clicked, this, &TScannerMappingForm::Unmap);
    connect(options_, &QPushButton::clicked, this, &TScannerMappingForm::ShowOptions);
    connect(export_, &QPushButton::clicked, this, &TScannerMappingForm::ExportMap);
    // A change to the network's device list rebuilds the whole page.
    connect(network_, &TDeviceNetWork::deviceListChanged, this, &TScannerMappingForm::Refresh);

    // This first build leaves nothing selected, so Automap and Unmap start disabled.
    Refresh();
}

TScannerMappingForm::~TScannerMappingForm()
{
    // Closing the page hides the grid, which lays it out once more.
    grid_->DropSource();
}

TDevScannerCfgClass& TScannerMappingForm::cfg() const
{
    // Dereferences ScannerConfig without a check, so the scanner must keep its configuration for
    // as long as the form exists.
    return *scanner_->ScannerConfig;
}

int TScannerMappingForm::tableIndex() const
{
    // currentIndex is -1 while the combo is empty; clamping it to 0 makes the first table the
    // default.
    return std::max(table_->currentIndex(), 0);
}

TMappingTable TScannerMappingForm::selectedTable() const
{
    return MappingTable(cfg(), direction_, tableIndex());
}

// Linear views label the rows of a scanner's one table; with several tables the rows keep
// their numbers, as one view cannot address them all.
bool TScannerMappingForm::linearViewsShown() const
{
    return MappingTableCount(cfg(), direction_) <= 1 && !LinearViews(cfg(), direction_).isEmpty();
}

void TScannerMappingForm::Refresh()
{
    // The order matters. The grid's pieces callback reads rows_, so fillList must run before
    // showTable. selectionChanged runs last because fillList clears the list with signals blocked,
    // and no itemSelectionChanged signal arrives to update the buttons.
    fillList();
    showTable();
    selectionChanged();
}

void TScannerMappingForm::fillList()
{
    rows_ = BuildMappingList(cfg(), network_->DeviceList(), direction_);
    // Without the blocker, clear() would emit itemSelectionChanged while rows_ is already new and
    // the grid still shows the old table.
    const QSignalBlocker blocker(list_);
    list_->clear();
    const QString library = network_->Library().LibraryPath();
    QHash<QString, QIcon> icons;  // by icon file and mark: a node has up to four rows
    const QColor inactive = palette().color(QPalette::Disabled, QPalette::Text);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < rows_.size(); ++i) {
        const TMappingListRow& row = rows_[i];
        const QString file = DeviceIconFile(library, *row.Device);
        // The key is the icon file plus '+' or '-' for SharedInputs, so a shared and an unshared
        // variant of one file are cached separately.
        const QString iconKey = file + (row.SharedInputs ? u'+' : u'-');
        if (!icons.contains(iconKey)) {
            icons.insert(iconKey, NodeListIcon(file, ListIconSize, row.SharedInputs));
        }
        auto* item = new QTreeWidgetItem(QStringList{
            row.Caption, MessageTypeText(row.MessageType), QString::number(row.DataBytes),
            row.Mapped ? QStringLiteral("Yes") : QStringLiteral("No")});
        item->setIcon(NodeColumn, icons.value(iconKey));
        item->setToolTip(NodeColumn, row.Caption);
        // The index into rows_ is what SelectedRow reads back; the message type is kept in the
        // type column.
        item->setData(NodeColumn, Qt::UserRole, i);
        item->setData(TypeColumn, Qt::UserRole, row.MessageType);
        // Inactive rows are greyed in all four columns but stay selectable.
        if (!row.Active) {
            for (int column = NodeColumn; column <= MapColumn; ++column) {
                item->setForeground(column, inactive);
            }
        }
        items.append(item);
    }
    list_->addTopLevelItems(items);
}

void TScannerMappingForm::showTable()
{
    const TMappingTable table = selectedTable();
    // A current value outside the new range, from the table's first free row to its last row, is
    // clamped by the spin box.
    rowOffset_->setRange(table.FirstFreeRow(), table.LastRow());
    const bool linear = linearViewsShown();
    // linear is captured by value, so a change of view takes effect only through tableChanged,
    // which calls Refresh and therefore showTable again. The two lambdas capture this and read
    // cfg(), rows_ and tableIndex() when the grid calls them for rows firstRow to lastRow.
    grid_->SetTable(
        table.Rows(), table.BitsPerRow,
        [this, linear](int row) {
            return MappingRowLabel(row, linear ? SelectedLinearView(cfg(), direction_) : nullptr);
        },
        [this](int firstRow, int lastRow) {
            return MappingGridPieces(cfg(), direction_, tableIndex(), rows_, firstRow, lastRow);
        });
}

int TScannerMappingForm::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // The list allows a single selection, so at most one item is selected.
    return selected.isEmpty() ? -1 : selected.first()->data(NodeColumn, Qt::UserRole).toInt();
}

void TScannerMappingForm::SelectRow(int row)
{
    // topLevelItem returns null for any index outside the list, including -1, so such a row is
    // ignored.
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) {
        return;
    }
    // Selecting the item emits itemSelectionChanged, which runs selectionChanged to update the
    // highlight and the buttons.
    list_->setCurrentItem(item);
    item->setSelected(true);
    list_->scrollToItem(item);
}

void TScannerMappingForm::selectionChanged()
{
    const int row = SelectedRow();
    grid_->Highlight(row);
    // Automap is enabled only for a selected unmapped message and Unmap only for a mapped one;
    // with nothing selected, both are disabled.
    const bool mapped = row >= 0 && rows_[row].Mapped;
    automap_->setEnabled(row >= 0 && !mapped);
    unmap_->setEnabled(mapped);
}

void TScannerMappingForm::Automap()
{
    const int selected = SelectedRow();
    if (selected < 0) {
        return;
    }
    // The row is taken by value because refreshAndSelect replaces rows_, which would leave a
    // reference dangling.
    const TMappingListRow row = rows_[selected];
    const TMappingTable table = selectedTable();
    // For example, row offset 3 at 16 bits per row with bit offset 5 gives start bit 53.
    const int startBit = rowOffset_->value() * table.BitsPerRow + bitOffset_->value();
    const MapOutcome outcome = MapMessage(cfg(), cfg().FindEntryByMacId(row.MacId), direction_,
                                          row.MessageType, tableIndex(), startBit, table.Bits());
    // A refusal shows a warning built from the current offsets and leaves the page unchanged;
    // every other outcome rebuilds the page.
    if (outcome == MapOutcome::NoRoom || outcome == MapOutcome::NoFreeSlot) {
        UserPrompt::current().message(AutomapRefusalText(row, direction_, table, outcome,
                                                         rowOffset_->value(), bitOffset_->value()),
                                      PromptIcon::Warning);
        return;
    }
    refreshAndSelect(row.MacId, row.MessageType);
}

void TScannerMappingForm::Unmap()
{
    const int selected = SelectedRow();
    if (selected < 0) {
        return;
    }
    // Copied for the same reason as in Automap: Refresh replaces rows_.
    const TMappingListRow row = rows_[selected];
    UnmapMessage(cfg(), cfg().FindEntryByMacId(row.MacId), direction_, row.MessageType);
    refreshAndSelect(row.MacId, row.MessageType);
}

void TScannerMappingForm::refreshAndSelect(int macId, uint8_t messageType)
{
    // Row indexes can shift after a rebuild, so the message is found again by MAC ID and type; if
    // it is not found, nothing is selected.
    Refresh();
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].MacId == macId && rows_[i].MessageType == messageType) {
            SelectRow(i);
            break;
        }
    }
    // The grid shows where the message now lies in this table.
    const TScanListEntry& entry = cfg().ScanList[cfg().FindEntryByMacId(macId) - 1];
    for (const TScanListIoMap& slot : isInput(direction_) ? entry.InputMap : entry.OutputMap) {
        // The first slot with bits, of this message type and in this table, is used. For example,
        // bit offset 53 at 16 bits per row scrolls the grid to row 3. An unmapped message scrolls
        // nothing.
        if (slot.BitLength > 0 && slot.MessageType == messageType &&
            slot.TableIndex == tableIndex()) {
            grid_->ShowRow(slot.BitOffset / selectedTable().BitsPerRow);
            break;
        }
    }
}

void TScannerMappingForm::tableChanged()
{
    // The minimum is lowered first so setValue(0) is not clamped to the old table's first free
    // row; showTable then sets the new table's range.
    rowOffset_->setMinimum(0);
    rowOffset_->setValue(0);
    Refresh();
}

void TScannerMappingForm::linearViewChanged(int index)
{
    // Index -1 comes from a cleared combo and changes nothing.
    if (index < 0) {
        return;
    }
    (isInput(direction_) ? cfg().HitachiInputSelection : cfg().HitachiOutputSelection) =
        uint16_t(index);
    // The configuration is marked unsaved and out of step with the device. tableChanged then
    // resets the offsets and rebuilds the page so the rows are labelled from the new view.
    cfg().Saved = false;
    cfg().NotSynchronized = true;
    tableChanged();
}

void TScannerMappingForm::ShowLinearViewHelp()
{
    UserPrompt::current().message(isInput(direction_) ? cfg().InputHitachiHelp
                                                      : cfg().OutputHitachiHelp);
}

void TScannerMappingForm::ShowOptions()
{
    // Edit writes into MapAlignment only when the user presses OK; Cancel leaves it untouched.
    TScannerMappingOptionsForm::Edit(cfg().MapAlignment, this);
}

void TScannerMappingForm::ExportMap()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.caption = QStringLiteral("Export I/O map");
    // The dialog opens in the folder of the network's file once it has been saved; otherwise no
    // folder is given.
    if (!network_->FilePath.isEmpty()) {
        request.folder = QFileInfo(network_->FilePath).path();
    }
    QString scannerName = scanner_->Name.isEmpty() ? scanner_->ProductName : scanner_->Name;
    scannerName.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    request.fileName = scannerName + QStringLiteral(" IO map.csv");
    request.filter = QStringLiteral("CSV files (*.csv);;All files (*)");
    request.defaultSuffix = QStringLiteral("csv");
    const QStringList chosen = UserPrompt::current().chooseFiles(request);
    if (chosen.isEmpty()) {
        return;
    }
    // Gives the device's name, else its product name, and an empty string for an address with no
    // device.
    const auto deviceName = [this](int macId) {
        const TDeviceNetDevice* device = network_->DeviceAt(macId);
        if (!device) {
            return QString();
        }
        return device->Name.isEmpty() ? device->ProductName : device->Name;
    };
    // The CSV's rows end in CR LF, as every line the program writes.
    QStringList lines = IoMapCsv(IoMapRows(cfg(), deviceName)).split(QStringLiteral("\r\n"));
    // Because the text ends in CR LF, split leaves a trailing empty string. For example,
    // "a\r\nb\r\n" becomes a, b and an empty string; removing it stops a blank line from being
    // written.
    lines.removeLast();  // after the last row's end
    try {
        WriteLinesToFile(chosen.first(), lines);
    } catch (const CorvixError& error) {
        // A failed write only shows the error; the method does not report it to its caller.
        UserPrompt::current().message(
            QStringLiteral("The I/O map was not exported. %1").arg(error.message()),
            PromptIcon::Error);
    }
}

}  // namespace corvix
