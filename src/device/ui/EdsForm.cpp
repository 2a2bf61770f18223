/*
 * A read-only page showing the device's EDS lines, one per line. Lines are not wrapped, and both
 * scroll bars are always shown, so long lines stay reachable.
 */
#include "device/ui/EdsForm.h"

#include "device/DeviceNetDevice.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvix {

TEDSForm::TEDSForm(const TDeviceNetDevice& device, QWidget* parent)
    : QWidget(parent), edsIdInfo_(new QPlainTextEdit(this))
{
    edsIdInfo_->setReadOnly(true);
    edsIdInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edsIdInfo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edsIdInfo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text is set only here, when the page is built.
    edsIdInfo_->setPlainText(device.EdsInfo.join(u'\n'));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edsIdInfo_);
}

}  // namespace corvix
