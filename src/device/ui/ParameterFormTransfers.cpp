// The group transfers of the parameter page: upload all, download all, their progress window,
// and what ends them.
#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"
#include "device/ParameterGroupTransfer.h"
#include "device/ui/ParameterForm.h"
#include "device/ui/ParameterProgressDialog.h"
#include "device/ui/ParameterTableModel.h"

namespace corvix {

namespace {

const QString DownloadQuestion = QStringLiteral(
    "Some or all parameters are not synchronized. Do you want to download these before "
    "cancelling?");

}  // namespace

// Wires the transfer to the form and the grid. Both requestSent and replyHandled repaint the
// parameter's rows, so the value and its request-state colour follow each step of a run. Qt
// connects a signal again on each call, so calling this twice would deliver every signal twice.
void TParameterForm::connectTransfer()
{
    TParameterGroupTransfer* transfer = transfer_.get();
    connect(transfer, &TParameterGroupTransfer::started, this, &TParameterForm::transferStarted);
    connect(transfer, &TParameterGroupTransfer::progressChanged, this,
            [this](const QString& text, int position, int) {
                // progress_ exists only between transferStarted and transferFinished, so steps
                // outside a run are dropped. The third value is not used because the dialog got
                // the total when it was created.
                if (progress_) progress_->Advance(text, position);
            });
    connect(transfer, &TParameterGroupTransfer::requestSent, model_,
            &TParameterTableModel::ParameterChanged);
    connect(transfer, &TParameterGroupTransfer::replyHandled, model_,
            &TParameterTableModel::ParameterChanged);
    connect(transfer, &TParameterGroupTransfer::finished, this, &TParameterForm::transferFinished);
}

bool TParameterForm::Idle() const
{
    return !transfer_->Running();
}

void TParameterForm::StopTransfer()
{
    transfer_->Stop();
}

void TParameterForm::AbandonTransfer()
{
    transfer_->Abandon();
}

void TParameterForm::ParameterUploadBitBtnClick()
{
    runGroupTransfer(Direction::Upload);
}

void TParameterForm::ParameterDownloadBitBtnClick()
{
    runGroupTransfer(Direction::Download);
}

// The result is false on every path. When online, idle and the device answers, the first writable
// parameter of the shown group that is not synchronized triggers a single question. A yes starts a
// download of the whole group. The loop then ends, so the user is asked at most once.
bool TParameterForm::SameAsNetWork()
{
    if (!online() || !Idle() || device_->NotResponding) {
        return false;
    }
    const int group = model_->GroupIndex();
    for (int i = 0; i < device_->ParameterCount(group); ++i) {
        const TDevParameterClass* parameter = device_->ParameterAt(group, i);
        if (!parameter->IsReadOnly() && !parameter->Synchronized()) {
            if (UserPrompt::current().confirmYesNo(DownloadQuestion)) {
                runGroupTransfer(Direction::Download);
            }
            break;
        }
    }
    return false;
}

void TParameterForm::runGroupTransfer(Direction direction)
{
    // A run needs the device window on the screen: hiding it is one way to end the run.
    if (!online() || !Idle() || !window()->isVisible()) {
        return;
    }
    // The run covers the group the grid shows at the moment of the click.
    const int group = model_->GroupIndex();
    if (direction == Direction::Upload) {
        transfer_->UploadAll(group);
    } else {
        transfer_->DownloadAll(group);
    }
}

void TParameterForm::transferStarted(int total)
{
    // The window is kept so that transferFinished removes the filter from the same object it was
    // installed on.
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
    updateButtons();
    // The dialog is a child of the form. Cancelling it only asks the transfer to stop, and the
    // dialog is closed when finished arrives.
    progress_ = new TParameteprogressdialog(total, this);
    connect(progress_, &TParameteprogressdialog::cancelled, this, &TParameterForm::StopTransfer);
    progress_->show();
    Q_EMIT idleChanged(false);
}

void TParameterForm::transferFinished()
{
    // deleteLater defers the deletion to the event loop, so a dialog whose cancelled signal led
    // here is not destroyed during its own emission. Setting progress_ to null stops the progress
    // lambda from reaching it.
    if (watchedWindow_) {
        watchedWindow_->removeEventFilter(this);
    }
    watchedWindow_ = nullptr;
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    updateButtons();
    Q_EMIT idleChanged(true);
}

}  // namespace corvix
