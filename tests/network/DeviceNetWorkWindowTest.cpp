// The network window: name lines, the bus view's hit testing, which drags it accepts, what
// drops, keys and the popup menu do, and the close question.
#include "NetworkFixtures.h"
#include "base/ScriptedPrompt.h"
#include "device/DeviceNetDevice.h"
#include "library/ui/LibraryDrag.h"
#include "network/DeviceClipboard.h"
#include "network/DeviceNameLines.h"
#include "network/ui/BusView.h"
#include "network/ui/DeviceNetWorkWindow.h"
#include "network/ui/DeviceNetWorkWindowPrivate.h"
#include "network/ui/MacIdDlg.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

using namespace corvix;
using namespace corvix::test;

namespace {

// Each test installs a scripted prompt as the current one, so message boxes and input boxes are
// answered from its queue and recorded instead of waiting for a user.
class NetworkWindowTest : public ::testing::Test {
protected:
    void SetUp() override { UserPrompt::setCurrent(&prompt); }
    void TearDown() override
    {
        // The prompt, the current drag and the device clipboard are process-wide; clearing them
        // keeps one test's state out of the next.
        UserPrompt::setCurrent(nullptr);
        CurrentDrag() = {};
        DeviceClipboard().clear();
    }

    // Each array is a MAC ID followed by the four identity numbers. The network is marked saved,
    // so later checks see only the test's own changes. The window takes ownership of the network
    // and is shown at a fixed size, so the bus view has a real viewport to lay out in.
    std::unique_ptr<TDeviceNetWorkWindow> makeWindow(const QList<std::array<int, 5>>& devices)
    {
        auto network = std::make_unique<TDeviceNetWork>(library.path());
        for (const auto& d : devices) {
            network->AddDevice(d[0], d[1], d[2], d[3], d[4], QString());
        }
        network->SavedFlag = true;
        auto window = std::make_unique<TDeviceNetWorkWindow>(std::move(network));
        window->resize(800, 500);
        window->show();
        return window;
    }

    // Answers the next MAC ID dialog with its first free entry, or cancels it.
    static void answerMacIdDialog(bool accept)
    {
        // A zero-delay timer fires once the event loop runs, which is inside the modal dialog
        // opened by the call that follows. The answer therefore has to be queued before that call.
        QTimer::singleShot(0, [accept] {
            auto* dialog = qobject_cast<TMacIdDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            accept ? dialog->accept() : dialog->reject();
        });
    }

    static QPoint iconCenter(const TDeviceNetWorkWindow& window, int index)
    {
        // The index is the device's place on the bus, not its MAC ID.
        return window.BusView().IconRect(index).center();
    }

    static QMimeData* mimeOf(const QString& type, const QByteArray& data)
    {
        // The caller owns the returned object; the tests hold it in a unique_ptr.
        auto* mime = new QMimeData;
        mime->setData(type, data);
        return mime;
    }

    ExampleLibrary library;
    ScriptedPrompt prompt;
};

TEST(DeviceNameLines, WordsAreJoinedUpToSixteenCharacters)
{
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"Line scanner", {"Line scanner"}},
        {"Conveyor belt drive left", {"Conveyor belt", "drive left"}},
        {"Sixteen chars ok", {"Sixteen chars ok"}},
        {"A VeryLongWordOfTwentySix x", {"A", "VeryLongWordOfTwentySix", "x"}},
        {"  tabs\tand\r\nbreaks  ", {"tabs and breaks"}},
        {"Pumpe Zulauf Süd Ventil", {"Pumpe Zulauf Süd", "Ventil"}},
    };
    for (const auto& c : cases) {
        // Words are joined while a line stays within 16 characters: "Conveyor belt drive" would be
        // 19, so "drive" starts a new line. A word longer than 16 keeps a line of its own
        // unbroken, and runs of whitespace collapse to one space. fromUtf8 makes "ü" one
        // character, so "Pumpe Zulauf Süd" counts exactly 16.
        EXPECT_EQ(BreakDeviceName(QString::fromUtf8(c.name)), c.lines) << c.name;
    }
}

TEST_F(NetworkWindowTest, BusViewFindsDevicesWhereItDrawsThemAlsoWhenScrolled)
{
    QList<std::array<int, 5>> devices;
    for (int mac = 0; mac < TDeviceNetWork::MaxDevices; ++mac) {
        devices.append({mac, 9, 9, 9, 9});
    }
    auto window = makeWindow(devices);
    TBusView& view = window->BusView();
    // The centre of the first icon hits MAC 0, and the top left corner hits no device.
    EXPECT_EQ(view.DeviceAt(iconCenter(*window, 0))->MacId, 0);
    EXPECT_EQ(view.DeviceAt(QPoint(2, 2)), nullptr);

    // With all 64 devices the bus is taller than the 500 px window, so the view can be scrolled to
    // its end.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    ASSERT_GT(view.verticalScrollBar()->value(), 0) << "64 devices do not fit: the view scrolls";
    const QRect last = view.IconRect(63);
    EXPECT_TRUE(view.viewport()->rect().contains(last)) << "the last device can be scrolled to";
    // Hit testing must give MAC 63 after the scroll as well, so drawing and hit testing use the
    // same offset.
    EXPECT_EQ(view.DeviceAt(last.center())->MacId, 63);

    // Devices follow their MAC ID, and the second row runs right to left.
    const int columns = std::max(1, (view.viewport()->width() - 50) / view.ColumnWidth());
    ASSERT_GE(columns, 2);
    EXPECT_LT(view.IconRect(0).left(), view.IconRect(1).left());
    // The first device of the second row sits under the last one of the first row, and the row
    // then continues leftward.
    EXPECT_EQ(view.IconRect(columns).left(), view.IconRect(columns - 1).left());
    EXPECT_GT(view.IconRect(columns).left(), view.IconRect(columns + 1).left());
}

TEST_F(NetworkWindowTest, AShortenedNameShowsWholeAsTheTooltip)
{
    auto window = makeWindow({{1, 9, 9, 9, 9}, {2, 9, 9, 9, 9}});
    const QString name =
        QStringLiteral("Conveyor drive of the north packaging line with its spare motor unit");
    ASSERT_TRUE(window->Network().RenameDevice(2, name));
    TBusView& view = window->BusView();
    // Painting right away, so the renamed device has been drawn before the view is probed below.
    view.viewport()->repaint();
    // Below the icon, where the shortened name is drawn.
    const QPoint onName = view.IconRect(1).center() + QPoint(0, TBusView::IconSize);
    ASSERT_EQ(view.DeviceAt(onName)->MacId, 2);
    // The help event goes straight to the viewport, as a hover would send it, and the tooltip
    // shows the full name rather than the shortened lines.
    QHelpEvent help(QEvent::ToolTip, onName, view.viewport()->mapToGlobal(onName));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), name);
}

TEST_F(NetworkWindowTest, FortyOneNodesWithLongNamesScreenshot)
{
    QList<std::array<int, 5>> devices;
    for (int mac = 0; mac < 41; ++mac) {
        devices.append({mac, 9, 9, 9, 9});
    }
    auto window = makeWindow(devices);
    window->resize(1000, 700);
    // Every third device gets a long name, so long and short names stand next to each other in the
    // picture.
    for (int mac = 0; mac < 41; ++mac) {
        window->Network().RenameDevice(
            mac, mac % 3 == 0 ? QStringLiteral("Conveyor drive of packaging line %1").arg(mac)
                              : QStringLiteral("Valve %1").arg(mac));
    }
    SaveScreenshot(*window, QStringLiteral("network-41-nodes"));
}

TEST_F(NetworkWindowTest, DragsAreAcceptedByTheirSourceAndTarget)
{
    // Target window: MAC 1 is the identity being dragged, MAC 2 another one.
    auto target = makeWindow({{1, 9, 9, 9, 9}, {2, 9, 9, 9, 8}});
    auto source = makeWindow({{5, 9, 9, 9, 9}});
    QList<std::array<int, 5>> all;
    for (int mac = 0; mac < TDeviceNetWork::MaxDevices; ++mac) {
        all.append({mac, 9, 9, 9, 9});
    }
    auto full = makeWindow(all);
    const QPoint empty(5, 5);
    // The library payload is an EDS path without extension, and the network payload is the dragged
    // MAC ID. The same bytes marked as plain text must be refused.
    const std::unique_ptr<QMimeData> libraryDrag(mimeOf(LibraryDeviceMimeType(), "eds\\1_2_3_4."));
    const std::unique_ptr<QMimeData> networkDrag(mimeOf(NetworkDeviceMimeType(), "5"));
    const std::unique_ptr<QMimeData> text(mimeOf("text/plain", "eds\\1_2_3_4."));

    const struct {
        const char* what;
        TDeviceNetWorkWindow* window;
        const QMimeData* mime;
        QPoint point;
        TDeviceNetWorkWindow* dragSource;
        int draggedMac;
        bool accepted;
    } cases[] = {
        {"library entry", target.get(), libraryDrag.get(), empty, nullptr, -1, true},
        {"library entry, full network", full.get(), libraryDrag.get(), empty, nullptr, -1, false},
        {"device on same identity", target.get(), networkDrag.get(), iconCenter(*target, 0),
         source.get(), 5, true},
        {"device on other identity", target.get(), networkDrag.get(), iconCenter(*target, 1),
         source.get(), 5, false},
        {"device on itself", target.get(), networkDrag.get(), iconCenter(*target, 0), target.get(),
         1, false},
        {"device on empty space", target.get(), networkDrag.get(), empty, source.get(), 5, true},
        {"device on full network", full.get(), networkDrag.get(), empty, source.get(), 5, false},
        {"device that vanished", target.get(), networkDrag.get(), empty, source.get(), 6, false},
        {"foreign data", target.get(), text.get(), empty, nullptr, -1, false},
    };
    for (const auto& c : cases) {
        // The current drag names the source window and the MAC ID being dragged; library and
        // foreign drags have neither.
        CurrentDrag() = {c.dragSource, c.draggedMac};
        // Dropping on MAC 1 is accepted because its identity matches the dragged MAC 5, while MAC
        // 2's identity does not. Dropping a device on itself is refused, as is MAC 6, which is not
        // in the source window. Empty space means a copy and needs a free MAC ID.
        EXPECT_EQ(c.window->AcceptsDrop(*c.mime, c.point), c.accepted) << c.what;
    }
    EXPECT_EQ(target->SelectedMacId(), 1) << "an accepting device is selected";

    // Online, the window refuses every drop, whatever it is and wherever it lands.
    target->onConnectionStateChanged(true, 4);
    CurrentDrag() = {source.get(), 5};
    EXPECT_FALSE(target->AcceptsDrop(*libraryDrag, empty)) << "online";
    EXPECT_FALSE(target->AcceptsDrop(*networkDrag, empty)) << "online";
}

TEST_F(NetworkWindowTest, DropsAddOrCopyDevices)
{
    auto window = makeWindow({{0, 9, 9, 9, 9}});
    TDeviceNetWork& network = window->Network();

    // A library entry goes to the first free MAC ID with its EDS file.
    const std::unique_ptr<QMimeData> entry(
        mimeOf(LibraryDeviceMimeType(), QByteArray("eds\\") + IoBlockKey + "."));
    answerMacIdDialog(true);
    // MAC 0 is taken, so the first free entry in the dialog is 1.
    window->Drop(*entry, QPoint(5, 5));
    ASSERT_NE(network.DeviceAt(1), nullptr);
    EXPECT_FALSE(network.DeviceAt(1)->WithoutEds);
    EXPECT_FALSE(network.IsSaved());

    // A file name of another form is reported and adds nothing; a cancelled dialog neither.
    const std::unique_ptr<QMimeData> odd(mimeOf(LibraryDeviceMimeType(), "eds\\my device."));
    answerMacIdDialog(true);
    window->Drop(*odd, QPoint(5, 5));
    answerMacIdDialog(false);
    window->Drop(*entry, QPoint(5, 5));
    EXPECT_EQ(network.Devices().size(), 2u);
    // Only the odd file name raised a message, and that message is an error; the cancelled dialog
    // asked nothing.
    ASSERT_EQ(prompt.questions().size(), 1);
    EXPECT_EQ(prompt.questions().first().icon, PromptIcon::Error);

    // A device dragged from another window onto empty space: a copy with name and values.
    auto source = makeWindow({});
    TDeviceNetDevice* original =
        source->Network().DropLibraryFile(QStringLiteral("eds\\") + IoBlockKey + ".eds", 20);
    source->Network().RenameDevice(20, "Valve block");
    const QStringList originalSection = original->WriteSection();
    const std::unique_ptr<QMimeData> dragged(mimeOf(NetworkDeviceMimeType(), "20"));
    CurrentDrag() = {source.get(), 20};
    answerMacIdDialog(true);
    window->Drop(*dragged, QPoint(5, 5));
    ASSERT_NE(network.DeviceAt(2), nullptr);
    EXPECT_EQ(network.DeviceAt(2)->Name, "Valve block");
    // The copy has the original's name and agrees with the original's section from the eighth line
    // on.
    EXPECT_EQ(network.DeviceAt(2)->WriteSection().mid(7), originalSection.mid(7));

    // Onto a device of that identity: only after the question.
    network.RenameDevice(1, "Target");
    // Arranging again after the rename, so icon index 1 is where MAC 1 is drawn now.
    window->BusView().ArrangeDevices();
    // Answering No leaves the target's name, the copy's only visible change, as it was.
    prompt.queueButton(PromptButton::No);
    window->Drop(*dragged, iconCenter(*window, 1));
    EXPECT_EQ(network.DeviceAt(1)->Name, "Target");
    EXPECT_EQ(prompt.texts().last(),
              "Are you sure you want to copy device data from the dragged device?");
    prompt.queueButton(PromptButton::Yes);
    window->Drop(*dragged, iconCenter(*window, 1));
    EXPECT_EQ(network.DeviceAt(1)->WriteSection().mid(7), originalSection.mid(7));
}

TEST_F(NetworkWindowTest, KeysAndMenuActOnTheSelectedDevice)
{
    auto window = makeWindow({{3, 9, 9, 9, 9}, {4, 9, 9, 9, 9}});
    TDeviceNetWork& network = window->Network();
    window->BusView().SelectMacId(3);

    // F2 opens the rename input, which takes this queued text.
    prompt.queueInput(QStringLiteral("Left conveyor"));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // Keys reach the window through the bus view, which has the focus.
    QApplication::sendEvent(window->BusView().viewport(), &f2);
    EXPECT_EQ(network.DeviceAt(3)->Name, "Left conveyor");
    EXPECT_FALSE(network.IsSaved());

    // A double click on a device without EDS file leads to the EDS wizard; on a missing device
    // it does nothing.
    const auto doubleClick = [&window] {
        // Index 0 is MAC 3, the device selected above, which has no EDS file.
        const QPoint at = window->BusView().IconRect(0).center();
        QMouseEvent click(QEvent::MouseButtonDblClick, at,
                          window->BusView().viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->BusView().viewport(), &click);
    };
    int wizardFor = -1;
    const QMetaObject::Connection wizard = QObject::connect(
        window.get(), &TDeviceNetWorkWindow::edsWizardRequested, [&](int mac) { wizardFor = mac; });
    doubleClick();
    EXPECT_EQ(wizardFor, 3);
    QObject::disconnect(wizard);
    doubleClick();
    EXPECT_EQ(prompt.texts().last(), "The EDS wizard is not available yet.");
    const qsizetype asked = prompt.questions().size();
    network.DeviceAt(3)->NotResponding = true;
    doubleClick();
    // The device marked missing gets no wizard and no message, so the count of questions stays the
    // same.
    EXPECT_EQ(prompt.questions().size(), asked);
    network.DeviceAt(3)->NotResponding = false;

    // The menu for a device without EDS file and nothing on the clipboard.
    const auto entries = [&window] {
        // aboutToShow lets the window enable and disable its entries as it would before the menu
        // opens. The first two submenus are then read, with " (off)" added to each disabled entry.
        Q_EMIT window->PopupMenu().aboutToShow();
        QStringList texts;
        for (QMenu* menu :
             {window->PopupMenu().actions()[0]->menu(), window->PopupMenu().actions()[1]->menu()}) {
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    texts << action->text() + (action->isEnabled() ? "" : " (off)");
                }
            }
        }
        return texts;
    };
    const QString update =
        "Update (" + QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText) + ") (off)";
    EXPECT_EQ(entries(),
              (QStringList{"Copy (off)", "Delete", "Rename", "Information", "Register EDS-file",
                           "Change Node Address", "Configure Driver", "Go Online",
                           "Go Offline (off)", update}));
    // Paste appears only once the clipboard holds something. With no device selected and the
    // window online, the device entries, Paste and Go Online are disabled, and Register EDS-file
    // is not listed. chopped(6) strips " (off)", so Update is enabled.
    DeviceClipboard() = QStringList{"$Device Begin"};
    window->BusView().SelectMacId(-1);
    window->onConnectionStateChanged(true, 64);
    EXPECT_EQ(entries(),
              (QStringList{"Copy (off)", "Paste (off)", "Delete (off)", "Rename (off)",
                           "Information (off)", "Change Node Address (off)", "Configure Driver",
                           "Go Online (off)", "Go Offline", update.chopped(6)}));
    // Back offline, so the next actions are allowed.
    window->onConnectionStateChanged(false, 0);

    window->BusView().SelectMacId(4);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delete removes the selected MAC 4 and leaves nothing selected.
    QApplication::sendEvent(window->BusView().viewport(), &del);
    EXPECT_EQ(network.DeviceAt(4), nullptr);
    EXPECT_EQ(window->SelectedMacId(), -1);

    // Change node address asks first, then moves the device offline.
    window->BusView().SelectMacId(3);
    // Yes answers the question, and the dialog offers the first free MAC ID. Only MAC 3 is left,
    // so that is 0, and the selection follows the device there.
    prompt.queueButton(PromptButton::Yes);
    answerMacIdDialog(true);
    window->ChangeNodeAddress();
    EXPECT_EQ(network.DeviceAt(3), nullptr);
    EXPECT_NE(network.DeviceAt(0), nullptr);
    EXPECT_EQ(window->SelectedMacId(), 0);
}

TEST_F(NetworkWindowTest, CloseQuestionKeepsUnsavedWork)
{
    const struct {
        const char* what;
        bool modified;
        QList<PromptButton> answers;
        bool closes;
    } cases[] = {
        {"saved", false, {}, true},
        {"cancel", true, {PromptButton::Cancel}, false},
        {"do not save", true, {PromptButton::No}, true},
        // Yes, but the save dialog that follows is cancelled: nothing was saved.
        {"save cancelled", true, {PromptButton::Yes}, false},
    };
    for (const auto& c : cases) {
        // A fresh prompt per case, so the texts and questions checked belong to that case alone.
        ScriptedPrompt answers;
        UserPrompt::setCurrent(&answers);
        auto window = makeWindow({});
        // The caption is the document name the save question quotes.
        window->Network().Caption = "Untitled2";
        if (c.modified) {
            window->Network().MarkModified();
        }
        for (const PromptButton button : c.answers) {
            answers.queueButton(button);
        }
        EXPECT_EQ(window->CloseQuery(), c.closes) << c.what;
        if (c.modified) {
            EXPECT_EQ(answers.texts().value(0), "Untitled2 has been modified, do you want to save?")
                << c.what;
        } else {
            EXPECT_TRUE(answers.questions().isEmpty()) << c.what;
        }
        // The fixture's prompt is made current again before this case's prompt is destroyed at the
        // end of the iteration.
        UserPrompt::setCurrent(&prompt);
    }
}

}  // namespace
