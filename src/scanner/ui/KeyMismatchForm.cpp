/*
 * Shows a scan-list entry's three identity keys next to the device's values in a read-only
 * three-by-three table, with both values in bold wherever they differ. Three action buttons end
 * the dialog, each with its KeyMismatchChoice as an int result code. Ask runs the dialog modally
 * and maps any result other than Update or Remove to Ignore, which covers closing the window.
 */
#include "scanner/ui/KeyMismatchForm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvix {

TKeyMismatchForm::TKeyMismatchForm(const TKeyMismatch& mismatch, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      grid_(new QTableWidget(3, 3, this))
{
    setWindowTitle(QStringLiteral("Verification mismatched"));
    auto* text = new QLabel(KeyMismatchText(mismatch), this);

    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Key"), QStringLiteral("Scanlist"), QStringLiteral("Device")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    const QStringList keys = {QStringLiteral("Vendor ID"), QStringLiteral("Product Type"),
                              QStringLiteral("Product Code")};
    // The row index also indexes EntryKeys and DeviceValues, so both must list Vendor ID, Product
    // Type and Product Code in that order.
    for (int row = 0; row < 3; ++row) {
        const QString values[3] = {keys[row], QString::number(mismatch.EntryKeys[row]),
                                   QString::number(mismatch.DeviceValues[row])};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(values[column]);
            if (column > 0) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The values that differ are the point of the dialog.
                if (mismatch.EntryKeys[row] != mismatch.DeviceValues[row]) {
                    QFont bold = item->font();
                    bold.setBold(true);
                    item->setFont(bold);
                }
            }
            grid_->setItem(row, column, item);
        }
    }
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->resizeRowsToContents();
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header, the three rows and the frame on both sides make the table exactly three rows
    // high, with no scroll bars.
    int height = grid_->horizontalHeader()->height() + 2 * grid_->frameWidth();
    for (int row = 0; row < 3; ++row) {
        height += grid_->rowHeight(row);
    }
    grid_->setFixedHeight(height);

    auto* buttons = new QDialogButtonBox(this);
    const struct {
        const char* caption;
        KeyMismatchChoice choice;
    } choices[] = {{"Update", KeyMismatchChoice::Update},
                   {"Remove", KeyMismatchChoice::Remove},
                   {"Ignore", KeyMismatchChoice::Ignore}};
    for (const auto& choice : choices) {
        QPushButton* button =
            buttons->addButton(QString::fromLatin1(choice.caption), QDialogButtonBox::ActionRole);
        connect(button, &QPushButton::clicked, this,
                [this, result = int(choice.choice)] { done(result); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(grid_);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

KeyMismatchChoice TKeyMismatchForm::Ask(const TKeyMismatch& mismatch, QWidget* parent)
{
    TKeyMismatchForm dialog(mismatch, parent);
    const int result = dialog.exec();
    // For example, the 0 that closing produces counts as Ignore unless it happens to equal Update
    // or Remove.
    return result == int(KeyMismatchChoice::Update) || result == int(KeyMismatchChoice::Remove)
               ? KeyMismatchChoice(result)
               : KeyMismatchChoice::Ignore;
}

}  // namespace corvix
