// The warning about an interscan delay that is long for the expected packet rate: when it is
// due, and the dialog that asks whether to go on.
#include "scanner/DevScannerCfg.h"
#include "scanner/ScanRateCheck.h"
#include "scanner/ui/ScanRateCheckForm.h"
#include "support/HelpProbe.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace corvix {
namespace {

// With an expected packet rate of 75, a delay of 225 is the longest that does not warn and 226 is
// the first that does. Without I/O there is never a warning, even at 300.
TEST(ScanRateCheck, WarnsWhenTheDelayExceedsThreeExpectedPacketIntervals)
{
    const struct {
        int interscanDelay;
        bool hasIo;
        bool warns;
    } cases[] = {{300, true, true}, {226, true, true}, {225, true, false}, {300, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interscanDelay << (c.hasIo ? " with" : " without"));
        TDevScannerCfgClass cfg(nullptr, {});
        cfg.ExpectedPacketRate = 75;
        cfg.InterscanDelay = uint16_t(c.interscanDelay);
        EXPECT_EQ(ScanRateNeedsWarning(cfg, c.hasIo), c.warns);
    }
}

// Runs action on the warning once it shows as the modal window.
void whenShown(std::function<void(TScanRateEPRCheckForm&)> action)
{
    // ConfirmScanRate blocks in the dialog's own event loop. A zero-delay timer queued before the
    // call therefore fires only once the dialog is the active modal window. ASSERT_NE leaves only
    // this lambda, not the test.
    QTimer::singleShot(0, [action] {
        auto* form = qobject_cast<TScanRateEPRCheckForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        action(*form);
    });
}

QPushButton& button(const QWidget& form, const char* name)
{
    // Buttons are found by object name, so the form must name them "Yes", "No" and "Help" for
    // these tests to reach them.
    return *form.findChild<QPushButton*>(QLatin1String(name));
}

TEST(ScanRateCheckForm, OnlyYesGoesOn)
{
    const struct {
        const char* name;
        void (*answer)(TScanRateEPRCheckForm&);
        bool goesOn;
    } cases[] = {
        {"Yes", [](TScanRateEPRCheckForm& f) { button(f, "Yes").click(); }, true},
        {"No", [](TScanRateEPRCheckForm& f) { button(f, "No").click(); }, false},
        {"Esc",
         [](TScanRateEPRCheckForm& f) {
             // Escape is sent straight to the form and must count as No.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&f, &escape);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        whenShown(c.answer);
        // The return value is true only for the Yes answer; a null owner is accepted.
        EXPECT_EQ(TScanRateEPRCheckForm::ConfirmScanRate(nullptr), c.goesOn);
    }
}

TEST(ScanRateCheckForm, HelpLeavesTheQuestionOpenOnTheCentreOfTheScreen)
{
    QWidget owner;
    // The owner sits near the screen's top-left corner, so a dialog centred on its owner would
    // fail the screen-centre check below.
    owner.setGeometry(10, 10, 200, 100);
    owner.show();
    bool helpButtonShows = false, f1Shows = false, stillOpen = false;
    QPoint centre, screenCentre;
    whenShown([&](TScanRateEPRCheckForm& form) {
        button(form, "Help").click();
        // The Help button and F1 must open the same topic.
        helpButtonShows = test::HelpShowsAndCloses(QStringLiteral("addingslavestoascnnerssca.htm"));
        test::PressF1(form);
        f1Shows = test::HelpShowsAndCloses(QStringLiteral("addingslavestoascnnerssca.htm"));
        // Opening help must not close or replace the question, which stays the active modal
        // window.
        stillOpen = QApplication::activeModalWidget() == &form;
        centre = form.frameGeometry().center();
        screenCentre = form.screen()->availableGeometry().center();
        // Answering No ends the modal loop, so ConfirmScanRate returns false and the captured
        // values can be checked.
        button(form, "No").click();
    });
    EXPECT_FALSE(TScanRateEPRCheckForm::ConfirmScanRate(&owner));
    EXPECT_TRUE(helpButtonShows);
    EXPECT_TRUE(f1Shows);
    EXPECT_TRUE(stillOpen);
    // The frame the platform adds once it shows may shift it by a few pixels; the owner's
    // centre is far away.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 10);
}

TEST(ScanRateCheckForm, Screenshot)
{
    TScanRateEPRCheckForm form;
    test::SaveScreenshot(form, QStringLiteral("ScanRateCheckForm"));
}

}  // namespace
}  // namespace corvix
