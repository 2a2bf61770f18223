#pragma once

#include "app/CommandStates.h"
#include "app/RecentNetworks.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QDockWidget;
class QMdiArea;
class QMenu;
class QToolBar;

namespace corvix {

class TDeviceNetWork;
class TDeviceNetWorkWindow;
class TEdsWizardForm;
class TLibraryTreeWindow;
class NetworkWindowMenu;

// The main window: the library panel on the left, the open networks in the area on the right,
// the menu and the tool bar. It owns every network window and routes each command to the
// active one.
class Tcontform : public QMainWindow {
    Q_OBJECT
public:
    // appFolder holds Tools/, help/ and data/ (the executable's folder in a real run).
    explicit Tcontform(const QString& appFolder, QWidget* parent = nullptr);
    ~Tcontform() override;

    // The steps after the window is shown: the first network Untitled1, the recent files, the
    // command states and the network file given on the command line, if any.
    // The library panel's width when it is shown.
    int LibraryPanelWidth() const;
    void Startup(const QString& commandLineFile);

    void NewNetwork();
    void OpenNetworkFile();
    // Opens path in a new network window; on success unchanged start-up networks give way and
    // path becomes the newest recent file. A file that fails to load leaves no window behind.
    bool OpenRecentNetwork(const QString& path);
    void SaveAllNetworks();
    void AddRecentNetwork(const QString& path);
    TDeviceNetWorkWindow* ActiveNetwork() const;
    QList<TDeviceNetWorkWindow*> NetworkWindows() const { return networks_; }
    void UpdateCommandStates();
    // The EDS wizard: from the Install EDS-file command without a network (not modal), from a
    // network window for the device at macId (modal). It frees itself when closed.
    TEdsWizardForm* OpenEdsWizard(TDeviceNetWorkWindow* network = nullptr, int macId = -1);

    const RecentNetworks& Recent() const { return recent_; }
    const QStringList& ToolCaptions() const { return toolCaptions_; }

    // The commands, for the windows that share them and for tests.
    struct Commands {
        QAction* newNetwork;
        QAction* loadNetwork;
        QAction* saveAll;
        QAction* save;
        QAction* saveAs;
        QAction* print;
        QAction* exit;
        QAction* showHardware;
        QAction* goOnline;
        QAction* update;
        QAction* upload;
        QAction* download;
        QAction* compare;
        QAction* configureDriver;
        QAction* installEds;
        QAction* quickConnect;
        QAction* contents;
        QAction* index;
        QAction* about;
    };
    const Commands& commands() const { return commands_; }
    QList<QAction*> ToolActions() const { return toolActions_; }
    QMenu* FileMenu() const { return fileMenu_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createCommands();
    void createMenus();
    void createToolBar();
    void createLibraryPanel();
    void createToolEntries();
    TDeviceNetWorkWindow* addNetworkWindow(std::unique_ptr<TDeviceNetWork> network);
    void removeNetworkWindow(TDeviceNetWorkWindow* window);
    QList<TDeviceNetWork*> networkModels() const;
    void closeStartupNetworks();
    void RebuildRecentMenu();
    void RebuildWindowMenu();
    void ShowHardware();
    void SaveActiveNetwork();
    void SaveActiveNetworkAs();
    void RunTool(const QString& caption);
    void ConfigureDriver(TDeviceNetWorkWindow* window);
    void GoOnlineOrOffline(TDeviceNetWorkWindow* window);
    // Goes online, or online again when it is: the "+" key of the network window.
    void GoOnline(TDeviceNetWorkWindow* window);
    void Browse(TDeviceNetWorkWindow* window);

    QString appFolder_;
    Commands commands_{};
    QMenu* fileMenu_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    NetworkWindowMenu* windowMenu_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMdiArea* netArea_ = nullptr;
    QDockWidget* libDock_ = nullptr;
    TLibraryTreeWindow* libraryWindow_ = nullptr;
    QList<TDeviceNetWorkWindow*> networks_;
    QList<QAction*> toolActions_;
    QList<QAction*> recentActions_;
    QAction* recentSeparator_ = nullptr;
    QStringList toolCaptions_;
    RecentNetworks recent_;
    bool creatingStartupNetwork_ = false;
    bool closing_ = false;
};

}  // namespace corvix
