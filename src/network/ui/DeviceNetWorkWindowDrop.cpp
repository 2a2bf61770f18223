// Dragging devices: from the library panel onto a network, and between network windows.
#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "device/DeviceNetDevice.h"
#include "library/ui/LibraryDrag.h"
#include "network/ui/BusView.h"
#include "network/ui/DeviceNetWorkWindowPrivate.h"
#include "network/ui/MacIdDlg.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>

namespace corvix {

// A function-local static: a single drag record, created on first use and shared by every network
// window in the process.
DraggedDevice& CurrentDrag()
{
    static DraggedDevice drag;
    return drag;
}

TDeviceNetDevice* DraggedDevice::device() const
{
    // The device is looked up again by MAC ID on every call rather than kept. A source window that
    // has been destroyed (the QPointer is then null) or a device deleted meanwhile therefore
    // yields null.
    return window ? window->Network().DeviceAt(macId) : nullptr;
}

namespace {

// Clears the drag record when the drop is over, however it ends.
struct DragEnd {
    // Resets the record to no window and MAC ID -1.
    ~DragEnd() { CurrentDrag() = {}; }
};

// The hourglass while a drop builds devices.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// The record is set before exec, which blocks in its own loop until the drag ends. DragEnd clears
// the record once startDrag returns, also when the drop landed in this same window. The MAC ID
// also goes into the mime data, but drops read the record instead.
void TDeviceNetWorkWindow::startDrag(int macId)
{
    auto* mime = new QMimeData;
    mime->setData(NetworkDeviceMimeType(), QByteArray::number(macId));
    CurrentDrag() = {this, macId};
    const DragEnd end;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

QPoint TDeviceNetWorkWindow::viewportPoint(const QPointF& windowPoint) const
{
    // DeviceAt and the drop methods take viewport coordinates, not window ones.
    return d_->view->viewport()->mapFrom(this, windowPoint.toPoint());
}

// Nothing is accepted while online. A library drop needs room below MaxDevices. A network device
// dropped on a device is accepted only onto a different device with the same identity, and that
// target is selected as feedback. Dropped on empty space, it needs room.
bool TDeviceNetWorkWindow::AcceptsDrop(const QMimeData& mime, const QPoint& viewportPoint)
{
    if (d_->online) {
        return false;
    }
    const bool room = network_->Devices().size() < TDeviceNetWork::MaxDevices;
    if (mime.hasFormat(LibraryDeviceMimeType())) {
        return room;
    }
    if (!mime.hasFormat(NetworkDeviceMimeType())) {
        return false;
    }
    const TDeviceNetDevice* dragged = CurrentDrag().device();
    if (!dragged) {
        return false;
    }
    if (const TDeviceNetDevice* target = d_->view->DeviceAt(viewportPoint)) {
        if (target == dragged || !target->SameIdentity(*dragged)) {
            return false;
        }
        d_->view->SelectMacId(target->MacId);
        return true;
    }
    return room;
}

void TDeviceNetWorkWindow::Drop(const QMimeData& mime, const QPoint& viewportPoint)
{
    network_->MarkModified();
    const BusyCursor busy;
    try {
        if (mime.hasFormat(LibraryDeviceMimeType())) {
            if (network_->Devices().size() >= TDeviceNetWork::MaxDevices) {
                return;
            }
            // The file name is the dragged stem with "eds" appended exactly as it is.
            const QString stem = QString::fromUtf8(mime.data(LibraryDeviceMimeType()));
            if (const std::optional<int> macId = TMacIdDlg::Choose(*network_, this)) {
                network_->DropLibraryFile(stem + QStringLiteral("eds"), *macId);
            }
            return;
        }
        TDeviceNetDevice* dragged = CurrentDrag().device();
        if (!mime.hasFormat(NetworkDeviceMimeType()) || !dragged) {
            return;
        }
        // Dropping onto a device copies the dragged device's data into it after a confirmation.
        // The identity match is checked only in AcceptsDrop.
        if (TDeviceNetDevice* target = d_->view->DeviceAt(viewportPoint)) {
            if (UserPrompt::current().confirmYesNo(QStringLiteral(
                    "Are you sure you want to copy device data from the dragged device?"))) {
                network_->CopyDeviceData(*dragged, *target);
            }
            return;
        }
        if (network_->Devices().size() >= TDeviceNetWork::MaxDevices) {
            return;
        }
        const std::optional<int> macId = TMacIdDlg::Choose(*network_, this);
        // The source may have lost the device while the dialog was open.
        dragged = CurrentDrag().device();
        if (!macId || !dragged) {
            return;
        }
        // The new device takes the dragged one's identity and name and then its data. A null
        // return from AddDevice skips the copy.
        if (TDeviceNetDevice* added =
                network_->AddDevice(*macId, dragged->VendorCode, dragged->ProductType,
                                    dragged->ProductCode, dragged->MajorRevision, dragged->Name)) {
            network_->CopyDeviceData(*dragged, *added);
        }
    } catch (const CorvixError& error) {
        UserPrompt::current().message(error.message(), PromptIcon::Error);
    }
}

void TDeviceNetWorkWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Entry uses the move check, so acceptance holds from the first point the drag enters.
    dragMoveEvent(event);
}

void TDeviceNetWorkWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDrop(*event->mimeData(), viewportPoint(event->position()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDeviceNetWorkWindow::dropEvent(QDropEvent* event)
{
    // The drop is accepted whatever Drop did, and the devices are rearranged and stateChanged is
    // emitted in every case.
    Drop(*event->mimeData(), viewportPoint(event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    d_->view->ArrangeDevices();
    Q_EMIT stateChanged();
}

}  // namespace corvix
