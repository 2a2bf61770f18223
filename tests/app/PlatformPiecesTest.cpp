/*
 * Tests small platform helpers: Windows-1252 conversion, window messages delivered as Qt events,
 * the scripted prompt, shared-library loading and Delay. MessageSink records the id of each window
 * message it receives and answers with twice its lParam, so tests can see both the delivery order
 * and the returned results.
 */
#include "base/Delay.h"
#include "base/ScriptedPrompt.h"
#include "base/SharedLibrary.h"
#include "base/WindowMessage.h"
#include "base/Windows1252.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

using namespace corvix;

TEST(Windows1252, RoundTripsEveryByteAndMapsTheTypographicRange)
{
    // Every one of the 256 byte values must survive decoding and then re-encoding unchanged.
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
    }
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
    EXPECT_EQ(DecodeWindows1252("\x93quoted\x94 \x80"),
              QString::fromUtf8("\u201Cquoted\u201D \u20AC"));
    // A character the code page has is encoded to its byte; one it lacks becomes '?'.
    EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("\u00C4\u4E2D")), QByteArray("\xC4?"));
    EXPECT_EQ(LowerWindows1252('A'), 'a');
    EXPECT_EQ(LowerWindows1252(0xC4), 0xE4);  // Ä -> ä
    EXPECT_EQ(LowerWindows1252(0x8A), 0x9A);  // Š -> š
    EXPECT_EQ(LowerWindows1252('1'), '1');
}

namespace {

class MessageSink : public QObject {
public:
    QList<int> ids;
    bool event(QEvent* event) override
    {
        // AsWindowMessage yields a const pointer, and setResult needs a mutable message.
        if (auto* message = const_cast<WindowMessage*>(AsWindowMessage(event))) {
            ids.append(message->id());
            message->setResult(message->lParam() * 2);
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

TEST(WindowMessage, SentMessagesAnswerAtOncePostedOnesWhenTheLoopRuns)
{
    MessageSink sink;
    // Sending is synchronous and returns the sink's result: an lParam of 21, doubled, gives 42.
    EXPECT_EQ(SendWindowMessage(&sink, 0x1491, 0, 21), 42);
    PostWindowMessage(&sink, 0xFDB, 4, 0);
    // The posted message has not arrived yet; it arrives only once posted events are delivered.
    EXPECT_EQ(sink.ids, QList<int>{0x1491});
    QCoreApplication::sendPostedEvents(&sink);
    EXPECT_EQ(sink.ids, (QList<int>{0x1491, 0xFDB}));
    // Sending to a null receiver gives 0.
    EXPECT_EQ(SendWindowMessage(nullptr, 1), 0);
}

TEST(ScriptedPrompt, AnswersFromTheScriptThenTakesTheFirstButton)
{
    ScriptedPrompt prompt;
    prompt.queueButton(PromptButton::IgnoreAll);
    prompt.queueInput(QStringLiteral("Conveyor"));
    // Queued answers are used in order by whichever question comes next, of any kind.
    EXPECT_EQ(prompt.retryIgnoreAllCancel("No reply"), PromptButton::IgnoreAll);
    // Once the script is used up, button questions get the first button, input gives no value and
    // file choices give an empty list. Each question's text, or its label for input, is recorded.
    EXPECT_EQ(prompt.yesNoCancel("Save?"), PromptButton::Yes);  // script used up
    EXPECT_EQ(prompt.inputText("Rename", "Name:", "").value_or(""), "Conveyor");
    EXPECT_FALSE(prompt.inputText("Rename", "Name:", "").has_value());
    EXPECT_TRUE(prompt.chooseFiles({}).isEmpty());
    EXPECT_EQ(prompt.texts(), (QStringList{"No reply", "Save?", "Name:", "Name:"}));
    EXPECT_TRUE(prompt.scriptUsedUp());
}

TEST(ScriptedPrompt, ButtonNamesReadBothWays)
{
    for (const PromptButton button :
         {PromptButton::Ok, PromptButton::IgnoreAll, PromptButton::Cancel}) {
        // The lowercased names still parse back, so parsing ignores case.
        EXPECT_EQ(PromptButtonFromText(PromptButtonText(button).toLower()), button);
    }
    EXPECT_FALSE(PromptButtonFromText("Maybe").has_value());
}

TEST(SharedLibrary, MissingFilesAndExportsAreReportedNotFatal)
{
    SharedLibrary missing(QStringLiteral("/nonexistent/driver.so"));
    // A missing file is reported through state and an error text; lookups then give null, and a
    // null handle also gives null.
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_FALSE(missing.errorString().isEmpty());
    EXPECT_EQ(missing.symbol("NetWorkRequest"), nullptr);
    EXPECT_EQ(SharedLibrary::symbolOf(nullptr, "Run"), nullptr);
}

TEST(Delay, KeepsHandlingEventsWhileItWaits)
{
    MessageSink sink;
    PostWindowMessage(&sink, 0x14B8);
    QElapsedTimer clock;
    clock.start();
    // The call must last at least 29 ms and still deliver the message posted before it.
    Delay(0, 30);
    EXPECT_GE(clock.elapsed(), 29);
    EXPECT_EQ(sink.ids, QList<int>{0x14B8});
}
