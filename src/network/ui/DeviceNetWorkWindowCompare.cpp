// The network window's compare with the live network: an upload into a detached copy of the
// document, then the differences in a window of their own, and the question before a download
// that no compare or upload preceded.
#include "base/UserPrompt.h"
#include "network/NetworkCompare.h"
#include "network/NetworkCopy.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "network/ui/DeviceNetWorkWindowPrivate.h"
#include "network/ui/NetworkCompareForm.h"

namespace corvix {

namespace {

const QString CompareFirstQuestion = QStringLiteral(
    "This network was neither uploaded nor compared with the devices since it was opened, and a "
    "download overwrites whatever they hold. Compare first?");

}  // namespace

bool TDeviceNetWorkWindow::CompareWithNetwork()
{
    if (!network_->IsOnline() || !network_->TransferIdle() || d_->compareTransfer) {
        return false;
    }
    d_->compareCopy = DetachedCopy(*network_);
    d_->compareTransfer = std::make_unique<TNetworkTransfer>(*d_->compareCopy, network_->Channel());
    TNetworkTransfer& transfer = *d_->compareTransfer;
    connect(&transfer, &TNetworkTransfer::progressOpened, this,
            [this, &transfer] { openProgressForm(transfer); });
    connect(&transfer, &TNetworkTransfer::finished, this, &TDeviceNetWorkWindow::compareFinished);
    if (!transfer.UploadNetwork()) {
        d_->compareTransfer.reset();
        d_->compareCopy.reset();
        return false;
    }
    return true;
}

void TDeviceNetWorkWindow::compareFinished(bool completed)
{
    // Still inside the transfer's own signal: it goes once that has returned.
    d_->compareTransfer.release()->deleteLater();
    std::unique_ptr<TDeviceNetWork> copy = std::move(d_->compareCopy);
    if (!completed) {
        return;
    }
    network_->ComparedInSession = true;
    if (d_->compareForm) {
        d_->compareForm->close();
    }
    auto compare = std::make_unique<TNetworkCompare>(*network_, std::move(copy));
    d_->compareForm =
        new TNetworkCompareForm(std::move(compare), QStringLiteral("Device value"), this);
    d_->compareForm->setWindowFlag(Qt::Window);
    d_->compareForm->setAttribute(Qt::WA_DeleteOnClose);
    d_->compareForm->show();
}

TNetworkCompareForm* TDeviceNetWorkWindow::CompareForm() const
{
    return d_->compareForm;
}

void TDeviceNetWorkWindow::DownloadNetworkCommand()
{
    if (!network_->UploadedInSession && !network_->ComparedInSession) {
        const PromptButton answer = UserPrompt::current().yesNoCancel(CompareFirstQuestion);
        if (answer == PromptButton::Yes) {
            CompareWithNetwork();
            return;
        }
        if (answer != PromptButton::No) {
            return;
        }
    }
    DownloadNetwork();
}

}  // namespace corvix
