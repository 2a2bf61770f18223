/*
 * Offers the four data alignments as radio buttons, checks the one whose byte count matches the
 * given value, and reads back the byte count of the checked one. Edit ties these together: it runs
 * the dialog modally and writes the reference only when the dialog is accepted.
 */
#include "scanner/ui/ScannerMappingOptionsForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvix {

namespace {

// The choices in the order shown, with the alignment in bytes each stores.
const struct {
    const char* caption;
    uint8_t alignment;
} Choices[] = {{"Pack Align", 0}, {"Byte Align", 1}, {"Word Align", 2}, {"DWord Align", 4}};

}  // namespace

TScannerMappingOptionsForm::TScannerMappingOptionsForm(uint8_t alignment, QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Automap Options"));
    auto* group = new QGroupBox(QStringLiteral("Data Alignment"), this);
    auto* choices = new QVBoxLayout(group);
    int shown = 3;  // anything else counts as double word
    // The radio index follows Choices. For example, alignment 2 checks Word Align, and 3 matches
    // no entry, so DWord Align is checked.
    for (int i = 0; i < 4; ++i) {
        choices_[i] = new QRadioButton(QLatin1String(Choices[i].caption), group);
        choices->addWidget(choices_[i]);
        if (Choices[i].alignment == alignment) {
            shown = i;
        }
    }
    choices_[shown]->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("C&ancel"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The width is at least 240 pixels, the height comes from the hint, and the size then stays
    // fixed.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

uint8_t TScannerMappingOptionsForm::Alignment() const
{
    for (int i = 0; i < 4; ++i) {
        if (choices_[i]->isChecked()) {
            return Choices[i].alignment;
        }
    }
    // 4, the DWord value, if no button is checked.
    return 4;
}

bool TScannerMappingOptionsForm::Edit(uint8_t& alignment, QWidget* owner)
{
    TScannerMappingOptionsForm dialog(alignment, owner);
    // Cancel or closing the window leaves the alignment unchanged.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    alignment = dialog.Alignment();
    return true;
}

}  // namespace corvix
