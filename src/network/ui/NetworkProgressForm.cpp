#include "network/ui/NetworkProgressForm.h"

#include "network/NetworkTransfer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvix {

namespace {

// A bar over no steps would show Qt's busy animation; it shows empty instead.
void ShowBar(QProgressBar& bar, int maximum, int position)
{
    bar.setRange(0, std::max(maximum, 1));
    bar.setValue(std::clamp(position, 0, std::max(maximum, 1)));
}

}  // namespace

TNetworkProgressForm::TNetworkProgressForm(TNetworkTransfer& transfer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      transfer_(&transfer),
      label1_(new QLabel(this)),
      bar1_(new QProgressBar(this)),
      label2_(new QLabel(this)),
      bar2_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("C&ancel"), this))
{
    setObjectName(QStringLiteral("NetworkProgressForm"));
    setWindowTitle(QStringLiteral("Scanlist Upload/Download progress"));
    setAttribute(Qt::WA_DeleteOnClose);
    label1_->setObjectName(QStringLiteral("Label1"));
    bar1_->setObjectName(QStringLiteral("ProgressBar1"));
    label2_->setObjectName(QStringLiteral("Label2"));
    bar2_->setObjectName(QStringLiteral("ProgressBar2"));
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    // The labels keep their line while empty, so the bars do not move when the texts come.
    label1_->setMinimumHeight(label1_->fontMetrics().height());
    label2_->setMinimumHeight(label2_->fontMetrics().height());
    bar1_->setRange(0, 100);
    bar2_->setRange(0, 100);
    // The labels say how far each bar is; a percentage inside the bar would only hide its end
    // under the filled part.
    bar1_->setTextVisible(false);
    bar2_->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(label1_);
    layout->addWidget(bar1_);
    layout->addSpacing(10);
    layout->addWidget(label2_);
    layout->addWidget(bar2_);
    layout->addSpacing(10);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
    // The texts change with every step; the window keeps its size meanwhile.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(cancel_, &QPushButton::clicked, this, &TNetworkProgressForm::close);
    connect(&transfer, &TNetworkTransfer::progressChanged, this, &TNetworkProgressForm::refresh);
    connect(&transfer, &TNetworkTransfer::progressClosed, this, [this] {
        transferEnded_ = true;
        close();
    });
    refresh();
}

void TNetworkProgressForm::refresh()
{
    if (!transfer_) {
        return;
    }
    const TNetworkProgress& progress = transfer_->Progress();
    label1_->setText(progress.UpperText);
    ShowBar(*bar1_, progress.UpperMaximum, progress.UpperPosition);
    label2_->setText(progress.LowerText);
    ShowBar(*bar2_, progress.LowerMaximum, progress.LowerPosition);
}

void TNetworkProgressForm::closeEvent(QCloseEvent* event)
{
    if (!transferEnded_ && transfer_) {
        transfer_->Cancel();
    }
    transferEnded_ = true;
    event->accept();
}

void TNetworkProgressForm::reject()
{
    close();
}

}  // namespace corvix
