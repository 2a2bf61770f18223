/*
 * A panel that owns the DeviceNet library, a tree model filled from it and the icon proxy the tree
 * view shows. Context-menu actions install, remove or give an icon to a device. Each change to the
 * library's files rebuilds the index (Reload), refills the tree and emits libraryChanged so
 * networks bind their devices again. The library's wizard log is set only for the length of an
 * install call. A CorvixError raised during rebuild or fill is shown to the user and goes no
 * further.
 */
#include "library/ui/LibraryTreeWindow.h"

#include "base/CorvixError.h"
#include "base/UserPrompt.h"
#include "library/LibraryTreeModel.h"
#include "library/TDeviceNetLib.h"
#include "library/ui/InstallLogWindow.h"
#include "library/ui/LibraryIconModel.h"

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QMetaMethod>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvix {

struct TLibraryTreeWindow::Private {
    std::unique_ptr<TDeviceNetLib> library;
    LibraryTreeModel* tree = nullptr;
    LibraryIconModel* model = nullptr;
    QTreeView* view = nullptr;
    QMenu* menu = nullptr;
    QAction* addDevice = nullptr;
    QAction* removeDevice = nullptr;
    QAction* addIcon = nullptr;
    TInstallLogWindow* log = nullptr;

    // The data texts of the selected device node; empty unless a device node is selected.
    QStringList selectedDevice() const
    {
        const QModelIndex index = view->currentIndex();
        return index.isValid() && index.data(LibraryTreeModel::LevelRole).toInt() == 2
                   ? index.data(LibraryTreeModel::NodeDataRole).toStringList()
                   : QStringList();
    }
};

TLibraryTreeWindow::TLibraryTreeWindow(QWidget* parent, const QString& libraryPath)
    : QWidget(parent), d_(std::make_unique<Private>())
{
    // No prompt is given, so the library uses the program-wide prompt.
    d_->library = std::make_unique<TDeviceNetLib>(this, nullptr, libraryPath);
    d_->tree = new LibraryTreeModel(this);
    // Given the library's resolved path rather than the argument, which may be empty, so the proxy
    // can find Device.ico.
    d_->model = new LibraryIconModel(d_->library->LibraryPath(), this);
    d_->model->setSourceModel(d_->tree);

    d_->view = new QTreeView(this);
    d_->view->setObjectName(QStringLiteral("TreeView1"));
    d_->view->setModel(d_->model);
    d_->view->setHeaderHidden(true);
    d_->view->setIndentation(20);
    d_->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d_->view->setDragEnabled(true);
    d_->view->setDragDropMode(QAbstractItemView::DragOnly);
    d_->view->setIconSize(QSize(16, 16));
    d_->view->setUniformRowHeights(true);
    d_->view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The proxy learns of expansion here to choose expanded icons and to load device icons lazily.
    connect(d_->view, &QTreeView::expanded, d_->model,
            [this](const QModelIndex& index) { d_->model->SetExpanded(index, true); });
    connect(d_->view, &QTreeView::collapsed, d_->model,
            [this](const QModelIndex& index) { d_->model->SetExpanded(index, false); });

    d_->menu = new QMenu(this);
    d_->addDevice =
        d_->menu->addAction(QStringLiteral("Add a new device to database"), this, [this] {
            // Emitting with nothing connected would do nothing, so the user gets a message
            // instead.
            if (isSignalConnected(
                    QMetaMethod::fromSignal(&TLibraryTreeWindow::edsWizardRequested))) {
                Q_EMIT edsWizardRequested();
            } else {
                UserPrompt::current().message(
                    QStringLiteral("The EDS wizard is not available yet."));
            }
        });
    d_->removeDevice = d_->menu->addAction(QStringLiteral("Remove device from database"), this,
                                           &TLibraryTreeWindow::RemoveDevice);
    d_->addIcon = d_->menu->addAction(QStringLiteral("&Add new device icon"), this,
                                      &TLibraryTreeWindow::AddDeviceIcon);
    // Enabled states are recomputed each time the menu opens, from the current selection.
    connect(d_->menu, &QMenu::aboutToShow, this, [this] {
        const bool device = !d_->selectedDevice().isEmpty();
        d_->removeDevice->setEnabled(device);
        d_->addIcon->setEnabled(device);
    });
    connect(d_->view, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // A right-click on a row selects it first so the actions apply to that row; empty space
        // keeps the previous selection.
        if (const QModelIndex index = d_->view->indexAt(point); index.isValid()) {
            d_->view->setCurrentIndex(index);
        }
        d_->menu->popup(d_->view->viewport()->mapToGlobal(point));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d_->view);
}

TLibraryTreeWindow::~TLibraryTreeWindow() = default;

TDeviceNetLib& TLibraryTreeWindow::Library() const
{
    return *d_->library;
}

QTreeView& TLibraryTreeWindow::TreeView() const
{
    return *d_->view;
}

LibraryIconModel& TLibraryTreeWindow::Model() const
{
    return *d_->model;
}

QMenu& TLibraryTreeWindow::ContextMenu() const
{
    return *d_->menu;
}

TInstallLogWindow* TLibraryTreeWindow::InstallLog() const
{
    return d_->log;
}

void TLibraryTreeWindow::Refill()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    d_->view->setUpdatesEnabled(false);
    // Caught inside so the cursor and view updates are restored after a CorvixError.
    try {
        d_->library->FillLibraryTree(*d_->tree);
    } catch (const CorvixError& error) {
        // The fill rebuilds a missing index, which a damaged file in the library stops; the
        // user must learn which file it is, and the program must go on without the tree.
        UserPrompt::current().message(error.message(), PromptIcon::Error);
    }
    d_->view->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TLibraryTreeWindow::Reload()
{
    // Cleared first so the tree shows no stale entries while the rebuild may fail; Refill runs in
    // either case.
    d_->tree->Clear();
    try {
        d_->library->RebuildLibrary();
    } catch (const CorvixError& error) {
        UserPrompt::current().message(error.message(), PromptIcon::Error);
    }
    Refill();
}

void TLibraryTreeWindow::InstallEdsFiles()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenMany;
    request.caption = QStringLiteral("Install EDS-File(s)");
    request.fileName = QStringLiteral("*.eds");
    request.filter = QStringLiteral("EDS-files (*.eds)");
    const QStringList files = UserPrompt::current().chooseFiles(request);
    if (files.isEmpty()) {
        return;
    }
    // Created once and reused; Qt::Window makes it a separate top-level window although it has a
    // parent.
    if (!d_->log) {
        d_->log = new TInstallLogWindow(this);
        d_->log->setWindowFlag(Qt::Window);
    }
    d_->log->show();
    d_->log->raise();
    // Set only around the install, so later library calls write nowhere.
    d_->library->SetWizardLog(d_->log);
    d_->library->InstallEdsFiles(files);
    d_->library->SetWizardLog(nullptr);
    // InstallEdsFiles leaves the index alone, so it is rebuilt here.
    Reload();
    Q_EMIT libraryChanged();
}

bool TLibraryTreeWindow::InstallCreatedEdsFile(const QString& fileName, EdsWizardLog* log)
{
    d_->library->SetWizardLog(log);
    const bool installed = d_->library->InstallEdsFile(fileName);
    d_->library->SetWizardLog(nullptr);
    Reload();
    Q_EMIT libraryChanged();
    return installed;
}

void TLibraryTreeWindow::RemoveDevice()
{
    const QStringList node = d_->selectedDevice();
    if (node.isEmpty()) {
        return;
    }
    // The result is ignored; the library is reloaded either way.
    d_->library->RemoveLibraryDevice(node);
    Reload();
    Q_EMIT libraryChanged();
}

void TLibraryTreeWindow::AddDeviceIcon()
{
    const QStringList node = d_->selectedDevice();
    // The stem is checked before a write path is built from it, so a node text with ".." cannot
    // point outside the eds folder.
    if (node.isEmpty() || !IsInstalledFileStem(node.value(0))) {
        return;
    }
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenOne;
    request.caption = QStringLiteral("Add new device icon");
    request.fileName = QStringLiteral("*.ico");
    request.filter = QStringLiteral("Icon files (*.ico)");
    const QString file = UserPrompt::current().chooseFiles(request).value(0);
    if (file.isEmpty()) {
        return;
    }
    const QImage image(file);
    if (image.isNull()) {
        UserPrompt::current().message(
            QStringLiteral("The icon file %1 cannot be loaded.").arg(file), PromptIcon::Error);
        return;
    }
    // For example "eds\90_12_3_1." becomes "eds/90_12_3_1.ico".
    QString target = node.value(0) + QStringLiteral("ico");
    target.replace(u'\\', u'/');
    QImageWriter writer(d_->library->LibraryPath() + target, "ico");
    // Larger images are scaled to fit 256 by 256 keeping their aspect, for example 512x300 to
    // 256x150; smaller ones are written as they are.
    if (!writer.write(image.width() > 256 || image.height() > 256
                          ? image.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          : image)) {
        UserPrompt::current().message(writer.errorString(), PromptIcon::Error);
        return;
    }
    // Only an icon changed, so the index is not rebuilt; the tree is refilled to show it.
    d_->tree->Clear();
    Refill();
}

}  // namespace corvix
