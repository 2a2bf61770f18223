#pragma once

#include "library/EdsWizardLog.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QStatusBar;

namespace corvix {

class StepClock;
class TDeviceNetWork;
class TLibraryTreeWindow;
class TParameterObjectUploadForm;

// The EDS wizard: installs EDS files from disk, or creates an EDS file from a device on the
// network (with the I/O sizes the user gives), saves it and installs it into the library, after
// which every network binds its devices again. Pages change only by its buttons.
//
// It shows results and errors on its last page (AddLogLine), where "Finish" closes it; the
// library writes the reasons for a refused installation there too.
class TEdsWizardForm : public QDialog, public EdsWizardLog {
    Q_OBJECT
public:
    // network and macId name the device to create a file for; without a network only the
    // installation from files is offered. The library window installs and shows the library.
    TEdsWizardForm(QWidget* owner, TLibraryTreeWindow* libraryWindow,
                   TDeviceNetWork* network = nullptr, int macId = -1, StepClock* clock = nullptr);
    ~TEdsWizardForm() override;

    // A result or an error: shown on the last page, where only "Finish" is left.
    void AddLogLine(const QString& line) override;

    // The Next button's work on the page shown.
    void Next();

    QStackedWidget& Pages() const;
    QWidget* FirstSheet() const;
    QWidget* SecondSheet() const;
    QWidget* ErrorSheet() const;
    // The generation page, once it exists.
    TParameterObjectUploadForm* GenerationPage() const;
    QRadioButton& LoadFromFileRadio() const;
    QRadioButton& CreateEdsRadio() const;
    // SpinEdit1 .. SpinEdit7: strobed input, polled input and output, COS input and output,
    // cyclic input and output.
    QSpinBox& SpinEdit(int number) const;
    QPushButton& NextButton() const;
    QPushButton& CancelButton() const;
    QPlainTextEdit& ErrorLog() const;
    QStatusBar& StatusBar() const;
    // Where "temp.eds" is written before it is installed.
    QString TempEdsFile() const;

private:
    struct Private;
    void startGeneration();
    void saveAndInstall();

    std::unique_ptr<Private> d_;
};

}  // namespace corvix
