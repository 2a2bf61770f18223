/*
 * A modal dialog that offers the network's free MAC IDs in a combo box. The static Choose runs it
 * and turns the outcome into an optional ID. Each combo item keeps its ID as item data, and
 * SelectedMacId reads it back from there. When no ID is free the list is empty and Ok is disabled,
 * so only Cancel can end the dialog.
 */
#include "network/ui/MacIdDlg.h"

#include "network/DeviceNetWork.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace corvix {

TMacIdDlg::TMacIdDlg(const TDeviceNetWork& network, QWidget* parent)
    : QDialog(parent), macIds_(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Select a Node address"));
    // Both the text and the item data hold the same ID. The data, not the text, is what
    // SelectedMacId returns.
    for (const int macId : network.FreeMacIds()) {
        macIds_->addItem(QString::number(macId), macId);
    }
    // On an empty list this leaves the current index at -1, which SelectedMacId then reports as
    // -1.
    macIds_->setCurrentIndex(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // With no free ID the dialog can only be cancelled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(macIds_->count() > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("MAC-ID:"), macIds_);
    layout->addRow(buttons);
}

int TMacIdDlg::SelectedMacId() const
{
    // Returns -1 when nothing is selected, which happens only when the list is empty.
    return macIds_->currentIndex() >= 0 ? macIds_->currentData().toInt() : -1;
}

std::optional<int> TMacIdDlg::Choose(const TDeviceNetWork& network, QWidget* parent)
{
    TMacIdDlg dialog(network, parent);
    // Both a cancel and a missing selection give nullopt, so callers never receive -1.
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedMacId() < 0) {
        return std::nullopt;
    }
    return dialog.SelectedMacId();
}

}  // namespace corvix
