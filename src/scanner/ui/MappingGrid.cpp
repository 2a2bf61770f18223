/*
 * A table view whose model holds only sizes and header texts: column numbers for the bits and row
 * labels from a callback. Push buttons placed over the viewport show the content. SetTable stores
 * a piece source, and Rebuild asks it only for the pieces of the rows in view. It then gives each
 * piece a button from a pool that grows as needed and hides the buttons it does not use. Showing,
 * scrolling and geometry updates all rebuild. A click on an editable piece emits pieceClicked with
 * its list row, and Highlight recolours the pieces of one list row.
 */
#include "scanner/ui/MappingGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace corvix {

// Rows and columns without items: the headers carry the bit numbers and the row labels, the
// buttons everything else.
class TMappingGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Set(int rows, int columns, TMappingGrid::RowLabel label)
    {
        // A reset makes the view reread the counts and header texts.
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        label_ = std::move(label);
        endResetModel();
    }
    // Without a label callback, a row is labelled with its index.
    QString Label(int row) const { return label_ ? label_(row) : QString::number(row); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: no index has children.
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : columns_;
    }
    // Cells carry no data; the buttons drawn over them show the text.
    QVariant data(const QModelIndex&, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole) {
            // Bit numbers are centred over their columns, and row labels are right-aligned against
            // the cells.
            const Qt::Alignment alignment = orientation == Qt::Horizontal
                                                ? Qt::Alignment(Qt::AlignCenter)
                                                : Qt::AlignRight | Qt::AlignVCenter;
            return alignment.toInt();
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        return orientation == Qt::Horizontal ? QString::number(section) : Label(section);
    }

private:
    int rows_ = 0;
    int columns_ = 0;
    TMappingGrid::RowLabel label_;
};

namespace {

// The grid's small fixed font: a row of 32 bits still fits the page.
QFont GridFont(const QFont& base)
{
    QFont font = base;
    font.setPointSize(7);
    return font;
}

}  // namespace

TMappingGrid::TMappingGrid(QWidget* parent)
    : QTableView(parent), model_(new TMappingGridModel(this))
{
    setModel(model_);
    setFont(GridFont(font()));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    // Rows have a fixed height: the font height plus 8 pixels.
    const int rowHeight = fontMetrics().height() + 8;
    QHeaderView& rows = *verticalHeader();
    rows.setSectionResizeMode(QHeaderView::Fixed);
    rows.setMinimumSectionSize(rowHeight);
    rows.setDefaultSectionSize(rowHeight);
    rows.setSectionsClickable(false);
    rows.setHighlightSections(false);
    QHeaderView& columns = *horizontalHeader();
    // Columns share the width evenly, but none is narrower than two digits plus 6 pixels.
    columns.setSectionResizeMode(QHeaderView::Stretch);
    columns.setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 6);
    columns.setSectionsClickable(false);
    columns.setHighlightSections(false);
}

TMappingGrid::~TMappingGrid() = default;

void TMappingGrid::SetTable(int rowCount, int bitsPerRow, RowLabel rowLabel, PieceSource pieces)
{
    // The source is stored before the model reset, so any rebuild the reset sets off already uses
    // it.
    source_ = std::move(pieces);
    model_->Set(rowCount, bitsPerRow, std::move(rowLabel));
    // Wide enough for the longest label, which is the first's or the last's.
    int labelWidth = 0;
    // With rowCount 0 both indices are -1 and are skipped, leaving the width at 0; with rowCount 1
    // the only row is measured twice.
    for (int row : {0, rowCount - 1}) {
        if (row >= 0) {
            labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(model_->Label(row)));
        }
    }
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, verticalHeader());
    verticalHeader()->setFixedWidth(labelWidth + 10 + 2 * margin);
    Rebuild();
}

void TMappingGrid::Rebuild()
{
    // Creating buttons can lay the view out again, which asks for a rebuild: the running one
    // goes on, and one more follows for what changed meanwhile.
    if (rebuilding_) {
        rebuildAgain_ = true;
        return;
    }
    rebuilding_ = true;
    do {
        rebuildAgain_ = false;
        // rowAt returns -1 for a pixel below the last row, so when the rows end above the
        // viewport's bottom, the last row stands in.
        const int first = rowAt(0);
        int last = rowAt(viewport()->height() - 1);
        if (last < 0) {
            last = model_->rowCount() - 1;
        }
        pieces_ =
            first < 0 || !source_ || !isVisible() ? QList<TGridPiece>() : source_(first, last);
        placeButtons();
    } while (rebuildAgain_);
    rebuilding_ = false;
}

void TMappingGrid::DropSource()
{
    // Later rebuilds produce no pieces; buttons already shown stay until then.
    source_ = nullptr;
}

QPushButton* TMappingGrid::buttonAt(int index)
{
    while (int(buttons_.size()) <= index) {
        auto* button = new QPushButton(viewport());
        button->setFocusPolicy(Qt::NoFocus);
        const int own = int(buttons_.size());
        // Each button captures its pool index and looks up pieces_ when clicked, so a reused
        // button reports its current piece. Indices past the pieces and read-only pieces are
        // ignored.
        connect(button, &QPushButton::clicked, this, [this, own] {
            if (own < pieces_.size() && pieces_[own].ListRow >= 0) {
                Q_EMIT pieceClicked(pieces_[own].ListRow);
            }
        });
        buttons_.push_back(button);
    }
    return buttons_[size_t(index)];
}

void TMappingGrid::placeButtons()
{
    const int padding = 2 * style()->pixelMetric(QStyle::PM_ButtonMargin) + 2;
    for (int i = 0; i < pieces_.size(); ++i) {
        const TGridPiece& piece = pieces_[i];
        QPushButton* button = buttonAt(i);
        // A piece covers Width columns from Column: for example, Column 4 and Width 8 span columns
        // 4 to 11, from the left edge of 4 to the right edge of 11.
        const int left = columnViewportPosition(piece.Column);
        const int lastColumn = piece.Column + piece.Width - 1;
        const int right = columnViewportPosition(lastColumn) + columnWidth(lastColumn);
        const QRect area(left, rowViewportPosition(piece.Row), right - left, rowHeight(piece.Row));
        button->setGeometry(area);
        // A button shows what fits and the whole text as its tip, never a middle part.
        button->setText(
            button->fontMetrics().elidedText(piece.Text, Qt::ElideRight, area.width() - padding));
        button->setToolTip(piece.Text);
        const bool readOnly = piece.ListRow < 0;
        // Read-only pieces are flat and disabled, so they cannot be clicked.
        button->setFlat(readOnly);
        button->setEnabled(!readOnly);
        colourButton(i);
        button->show();
        // Raised above the other widgets in the viewport, so it is drawn on top.
        button->raise();
    }
    // Surplus buttons are only hidden and stay in the pool for later rebuilds.
    for (size_t i = size_t(pieces_.size()); i < buttons_.size(); ++i) {
        buttons_[i]->hide();
    }
}

QColor TMappingGrid::TextColour(const TGridPiece& piece, bool selected, const QPalette& palette)
{
    if (selected) {
        // A highlighted piece is blue, or dark blue if inactive; otherwise it uses the palette's
        // button text colour, or grey if inactive.
        return piece.Active ? QColor(Qt::blue) : QColor(0, 64, 128);
    }
    return piece.Active ? palette.color(QPalette::Active, QPalette::ButtonText) : QColor(Qt::gray);
}

void TMappingGrid::colourButton(int index)
{
    const TGridPiece& piece = pieces_[index];
    QPushButton* button = buttons_[size_t(index)];
    if (piece.ListRow < 0) {
        // Read-only bits are a shaded block, so they do not look like free cells.
        QPalette shaded = palette();
        // These buttons are disabled, so the shading goes into the Disabled colour group.
        shaded.setColor(QPalette::Disabled, QPalette::Button,
                        shaded.color(QPalette::Active, QPalette::Window).darker(115));
        shaded.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x50, 0x50, 0x50));
        button->setPalette(shaded);
        button->setAutoFillBackground(true);
        return;
    }
    // Buttons are reused across pieces, so a button that was shaded before has its background fill
    // switched off again.
    button->setAutoFillBackground(false);
    const bool selected = piece.ListRow == highlighted_;
    QPalette colours = palette();
    const QColor text = TextColour(piece, selected, colours);
    // Both Active and Inactive groups are set, so the colour stays when the window loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::ButtonText, text);
    }
    button->setPalette(colours);
}

void TMappingGrid::Highlight(int listRow)
{
    // highlighted_ persists, so buttons placed by later rebuilds also get the highlight.
    highlighted_ = listRow;
    for (int i = 0; i < pieces_.size(); ++i) {
        colourButton(i);
    }
}

void TMappingGrid::ShowRow(int row)
{
    // Rows out of range are ignored; scrolling reaches scrollContentsBy, which rebuilds.
    if (row >= 0 && row < model_->rowCount()) {
        scrollTo(model_->index(row, 0));
    }
}

QList<QPushButton*> TMappingGrid::Buttons() const
{
    // Only the buttons in use: the first pieces_.size() of the pool.
    return QList<QPushButton*>(buttons_.begin(), buttons_.begin() + pieces_.size());
}

void TMappingGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Rebuild returns no pieces while the view is hidden, so showing it must rebuild.
    Rebuild();
}

void TMappingGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    Rebuild();
}

void TMappingGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Column widths and the viewport size can change here, so the buttons are placed again.
    Rebuild();
}

}  // namespace corvix
