/*
 * Tests TDriverDialog, the list from which the user picks a driver. After OK, Choice() answers the
 * 1-based number of the entry, and the tests count anything not accepted as -1. They check that OK
 * is enabled only while an entry is selected. They also check that entries show their captions,
 * with the description as tooltip and as a hint label that follows the selection, and that a long
 * caption fits without horizontal scrolling.
 */
#include "app/ui/DriverDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace corvix {
namespace {

// The second entry has no description, so its tooltip is expected to fall back to the caption.
const QList<DriverListEntry> TwoDrivers = {
    {QStringLiteral("/d/serial.so"),
     QStringLiteral("Serial adapter"),
     QStringLiteral("RS232 to DeviceNet"),
     {}},
    {QStringLiteral("/d/gateway.so"), QStringLiteral("Gateway"), {}, {}},
};

TEST(DriverDialogTest, AnswersTheEntryNumberOrMinusOne)
{
    struct Case {
        const char* name;
        QList<DriverListEntry> drivers;
        int row;      // selected before the answer; -1 clears the selection
        bool cancel;  // Cancel instead of OK
        bool okEnabled;
        int expected;
    };
    // The first entry is selected when the dialog opens. Without a selection OK is disabled, so
    // clicking it does not accept and the answer is -1.
    const Case cases[] = {
        {"first entry preselected", TwoDrivers, 0, false, true, 1},
        {"second entry", TwoDrivers, 1, false, true, 2},
        {"cancel", TwoDrivers, 1, true, true, -1},
        {"nothing selected", TwoDrivers, -1, false, false, -1},
        {"no drivers at all", {}, -1, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDriverDialog dialog(c.drivers);
        if (c.row < 0) {
            dialog.List()->clearSelection();
        } else {
            dialog.List()->setCurrentRow(c.row);
        }
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.okEnabled);
        if (c.cancel) {
            dialog.reject();
        } else {
            // QAbstractButton::click does nothing on a disabled button, which leaves the dialog
            // not accepted.
            dialog.OkButton()->click();
        }
        EXPECT_EQ(dialog.result() == QDialog::Accepted ? dialog.Choice() : -1, c.expected);
    }
}

TEST(DriverDialogTest, ListShowsCaptionsWithDescriptionsAsHints)
{
    TDriverDialog dialog(TwoDrivers);
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Driver Dialog"));
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Serial adapter"));
    EXPECT_EQ(dialog.List()->item(0)->toolTip(), QStringLiteral("RS232 to DeviceNet"));
    // An entry with no description shows its caption as the tooltip.
    EXPECT_EQ(dialog.List()->item(1)->toolTip(), QStringLiteral("Gateway"));
    // The selected driver's hint stands under the list as well, and follows the selection.
    EXPECT_EQ(dialog.Hint()->text(), QStringLiteral("RS232 to DeviceNet"));
    dialog.List()->setCurrentRow(1);
    EXPECT_EQ(dialog.Hint()->text(), QStringLiteral("Gateway"));
}

TEST(DriverDialogTest, LongDriverNamesFitWithoutScrolling)
{
    const QList<DriverListEntry> drivers = {
        {QStringLiteral("/d/serial.so"),
         QStringLiteral("Velmora Corvix DeviceNet RS232 Interface - Ver:1.5"),
         {},
         {}},
    };
    TDriverDialog dialog(drivers);
    // The dialog is shown so that the list has real geometry to measure.
    dialog.show();
    const QListWidget* list = dialog.List();
    // The item's left edge plus the text width plus the icon width must fit inside the viewport.
    EXPECT_LE(list->visualItemRect(list->item(0)).left() +
                  list->fontMetrics().horizontalAdvance(list->item(0)->text()) +
                  list->iconSize().width(),
              list->viewport()->width());
}

}  // namespace
}  // namespace corvix
