/*
 * Builds and runs the modal driver picker. The constructor fills a list with one icon row per
 * driver entry and puts each entry's hint in its tooltip. Selection changes keep the OK button and
 * the hint label in step. OK or a double click turns the selected row into the answer. Choose
 * wraps construction and exec, and maps Cancel to -1.
 */
#include "app/ui/DriverDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvix {

TDriverDialog::TDriverDialog(const QList<DriverListEntry>& drivers, QWidget* parent)
    : QDialog(parent)
{
    // No close button: the dialog ends through OK, a double click or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Driver Dialog"));

    list_ = new QListWidget(this);
    list_->setIconSize(QSize(32, 32));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const DriverListEntry& driver : drivers) {
        auto* item = new QListWidgetItem(QIcon(driver.iconFile), driver.caption, list_);
        item->setToolTip(driver.hint());
    }
    // Every name in full, without a scroll bar; the hint of the selected driver stays readable
    // below the list instead of only in a tooltip.
    int widest = 0;
    // Measures each caption so the list's minimum width fits the longest one plus the 32-pixel
    // icon and 40 pixels of margin; a widest caption of 200 pixels gives 272.
    for (int row = 0; row < list_->count(); ++row) {
        widest = std::max(widest, list_->fontMetrics().horizontalAdvance(list_->item(row)->text()));
    }
    list_->setMinimumWidth(widest + list_->iconSize().width() + 40);
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    // Keeps room for two lines of hint even while nothing is selected.
    hint_->setMinimumHeight(2 * hint_->fontMetrics().height());
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* group = new QGroupBox(QStringLiteral("Select a Driver"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list_);
    groupLayout->addWidget(hint_);

    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("C&ancel"), this);
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(360, 260);

    connect(ok_, &QPushButton::clicked, this, &TDriverDialog::acceptEntry);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &TDriverDialog::acceptEntry);
    connect(list_, &QListWidget::itemSelectionChanged, this, &TDriverDialog::updateOk);
    // Preselects the first driver so OK is usable at once; with no drivers nothing is selected and
    // updateOk leaves OK disabled.
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    updateOk();
    ok_->setFocus();
}

void TDriverDialog::updateOk()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    ok_->setEnabled(!selected.isEmpty());
    // The hint text is read back from the tooltip the constructor gave the item.
    hint_->setText(selected.isEmpty() ? QString() : selected.first()->toolTip());
}

void TDriverDialog::acceptEntry()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // Guards against OK or a double click arriving without a selection; the dialog then stays
    // open.
    if (selected.isEmpty()) {
        return;
    }
    // The answer counts from 1: picking the second of three rows gives 2, while Choose answers -1
    // for Cancel.
    choice_ = list_->row(selected.first()) + 1;
    accept();
}

int TDriverDialog::Choose(const QList<DriverListEntry>& drivers, QWidget* parent)
{
    TDriverDialog dialog(drivers, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.Choice() : -1;
}

}  // namespace corvix
