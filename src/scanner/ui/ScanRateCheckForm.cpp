#include "scanner/ui/ScanRateCheckForm.h"

#include "app/ui/HelpBrowser.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace corvix {

namespace {

void showScanRateHelp()
{
    ShowHelpTopic(QStringLiteral("addingslavestoascnnerssca.htm"));
}

}  // namespace

TScanRateEPRCheckForm::TScanRateEPRCheckForm(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Warning"));

    auto* picture = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()
                           ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                           .pixmap(iconSize, iconSize));
    picture->setAlignment(Qt::AlignTop);

    auto* text = new QVBoxLayout;
    for (const QString& line :
         {QStringLiteral("The combination of Scan interval and Expected Packet Rate may cause "
                         "problems."),
          QStringLiteral("For more information press help ."),
          QStringLiteral("Do you want to continue?")}) {
        text->addWidget(new QLabel(line, this));
    }
    text->addStretch();

    auto* yes = new QPushButton(QStringLiteral("Yes"), this);
    auto* no = new QPushButton(QStringLiteral("No"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    yes->setObjectName(QStringLiteral("Yes"));
    no->setObjectName(QStringLiteral("No"));
    help->setObjectName(QStringLiteral("Help"));
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // Help leaves the question open: the user reads and then answers.
    connect(help, &QPushButton::clicked, this, &showScanRateHelp);
    AddHelpKey(*this, &showScanRateHelp);

    auto* message = new QHBoxLayout;
    message->addWidget(picture);
    message->addSpacing(12);
    message->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Centred on the screen rather than over the owner. Placed before it shows, so it does not
    // jump, and QDialog then leaves the position alone.
    ensurePolished();
    adjustSize();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = rect();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    // Modal to the owner's windows only, so the help window it opens still scrolls and follows
    // links while the question waits.
    setWindowModality(Qt::WindowModal);
}

bool TScanRateEPRCheckForm::ConfirmScanRate(QWidget* owner)
{
    TScanRateEPRCheckForm form(owner);
    return form.exec() == QDialog::Accepted;
}

}  // namespace corvix
