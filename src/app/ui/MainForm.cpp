/*
 * Runs the program's main window. Each network window is a sub-window of a central MDI area and is
 * tracked in networks_, the commands are QActions shared by the menus and the toolbar, and a dock
 * holds the hardware library tree. Signals from the models, the windows and the MDI area lead to
 * RebuildWindowMenu and UpdateCommandStates, which recompute the Window menu and each command's
 * enabled state from the active network. After construction, Startup must run to create the first
 * network, load the recent-file list and open a file named on the command line. closing_ stops
 * state updates while windows are torn down.
 */
#include "app/ui/MainForm.h"

#include "app/NetworkListRules.h"
#include "app/ToolHost.h"
#include "app/ui/DriverDialog.h"
#include "app/ui/HelpBrowser.h"
#include "app/ui/MenuText.h"
#include "app/ui/NetworkWindowMenu.h"
#include "app/ui/SplashWindow.h"
#include "base/Registry.h"
#include "base/SharedLibrary.h"
#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "library/ui/EdsWizardForm.h"
#include "library/ui/LibraryTreeWindow.h"
#include "network/DeviceNetWork.h"
#include "network/ui/DeviceNetWorkWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace corvix {

namespace {

// Posted by Save Network, so the save runs after the menu or button has finished its click.
constexpr int SaveActiveNetworkMessage = 0x149C;

// Each command is owned by parent; an empty shortcut leaves the action without a key.
QAction* MakeAction(QObject* parent, const QString& text, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(text, parent);
    action->setShortcut(shortcut);
    return action;
}

}  // namespace

Tcontform::Tcontform(const QString& appFolder, QWidget* parent)
    : QMainWindow(parent), appFolder_(appFolder)
{
    // No title of its own: the window system adds the application's display name to every
    // title, so the bare window shows the program's name once, and with a maximised network
    // its caption followed by the program's name.
    netArea_ = new QMdiArea(this);
    netArea_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(netArea_);
    // Switching the active sub-window changes which network the commands act on, so the states and
    // the Window menu are recomputed.
    connect(netArea_, &QMdiArea::subWindowActivated, this, [this] {
        RebuildWindowMenu();
        UpdateCommandStates();
    });

    // Order matters: the menus, the toolbar and the tool entries insert actions created by
    // createCommands, and the library panel sets the Show Hardware check.
    createCommands();
    createMenus();
    createToolBar();
    createToolEntries();
    createLibraryPanel();
}

Tcontform::~Tcontform()
{
    // The network windows go first: they release their drivers and may still ask for the
    // command states while they do.
    closing_ = true;
    // The list is copied and cleared first, so the destroyed handler's removeOne finds nothing
    // while the loop deletes; deleting the MDI sub-window destroys its network window as well.
    const QList<TDeviceNetWorkWindow*> windows = networks_;
    networks_.clear();
    for (TDeviceNetWorkWindow* window : windows) {
        delete window->parentWidget();
    }
}

void Tcontform::createCommands()
{
    QStyle* s = style();
    Commands& c = commands_;
    c.newNetwork =
        MakeAction(this, QStringLiteral("&New Network..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    c.newNetwork->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    c.loadNetwork = MakeAction(this, QStringLiteral("&Load Network from file..."),
                               QKeySequence(Qt::CTRL | Qt::Key_O));
    c.loadNetwork->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    c.saveAll = MakeAction(this, QStringLiteral("Save &All"));
    c.save = MakeAction(this, QStringLiteral("&Save Network"), QKeySequence(Qt::CTRL | Qt::Key_S));
    c.save->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    c.saveAs = MakeAction(this, QStringLiteral("Sa&ve Network As..."),
                          QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
    c.print = MakeAction(this, QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    c.print->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    c.exit = MakeAction(this, QStringLiteral("&Exit"), QKeySequence(Qt::ALT | Qt::Key_F4));
    c.showHardware = MakeAction(this, QStringLiteral("&Show Hardware"),
                                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    c.showHardware->setCheckable(true);
    c.goOnline = MakeAction(this, QStringLiteral("&Go Online"), QKeySequence(Qt::CTRL | Qt::Key_G));
    c.goOnline->setIcon(s->standardIcon(QStyle::SP_MediaPlay));
    c.update = MakeAction(this, QStringLiteral("&Update"), QKeySequence(Qt::Key_F5));
    c.update->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    c.upload = MakeAction(this, QStringLiteral("U&pload from Network"));
    c.download = MakeAction(this, QStringLiteral("&Download to Network"));
    c.compare = MakeAction(this, QStringLiteral("&Compare with Network"));
    c.configureDriver = MakeAction(this, QStringLiteral("&Configure Driver..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_C));
    c.configureDriver->setIcon(s->standardIcon(QStyle::SP_ComputerIcon));
    c.installEds = MakeAction(this, QStringLiteral("&Install EDS-file..."),
                              QKeySequence(Qt::CTRL | Qt::Key_E));
    c.installEds->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    c.quickConnect = MakeAction(this, QStringLiteral("Quick Connect..."));
    c.contents = MakeAction(this, QStringLiteral("&Contents"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    c.index = MakeAction(this, QStringLiteral("&Index"), QKeySequence(Qt::Key_F1));
    c.about = MakeAction(this, QStringLiteral("&About..."));

    connect(c.newNetwork, &QAction::triggered, this, &Tcontform::NewNetwork);
    connect(c.loadNetwork, &QAction::triggered, this, &Tcontform::OpenNetworkFile);
    connect(c.saveAll, &QAction::triggered, this, &Tcontform::SaveAllNetworks);
    // Save does not save here: it posts a message that event handles later, and the
    // UpdateCommandStates call at the end of SaveActiveNetwork enables the command again.
    connect(c.save, &QAction::triggered, this, [this] {
        PostWindowMessage(this, SaveActiveNetworkMessage);
        commands_.save->setEnabled(false);  // no second click before the save has run
    });
    connect(c.saveAs, &QAction::triggered, this, &Tcontform::SaveActiveNetworkAs);
    connect(c.exit, &QAction::triggered, this, &QWidget::close);
    connect(c.showHardware, &QAction::triggered, this, &Tcontform::ShowHardware);
    connect(c.installEds, &QAction::triggered, this, [this] { OpenEdsWizard(); });
    connect(c.contents, &QAction::triggered, this,
            [] { ShowHelpTopic(QStringLiteral("welcometopic.htm")); });
    connect(c.index, &QAction::triggered, this,
            [] { ShowHelpTopic(QStringLiteral("welcometopic.htm")); });
    connect(c.about, &QAction::triggered, this, [this] { ShowAbout(this); });
    // These handlers pass ActiveNetwork, which may be null; each method they call returns at once
    // on null.
    connect(c.goOnline, &QAction::triggered, this, [this] { GoOnlineOrOffline(ActiveNetwork()); });
    connect(c.update, &QAction::triggered, this, [this] { Browse(ActiveNetwork()); });
    connect(c.configureDriver, &QAction::triggered, this,
            [this] { ConfigureDriver(ActiveNetwork()); });
    connect(c.print, &QAction::triggered, this, [this] {
        if (TDeviceNetWorkWindow* network = ActiveNetwork()) {
            network->PrintReport();
        }
    });
    // Upload, download and compare act only while the active network is online; otherwise the
    // click does nothing.
    connect(c.upload, &QAction::triggered, this, [this] {
        TDeviceNetWorkWindow* active = ActiveNetwork();
        if (active != nullptr && active->Network().IsOnline()) {
            active->UploadNetwork();
        }
    });
    connect(c.download, &QAction::triggered, this, [this] {
        TDeviceNetWorkWindow* active = ActiveNetwork();
        if (active != nullptr && active->Network().IsOnline()) {
            active->DownloadNetworkCommand();
        }
    });
    connect(c.compare, &QAction::triggered, this, [this] {
        TDeviceNetWorkWindow* active = ActiveNetwork();
        if (active != nullptr && active->Network().IsOnline()) {
            active->CompareWithNetwork();
        }
    });
    connect(c.quickConnect, &QAction::triggered, this, [this] {
        if (TDeviceNetWorkWindow* active = ActiveNetwork()) {
            active->OpenQuickConnectWindow();
        }
    });
}

void Tcontform::createMenus()
{
    const Commands& c = commands_;
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->addActions({c.newNetwork, c.loadNetwork, c.saveAll, c.save, c.saveAs});
    fileMenu_->addSeparator();
    fileMenu_->addAction(c.print);
    fileMenu_->addSeparator();
    // Recent files are inserted before this separator, so they sit between the two separators
    // above Exit.
    recentSeparator_ = fileMenu_->addSeparator();
    fileMenu_->addAction(c.exit);

    menuBar()->addMenu(QStringLiteral("&View"))->addAction(c.showHardware);
    QMenu* network = menuBar()->addMenu(QStringLiteral("&Network"));
    network->addActions({c.goOnline, c.update});
    network->addSeparator();
    network->addActions({c.upload, c.download, c.compare});
    toolsMenu_ = menuBar()->addMenu(QStringLiteral("&Tools"));
    toolsMenu_->addActions({c.configureDriver, c.installEds, c.quickConnect});
    // The Window menu's entries come from the sub-window list that RebuildWindowMenu hands to
    // NetworkWindowMenu.
    windowMenu_ = new NetworkWindowMenu(netArea_, menuBar()->addMenu(QStringLiteral("&Window")));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions({c.contents, c.index});
    help->addSeparator();
    help->addAction(c.about);
}

void Tcontform::createToolBar()
{
    const Commands& c = commands_;
    toolBar_ = addToolBar(QStringLiteral("Commands"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->addActions({c.newNetwork, c.loadNetwork, c.save, c.print});
    toolBar_->addSeparator();
    toolBar_->addActions({c.goOnline, c.update, c.configureDriver});
    toolBar_->addSeparator();
    toolBar_->addAction(c.installEds);
}

void Tcontform::createToolEntries()
{
    // Each caption found in the application's Tools folder becomes one menu entry; when there are
    // none, the Tools menu gets no separator.
    toolCaptions_ = FindTools(QDir(appFolder_).filePath(QStringLiteral("Tools")));
    if (toolCaptions_.isEmpty()) {
        return;
    }
    toolsMenu_->addSeparator();
    for (const QString& caption : toolCaptions_) {
        QAction* action = toolsMenu_->addAction(MenuText(caption));
        // The caption is captured by value so each entry runs its own tool; the actions are kept
        // so UpdateCommandStates can enable or disable them together.
        connect(action, &QAction::triggered, this, [this, caption] { RunTool(caption); });
        toolActions_.append(action);
    }
}

void Tcontform::createLibraryPanel()
{
    libraryWindow_ = new TLibraryTreeWindow;
    libDock_ = new QDockWidget(QStringLiteral("DeviceNet Hardware"), this);
    libDock_->setObjectName(QStringLiteral("libpanel"));
    libDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    libDock_->setWidget(libraryWindow_);
    addDockWidget(Qt::LeftDockWidgetArea, libDock_);
    connect(libraryWindow_, &TLibraryTreeWindow::edsWizardRequested, this,
            [this] { OpenEdsWizard(); });
    connect(libraryWindow_, &TLibraryTreeWindow::libraryChanged, this, [this] {
        // A library change is passed on to every open network window.
        for (TDeviceNetWorkWindow* window : networks_) {
            window->onLibraryChanged();
        }
    });

    // The panel is shown when the ViewHardWare value has never been written, and otherwise as
    // stored; ShowHardware writes the value on each toggle.
    const bool shown = !RegValueExists(QStringLiteral("ViewHardWare")) ||
                       ReadRegBool(QStringLiteral("ViewHardWare"));
    libDock_->setVisible(shown);
    commands_.showHardware->setChecked(shown);
    libraryWindow_->Refill();
}

TEdsWizardForm* Tcontform::OpenEdsWizard(TDeviceNetWorkWindow* network, int macId)
{
    // A null network passes no model to the wizard; macId is passed through either way.
    auto* wizard =
        new TEdsWizardForm(this, libraryWindow_, network ? &network->Network() : nullptr, macId);
    // The wizard frees itself on close, so the returned pointer is valid only until then.
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for a device of a network, so that the network does not change under the
    // generation; shown without a nested event loop either way.
    wizard->setWindowModality(network ? Qt::ApplicationModal : Qt::NonModal);
    wizard->show();
    return wizard;
}

int Tcontform::LibraryPanelWidth() const
{
    // Wide enough for a vendor and a product name side by side in the tree; the tooltips show
    // what is still cut.
    constexpr int Preferred = 320;
    // A quarter of the window's width, but never under 320 pixels: a window 1600 wide gives 400,
    // and one 1000 wide gives 320.
    return std::max(width() / 4, Preferred);
}

void Tcontform::Startup(const QString& commandLineFile)
{
    if (libDock_->isVisible()) {
        // Sizes the panel only when the stored setting shows it; ShowHardware does the same when
        // the panel is turned on.
        resizeDocks({libDock_}, {LibraryPanelWidth()}, Qt::Horizontal);
    }
    // The flag is raised only around this call, so only the first network is marked as a startup
    // network that a later file open may close.
    creatingStartupNetwork_ = true;
    NewNetwork();
    creatingStartupNetwork_ = false;

    WriteRegString(QStringLiteral("ExecPath"),
                   QDir::toNativeSeparators(appFolder_ + QLatin1Char('/')));
    recent_.Load();
    RebuildRecentMenu();
    UpdateCommandStates();
    // A relative path on the command line names a file of the folder the program was started
    // in, so it is resolved before the application folder becomes the current one.
    const QString networkFile =
        commandLineFile.isEmpty() ? QString() : QFileInfo(commandLineFile).absoluteFilePath();
    QDir::setCurrent(appFolder_);
    if (!networkFile.isEmpty()) {
        // The file is opened after the startup network exists, so it replaces that network
        // whenever StartupNetworksToClose selects it.
        OpenRecentNetwork(networkFile);
    }
}

void Tcontform::NewNetwork()
{
    auto network = std::make_unique<TDeviceNetWork>();
    QStringList captions;
    // Gathers the captions of all open networks for UntitledCaption to work from.
    for (const TDeviceNetWork* open : networkModels()) {
        captions.append(open->Caption);
    }
    network->Caption = UntitledCaption(captions);
    network->IsStartupNetwork = creatingStartupNetwork_;
    addNetworkWindow(std::move(network));
}

TDeviceNetWorkWindow* Tcontform::addNetworkWindow(std::unique_ptr<TDeviceNetWork> network)
{
    // The tab setting is read for each new window and applied to the whole area, so a changed
    // setting takes effect with the next new network.
    const bool tabs = ReadRegBool(QStringLiteral("TabNetWorks"));
    netArea_->setViewMode(tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    netArea_->setDocumentMode(tabs);
    netArea_->setTabsClosable(tabs);

    // The model pointer is taken before the unique_ptr is moved into the window's constructor; the
    // connections below capture it and are tied to the sub-window or the window as context.
    TDeviceNetWork* model = network.get();
    auto* window = new TDeviceNetWorkWindow(std::move(network));
    QMdiSubWindow* sub = netArea_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(model->Caption);
    networks_.append(window);

    connect(model, &TDeviceNetWork::changed, sub, [this, sub, model] {
        sub->setWindowTitle(model->Caption);
        RebuildWindowMenu();
        UpdateCommandStates();
    });
    connect(window, &TDeviceNetWorkWindow::stateChanged, this, &Tcontform::UpdateCommandStates);
    // Connection changes reach the window as plain values, with the status cast to int, and then
    // the command states are refreshed.
    connect(model, &TDeviceNetWork::connectionStateChanged, window, [this, window, model] {
        window->onConnectionStateChanged(model->IsOnline(),
                                         static_cast<int>(model->NetworkStatus()));
        UpdateCommandStates();
    });
    connect(window, &TDeviceNetWorkWindow::configureDriverRequested, this,
            [this, window] { ConfigureDriver(window); });
    connect(window, &TDeviceNetWorkWindow::goOnlineRequested, this,
            [this, window] { GoOnline(window); });
    connect(window, &TDeviceNetWorkWindow::goOfflineRequested, this,
            [this, window] { GoOnlineOrOffline(window); });
    connect(window, &TDeviceNetWorkWindow::browseRequested, this,
            [this, window] { Browse(window); });
    // The sub-window deletes itself on close, which destroys the network window, and this drops it
    // from networks_.
    connect(window, &QObject::destroyed, this, [this, window] { removeNetworkWindow(window); });
    connect(window, &TDeviceNetWorkWindow::edsWizardRequested, this,
            [this, window](int macId) { OpenEdsWizard(window, macId); });

    // Each new network appears maximised and becomes the active one before the states are
    // recomputed.
    sub->showMaximized();
    netArea_->setActiveSubWindow(sub);
    window->setFocus();
    RebuildWindowMenu();
    UpdateCommandStates();
    return window;
}

void Tcontform::removeNetworkWindow(TDeviceNetWorkWindow* window)
{
    // Nothing is refreshed when the window was already removed, as the destructor and
    // closeStartupNetworks do before deleting.
    if (networks_.removeOne(window)) {
        RebuildWindowMenu();
        UpdateCommandStates();
    }
}

QList<TDeviceNetWork*> Tcontform::networkModels() const
{
    QList<TDeviceNetWork*> models;
    for (TDeviceNetWorkWindow* window : networks_) {
        models.append(&window->Network());
    }
    return models;
}

void Tcontform::RebuildWindowMenu()
{
    QList<QMdiSubWindow*> windows;
    for (TDeviceNetWorkWindow* window : networks_) {
        // The Window menu lists the MDI sub-windows that hold the networks, in the order of
        // networks_.
        windows.append(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    }
    windowMenu_->Rebuild(windows);
}

void Tcontform::closeStartupNetworks()
{
    const QList<TDeviceNetWork*> closing = StartupNetworksToClose(networkModels());
    // StartupNetworksToClose picks the models to close. The loop runs over a copy because matching
    // windows leave networks_ inside it, and deleting the sub-window destroys the network window
    // too.
    for (TDeviceNetWorkWindow* window : QList<TDeviceNetWorkWindow*>(networks_)) {
        if (closing.contains(&window->Network())) {
            networks_.removeOne(window);
            delete window->parentWidget();
        }
    }
}

void Tcontform::OpenNetworkFile()
{
    QString folder = QDir(appFolder_).filePath(QStringLiteral("data"));
    // folder starts as the application's data folder and is handed to the read of the last used
    // location.
    ReadRegString(QStringLiteral("LastNetWorkDataLocation"), folder);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenOne;
    request.caption = QStringLiteral("Open");
    request.folder = folder;
    request.filter = QStringLiteral("Saved network data files (*.net)");
    request.defaultSuffix = QStringLiteral("net");
    // When no file is chosen nothing happens; when several are chosen, only the first is opened.
    const QStringList chosen = UserPrompt::current().chooseFiles(request);
    if (!chosen.isEmpty()) {
        OpenRecentNetwork(chosen.first());
    }
}

bool Tcontform::OpenRecentNetwork(const QString& path)
{
    // A file already open is shown, not loaded a second time: two copies of one network would
    // overwrite each other's edits when both are saved.
    if (const TDeviceNetWork* open = NetworkWithFile(networkModels(), path)) {
        // Activates the window that holds that model and still records the path in the recent
        // list.
        for (TDeviceNetWorkWindow* window : networks_) {
            if (&window->Network() == open) {
                netArea_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
            }
        }
        AddRecentNetwork(path);
        return true;
    }
    auto network = std::make_unique<TDeviceNetWork>();
    // A file that fails to load returns false before any startup network is closed, so a failed
    // open leaves the startup network in place.
    if (!network->LoadFromFile(path)) {
        return false;
    }
    // The load has succeeded, so a startup network that qualifies is closed to make room for the
    // loaded one.
    closeStartupNetworks();
    addNetworkWindow(std::move(network));
    AddRecentNetwork(path);
    return true;
}

void Tcontform::SaveAllNetworks()
{
    // Only unsaved networks are saved, and only successful saves enter the recent list; the loop
    // runs over a copy of networks_.
    for (TDeviceNetWorkWindow* window : QList<TDeviceNetWorkWindow*>(networks_)) {
        TDeviceNetWork& network = window->Network();
        if (!network.IsSaved() && network.SaveNetwork()) {
            AddRecentNetwork(network.FilePath);
        }
    }
}

void Tcontform::SaveActiveNetwork()
{
    TDeviceNetWorkWindow* active = ActiveNetwork();
    if (active == nullptr) {
        return;
    }
    TDeviceNetWork& network = active->Network();
    // A cancelled Save As leaves no path: nothing to remember then.
    if (network.SaveNetwork() && !network.FilePath.isEmpty()) {
        AddRecentNetwork(network.FilePath);
    }
    UpdateCommandStates();
}

void Tcontform::SaveActiveNetworkAs()
{
    TDeviceNetWorkWindow* active = ActiveNetwork();
    // The path is recorded in the recent list only when Save As succeeds.
    if (active != nullptr && active->Network().SaveNetworkAs()) {
        AddRecentNetwork(active->Network().FilePath);
    }
}

TDeviceNetWorkWindow* Tcontform::ActiveNetwork() const
{
    // The current sub-window may be one being destroyed, so it is only compared, never asked.
    const QMdiSubWindow* current = netArea_->currentSubWindow();
    for (TDeviceNetWorkWindow* window : networks_) {
        if (current != nullptr && window->parentWidget() == current) {
            return window;
        }
    }
    return nullptr;
}

void Tcontform::UpdateCommandStates()
{
    // Skipped once closing has begun, while network windows may still send signals during their
    // teardown.
    if (closing_) {
        return;
    }
    const TDeviceNetWorkWindow* active = ActiveNetwork();
    // With no active network the context keeps its defaults, and the computed states cover that
    // case.
    CommandContext context;
    if (active != nullptr) {
        context.hasNetwork = true;
        context.modified = !active->Network().IsSaved();
        context.online = active->Network().IsOnline();
        // A device counts as selected when SelectedMacId is 0 or more.
        context.hasSelectedDevice = active->SelectedMacId() >= 0;
    }
    const CommandStates states = ComputeCommandStates(context);
    const Commands& c = commands_;
    c.saveAs->setEnabled(states.saveAs);
    c.save->setEnabled(states.save);
    c.print->setEnabled(states.print);
    c.configureDriver->setEnabled(states.configureDriver);
    c.goOnline->setEnabled(states.goOnline);
    c.update->setEnabled(states.update);
    c.upload->setEnabled(states.upload);
    c.download->setEnabled(states.download);
    c.compare->setEnabled(states.download);
    c.goOnline->setText(states.goOnlineCaption);
    c.goOnline->setIcon(style()->standardIcon(states.goOnlineImage == 9 ? QStyle::SP_MediaStop
                                                                        : QStyle::SP_MediaPlay));
    // Tool entries are enabled or disabled together by a single state.
    for (QAction* tool : toolActions_) {
        tool->setEnabled(states.tools);
    }
    // Tooltips are rebuilt each time from each command's current text and shortcut, because the Go
    // Online text changes with the state.
    for (QAction* button : {c.newNetwork, c.loadNetwork, c.save, c.print, c.goOnline, c.update,
                            c.configureDriver, c.installEds}) {
        button->setToolTip(
            ToolButtonHint(button->text(), button->shortcut().toString(QKeySequence::NativeText)));
    }
}

void Tcontform::AddRecentNetwork(const QString& path)
{
    recent_.Add(path);
    RebuildRecentMenu();
}

void Tcontform::RebuildRecentMenu()
{
    // The old entries are deleted before the list is read again; empty entries get no menu item.
    qDeleteAll(recentActions_);
    recentActions_.clear();
    for (const QString& path : recent_.Entries()) {
        if (path.isEmpty()) {
            continue;
        }
        auto* action = new QAction(MenuText(QDir::toNativeSeparators(path)), fileMenu_);
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentNetwork(path); });
        // Inserting each entry before the separator keeps the list's order in the menu.
        fileMenu_->insertAction(recentSeparator_, action);
        recentActions_.append(action);
    }
}

void Tcontform::ShowHardware()
{
    // Toggles from the dock's actual visibility, then stores the result in ViewHardWare for the
    // next start.
    const bool show = !libDock_->isVisible();
    libDock_->setVisible(show);
    if (show) {
        resizeDocks({libDock_}, {LibraryPanelWidth()}, Qt::Horizontal);
    }
    commands_.showHardware->setChecked(show);
    WriteRegBool(QStringLiteral("ViewHardWare"), show);
}

void Tcontform::RunTool(const QString& caption)
{
    TDeviceNetWorkWindow* active = ActiveNetwork();
    // A tool runs only against an active network. It receives that network's online flag, its
    // selected device, its driver handle and, when a driver library is loaded, that library's
    // native module handle.
    if (active == nullptr) {
        return;
    }
    ToolTarget target;
    target.online = active->Network().IsOnline();
    target.selectedMacId = active->SelectedMacId();
    target.driverHandle = active->Network().DriverHandle();
    if (const SharedLibrary* driver = active->Network().DriverModule()) {
        target.driverModule = driver->nativeHandle();
    }
    ::corvix::RunTool(QDir(appFolder_).filePath(QStringLiteral("Tools")), caption, target);
    UpdateCommandStates();
}

void Tcontform::ConfigureDriver(TDeviceNetWorkWindow* window)
{
    if (window == nullptr) {
        return;
    }
    // The driver choice is delegated to TDriverDialog, which answers the chosen index + 1, or -1
    // on Cancel.
    window->Network().ConfigureDriver([this](const QList<DriverListEntry>& drivers) {
        return TDriverDialog::Choose(drivers, this);
    });
    UpdateCommandStates();
}

void Tcontform::GoOnlineOrOffline(TDeviceNetWorkWindow* window)
{
    if (window == nullptr) {
        return;
    }
    // One command toggles: when online it releases the driver, and when offline it goes online.
    if (window->Network().IsOnline()) {
        window->Network().ReleaseDriver();
        UpdateCommandStates();
    } else {
        GoOnline(window);
    }
}

void Tcontform::GoOnline(TDeviceNetWorkWindow* window)
{
    if (window == nullptr) {
        return;
    }
    // Online already, the session is closed and opened anew: a fresh start of the interface.
    window->Network().GoOnline([this](const QList<DriverListEntry>& drivers) {
        return TDriverDialog::Choose(drivers, this);
    });
    UpdateCommandStates();
}

void Tcontform::Browse(TDeviceNetWorkWindow* window)
{
    // Browsing is ignored while offline.
    if (window != nullptr && window->Network().IsOnline()) {
        window->Network().BrowseNetwork();
    }
}

bool Tcontform::event(QEvent* event)
{
    if (const WindowMessage* message = AsWindowMessage(event)) {
        // Runs the save posted by the Save command; other window messages and all other events go
        // to QMainWindow.
        if (message->id() == SaveActiveNetworkMessage) {
            SaveActiveNetwork();
            return true;
        }
    }
    return QMainWindow::event(event);
}

void Tcontform::closeEvent(QCloseEvent* event)
{
    // A false answer from SaveModifiedNetworks keeps the window open; otherwise closing_ is set
    // before the accept, so state updates stop during teardown.
    if (!SaveModifiedNetworks(networkModels(), UserPrompt::current())) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

}  // namespace corvix
