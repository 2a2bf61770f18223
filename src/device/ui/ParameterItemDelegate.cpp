/*
 * Supplies the editors and the painting for the cells of the parameter grid. A value cell gets a
 * combo box when the parameter has enum strings, and a frameless line edit otherwise. Editors are
 * filled from, and written back through, the model's EditRole, so the model decides whether a text
 * is taken. Selected cells get a pale background instead of the style's selection, and cells with
 * a picture draw it centred.
 */
#include "device/ui/ParameterItemDelegate.h"

#include "device/DevParameterClass.h"
#include "device/ui/ParameterTableModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace corvix {

namespace {

// A pale selection, so that the value keeps the colour of its request state when selected.
const QColor SelectedRowColour(0xCC, 0xE4, 0xF7);

}  // namespace

TParameterItemDelegate::TParameterItemDelegate(TParameterTableModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

QWidget* TParameterItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    // The row is looked up in the model's current group. A row with no parameter gets a line edit.
    const TDevParameterClass* parameter = model_->ParameterAt(index.row());
    if (!parameter || parameter->EnumStrings().isEmpty()) {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    auto* list = new QComboBox(parent);
    list->addItems(parameter->EnumStrings());
    // Picking an entry is the whole edit: no Enter or click elsewhere needed to take it.
    connect(list, &QComboBox::activated, this, &TParameterItemDelegate::commitAndCloseList);
    return list;
}

void TParameterItemDelegate::commitAndCloseList()
{
    // sender() is the combo box whose activated signal was connected in createEditor.
    auto* list = qobject_cast<QComboBox*>(sender());
    Q_EMIT commitData(list);
    Q_EMIT closeEditor(list);
}

void TParameterItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // findText gives -1 for a value that is not among the entries, which leaves the list with
        // no current entry.
        list->setCurrentIndex(list->findText(value));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value);
    }
}

void TParameterItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // With no current entry nothing is written, so the old value stays.
        if (list->currentIndex() >= 0) {
            model->setData(index, list->currentText());
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text());
    }
}

void TParameterItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                             const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) {
        option->backgroundBrush = SelectedRowColour;
        // Clearing the selected state keeps the style from painting its own selection colours, so
        // the foreground colour from the model stays visible.
        option->state &= ~QStyle::State_Selected;
    }
}

void TParameterItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QVariant picture = index.data(Qt::DecorationRole);
    if (picture.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The column is barely wider than the picture: the style's margins would push it aside.
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // The background is filled first, then the picture is centred. For example, a 16 by 16 picture
    // in a 20 by 18 cell at x 100, y 50 is drawn at x 102, y 51.
    painter->fillRect(cell.rect, cell.backgroundBrush);
    const QPixmap pixmap = picture.value<QPixmap>();
    painter->drawPixmap(cell.rect.x() + (cell.rect.width() - pixmap.width()) / 2,
                        cell.rect.y() + (cell.rect.height() - pixmap.height()) / 2, pixmap);
}

}  // namespace corvix
