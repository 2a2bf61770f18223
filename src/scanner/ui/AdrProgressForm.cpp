#include "scanner/ui/AdrProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvix {

TADRProgressForm::TADRProgressForm(int maximum, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QLabel(QStringLiteral("Connecting to scanner...."), this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("C&ancel"), this))
{
    setWindowTitle(QStringLiteral("Uploading/Downloading ADR settings"));
    setWindowModality(Qt::ApplicationModal);
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(340);
    connect(cancel_, &QPushButton::clicked, this, &TADRProgressForm::reject);
}

void TADRProgressForm::Step(const QString& text)
{
    text_->setText(text);
    bar_->setValue(qMin(bar_->value() + 1, bar_->maximum()));
}

void TADRProgressForm::SetText(const QString& text)
{
    text_->setText(text);
}

int TADRProgressForm::Position() const
{
    return bar_->value();
}

bool TADRProgressForm::Full() const
{
    return bar_->value() >= bar_->maximum();
}

void TADRProgressForm::reject()
{
    Q_EMIT cancelled();
}

}  // namespace corvix
