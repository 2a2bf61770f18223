/*
 * Builds the transfer progress window: a text line, a bar from 0 to steps and a Cancel button.
 * Step moves the text and the bar. reject is overridden so that Cancel and Escape only emit
 * cancelled and leave the window open.
 */
#include "scanner/ui/ScannerProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvix {

// CustomizeWindowHint with only the title hint gives a title bar without a close button.
TScannerProgressform::TScannerProgressform(QWidget* parent, const QString& title, int steps)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QLabel(QStringLiteral("Connecting to scanner...."), this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("C&ancel"), this))
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    bar_->setRange(0, steps);
    bar_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(340);
    connect(cancel_, &QPushButton::clicked, this, &TScannerProgressform::reject);
}

void TScannerProgressform::Step(const QString& text, int entriesDone)
{
    text_->setText(text);
    // Values outside the bar's range are clamped; for example, 70 with 64 steps shows 64 and -1
    // shows 0.
    bar_->setValue(qBound(0, entriesDone, bar_->maximum()));
}

void TScannerProgressform::reject()
{
    // QDialog::reject is not called, so the window stays shown and exec keeps running until the
    // owner closes it.
    Q_EMIT cancelled();
}

}  // namespace corvix
