// The parameter page without a driver: what the grid shows offline and online, its column
// widths, the value editors, the help, and the questions on entering and on leaving.
#include "ParameterFormFixture.h"
#include "base/ScriptedPrompt.h"
#include "device/ui/ParameterForm.h"
#include "device/ui/ParameterTableModel.h"
#include "network/DeviceNetWork.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace corvix;
using corvix::test::DownloadQuestion;
using corvix::test::UploadQuestion;
using corvix::test::WaitFor;

namespace {

using Column = TParameterTableModel::Column;

class ParameterFormTest : public ::testing::Test {
protected:
    void SetUp() override { UserPrompt::setCurrent(&prompt); }
    void TearDown() override { UserPrompt::setCurrent(nullptr); }

    // The network counts as online without a driver: nothing here sends a request.
    std::unique_ptr<TParameterForm> makeForm(bool online, int width = 500)
    {
        // Only the session status is set; nothing here sends a request, so no driver is needed.
        network.Session().Status = online ? CORVIX_NET_ONLINE : CORVIX_NET_OFFLINE;
        auto form = std::make_unique<TParameterForm>(&network, device.get());
        form->resize(width, 400);
        return form;
    }
    QString cell(const TParameterForm& form, int row, Column column) const
    {
        // The display text of a cell of the form's model.
        return form.Model().index(row, column).data().toString();
    }
    bool hasPicture(const TParameterForm& form, int row, Column column) const
    {
        // A picture is any non-null decoration, whatever its content.
        return !form.Model().index(row, column).data(Qt::DecorationRole).isNull();
    }

    QTemporaryDir library;
    TDeviceNetWork network{library.path()};
    std::unique_ptr<TDeviceNetDevice> device = corvix::test::ParameterPageDevice();
    ScriptedPrompt prompt;
};

TEST_F(ParameterFormTest, GridShowsTheSelectedGroupWithPicturesOnlyOnline)
{
    const struct {
        const char* name;
        bool online;
        int group;
        QStringList names;
        QList<bool> uploads, downloads;
    } cases[] = {
        {"offline, all",
         false,
         0,
         {"1: Speed", "2: Mode", "3: Status", "4: Ramp"},
         {false, false, false, false},
         {false, false, false, false}},
        {"online, all: no download of the read-only one",
         true,
         0,
         {"1: Speed", "2: Mode", "3: Status", "4: Ramp"},
         {true, true, true, true},
         {true, true, false, true}},
        {"online, smaller group", true, 1, {"1: Speed", "2: Mode"}, {true, true}, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = makeForm(c.online);
        // Index 0 shows all parameters, 1 the group "Motor" and 2 the group "Readings".
        form->GroupCombo().setCurrentIndex(c.group);
        // A refresh keeps the group the user chose.
        form->FormRefresh();
        ASSERT_EQ(form->Model().rowCount(), c.names.size());
        for (int row = 0; row < c.names.size(); ++row) {
            EXPECT_EQ(cell(*form, row, Column::NameColumn), c.names[row]);
            EXPECT_EQ(hasPicture(*form, row, Column::UploadColumn), c.uploads[row]);
            EXPECT_EQ(hasPicture(*form, row, Column::DownloadColumn), c.downloads[row]);
        }
        // The upload and download buttons follow the online state only, whatever group is shown.
        EXPECT_EQ(form->ParameterUploadButton().isEnabled(), c.online);
        EXPECT_EQ(form->ParameterDownloadButton().isEnabled(), c.online);
    }
}

TEST_F(ParameterFormTest, CellsShowValuesWithUnitsInTheirStateColours)
{
    auto form = makeForm(false);
    EXPECT_EQ(cell(*form, 0, Column::ValueColumn), QStringLiteral("1 Hz"));
    // An enumeration shows its string, followed by a space because this parameter has no unit.
    EXPECT_EQ(cell(*form, 1, Column::ValueColumn), QStringLiteral("Off "));
    const auto colour = [&](int row, Column column, int role) {
        // Only the colour's red, green and blue are compared; the mask drops alpha.
        return form->Model().index(row, column).data(role).value<QColor>().rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(colour(0, Column::ValueColumn, Qt::ForegroundRole), 0x000080u);  // navy
    // The read-only parameter's value is purple while its name keeps navy.
    EXPECT_EQ(colour(2, Column::ValueColumn, Qt::ForegroundRole), 0x800080u);  // read-only
    EXPECT_EQ(colour(2, Column::NameColumn, Qt::ForegroundRole), 0x000080u);
    EXPECT_EQ(colour(0, Column::NameColumn, Qt::BackgroundRole), 0xFFFFFFu);
    // Row backgrounds alternate between white and light gray, starting with white.
    EXPECT_EQ(colour(1, Column::NameColumn, Qt::BackgroundRole), 0xEEEEEEu);
    // A value loaded unchecked from a file that no enumeration string names is shown red.
    device->ParameterAt(0, 1)->DataType().SetValue(QStringLiteral("-1"));
    // The colour is worked out from the current value when asked for, so setting it straight on
    // the data type changes the cell at once.
    EXPECT_EQ(colour(1, Column::ValueColumn, Qt::ForegroundRole), 0xFF0000u);
}

TEST_F(ParameterFormTest, ChangedValuesStandOutUntilWrittenAndRefusalsUntilATextIsTaken)
{
    auto form = makeForm(false);
    TParameterTableModel& model = form->Model();
    const QModelIndex speed = model.index(0, Column::ValueColumn);
    const auto colour = [&] {
        return speed.data(Qt::ForegroundRole).value<QColor>().rgb() & 0xFFFFFF;
    };
    // The editing path refuses 11, outside the limits 0 .. 10.
    EXPECT_FALSE(model.setData(speed, QStringLiteral("11"), Qt::EditRole));
    EXPECT_EQ(colour(), 0x000080u);  // refused: still the device's value
    // The status line names the parameter and then its allowed range.
    EXPECT_EQ(form->StatusLine().text(), QStringLiteral("1: Speed: Allowed: 0 .. 10 Hz"));
    EXPECT_TRUE(model.setData(speed, QStringLiteral("7"), Qt::EditRole));
    // Its own colour, none of navy, purple, gray or red.
    EXPECT_EQ(colour(), 0xC06000u);
    // A taken entry clears an earlier refusal from the status line and from the hint.
    EXPECT_TRUE(form->StatusLine().text().isEmpty());
    EXPECT_FALSE(speed.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Allowed")));
    // The row of another, unchanged parameter keeps navy.
    EXPECT_EQ(model.index(3, Column::ValueColumn).data(Qt::ForegroundRole).value<QColor>().rgb() &
                  0xFFFFFF,
              0x000080u);
}

TEST_F(ParameterFormTest, ColumnWidthsShareTheGridAndLeaveRoomForThePictures)
{
    const struct {
        bool online;
        int width;
    } cases[] = {{false, 500}, {true, 500}, {true, 333}, {false, 801}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2")
                         .arg(c.online ? "online" : "offline")
                         .arg(c.width)
                         .toStdString());
        prompt.queueButton(PromptButton::No);  // not now, when online
        // The form is built narrow and only then resized, so the widths must follow a resize and
        // not only the first size.
        auto form = makeForm(c.online, 200);
        form->show();
        form->resize(c.width, 400);
        // Lets the resize and layout events be handled before the widths are read.
        QApplication::processEvents();
        const QTableView& grid = form->Grid();
        // For example, with a scroll bar 16 wide, a width of 500 gives (500 - 8 - 16) / 2 = 238,
        // the integer division dropping any half.
        const int half = (c.width - 8 - grid.verticalScrollBar()->sizeHint().width()) / 2;
        const QList<int> expected =
            c.online ? QList<int>{half, half - 34, 17, 17} : QList<int>{half, half, 0, 0};
        const QList<int> widths = {grid.columnWidth(0), grid.columnWidth(1), grid.columnWidth(2),
                                   grid.columnWidth(3)};
        EXPECT_EQ(widths, expected);
        // Nothing is cut off at the right edge.
        EXPECT_LE(widths[0] + widths[1] + widths[2] + widths[3], grid.viewport()->width());
    }
}

TEST_F(ParameterFormTest, EditorsTakeWhatTheUserEntered)
{
    const struct {
        const char* name;
        int row;
        bool list;           // a drop-down list of the enumeration strings
        QString startsWith;  // what the editor shows when it opens
        QString entered;     // typed, or chosen from the list
        QString shown;       // the cell afterwards
        QString refusal;     // why the entry was not taken, beside the grid and in the hint
    } cases[] = {
        {"enumeration", 1, true, "Off", "Fast", "Fast ", {}},
        {"number without units in the editor", 0, false, "1", "7", "7 Hz", {}},
        {"out of range keeps the old value", 0, false, "1", "11", "1 Hz",
         "1: Speed: Allowed: 0 .. 10 Hz"},
        {"no number", 3, false, "5", "fast", "5 s",
         "4: Ramp: 'fast' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device per case, so one case's entry does not carry into the next one's starting
        // value.
        device = corvix::test::ParameterPageDevice();
        ScriptedPrompt told;
        UserPrompt::setCurrent(&told);
        auto form = makeForm(false);
        form->show();
        QTableView& grid = form->Grid();
        const QModelIndex value = form->Model().index(c.row, Column::ValueColumn);
        grid.setCurrentIndex(value);
        grid.edit(value);
        QWidget* editor = grid.indexWidget(value);
        ASSERT_NE(editor, nullptr);
        if (c.list) {
            auto* list = qobject_cast<QComboBox*>(editor);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->currentText(), c.startsWith);
            EXPECT_EQ(list->count(), 3);
            // Choosing from the list takes effect through the activated signal, which is emitted
            // by hand here since setCurrentText alone does not emit it.
            list->setCurrentText(c.entered);
            Q_EMIT list->activated(list->currentIndex());
        } else {
            auto* line = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), c.startsWith);
            line->setText(c.entered);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Return commits the line editor's text and closes the editor.
            QApplication::sendEvent(line, &enter);
        }
        // The editor is gone once the entry has been committed or refused.
        EXPECT_TRUE(WaitFor([&] { return !grid.indexWidget(value); }));
        EXPECT_EQ(cell(*form, c.row, Column::ValueColumn), c.shown);
        // Told without a box in the way: the user simply types again.
        EXPECT_TRUE(told.texts().isEmpty());
        EXPECT_EQ(form->StatusLine().text(), c.refusal);
        const QString hint = value.data(Qt::ToolTipRole).toString();
        // The hint begins with the refusal without the parameter's name: "1: Speed: Allowed: 0 ..
        // 10 Hz" gives "Allowed: 0 .. 10 Hz"; with no refusal the section is empty and any hint
        // passes.
        EXPECT_TRUE(hint.startsWith(c.refusal.section(QStringLiteral(": "), 2, -1)))
            << hint.toStdString();
        UserPrompt::setCurrent(&prompt);
    }
}

TEST_F(ParameterFormTest, OnlyWritableValuesCanBeEdited)
{
    auto form = makeForm(false);
    form->show();
    QTableView& grid = form->Grid();
    for (const auto& [row, column] :
         {std::pair{2, Column::ValueColumn}, std::pair{0, Column::NameColumn}}) {
        const QModelIndex index = form->Model().index(row, column);
        grid.edit(index);
        EXPECT_EQ(grid.indexWidget(index), nullptr) << row << column;
    }
}

TEST_F(ParameterFormTest, HelpButtonAndF1ShowTheSelectedParametersHelp)
{
    auto form = makeForm(false);
    form->show();
    form->Grid().setCurrentIndex(form->Model().index(3, Column::NameColumn));
    form->ParamHelpButton().click();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&form->Grid(), &f1);
    // The help button and F1 each put one question, two in all, with the same caption and text.
    ASSERT_EQ(prompt.questions().size(), 2);
    for (const auto& question : prompt.questions()) {
        EXPECT_EQ(question.caption, QStringLiteral("4: Ramp"));
        // Each line on a line of its own.
        EXPECT_EQ(question.text, QStringLiteral("Default: 5\nRange: 0 ... 100\n\nNo EDS based help "
                                                "implemented for this parameter"));
    }
}

TEST_F(ParameterFormTest, OnlineTheFirstShowAsksToUpload)
{
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        ScriptedPrompt asked;
        UserPrompt::setCurrent(&asked);
        asked.queueButton(PromptButton::No);
        auto form = makeForm(online);
        // Building the form asks nothing; the question waits for the first show.
        EXPECT_TRUE(asked.texts().isEmpty());  // not before the page is on the screen
        form->show();
        const QStringList expected = online ? QStringList{UploadQuestion} : QStringList{};
        // The wait ends as soon as the expected count is reached, and at once when offline, where
        // nothing is expected.
        WaitFor([&] { return asked.texts().size() >= expected.size(); }, 1000);
        form->hide();
        // Hiding and showing again must not ask a second time.
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(asked.texts(), expected);
        UserPrompt::setCurrent(&prompt);
    }
}

// Parameters start as not read from the device; once read they ask nothing (see the online
// tests).
TEST_F(ParameterFormTest, LeavingAsksToDownloadValuesTheDeviceMayNotHave)
{
    const struct {
        const char* name;
        bool online;
        int group;
        bool notResponding;
        bool asks;
    } cases[] = {
        {"online", true, 0, false, true},
        {"offline", false, 0, false, false},
        {"node not answering", true, 0, true, false},
        {"group of read-only values", true, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = makeForm(c.online);
        // Group 2 holds only the read-only parameter, so nothing there could be downloaded.
        form->GroupCombo().setCurrentIndex(c.group);
        device->SetNotResponding(c.notResponding);
        ScriptedPrompt asked;
        UserPrompt::setCurrent(&asked);
        asked.queueButton(PromptButton::No);
        // The page reports itself out of step in every case; only whether the download question is
        // asked differs.
        EXPECT_FALSE(form->SameAsNetWork());
        // The question is asked only online, with the node answering and something writable shown.
        EXPECT_EQ(asked.texts(), c.asks ? QStringList{DownloadQuestion} : QStringList{});
        UserPrompt::setCurrent(&prompt);
    }
}

}  // namespace
