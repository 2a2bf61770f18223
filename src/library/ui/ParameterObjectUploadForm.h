#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace corvix {

class RequestChannel;
class StepClock;
class TDeviceNetLib;
class TEdsGenerator;

// The page of the EDS wizard that shows a device's EDS text while the generator reads it, line
// by line, in a fixed-pitch font. The generation starts as soon as the window exists and stops
// when it is freed.
class TParameterObjectUploadForm : public QWidget {
    Q_OBJECT
public:
    TParameterObjectUploadForm(QWidget* wizard, const QStringList& ioLines, RequestChannel* channel,
                               int macId, const TDeviceNetLib& library, StepClock* clock = nullptr);
    ~TParameterObjectUploadForm() override;

    TEdsGenerator& Generator() const;
    QPlainTextEdit& EdsText() const;
    // The width the text box needs to show parameter lines with their comments.
    int TextWidthForComments() const;
    // The text as it is saved.
    QByteArray EdsFileBytes() const;

private:
    QPlainTextEdit* edsRe_;
    TEdsGenerator* generator_;
};

}  // namespace corvix
