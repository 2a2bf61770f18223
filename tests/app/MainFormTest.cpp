/*
 * Drives the main window Tcontform end to end, with a ScriptedPrompt answering every question so
 * tests can queue button presses and file choices and read back the texts asked. SetUp removes the
 * window's stored settings, installs the prompt and remembers the current folder. TearDown
 * destroys the form, then removes the prompt, then restores the folder, because start-up moves the
 * current folder. Start builds and shows a form on the test folder and runs its start-up, with an
 * optional command-line file. The helpers read captions, the File menu's recent area and the
 * Window menu's checkable entries for comparison with expected lists.
 */
#include "app/ui/MainForm.h"
#include "base/Registry.h"
#include "base/ScriptedPrompt.h"
#include "library/ui/EdsWizardForm.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "network/ui/ReportWindow.h"
#include "scanner/ui/QuickConnectForm.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace corvix {
namespace {

// The settings names SetUp removes, so each test starts as if on a first run.
constexpr const char* SettingNames[] = {
    "ViewHardWare",       "TabNetWorks",        "LastOpenedNetwork1", "LastOpenedNetwork2",
    "LastOpenedNetwork3", "LastOpenedNetwork4", "ExecPath",           "LastNetWorkDataLocation"};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedCurrent = QDir::currentPath();
        for (const char* name : SettingNames) {
            OpenSettings()->remove(QString::fromLatin1(name));
        }
        UserPrompt::setCurrent(&prompt);
    }
    void TearDown() override
    {
        // The form is destroyed while the prompt is still installed, because closing it can ask
        // about modified networks, as the queued No answers in the looping tests show.
        form.reset();
        UserPrompt::setCurrent(nullptr);
        QDir::setCurrent(savedCurrent);
    }

    // Replaces any earlier form, so looping tests can call Start again after form.reset. The
    // window is resized and shown before Startup runs.
    Tcontform& Start(const QString& commandLineFile = {})
    {
        form = std::make_unique<Tcontform>(folder.path());
        form->resize(1000, 700);
        form->show();
        form->Startup(commandLineFile);
        return *form;
    }

    // An empty network saved under name in the test folder.
    QString NetworkFile(const QString& name)
    {
        // Saves a default network with only its caption set, giving a file the program can load.
        // The name may include a subfolder, which must already exist.
        TDeviceNetWork network;
        network.Caption = name;
        const QString path = folder.filePath(name);
        WriteLinesToFile(path, network.SaveToLines());
        return path;
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (TDeviceNetWorkWindow* window : form->NetworkWindows()) {
            captions.append(window->Network().Caption);
        }
        return captions;
    }

    // The File menu's entries between Print and Exit: the recent files and separators.
    QStringList RecentArea() const
    {
        QStringList texts;
        bool inArea = false;
        for (QAction* action : form->FileMenu()->actions()) {
            if (action == form->commands().exit) {
                break;
            }
            if (inArea) {
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            inArea = inArea || action == form->commands().print;
        }
        return texts;
    }

    // The Window menu's network entries: caption, and "*" after the checked one.
    QStringList WindowEntries() const
    {
        // Only checkable actions are collected; the tests treat these as the network entries.
        QStringList entries;
        for (QAction* action : WindowMenu()->actions()) {
            if (action->isCheckable()) {
                entries.append(action->text() +
                               (action->isChecked() ? QStringLiteral("*") : QString()));
            }
        }
        return entries;
    }

    QMenu* WindowMenu() const
    {
        for (QAction* action : form->menuBar()->actions()) {
            // The comparison includes the accelerator ampersand. If no menu matches, the function
            // returns null.
            if (action->text() == QStringLiteral("&Window")) {
                return action->menu();
            }
        }
        return nullptr;
    }

    // A key pressed in the active main window, where its shortcuts apply.
    void PressKey(const QKeyCombination& key)
    {
        // Shortcuts fire only in the active window, so the key is sent after waiting until the
        // form is active. It goes to the focused widget when one exists, as a real key press
        // would.
        form->activateWindow();
        ASSERT_TRUE(test::WaitFor([this] { return QApplication::activeWindow() == form.get(); }));
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    QTemporaryDir folder;
    QString savedCurrent;
    ScriptedPrompt prompt;
    std::unique_ptr<Tcontform> form;
};

TEST_F(MainFormTest, FirstStartWithEmptySettings)
{
    Tcontform& main = Start();
    // On a first start there is exactly one network, Untitled1. It is flagged as the start-up
    // network and is active.
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("Untitled1")});
    EXPECT_TRUE(main.NetworkWindows().first()->Network().IsStartupNetwork);
    EXPECT_EQ(main.ActiveNetwork(), main.NetworkWindows().first());
    EXPECT_TRUE(main.findChild<QDockWidget*>()->isVisible());
    EXPECT_TRUE(main.commands().showHardware->isChecked());
    EXPECT_EQ(main.findChild<QMdiArea*>()->viewMode(), QMdiArea::SubWindowView);
    // Two separators with nothing between them mean the recent list is empty.
    EXPECT_EQ(RecentArea(), (QStringList{QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_TRUE(main.ToolCaptions().isEmpty());
    QString execPath;
    ReadRegString(QStringLiteral("ExecPath"), execPath);
    // ExecPath is stored with native separators and a trailing separator. The current folder is
    // compared by canonical path because the temporary folder's path may pass through a symbolic
    // link.
    EXPECT_EQ(execPath, QDir::toNativeSeparators(folder.path() + QLatin1Char('/')));
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
}

TEST_F(MainFormTest, StoredSettingsHideTheLibraryAndShowTabs)
{
    // These stored values must override the defaults seen on a first start: the dock is hidden and
    // the networks show as tabs.
    WriteRegBool(QStringLiteral("ViewHardWare"), false);
    WriteRegBool(QStringLiteral("TabNetWorks"), true);
    Tcontform& main = Start();
    EXPECT_FALSE(main.findChild<QDockWidget*>()->isVisible());
    EXPECT_FALSE(main.commands().showHardware->isChecked());
    EXPECT_EQ(main.findChild<QMdiArea*>()->viewMode(), QMdiArea::TabbedView);

    // Triggering the command shows the dock, checks the action and writes the setting back.
    main.commands().showHardware->trigger();
    EXPECT_TRUE(main.findChild<QDockWidget*>()->isVisible());
    EXPECT_TRUE(main.commands().showHardware->isChecked());
    EXPECT_TRUE(ReadRegBool(QStringLiteral("ViewHardWare")));
}

TEST_F(MainFormTest, CommandStatesFollowTheActiveNetwork)
{
    Tcontform& main = Start();
    const Tcontform::Commands& c = main.commands();
    // A fresh, unchanged network can be saved as but not saved, and Update stays off while
    // offline.
    EXPECT_FALSE(c.save->isEnabled());
    EXPECT_TRUE(c.saveAs->isEnabled());
    EXPECT_TRUE(c.goOnline->isEnabled());
    EXPECT_FALSE(c.update->isEnabled());
    // The tool tip is the caption without its ampersand, then two spaces, then the shortcut in
    // native text.
    EXPECT_EQ(c.newNetwork->toolTip(),
              QStringLiteral("New Network...  ") +
                  c.newNetwork->shortcut().toString(QKeySequence::NativeText));

    main.NetworkWindows().first()->Network().MarkModified();
    EXPECT_TRUE(c.save->isEnabled());

    // Deleting the sub-window that holds the network window closes that network, and then every
    // network command turns off.
    delete main.NetworkWindows().first()->parentWidget();
    EXPECT_TRUE(main.NetworkWindows().isEmpty());
    for (QAction* action : {c.save, c.saveAs, c.print, c.goOnline, c.update, c.upload, c.download,
                            c.configureDriver}) {
        EXPECT_FALSE(action->isEnabled()) << qPrintable(action->text());
    }
}

TEST_F(MainFormTest, CtrlPPreviewsTheActiveNetworksReportUntilThePreviewCloses)
{
    Tcontform& main = Start();
    // A second network is made active so the test can check that Ctrl+P prints this one rather
    // than the first.
    main.NewNetwork();
    TDeviceNetWorkWindow* active = main.ActiveNetwork();
    ASSERT_NE(active, nullptr);
    PressKey(Qt::CTRL | Qt::Key_P);
    EXPECT_TRUE(prompt.questions().isEmpty()) << prompt.texts().join('\n').toStdString();
    // The report window must be a child of the active network window only, and nothing may be
    // asked before the preview shows.
    QPointer<Treportwindow> report = active->findChild<Treportwindow*>();
    ASSERT_FALSE(report.isNull());
    EXPECT_EQ(main.NetworkWindows().first()->findChild<Treportwindow*>(), nullptr);
    EXPECT_TRUE(report->Preview().isVisible());
    EXPECT_TRUE(
        report->Report().title.startsWith("Name: " + active->Network().Caption + "   Date:"));
    report->Preview().reject();
    // The report window is not deleted at once, so the test polls for the QPointer to clear.
    EXPECT_TRUE(test::WaitFor([&] { return report.isNull(); }));
}

TEST_F(MainFormTest, NewNetworksAreNumberedAfterTheOpenOnes)
{
    Tcontform& main = Start();
    // The new network is numbered 2, is not a start-up network and becomes active.
    main.commands().newNetwork->trigger();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Untitled1"), QStringLiteral("Untitled2")}));
    EXPECT_FALSE(main.NetworkWindows().last()->Network().IsStartupNetwork);
    EXPECT_EQ(main.ActiveNetwork(), main.NetworkWindows().last());
}

TEST_F(MainFormTest, QuickConnectOpensOneWindowPerNetwork)
{
    Tcontform& main = Start();
    main.commands().newNetwork->trigger();
    TDeviceNetWorkWindow* second = main.ActiveNetwork();
    // The second trigger must bring the existing window to the front rather than open another one.
    main.commands().quickConnect->trigger();
    main.commands().quickConnect->trigger();
    const auto windows = second->findChildren<TQuickConnectForm*>();
    ASSERT_EQ(windows.size(), 1) << "the open one comes to the front";
    EXPECT_TRUE(windows.first()->isVisible());
    // The quick-connect window works on the active network's own object, and the first network
    // gets none.
    EXPECT_EQ(&windows.first()->Network(), &second->Network());
    EXPECT_TRUE(main.NetworkWindows().first()->findChildren<TQuickConnectForm*>().isEmpty());
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(MainFormTest, InstallEdsFileAndADeviceWithoutEdsFileOpenTheEdsWizard)
{
    Tcontform& main = Start();
    // Opened from the menu, the wizard is non-modal, and creating an EDS stays off while offline.
    main.commands().installEds->trigger();
    QList<TEdsWizardForm*> wizards = main.findChildren<TEdsWizardForm*>();
    ASSERT_EQ(wizards.size(), 1);
    EXPECT_TRUE(wizards[0]->isVisible());
    EXPECT_EQ(wizards[0]->windowModality(), Qt::NonModal);
    EXPECT_FALSE(wizards[0]->CreateEdsRadio().isEnabled());
    const QPointer<TEdsWizardForm> fromMenu = wizards[0];
    fromMenu->close();
    // Runs the pending deferred deletes so the QPointer can show that the closed wizard deleted
    // itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fromMenu.isNull()) << "a closed wizard frees itself";

    // A network window asks for it for one of its devices: modal, and still only installing
    // from files while the network is offline.
    Q_EMIT main.ActiveNetwork()->edsWizardRequested(3);
    wizards = main.findChildren<TEdsWizardForm*>();
    ASSERT_EQ(wizards.size(), 1);
    EXPECT_EQ(wizards[0]->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(wizards[0]->CreateEdsRadio().isEnabled());
    wizards[0]->close();
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(MainFormTest, ANewNetworkTakesTheNumberOfAClosedOne)
{
    Tcontform& main = Start();
    main.commands().newNetwork->trigger();
    main.commands().newNetwork->trigger();
    // Closing Untitled2 frees number 2. The Window menu then lists the other two networks, with
    // Untitled3 checked as the active one.
    delete main.NetworkWindows().at(1)->parentWidget();
    EXPECT_EQ(WindowEntries().join(','), QStringLiteral("Untitled1,Untitled3*"));
    // The next new network takes the freed number 2 and is added at the end of the window list.
    main.commands().newNetwork->trigger();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Untitled1"), QStringLiteral("Untitled3"),
                                       QStringLiteral("Untitled2")}));
}

TEST_F(MainFormTest, EveryOpenNetworkStaysReachable)
{
    struct Case {
        const char* name;
        QKeyCombination key;  // none: the Window menu's entry is clicked
    };
    const Case cases[] = {
        {"Ctrl+F6", Qt::CTRL | Qt::Key_F6},
        {"Ctrl+Tab", Qt::CTRL | Qt::Key_Tab},
        {"menu entry", QKeyCombination()},
    };
    // Each case builds a fresh form and switches from the active Untitled2 back to Untitled1 by a
    // different route.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tcontform& main = Start();
        main.NetworkWindows().first()->Network().MarkModified();
        main.commands().newNetwork->trigger();
        ASSERT_NE(WindowMenu(), nullptr);
        EXPECT_EQ(WindowEntries(),
                  (QStringList{QStringLiteral("Untitled1"), QStringLiteral("Untitled2*")}));

        if (c.key == QKeyCombination()) {
            // The second-to-last action is Untitled1's entry, because the last action is
            // Untitled2's.
            WindowMenu()->actions().at(WindowMenu()->actions().size() - 2)->trigger();
        } else {
            PressKey(c.key);
        }
        EXPECT_EQ(main.ActiveNetwork(), main.NetworkWindows().first());
        EXPECT_EQ(WindowEntries(),
                  (QStringList{QStringLiteral("Untitled1*"), QStringLiteral("Untitled2")}));
        prompt.queueButton(PromptButton::No);  // the close question for the changed Untitled1
        form.reset();
    }
}

TEST_F(MainFormTest, AFileAlreadyOpenIsShownNotLoadedAgain)
{
    const QString path = NetworkFile(QStringLiteral("plant.net"));
    // The path itself, a path with "./" and a symbolic link must all be recognised as the file
    // that is already open.
    QFile::link(path, folder.filePath(QStringLiteral("link.net")));
    const QString spellings[] = {
        path,
        folder.filePath(QStringLiteral("./plant.net")),
        folder.filePath(QStringLiteral("link.net")),
    };
    for (const QString& again : spellings) {
        SCOPED_TRACE(again.toStdString());
        // The command-line file replaces the start-up network, so the new network that follows is
        // numbered Untitled1.
        Tcontform& main = Start(path);
        main.commands().newNetwork->trigger();
        // Opening it again returns true, adds no window and makes the loaded network active again
        // over the newer Untitled1.
        EXPECT_TRUE(main.OpenRecentNetwork(again));
        EXPECT_EQ(Captions(),
                  (QStringList{QStringLiteral("plant.net"), QStringLiteral("Untitled1")}));
        EXPECT_EQ(main.ActiveNetwork(), main.NetworkWindows().first());
        form.reset();
    }
}

TEST_F(MainFormTest, SaveAsStartsBesideTheFileOrAmongTheDocuments)
{
    QDir(folder.path()).mkdir(QStringLiteral("plants"));
    QDir(folder.path()).mkdir(QStringLiteral("last"));
    const QString programFolder = QCoreApplication::applicationDirPath();
    struct Case {
        const char* name;
        QString openFile;    // none: the start-up network, never saved
        QString lastFolder;  // the last folder a network was saved into
        QString expectedFolder;
    };
    // An unsaved network starts in the last folder saved into, unless that is the program folder,
    // in which case it starts in the documents folder. A saved network starts beside its own file.
    const Case cases[] = {
        {"never saved, last saved into the program's folder",
         {},
         programFolder,
         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
        {"never saved, last saved elsewhere", {}, folder.filePath("last"), folder.filePath("last")},
        {"saved", NetworkFile(QStringLiteral("plants/line.net")), programFolder,
         folder.filePath("plants")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegString(QStringLiteral("LastNetWorkDataLocation"), c.lastFolder);
        Tcontform& main = Start(c.openFile);
        main.commands().saveAs->trigger();  // the file choice is cancelled
        ASSERT_FALSE(prompt.fileRequests().isEmpty());
        // The prompt records the folder each file request started in; the last request is the one
        // Save As made.
        EXPECT_EQ(prompt.fileRequests().last().folder, c.expectedFolder);
        form.reset();
    }
}

TEST_F(MainFormTest, TheTitleLeavesTheProgramNameToTheWindowSystem)
{
    // The window system appends the display name to every title; the window adds it again at
    // its peril, with or without a maximised network in it.
    Tcontform& main = Start();
    EXPECT_FALSE(main.windowTitle().contains(QApplication::applicationDisplayName()))
        << main.windowTitle().toStdString();
    main.commands().newNetwork->trigger();
    EXPECT_FALSE(main.windowTitle().contains(QApplication::applicationDisplayName()))
        << main.windowTitle().toStdString();
}

TEST_F(MainFormTest, OpeningAFileReplacesOnlyAnUnchangedStartupNetwork)
{
    struct Case {
        const char* name;
        bool modifyUntitled;
        QStringList expected;
    };
    // Opening a file closes the start-up network only while it is unchanged. A changed one stays,
    // and the file's window comes after it.
    const Case cases[] = {
        {"unchanged", false, {QStringLiteral("plant.net")}},
        {"changed", true, {QStringLiteral("Untitled1"), QStringLiteral("plant.net")}},
    };
    const QString path = NetworkFile(QStringLiteral("plant.net"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tcontform& main = Start();
        if (c.modifyUntitled) {
            main.NetworkWindows().first()->Network().MarkModified();
        }
        prompt.queueFiles({path});
        main.commands().loadNetwork->trigger();
        EXPECT_EQ(Captions(), c.expected);
        // Either way, the opened file goes to the top of the recent list.
        EXPECT_EQ(main.Recent().Entries()[0], path);
        prompt.queueButton(PromptButton::No);  // the close question for a changed Untitled1
        form.reset();
    }
}

TEST_F(MainFormTest, AFileThatFailsToLoadLeavesNoWindowAndKeepsTheStartupNetwork)
{
    QFile garbage(folder.filePath(QStringLiteral("garbage.net")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("no network here\r\n");
    garbage.close();

    // The file holds no network. Its error is reported through the prompt exactly once, no window
    // is added, the start-up network stays, and the failed path is not added to the recent list.
    Tcontform& main = Start(garbage.fileName());
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("Untitled1")});
    EXPECT_EQ(prompt.texts().size(), 1);  // the file's error was reported
    EXPECT_TRUE(main.Recent().Entries()[0].isEmpty());
}

TEST_F(MainFormTest, RecentMenuListsFilesNewestFirstAndOpensThem)
{
    const QString first = NetworkFile(QStringLiteral("first.net"));
    const QString second = NetworkFile(QStringLiteral("second.net"));
    Tcontform& main = Start(first);
    // Opening first, then second, then first again leaves first on top and second below it, with
    // no duplicate.
    main.OpenRecentNetwork(second);
    main.OpenRecentNetwork(first);
    EXPECT_EQ(RecentArea(), (QStringList{QStringLiteral("-"), QDir::toNativeSeparators(first),
                                         QDir::toNativeSeparators(second), QStringLiteral("-")}));

    // A new start restores the list; clicking an entry opens that file.
    form.reset();
    // The list is restored from the settings on a new start.
    Tcontform& again = Start();
    EXPECT_EQ(again.Recent().Entries()[1], second);
    // Print is followed by a separator and then the first recent entry, so the offset of 3 lands
    // on the second entry.
    QAction* secondEntry = form->FileMenu()->actions().at(
        form->FileMenu()->actions().indexOf(again.commands().print) + 3);
    ASSERT_EQ(secondEntry->text(), QDir::toNativeSeparators(second));
    secondEntry->trigger();
    // Opening from the menu replaces the unchanged start-up network and moves second.net to the
    // top.
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("second.net")});
    EXPECT_EQ(again.Recent().Entries()[0], second);
}

TEST_F(MainFormTest, SaveNetworkSavesTheActiveOneAndRemembersIt)
{
    const QString path = NetworkFile(QStringLiteral("plant.net"));
    Tcontform& main = Start(path);
    main.NetworkWindows().first()->Network().MarkModified();
    // Adding another path first pushes plant.net down, so the check at the end shows that saving
    // moves it back to the top.
    main.AddRecentNetwork(folder.filePath(QStringLiteral("other.net")));

    main.commands().save->trigger();
    // Save turns off as soon as it is triggered. The saved state is checked after pending events
    // have been handled.
    EXPECT_FALSE(main.commands().save->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.NetworkWindows().first()->Network().IsSaved());
    EXPECT_EQ(main.Recent().Entries()[0], path);
}

TEST_F(MainFormTest, ClosingAsksForEachModifiedNetworkAndCancelKeepsAllOpen)
{
    Tcontform& main = Start(NetworkFile(QStringLiteral("first.net")));
    main.OpenRecentNetwork(NetworkFile(QStringLiteral("second.net")));
    for (TDeviceNetWorkWindow* window : main.NetworkWindows()) {
        window->Network().MarkModified();
    }
    prompt.queueButton(PromptButton::Yes);
    prompt.queueButton(PromptButton::Cancel);

    // Yes saves first.net, then Cancel on second.net stops the close and keeps both windows open.
    EXPECT_FALSE(main.close());
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("first.net"), QStringLiteral("second.net")}));
    EXPECT_EQ(prompt.texts(),
              (QStringList{QStringLiteral("first.net has been modified, do you want to save?"),
                           QStringLiteral("second.net has been modified, do you want to save?")}));
    EXPECT_TRUE(main.NetworkWindows().at(0)->Network().IsSaved());
    EXPECT_FALSE(main.NetworkWindows().at(1)->Network().IsSaved());

    prompt.queueButton(PromptButton::No);
    // Only second.net is still modified, so the second close asks once more, which makes three
    // questions in all.
    EXPECT_TRUE(main.close());
    EXPECT_EQ(prompt.texts().size(), 3);
}

}  // namespace
}  // namespace corvix
