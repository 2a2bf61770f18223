/*
 * Wraps the scanner progress window for ADR transfers; position and fullness are read from its
 * bar, and each Advance moves it exactly one step.
 */
#include "scanner/ui/AdrProgressForm.h"

#include <QProgressBar>

namespace corvix {

TADRProgressForm::TADRProgressForm(int steps, QWidget* parent)
    : TScannerProgressform(parent, QStringLiteral("Uploading/Downloading ADR settings"), steps)
{
}

void TADRProgressForm::Advance(const QString& text)
{
    Step(text, Position() + 1);
}

int TADRProgressForm::Position() const
{
    return Bar().value();
}

bool TADRProgressForm::Full() const
{
    return Bar().value() >= Bar().maximum();
}

}  // namespace corvix
