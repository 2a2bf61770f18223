#pragma once

#include "scanner/MappingView.h"

#include <QList>
#include <QTableView>

#include <functional>
#include <vector>

class QPushButton;

namespace corvix {

class TMappingGridModel;

// The bit grid of a mapping page: a header row of bit numbers, a column of row labels and one
// cell per bit of the memory table, with buttons over the read-only and the mapped bits.
//
// Buttons exist only for the rows on the screen: scrolling or resizing rebuilds them, reusing
// the buttons of rows that left the screen, so a table of thousands of rows scrolls as fast as
// a small one.
class TMappingGrid : public QTableView {
    Q_OBJECT
public:
    // The buttons of grid rows firstRow..lastRow.
    using PieceSource = std::function<QList<TGridPiece>(int firstRow, int lastRow)>;
    using RowLabel = std::function<QString(int row)>;

    explicit TMappingGrid(QWidget* parent = nullptr);
    ~TMappingGrid() override;

    // Shows a table of rowCount rows of bitsPerRow bits, and rebuilds the buttons.
    void SetTable(int rowCount, int bitsPerRow, RowLabel rowLabel, PieceSource pieces);
    // The buttons of the visible rows again, from the piece source. A hidden grid has none.
    void Rebuild();
    // Asks the source no more: its owner is going away.
    void DropSource();
    // Marks the buttons of a message-list row (-1: none).
    void Highlight(int listRow);
    // Scrolls so that a row is on the screen.
    void ShowRow(int row);

    // What the visible rows show, in drawing order, and their buttons.
    const QList<TGridPiece>& Pieces() const { return pieces_; }
    QList<QPushButton*> Buttons() const;

    // The text colours of a mapping button: the selected message's in blue (dark blue for an
    // inactive entry), the others in the button text colour (grey for an inactive entry).
    static QColor TextColour(const TGridPiece& piece, bool selected, const QPalette& palette);

Q_SIGNALS:
    // A mapping button was clicked.
    void pieceClicked(int listRow);

protected:
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    QPushButton* buttonAt(int index);
    void placeButtons();
    void colourButton(int index);

    TMappingGridModel* model_;
    PieceSource source_;
    QList<TGridPiece> pieces_;
    std::vector<QPushButton*> buttons_;  // the first pieces_.size() show pieces_
    int highlighted_ = -1;
    bool rebuilding_ = false;
    bool rebuildAgain_ = false;
};

}  // namespace corvix
