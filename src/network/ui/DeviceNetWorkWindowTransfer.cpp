// The network window's side of the network-wide upload and download: the progress window and
// the close held back while a transfer runs.
#include "network/NetworkTransfer.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "network/ui/DeviceNetWorkWindowPrivate.h"
#include "network/ui/NetworkProgressForm.h"

#include <QMdiSubWindow>

namespace corvix {

void TDeviceNetWorkWindow::bindTransfer()
{
    TNetworkTransfer& transfer = network_->Transfer();
    connect(&transfer, &TNetworkTransfer::progressOpened, this,
            [this] { openProgressForm(network_->Transfer()); });
    connect(&transfer, &TNetworkTransfer::finished, this, &TDeviceNetWorkWindow::stateChanged);
    // From the event loop: the transfer is still inside its own end when it asks.
    connect(&transfer, &TNetworkTransfer::closeReissued, this,
            &TDeviceNetWorkWindow::completeHeldBackClose, Qt::QueuedConnection);
}

bool TDeviceNetWorkWindow::UploadNetwork()
{
    return network_->UploadNetwork();
}

bool TDeviceNetWorkWindow::DownloadNetwork()
{
    return network_->DownloadNetwork();
}

TNetworkProgressForm* TDeviceNetWorkWindow::ProgressForm() const
{
    return d_->progressForm;
}

void TDeviceNetWorkWindow::openProgressForm(TNetworkTransfer& transfer)
{
    // One at a time; a window left over from a run that has ended goes first.
    if (d_->progressForm) {
        d_->progressForm->close();
    }
    // Centred on the main window: the top-level window this one lives in.
    d_->progressForm = new TNetworkProgressForm(transfer, window());
    d_->progressForm->show();
}

void TDeviceNetWorkWindow::completeHeldBackClose()
{
    if (d_->closeHeldBack) {
        frame().close();
    }
}

QWidget& TDeviceNetWorkWindow::frame()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? static_cast<QWidget&>(*sub) : static_cast<QWidget&>(*this);
}

}  // namespace corvix
