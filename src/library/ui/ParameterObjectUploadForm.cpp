/*
 * Shows a device's EDS text in a read-only, non-wrapping, fixed-pitch box while a generator
 * produces it. The constructor lays out a heading above the box, creates the generator with the
 * given step clock or the system one, routes its linesAdded signal into the box and starts it at
 * once. The destructor cuts the generator's connections and stops it. The saved bytes come from
 * the generator, not from the box, and TextWidthForComments sizes the box from the font in use.
 */
#include "library/ui/ParameterObjectUploadForm.h"

#include "library/EdsGenerator.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvix {

TParameterObjectUploadForm::TParameterObjectUploadForm(QWidget* wizard, const QStringList& ioLines,
                                                       RequestChannel* channel, int macId,
                                                       const TDeviceNetLib& library,
                                                       StepClock* clock)
    : QWidget(wizard)
{
    setWindowTitle(QStringLiteral("ParameterUploadForm"));
    edsRe_ = new QPlainTextEdit(this);
    edsRe_->setObjectName(QStringLiteral("EDSRe"));
    edsRe_->setReadOnly(true);
    edsRe_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edsRe_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edsRe_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // "Courier" may resolve to a proportional font on some systems; the system's fixed font then
    // takes its place, so the column layout still holds.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    edsRe_->setFont(font);
    // Parameter entries put their comments in column 62; a tab of four blanks keeps them
    // lined up with the lines around them.
    edsRe_->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(u' ') * 4);
    auto* heading = new QLabel(
        QStringLiteral("The EDS file of the device at MAC ID %1, as it is read from the device:")
            .arg(macId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addWidget(edsRe_);

    // The generator is a child of the form, so Qt frees it with the form; without a clock it runs
    // on the process-wide system clock.
    generator_ = clock ? new TEdsGenerator(channel, macId, ioLines, library, *clock, this)
                       : new TEdsGenerator(channel, macId, ioLines, library,
                                           SystemStepClock::Instance(), this);
    // The text box is the connection's context, so the lambda is dropped once the box is gone.
    connect(generator_, &TEdsGenerator::linesAdded, edsRe_, [this](const QStringList& lines) {
        for (const QString& line : lines) {
            edsRe_->appendPlainText(line);
        }
    });
    // Started only after the signal is connected, so lines emitted from within Begin still reach
    // the box.
    generator_->Begin();
}

TParameterObjectUploadForm::~TParameterObjectUploadForm()
{
    // The wizard is closing: nobody is left to hear how the run ended.
    generator_->disconnect();
    // generator_ is still alive here: Qt frees child objects only after this destructor body has
    // run.
    generator_->Stop();
}

TEdsGenerator& TParameterObjectUploadForm::Generator() const
{
    return *generator_;
}

QPlainTextEdit& TParameterObjectUploadForm::EdsText() const
{
    return *edsRe_;
}

int TParameterObjectUploadForm::TextWidthForComments() const
{
    // A tab (four columns), the value padded to 60 and the longest comment, 55 columns.
    constexpr int Columns = 4 + 60 + 56;
    // Example: at 8 pixels per character, 120 columns give 960, plus a 17-pixel scroll bar, two
    // 1-pixel frames and 8 pixels of slack, which is 987.
    const int scrollBar = edsRe_->verticalScrollBar()->sizeHint().width();
    return int(QFontMetricsF(edsRe_->font()).horizontalAdvance(QString(Columns, u'x'))) +
           scrollBar + 2 * edsRe_->frameWidth() + 8;
}

QByteArray TParameterObjectUploadForm::EdsFileBytes() const
{
    return generator_->EdsText();
}

}  // namespace corvix
