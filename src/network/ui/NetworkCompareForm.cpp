/*
 * A dialog that shows the rows of a TNetworkCompare grouped by node in a tree, where the user
 * filters them, decides per row between the file value and the device value, and exports them.
 * Each child item stores its row index, so every refresh, filter and action reads the current
 * state back from compare_->Rows(). Filtering only hides items, and the rows left visible are the
 * "shown" rows that the All buttons, the export and the summary work on. Taking device values
 * changes the document and emits documentChanged; taking file values does not.
 */
#include "network/ui/NetworkCompareForm.h"

#include "app/ui/HelpBrowser.h"
#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"
#include "network/NetworkCompare.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace corvix {

namespace {

// Both roles live in column 0: RowRole on child items and NodeRole on top-level node items.
constexpr int RowRole = Qt::UserRole;       // row index of a difference item
constexpr int NodeRole = Qt::UserRole + 1;  // MAC ID of a node item
// The data of the "All kinds" combo entry. applyFilter compares any other data with int(row.Kind).
constexpr int AllKinds = -1;

// The two sides keep their colours everywhere, so the eye follows a side down the list.
const QColor FileColour(0x1f, 0x4e, 0x8c);
const QColor DeviceColour(0x9a, 0x4a, 0x00);
const QColor SetAsideColour(0x9a, 0x9a, 0x9a);

// An undecided row gets empty text, so its Choice cell stays blank.
QString ChoiceText(CompareChoice choice)
{
    switch (choice) {
        case CompareChoice::DeviceValue:
            return QStringLiteral("Device value taken");
        case CompareChoice::FileValue:
            return QStringLiteral("File value kept");
        case CompareChoice::Open:
            break;
    }
    return QString();
}

// Zero takes the plural. For example, Plural(1, "row", "rows") gives "1 row" and Plural(0, ...)
// gives "0 rows".
QString Plural(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

void ShowCompareHelp()
{
    // Both the Help button and the help key open this topic.
    ShowHelpTopic(QStringLiteral("networkcompare.htm"));
}

}  // namespace

// The form owns the compare object. deviceTitle names the compared side in the sides label and in
// the device column header.
TNetworkCompareForm::TNetworkCompareForm(std::unique_ptr<TNetworkCompare> compare,
                                         const QString& deviceTitle, QWidget* parent)
    : QDialog(parent), compare_(std::move(compare))
{
    setWindowTitle(QStringLiteral("Compare - %1").arg(compare_->Document().Caption));
    setSizeGripEnabled(true);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    // A check icon when both sides are equal, and an information icon otherwise.
    icon->setPixmap(style()
                        ->standardIcon(compare_->IsEqual() ? QStyle::SP_DialogApplyButton
                                                           : QStyle::SP_MessageBoxInformation,
                                       nullptr, this)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("Summary"));
    QFont summaryFont = summary_->font();
    summaryFont.setBold(true);
    summaryFont.setPointSizeF(summaryFont.pointSizeF() * 1.15);
    summary_->setFont(summaryFont);
    auto* sides =
        new QLabel(QStringLiteral("File: %1      %2: %3")
                       .arg(compare_->Document().Caption, deviceTitle, compare_->Other().Caption),
                   this);
    sides->setObjectName(QStringLiteral("Sides"));
    auto* headingText = new QVBoxLayout;
    headingText->addWidget(summary_);
    headingText->addWidget(sides);
    auto* heading = new QHBoxLayout;
    heading->addWidget(icon);
    heading->addSpacing(6);
    heading->addLayout(headingText, 1);

    textFilter_ = new QLineEdit(this);
    textFilter_->setObjectName(QStringLiteral("TextFilter"));
    textFilter_->setPlaceholderText(QStringLiteral("Node, item or value"));
    textFilter_->setClearButtonEnabled(true);
    kindFilter_ = new QComboBox(this);
    kindFilter_->setObjectName(QStringLiteral("KindFilter"));
    kindFilter_->addItem(QStringLiteral("All kinds"), AllKinds);
    // Only kinds that occur get an entry, each labelled with its count over all rows, for example
    // "<kind text> (3)". The counts ignore the filter.
    for (CompareKind kind : AllCompareKinds()) {
        const auto count =
            std::count_if(compare_->Rows().begin(), compare_->Rows().end(),
                          [kind](const TCompareRow& row) { return row.Kind == kind; });
        if (count > 0) {
            kindFilter_->addItem(QStringLiteral("%1 (%2)").arg(CompareKindText(kind)).arg(count),
                                 int(kind));
        }
    }
    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(textFilter_);
    auto* kindLabel = new QLabel(QStringLiteral("&Kind:"), this);
    kindLabel->setBuddy(kindFilter_);
    auto* filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(textFilter_, 1);
    filters->addSpacing(12);
    filters->addWidget(kindLabel);
    filters->addWidget(kindFilter_);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("DifferenceTree"));
    tree_->setColumnCount(ColumnCount);
    tree_->setHeaderLabels({QStringLiteral("Node / Item"), QStringLiteral("Kind"),
                            QStringLiteral("File value"), deviceTitle, QStringLiteral("Choice")});
    tree_->setAlternatingRowColors(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The file and device columns share all spare width, and the other three keep the fixed widths
    // set below.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(DeviceColumn, QHeaderView::Stretch);
    tree_->header()->resizeSection(ItemColumn, 260);
    tree_->header()->resizeSection(KindColumn, 120);
    tree_->header()->resizeSection(ChoiceColumn, 170);

    takeDevice_ = new QPushButton(QStringLiteral("Take &Device Value"), this);
    takeDevice_->setObjectName(QStringLiteral("TakeDeviceValue"));
    takeDevice_->setToolTip(
        QStringLiteral("Copy the device value of the selected rows into the network document"));
    takeFile_ = new QPushButton(QStringLiteral("Take F&ile Value"), this);
    takeFile_->setObjectName(QStringLiteral("TakeFileValue"));
    takeFile_->setToolTip(
        QStringLiteral("Keep the document's value for the selected rows; the device is to get it"));
    takeAllDevice_ = new QPushButton(QStringLiteral("All Device Values"), this);
    takeAllDevice_->setObjectName(QStringLiteral("TakeAllDeviceValues"));
    takeAllDevice_->setToolTip(QStringLiteral("Take the device value for every row shown"));
    takeAllFile_ = new QPushButton(QStringLiteral("All File Values"), this);
    takeAllFile_->setObjectName(QStringLiteral("TakeAllFileValues"));
    takeAllFile_->setToolTip(QStringLiteral("Keep the file value for every row shown"));
    export_ = new QPushButton(QStringLiteral("&Export..."), this);
    export_->setObjectName(QStringLiteral("Export"));
    export_->setToolTip(QStringLiteral("Write the rows shown to a text file"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("Help"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    // With auto-default off, no button acts as the dialog's default, so Return in the filter field
    // presses none of them.
    for (QPushButton* button :
         {takeDevice_, takeFile_, takeAllDevice_, takeAllFile_, export_, help, close}) {
        button->setAutoDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(takeDevice_);
    buttons->addWidget(takeFile_);
    buttons->addSpacing(12);
    buttons->addWidget(takeAllDevice_);
    buttons->addWidget(takeAllFile_);
    buttons->addStretch();
    buttons->addWidget(export_);
    buttons->addWidget(help);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addSpacing(4);
    layout->addLayout(filters);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);

    connect(textFilter_, &QLineEdit::textChanged, this, &TNetworkCompareForm::applyFilter);
    connect(kindFilter_, &QComboBox::currentIndexChanged, this, &TNetworkCompareForm::applyFilter);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &TNetworkCompareForm::updateButtons);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            &TNetworkCompareForm::showContextMenu);
    connect(takeDevice_, &QPushButton::clicked, this, [this] { TakeDeviceValues(SelectedRows()); });
    connect(takeFile_, &QPushButton::clicked, this, [this] { TakeFileValues(SelectedRows()); });
    // Only this bulk action asks first, because it writes into the document. The count covers
    // every shown row, decided or not.
    connect(takeAllDevice_, &QPushButton::clicked, this, [this] {
        const QList<int> rows = ShownRows();
        if (UserPrompt::current().confirmYesNo(
                QStringLiteral("Take the device value for %1 into the network document?")
                    .arg(Plural(rows.size(), "row", "rows")))) {
            TakeDeviceValues(rows);
        }
    });
    connect(takeAllFile_, &QPushButton::clicked, this, [this] { TakeFileValues(ShownRows()); });
    connect(export_, &QPushButton::clicked, this, &TNetworkCompareForm::ExportRows);
    connect(help, &QPushButton::clicked, this, &ShowCompareHelp);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    AddHelpKey(*this, &ShowCompareHelp);

    // The tree must exist before the next two calls, since both read it through ShownRows and
    // SelectedRows.
    buildTree();
    updateSummary();
    updateButtons();
    resize(980, 560);
}

TNetworkCompareForm::~TNetworkCompareForm() = default;

// A new node item starts whenever row.Node differs from the previous row's node. A node's rows
// therefore form one group only when they arrive consecutively; a node whose rows are split gets
// one item per run.
void TNetworkCompareForm::buildTree()
{
    tree_->clear();
    QTreeWidgetItem* nodeItem = nullptr;
    const QList<TCompareRow>& rows = compare_->Rows();
    for (int index = 0; index < rows.size(); ++index) {
        const TCompareRow& row = rows[index];
        if (!nodeItem || nodeItem->data(0, NodeRole).toInt() != row.Node) {
            nodeItem = new QTreeWidgetItem(tree_);
            nodeItem->setData(0, NodeRole, row.Node);
            nodeItem->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
            QFont bold = nodeItem->font(0);
            bold.setBold(true);
            nodeItem->setFont(0, bold);
            nodeItem->setFirstColumnSpanned(true);
        }
        auto* item = new QTreeWidgetItem(nodeItem);
        item->setData(0, RowRole, index);
        item->setText(ItemColumn, row.Item);
        item->setText(KindColumn, CompareKindText(row.Kind));
        item->setText(FileColumn, row.FileValue);
        item->setText(DeviceColumn, row.DeviceValue);
        for (int column : {ItemColumn, FileColumn, DeviceColumn}) {
            item->setToolTip(column, item->text(column));
        }
        refreshRow(item);
    }
    // Titles are set only after all children exist, so the count is right, for example "<node
    // title>  -  2 differences".
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree_->topLevelItem(i);
        node->setText(0, QStringLiteral("%1  -  %2")
                             .arg(CompareNodeTitle(*compare_, node->data(0, NodeRole).toInt()),
                                  Plural(node->childCount(), "difference", "differences")));
    }
    tree_->expandAll();
}

void TNetworkCompareForm::refreshRow(QTreeWidgetItem* item)
{
    // Called when the tree is built and again after every take, so the Choice cell and fonts
    // always follow the row's current choice.
    const TCompareRow& row = compare_->Rows().at(item->data(0, RowRole).toInt());
    item->setText(ChoiceColumn, ChoiceText(row.Choice));
    item->setIcon(ChoiceColumn, row.Choice == CompareChoice::Open
                                    ? QIcon()
                                    : style()->standardIcon(QStyle::SP_DialogApplyButton));
    // The side chosen stands out; the side set aside is greyed and struck through.
    const bool open = row.Choice == CompareChoice::Open;
    const bool fileChosen = row.Choice == CompareChoice::FileValue;
    for (int column : {FileColumn, DeviceColumn}) {
        // While a row is open, both value columns keep their side colour with no bold and no
        // strike-out. For FileValue the file column is bold and the device column is grey and
        // struck through; DeviceValue is the reverse.
        const bool chosen = (column == FileColumn) == fileChosen;
        QFont font = item->font(column);
        font.setBold(!open && chosen);
        font.setStrikeOut(!open && !chosen);
        item->setFont(column, font);
        item->setForeground(column, !open && !chosen       ? SetAsideColour
                                    : column == FileColumn ? FileColour
                                                           : DeviceColour);
    }
}

// Rows come out in tree order, which is ascending row index because buildTree adds them in order.
QList<int> TNetworkCompareForm::ShownRows() const
{
    QList<int> rows;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tree_->topLevelItem(i);
        for (int j = 0; j < node->childCount(); ++j) {
            if (!node->child(j)->isHidden()) {
                rows.append(node->child(j)->data(0, RowRole).toInt());
            }
        }
    }
    return rows;
}

// A selected node stands for its visible children. The set removes duplicates when a node and some
// of its children are both selected, and the result is sorted ascending.
QList<int> TNetworkCompareForm::SelectedRows() const
{
    QSet<int> chosen;
    for (const QTreeWidgetItem* item : tree_->selectedItems()) {
        if (item->parent()) {
            chosen.insert(item->data(0, RowRole).toInt());
            continue;
        }
        for (int j = 0; j < item->childCount(); ++j) {
            if (!item->child(j)->isHidden()) {
                chosen.insert(item->child(j)->data(0, RowRole).toInt());
            }
        }
    }
    QList<int> rows(chosen.begin(), chosen.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The text is trimmed, and empty text matches everything. A text match on a node title shows all
// of its items of the chosen kind. Titles include the count text, so typing "difference" matches
// every node. A node with no visible item is hidden too.
void TNetworkCompareForm::applyFilter()
{
    const QString text = textFilter_->text().trimmed();
    const int kind = kindFilter_->currentData().toInt();
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree_->topLevelItem(i);
        const bool nodeMatches = node->text(0).contains(text, Qt::CaseInsensitive);
        bool anyShown = false;
        for (int j = 0; j < node->childCount(); ++j) {
            QTreeWidgetItem* item = node->child(j);
            const TCompareRow& row = compare_->Rows().at(item->data(0, RowRole).toInt());
            const bool kindMatches = kind == AllKinds || int(row.Kind) == kind;
            const bool textMatches =
                text.isEmpty() || nodeMatches || row.Item.contains(text, Qt::CaseInsensitive) ||
                CompareKindText(row.Kind).contains(text, Qt::CaseInsensitive) ||
                row.FileValue.contains(text, Qt::CaseInsensitive) ||
                row.DeviceValue.contains(text, Qt::CaseInsensitive);
            item->setHidden(!(kindMatches && textMatches));
            anyShown = anyShown || !item->isHidden();
        }
        node->setHidden(!anyShown);
    }
    updateSummary();
    updateButtons();
}

void TNetworkCompareForm::TakeDeviceValues(const QList<int>& rows)
{
    bool changed = false;
    for (int row : rows) {
        // The call comes before ||, so every row is taken even after one has already reported a
        // change.
        changed = compare_->TakeDeviceValue(row) || changed;
    }
    // Every row is refreshed, not only the taken ones, and the summary and buttons are recomputed.
    refreshRows();
    if (changed) {
        Q_EMIT documentChanged();
    }
}

void TNetworkCompareForm::TakeFileValues(const QList<int>& rows)
{
    for (int row : rows) {
        // The result is ignored and no signal is emitted: the document keeps its value here.
        compare_->TakeFileValue(row);
    }
    refreshRows();
}

void TNetworkCompareForm::refreshRows()
{
    // The iterator also visits hidden items, so rows that are filtered out still get restyled. The
    // parent check skips the node items.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->parent()) {
            refreshRow(*it);
        }
    }
    updateSummary();
    updateButtons();
}

// Only the shown rows are written. The folder is the one next to the document's file, or empty
// when the document has no path. The file name is the caption's base name plus "-compare.txt".
// Returns false on cancel or on a FileError.
bool TNetworkCompareForm::ExportRows()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.caption = QStringLiteral("Export Differences");
    const QString document = compare_->Document().FilePath;
    request.folder = document.isEmpty() ? QString() : QFileInfo(document).absolutePath();
    request.fileName =
        QFileInfo(compare_->Document().Caption).completeBaseName() + QStringLiteral("-compare.txt");
    request.filter = QStringLiteral("Text files (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    const QStringList chosen = UserPrompt::current().chooseFiles(request);
    if (chosen.isEmpty()) {
        return false;
    }
    try {
        WriteLinesToFile(chosen.first(), CompareReportLines(*compare_, ShownRows()));
    } catch (const FileError& error) {
        UserPrompt::current().message(error.message(), PromptIcon::Error);
        return false;
    }
    return true;
}

// The counts cover all rows whatever the filter. With 5 rows on 2 nodes, 2 still open and 3 shown,
// the text is "5 differences on 2 nodes, 2 still open  (3 shown)". When every row is open, no
// suffix is added.
void TNetworkCompareForm::updateSummary()
{
    const QList<TCompareRow>& rows = compare_->Rows();
    if (rows.isEmpty()) {
        summary_->setText(
            QStringLiteral("No differences: both sides hold the same configuration."));
        return;
    }
    QSet<int> nodes;
    qsizetype open = 0;
    for (const TCompareRow& row : rows) {
        nodes.insert(row.Node);
        open += row.Choice == CompareChoice::Open ? 1 : 0;
    }
    QString text = QStringLiteral("%1 on %2")
                       .arg(Plural(rows.size(), "difference", "differences"),
                            Plural(nodes.size(), "node", "nodes"));
    text += open == rows.size() ? QString()
            : open == 0         ? QStringLiteral(", all decided")
                                : QStringLiteral(", %1 still open").arg(open);
    const qsizetype shown = ShownRows().size();
    if (shown != rows.size()) {
        text += QStringLiteral("  (%1 shown)").arg(shown);
    }
    summary_->setText(text);
}

// A button is enabled when at least one of its target rows is still open. Once enabled, it acts on
// all of its target rows, decided ones included.
void TNetworkCompareForm::updateButtons()
{
    const auto anyOpen = [this](const QList<int>& rows) {
        return std::any_of(rows.begin(), rows.end(), [this](int row) {
            return compare_->Rows().at(row).Choice == CompareChoice::Open;
        });
    };
    const QList<int> selected = SelectedRows();
    const QList<int> shown = ShownRows();
    takeDevice_->setEnabled(anyOpen(selected));
    takeFile_->setEnabled(anyOpen(selected));
    takeAllDevice_->setEnabled(anyOpen(shown));
    takeAllFile_->setEnabled(anyOpen(shown));
    export_->setEnabled(!shown.isEmpty());
}

void TNetworkCompareForm::showContextMenu(const QPoint& position)
{
    // No menu opens over empty space.
    if (!tree_->itemAt(position)) {
        return;
    }
    QMenu menu(this);
    // The entries copy the buttons' text, mnemonic included, and their enabled state. That state
    // is current because updateButtons runs on every selection change.
    menu.addAction(takeDevice_->text(), this, [this] { TakeDeviceValues(SelectedRows()); })
        ->setEnabled(takeDevice_->isEnabled());
    menu.addAction(takeFile_->text(), this, [this] { TakeFileValues(SelectedRows()); })
        ->setEnabled(takeFile_->isEnabled());
    menu.exec(tree_->viewport()->mapToGlobal(position));
}

}  // namespace corvix
