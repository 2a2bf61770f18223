/*
 * Wraps the class/instance editor in a page with a single tab, titled "Advan&ced". Activate passes
 * on to the editor, which enables its send button from the network's online state.
 */
#include "device/ui/AdvancedForm.h"

#include "device/ui/ClassInstanceEditorForm.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace corvix {

TAdvancedform::TAdvancedform(TDeviceNetWork* network, TDeviceNetDevice* device, QWidget* parent)
    : QWidget(parent),
      pages_(new QTabWidget(this)),
      editor_(new TClassInstanceeditorForm(network, device))
{
    setWindowTitle(Caption());
    pages_->setObjectName(QStringLiteral("PageControl1"));
    // The editor is built without a parent; addTab reparents it to the tab widget, which then owns
    // it.
    pages_->addTab(editor_, TClassInstanceeditorForm::Caption());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
}

TAdvancedform::~TAdvancedform() = default;

QString TAdvancedform::Caption()
{
    return QStringLiteral("Advan&ced");
}

void TAdvancedform::Activate()
{
    editor_->Activate();
}

}  // namespace corvix
