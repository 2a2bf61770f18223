/*
 * A dialog that either hands installation from files to the library window or creates an EDS file
 * from an on-line device and installs it. Next moves through the stacked pages: first sheet, then
 * the I/O size sheet, then a generation page that exists only once generation starts. On that
 * page, Next saves the generated bytes to a temporary folder and installs them through the library
 * window. Every result or error line, whether from the generator or from the library, goes through
 * AddLogLine. AddLogLine switches to the error sheet and leaves only Finish. The private struct
 * holds all the widgets, and the accessors hand them out by reference.
 */
#include "library/ui/EdsWizardForm.h"

#include "base/UserPrompt.h"
#include "library/EdsGenerator.h"
#include "library/EdsIoLines.h"
#include "library/TDeviceNetLib.h"
#include "library/ui/LibraryTreeWindow.h"
#include "library/ui/ParameterObjectUploadForm.h"
#include "network/DeviceNetWork.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace corvix {

// Held through d_ so the header names no widget types; the QPointers become null if the library
// window or network is destroyed while the wizard is open, which startGeneration and
// saveAndInstall check.
struct TEdsWizardForm::Private {
    QPointer<TLibraryTreeWindow> libraryWindow;
    QPointer<TDeviceNetWork> network;
    // -1 means no device, which keeps the create option disabled.
    int macId = -1;
    // Passed unchanged to the generation page.
    StepClock* clock = nullptr;

    QStackedWidget* pages = nullptr;
    QWidget* firstSheet = nullptr;
    QWidget* secondSheet = nullptr;
    QWidget* errorSheet = nullptr;
    // nullptr until startGeneration; once added to pages it is a page of the stack, and the
    // destructor deletes it before the rest.
    TParameterObjectUploadForm* generation = nullptr;
    QRadioButton* loadFromFile = nullptr;
    QRadioButton* createEds = nullptr;
    // Slot is the spin number minus one; the constructor fills all seven (strobed has no output
    // spin, so strobed, polled, COS and cyclic take 1, 2 and 3, 4 and 5, 6 and 7).
    std::array<QSpinBox*, 7> spins{};
    QPushButton* next = nullptr;
    QPushButton* cancel = nullptr;
    QPlainTextEdit* errorLog = nullptr;
    QStatusBar* status = nullptr;
    // The program's own folder for the file it creates, away from whatever folder a file
    // dialog made current; removed with the wizard.
    QTemporaryDir tempFolder{QDir::tempPath() + QStringLiteral("/corvix-eds-wizard-XXXXXX")};
};

namespace {

// A byte-count spin box from 0 to maximum, named SpinEdit1 .. SpinEdit7 by its caller.
QSpinBox* sizeSpin(const QString& name, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(0, maximum);
    spin->setSuffix(QStringLiteral(" bytes"));
    return spin;
}

}  // namespace

TEdsWizardForm::TEdsWizardForm(QWidget* owner, TLibraryTreeWindow* libraryWindow,
                               TDeviceNetWork* network, int macId, StepClock* clock)
    : QDialog(owner), d_(std::make_unique<Private>())
{
    d_->libraryWindow = libraryWindow;
    d_->network = network;
    d_->macId = macId;
    d_->clock = clock;
    setWindowTitle(QStringLiteral("EDS Wizard"));

    d_->pages = new QStackedWidget(this);

    d_->firstSheet = new QWidget;
    d_->firstSheet->setObjectName(QStringLiteral("FirstSheet"));
    d_->loadFromFile = new QRadioButton(QStringLiteral("Install EDS from file(s)"));
    d_->loadFromFile->setObjectName(QStringLiteral("SSLoadFromFileRadio"));
    d_->loadFromFile->setChecked(true);
    d_->createEds = new QRadioButton(QStringLiteral("Create EDS from device (on-line mode only)"));
    d_->createEds->setObjectName(QStringLiteral("SSCreateEDSRadio"));
    // Creating needs a network that is on-line and a device address; Next checks isEnabled again,
    // so a checked but disabled radio falls back to installing from files.
    d_->createEds->setEnabled(network && network->IsOnline() && macId >= 0);
    auto* first = new QVBoxLayout(d_->firstSheet);
    first->addWidget(new QLabel(QStringLiteral("How should the device get into the library?")));
    first->addWidget(d_->loadFromFile);
    first->addWidget(d_->createEds);
    first->addStretch();

    d_->secondSheet = new QWidget;
    d_->secondSheet->setObjectName(QStringLiteral("secondsheet"));
    auto* second = new QVBoxLayout(d_->secondSheet);
    auto* explanation = new QLabel(
        QStringLiteral("A device cannot report the sizes of its I/O connections. Enter the sizes "
                       "it uses; leave a connection at 0 when the device does not have it."));
    explanation->setWordWrap(true);
    second->addWidget(explanation);
    auto* grid = new QGridLayout;
    // Each row names the spin numbers of one connection; the strobed input is capped at 8 bytes,
    // the others at 255.
    const struct {
        const char* title;
        int input;
        int output;  // 0: the connection has no output
        int maximum;
    } groups[] = {
        {"Strobed", 1, 0, 8}, {"Polled", 2, 3, 255}, {"COS", 4, 5, 255}, {"Cyclic", 6, 7, 255}};
    int at = 0;
    for (const auto& g : groups) {
        auto* box = new QGroupBox(QLatin1String(g.title));
        auto* form = new QGridLayout(box);
        d_->spins[g.input - 1] = sizeSpin(QStringLiteral("SpinEdit%1").arg(g.input), g.maximum);
        form->addWidget(new QLabel(QStringLiteral("Input Size:")), 0, 0);
        form->addWidget(d_->spins[g.input - 1], 0, 1);
        if (g.output) {
            d_->spins[g.output - 1] =
                sizeSpin(QStringLiteral("SpinEdit%1").arg(g.output), g.maximum);
            form->addWidget(new QLabel(QStringLiteral("Output Size:")), 1, 0);
            form->addWidget(d_->spins[g.output - 1], 1, 1);
        }
        // Two boxes per row: at 0..3 puts Strobed at (0,0), Polled at (0,1), COS at (1,0) and
        // Cyclic at (1,1).
        grid->addWidget(box, at / 2, at % 2);
        ++at;
    }
    second->addLayout(grid);
    second->addStretch();

    d_->errorSheet = new QWidget;
    d_->errorSheet->setObjectName(QStringLiteral("errorsheet"));
    d_->errorLog = new QPlainTextEdit;
    d_->errorLog->setObjectName(QStringLiteral("Errorlog"));
    d_->errorLog->setReadOnly(true);
    auto* errors = new QVBoxLayout(d_->errorSheet);
    errors->addWidget(d_->errorLog);

    // Order first, second, error; the generation page is appended after them.
    for (QWidget* page : {d_->firstSheet, d_->secondSheet, d_->errorSheet}) {
        d_->pages->addWidget(page);
    }
    d_->pages->setCurrentWidget(d_->firstSheet);

    d_->next = new QPushButton(QStringLiteral("Next >"));
    d_->next->setObjectName(QStringLiteral("SSNext"));
    d_->next->setDefault(true);
    d_->cancel = new QPushButton(QStringLiteral("C&ancel"));
    d_->cancel->setObjectName(QStringLiteral("SSCancel"));
    connect(d_->next, &QPushButton::clicked, this, &TEdsWizardForm::Next);
    // Stays connected to reject after AddLogLine renames it Finish, so Finish closes the dialog
    // the same way.
    connect(d_->cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(d_->next);
    buttons->addWidget(d_->cancel);

    d_->status = new QStatusBar;
    d_->status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(d_->pages, 1);
    layout->addLayout(buttons);
    layout->addWidget(d_->status);
    resize(720, 480);
}

TEdsWizardForm::~TEdsWizardForm()
{
    // The generation stops before anything it reports to is gone.
    delete d_->generation;
    d_->generation = nullptr;
}

// Each call appends and shows the error sheet again; Next is hidden for good and Cancel becomes
// the default button, so Enter closes the dialog.
void TEdsWizardForm::AddLogLine(const QString& line)
{
    d_->errorLog->appendPlainText(line);
    d_->pages->setCurrentWidget(d_->errorSheet);
    d_->next->hide();
    d_->next->setDefault(false);
    d_->cancel->setDefault(true);
    d_->cancel->setText(QStringLiteral("Finish"));
}

// On the error sheet Next does nothing; it is hidden there anyway.
void TEdsWizardForm::Next()
{
    QWidget* page = d_->pages->currentWidget();
    if (page == d_->firstSheet) {
        if (d_->createEds->isChecked() && d_->createEds->isEnabled()) {
            d_->pages->setCurrentWidget(d_->secondSheet);
        } else if (d_->libraryWindow) {
            d_->libraryWindow->InstallEdsFiles();
        }
    } else if (page == d_->secondSheet) {
        startGeneration();
    } else if (d_->generation && page == d_->generation) {
        saveAndInstall();
    }
}

void TEdsWizardForm::startGeneration()
{
    // number is 1-based, matching the spin names.
    const auto spin = [this](int number) { return d_->spins[number - 1]->value(); };
    // Values are passed in spin order 1 to 7.
    const EdsIoSizes sizes{spin(1), spin(2), spin(3), spin(4), spin(5), spin(6), spin(7)};
    // With the network or library window gone, nothing starts and the size sheet stays shown.
    if (!d_->network || !d_->libraryWindow) {
        return;
    }
    // Kept disabled until the generator reports finished, whether or not it completed.
    d_->next->setEnabled(false);
    // Created without a parent; addWidget below makes it a page of the stack.
    d_->generation =
        new TParameterObjectUploadForm(nullptr, BuildEdsIoLines(sizes), &d_->network->Channel(),
                                       d_->macId, d_->libraryWindow->Library(), d_->clock);
    TEdsGenerator& generator = d_->generation->Generator();
    connect(&generator, &TEdsGenerator::progressChanged, d_->status,
            [this](const QString& text) { d_->status->showMessage(text); });
    // Any generator message moves the wizard to the error sheet and hides Next, so that run ends
    // without installing.
    connect(&generator, &TEdsGenerator::message, this, &TEdsWizardForm::AddLogLine);
    connect(&generator, &TEdsGenerator::noReply, this, [this](const QString& text) {
        d_->status->showMessage(text);
        UserPrompt::current().message(text, PromptIcon::Warning);
    });
    // Next is enabled again in both cases; only a completed run gets the status hint.
    connect(&generator, &StepMachine::finished, this, [this](bool completed) {
        d_->next->setEnabled(true);
        if (completed) {
            d_->status->showMessage(
                QStringLiteral("The EDS file is complete. Next installs it into the library."));
        }
    });
    d_->pages->addWidget(d_->generation);
    d_->pages->setCurrentWidget(d_->generation);
    // Wide enough for the comments of the parameter lines, as far as the screen allows.
    const int wanted = d_->generation->TextWidthForComments() + width() - d_->pages->width();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    const int widest = screen.isValid() ? screen.width() - 40 : wanted;
    // The dialog only grows. Example: comments need 900 px, the dialog is 720 wide and the stack
    // 700, so wanted is 920. On a 1920 px screen widest is 1880, so the width becomes 920 and the
    // height at least 560. Without a valid screen geometry, wanted is used unclipped.
    if (wanted > width()) {
        resize(std::min(wanted, widest), std::max(height(), 560));
    }
}

// QSaveFile writes aside and renames on commit, so temp.eds never holds a partial text; the first
// failing step short-circuits to the failure line.
void TEdsWizardForm::saveAndInstall()
{
    if (!d_->libraryWindow) {
        return;
    }
    const QString file = TempEdsFile();
    QSaveFile out(file);
    // An invalid temporary folder counts as a failed save.
    const bool saved = d_->tempFolder.isValid() && out.open(QIODevice::WriteOnly) &&
                       out.write(d_->generation->EdsFileBytes()) >= 0 && out.commit();
    // This wizard is passed as the log, so refusal reasons appear on the error sheet before the
    // result line; the library window reloads and emits libraryChanged whatever the outcome.
    const bool installed = saved && d_->libraryWindow->InstallCreatedEdsFile(file, this);
    AddLogLine(installed ? QStringLiteral("Successfully installed: created EDS-file")
                         : QStringLiteral("Failed to install: created EDS-file"));
}

// A fixed name inside this wizard's own temporary folder; each save replaces the previous file.
QString TEdsWizardForm::TempEdsFile() const
{
    return d_->tempFolder.filePath(QStringLiteral("temp.eds"));
}

QStackedWidget& TEdsWizardForm::Pages() const
{
    return *d_->pages;
}

QWidget* TEdsWizardForm::FirstSheet() const
{
    return d_->firstSheet;
}

QWidget* TEdsWizardForm::SecondSheet() const
{
    return d_->secondSheet;
}

QWidget* TEdsWizardForm::ErrorSheet() const
{
    return d_->errorSheet;
}

TParameterObjectUploadForm* TEdsWizardForm::GenerationPage() const
{
    return d_->generation;
}

QRadioButton& TEdsWizardForm::LoadFromFileRadio() const
{
    return *d_->loadFromFile;
}

QRadioButton& TEdsWizardForm::CreateEdsRadio() const
{
    return *d_->createEds;
}

QSpinBox& TEdsWizardForm::SpinEdit(int number) const
{
    // at() throws std::out_of_range for numbers outside 1..7 instead of reading past the array.
    return *d_->spins.at(std::size_t(number - 1));
}

QPushButton& TEdsWizardForm::NextButton() const
{
    return *d_->next;
}

QPushButton& TEdsWizardForm::CancelButton() const
{
    return *d_->cancel;
}

QPlainTextEdit& TEdsWizardForm::ErrorLog() const
{
    return *d_->errorLog;
}

QStatusBar& TEdsWizardForm::StatusBar() const
{
    return *d_->status;
}

}  // namespace corvix
