#include "QzStatusBarUnit.h"

#include "Application.h"
#include "Exception.h"
#include "QzMessageTranslatorUnit.h"
#include "SystemBeep.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);
// Used as a default colour in the tests because it differs from the black a new bar starts with,
// so a setting that had no effect would show.
const QColor Green(0, 128, 0);

// Every bar's sounds go to counters for the length of a test, never to a speaker.
class QzStatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPlayer = QzStatusBar::SoundFilePlayer;
        QzStatusBar::SoundFilePlayer = [this](const QString &fileName) {
            if (failSound)
                throw std::runtime_error("no sound device");
            played.append(fileName);
        };
    }
    void TearDown() override { QzStatusBar::SoundFilePlayer = savedPlayer; }

    // Lets the message loop run until the bar shows the text, or the deadline passes.
    static bool waitForText(const QzStatusBar &bar, const QString &text, int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        while (bar.text() != text && !deadline.hasExpired())
            QTest::qWait(10);
        // Compares once more instead of reporting the deadline, so a text that arrives during the
        // last wait still counts.
        return bar.text() == text;
    }

    // The beeps the bars sound through the program's beep seam.
    int beeps() const { return beep.count(); }

    ScopedRecordingBeep beep;
    QStringList played;
    bool failSound = false;

private:
    std::function<void(const QString &)> savedPlayer;
};

TEST_F(QzStatusBarTest, ANewBarShowsItsEmptyDefaultMessageAndClickingItBeforeAnyMessage)
{
    QWidget window;
    auto *bar = new QzStatusBar(&window);
    EXPECT_EQ(bar->text(), QString());
    EXPECT_EQ(bar->textColor(), Black);
    EXPECT_EQ(bar->InfoColor(), Blue);
    EXPECT_EQ(bar->ErrorColor(), Red);
    EXPECT_EQ(bar->DefaultColor(), Black);
    EXPECT_FALSE(bar->BeepOnError());
    EXPECT_FALSE(bar->Timer()->isActive());
    window.show();

    QSignalSpy clicks(bar, &QzStatusBar::clicked);
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(bar->text(), QStringLiteral("No error messages"));
    EXPECT_EQ(bar->textColor(), Blue);
    EXPECT_EQ(beeps(), 0);
    EXPECT_TRUE(played.isEmpty());
}

TEST_F(QzStatusBarTest, MessagesGetTheirColoursAndTheDefaultMessageComesBackExactly)
{
    QzStatusBar bar;
    bar.setDefaultMessage(QStringLiteral("Ready"));
    bar.setDefaultColor(Green);

    // Messages are set off by two blanks in a left-aligned bar. The default message further down
    // is shown exactly as it was set.
    bar.ShowError(QStringLiteral("'%s' not found"), {QStringLiteral("abc")});
    EXPECT_EQ(bar.text(), QStringLiteral("  'abc' not found"));
    EXPECT_EQ(bar.textColor(), Red);

    bar.ShowInfo(QStringLiteral("Connected"));
    EXPECT_EQ(bar.text(), QStringLiteral("  Connected"));
    EXPECT_EQ(bar.textColor(), Blue);

    bar.ShowDefault();
    EXPECT_EQ(bar.text(), QStringLiteral("Ready"));
    EXPECT_EQ(bar.textColor(), Green);

    // The default message does not replace the last message a click brings back.
    bar.Click();
    EXPECT_EQ(bar.text(), QStringLiteral("  Connected"));
    EXPECT_EQ(bar.textColor(), Blue);
}

TEST_F(QzStatusBarTest, NewDefaultMessageAndColourWaitForTheNextShowDefault)
{
    QzStatusBar bar;
    bar.ShowInfo(QStringLiteral("working"));
    bar.setDefaultMessage(QStringLiteral("Ready"));
    bar.setDefaultColor(Green);
    // The setters only store their values while a message is up. Text and colour change together
    // at the next ShowDefault.
    EXPECT_EQ(bar.text(), QStringLiteral("  working"));
    EXPECT_EQ(bar.textColor(), Blue);
    bar.ShowDefault();
    EXPECT_EQ(bar.text(), QStringLiteral("Ready"));
}

TEST_F(QzStatusBarTest, EveryArgumentReachesTheFormatAsTextAndOnlyTheFirstFourCount)
{
    // FormatMessage and ShowInfo are both checked against the same expected text, so the public
    // formatting cannot drift from what the bar displays.
    struct Case
    {
        const char *name;
        QString fmt;
        ArgList args;
        Qt::Alignment alignment;
        QString expected;
    };
    // The two blanks depend on the alignment: left-aligned text gets them, centred and
    // right-aligned text does not. They are added to blanks the message already has, so "  x" is
    // shown with four.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Case cases[] = {
        {"number placed with %s", "%s replacements", {12}, left, "  12 replacements"},
        {"centred text gets no blanks",
         "%s replacements",
         {12},
         Qt::AlignCenter,
         "12 replacements"},
        {"right-justified text gets no blanks", "%s", {"x"}, Qt::AlignRight, "x"},
        {"missing argument is empty", "[%s|%s]", {"one"}, left, "  [one|]"},
        {"fifth argument is ignored", "%s%s%s%s", {"a", "b", "c", "d", "e"}, left, "  abcd"},
        {"kinds turned into text", "%s %s %s", {true, 2.5, 'c'}, left, "  True 2.5 c"},
        {"no arguments",
         "Script completed successfully",
         {},
         left,
         "  Script completed successfully"},
        {"leading blanks of the message are kept", "  x", {}, left, "    x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QzStatusBar bar;
        bar.setAlignment(c.alignment);
        EXPECT_EQ(bar.FormatMessage(c.fmt, c.args), c.expected);
        bar.ShowInfo(c.fmt, c.args);
        EXPECT_EQ(bar.text(), c.expected);
    }
}

TEST_F(QzStatusBarTest, AFormatThatDoesNotFitRaisesAndLeavesTextAndLastMessageAlone)
{
    QzStatusBar bar;
    bar.setErrorDelay(5);
    bar.ShowInfo(QStringLiteral("before"));
    EXPECT_THROW(bar.ShowError(QStringLiteral("%d items"), {3}), EConvertError);
    EXPECT_THROW(bar.ShowError(QStringLiteral("%s%s%s%s%s"), {}), EConvertError);
    EXPECT_EQ(bar.text(), QStringLiteral("  before"));
    EXPECT_FALSE(bar.Timer()->isActive());
    EXPECT_EQ(beeps(), 0);
    bar.Click();
    EXPECT_EQ(bar.text(), QStringLiteral("  before"));
    EXPECT_EQ(bar.textColor(), Blue);
}

TEST_F(QzStatusBarTest, ErrorGivesWayAfterItsDelayAndAClickBringsItBackForTheInfoDelay)
{
    QzStatusBar bar;
    bar.setInfoDelay(4);
    bar.setErrorDelay(5);
    bar.setDefaultMessage(QStringLiteral("Ready"));

    bar.ShowError(QStringLiteral("Script failed"));
    ASSERT_TRUE(bar.Timer()->isActive());
    EXPECT_EQ(bar.Timer()->interval(), 5000);

    bar.TimerExpired();
    EXPECT_EQ(bar.text(), QStringLiteral("Ready"));
    EXPECT_EQ(bar.textColor(), Black);
    EXPECT_FALSE(bar.Timer()->isActive());

    bar.Click();
    EXPECT_EQ(bar.text(), QStringLiteral("  Script failed"));
    EXPECT_EQ(bar.textColor(), Red);
    ASSERT_TRUE(bar.Timer()->isActive());
    EXPECT_EQ(bar.Timer()->interval(), 4000);
    EXPECT_EQ(beeps(), 0) << "a click is silent";
}

TEST_F(QzStatusBarTest, WithoutDelaysAMessageStaysAndADelayOfZeroLeavesACountdownRunning)
{
    QzStatusBar bar;
    bar.ShowInfo(QStringLiteral("stays"));
    bar.ShowError(QStringLiteral("stays too"));
    bar.Click();
    EXPECT_FALSE(bar.Timer()->isActive());
    EXPECT_EQ(bar.text(), QStringLiteral("  stays too"));

    bar.setInfoDelay(3);
    bar.ShowInfo(QStringLiteral("counted"));
    ASSERT_TRUE(bar.Timer()->isActive());
    // With a delay of 0 the error neither starts nor stops the timer. The 3 seconds begun by the
    // information go on and will end the error.
    bar.ShowError(QStringLiteral("uncounted"));
    EXPECT_TRUE(bar.Timer()->isActive());
    EXPECT_EQ(bar.Timer()->interval(), 3000);
}

TEST_F(QzStatusBarTest, DelaysTooLongForMillisecondsStillCountDown)
{
    QzStatusBar bar;
    // The largest int in seconds times 1000 does not fit an int. The interval is held at the
    // largest int, where an overflow could have given a negative or short one.
    bar.setErrorDelay(std::numeric_limits<int>::max());
    bar.ShowError(QStringLiteral("for ages"));
    ASSERT_TRUE(bar.Timer()->isActive());
    EXPECT_EQ(bar.Timer()->interval(), std::numeric_limits<int>::max());
}

TEST_F(QzStatusBarTest, ACountdownFallingDueDuringTheNextMessage)
{
    QzStatusBar bar;
    bar.setInfoDelay(3);
    bar.setErrorDelay(5);
    bar.setDefaultMessage(QStringLiteral("Ready"));
    QTimer *countdown = bar.findChild<QTimer *>();
    ASSERT_NE(countdown, nullptr);

    // The countdown of the information falls due inside the message loop that ShowError
    // runs; the error restarts the countdown and must not be replaced before it is seen.
    bar.ShowInfo(QStringLiteral("first"));
    // Makes the countdown due at the next pass of the message loop and sets its interval to 0. The
    // 5000 read below therefore shows that ShowError started it again.
    countdown->start(0);
    bar.ShowError(QStringLiteral("second"));
    EXPECT_EQ(bar.text(), QStringLiteral("  second"));
    EXPECT_TRUE(countdown->isActive());
    EXPECT_EQ(countdown->interval(), 5000);

    // An error without a delay leaves the countdown running, so it ends the error early;
    // a click still brings back the error, not the default message.
    bar.setErrorDelay(0);
    bar.ShowInfo(QStringLiteral("third"));
    // Due again at once, but this time nothing restarts it, so the default message is already back
    // when ShowError returns.
    countdown->start(0);
    bar.ShowError(QStringLiteral("fourth"));
    EXPECT_EQ(bar.text(), QStringLiteral("Ready"));
    bar.Click();
    EXPECT_EQ(bar.text(), QStringLiteral("  fourth"));
    EXPECT_EQ(bar.textColor(), Red);
}

TEST_F(QzStatusBarTest, TheDefaultMessageReturnsWhenTheCountdownEnds)
{
    QzStatusBar bar;
    bar.setInfoDelay(1);
    bar.setDefaultMessage(QStringLiteral("Ready"));
    bar.ShowInfo(QStringLiteral("Connected"));
    EXPECT_EQ(bar.text(), QStringLiteral("  Connected"));
    // The one test here that waits for a real countdown: one second, with up to three allowed so
    // that a slow machine does not fail it.
    EXPECT_TRUE(waitForText(bar, QStringLiteral("Ready"), 3000));
    EXPECT_EQ(bar.textColor(), Black);
    EXPECT_FALSE(bar.Timer()->isActive());
}

TEST_F(QzStatusBarTest, BeepsAndSoundFilesFollowTheSettings)
{
    struct Case
    {
        const char *name;
        bool beepOnError;
        QString errorSound;
        QString infoSound;
        bool error; // else information
        int beeps;
        QStringList played;
    };
    const Case cases[] = {
        {"beep on error replaces the error sound", true, "err.wav", "", true, 1, {}},
        {"error sound without beep", false, "err.wav", "", true, 0, {"err.wav"}},
        {"blank error sound plays nothing", false, " \t", "", true, 0, {}},
        {"no error sound, no beep: silent", false, "", "", true, 0, {}},
        {"information never beeps", true, "err.wav", "", false, 0, {}},
        {"information sound", true, "err.wav", "info.wav", false, 0, {"info.wav"}},
        {"blank information sound plays nothing", false, "", "  ", false, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int beepsBefore = beeps();
        played.clear();
        QzStatusBar bar;
        bar.setBeepOnError(c.beepOnError);
        bar.setErrorSoundFile(c.errorSound);
        bar.setInfoSoundFile(c.infoSound);
        if (c.error)
            bar.ShowError(QStringLiteral("message"));
        else
            bar.ShowInfo(QStringLiteral("message"));
        bar.Click();
        EXPECT_EQ(beeps() - beepsBefore, c.beeps);
        EXPECT_EQ(played, c.played);
    }
}

TEST_F(QzStatusBarTest, ASoundThatFailsReachesTheCallerAfterTheMessageIsShown)
{
    QzStatusBar bar;
    bar.setErrorSoundFile(QStringLiteral("err.wav"));
    bar.setErrorDelay(5);
    failSound = true;
    // The text is set before the sound is played, so the message is visible although the call
    // throws.
    EXPECT_THROW(bar.ShowError(QStringLiteral("broken")), std::runtime_error);
    EXPECT_EQ(bar.text(), QStringLiteral("  broken"));
    EXPECT_FALSE(bar.Timer()->isActive());
    // The countdown and the memory of the last message come after the sound. The exception skipped
    // both, so a click finds no message, as on a new bar.
    bar.Click();
    EXPECT_EQ(bar.text(), QStringLiteral("No error messages"));
}

TEST_F(QzStatusBarTest, TranslatorTranslatesFormatAndArguments)
{
    QzMessageTranslator translator;
    // An entry has the form source=translation. The format is looked up with its %s still in place
    // and each argument by itself: "Saved %s" becomes "Stored %s", "a.sql" becomes "b.sql", and
    // the parts are then joined.
    translator.SetMessages({QStringLiteral("Saved %s=Stored %s"), QStringLiteral("a.sql=b.sql")});
    QzStatusBar bar;
    bar.setTranslator(&translator);
    bar.ShowInfo(QStringLiteral("Saved %s"), {QStringLiteral("a.sql")});
    EXPECT_EQ(bar.text(), QStringLiteral("  Stored b.sql"));

    bar.setAlignment(Qt::AlignCenter);
    // "c.sql" has no entry and passes through unchanged.
    bar.ShowInfo(QStringLiteral("Saved %s"), {QStringLiteral("c.sql")});
    EXPECT_EQ(bar.text(), QStringLiteral("Stored c.sql"));
}

TEST_F(QzStatusBarTest, ATranslatorThatGoesIsForgotten)
{
    QzStatusBar bar;
    {
        QzMessageTranslator translator;
        translator.SetMessages({QStringLiteral("x=y")});
        bar.setTranslator(&translator);
    }
    // The translator was destroyed at the end of the block while the bar still referred to it. The
    // bar must have dropped the pointer, or the next message would use a dead object.
    EXPECT_EQ(bar.Translator(), nullptr);
    bar.ShowInfo(QStringLiteral("x"));
    EXPECT_EQ(bar.text(), QStringLiteral("  x"));
}

TEST_F(QzStatusBarTest, ABarWhoseWindowClosesDuringTheMessageLoopIsLeftAlone)
{
    auto window = std::make_unique<QWidget>();
    auto *bar = new QzStatusBar(window.get());
    bar->setBeepOnError(true);
    bar->setErrorDelay(5);
    QTimer::singleShot(0, window.get(), [&window] { window.reset(); });
    bar->ShowError(QStringLiteral("closing"));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(QzStatusBarTest, TheBarKeepsToTheBottomEdgeOfAParentWithoutLayout)
{
    QWidget window;
    window.resize(300, 200);
    auto *bar = new QzStatusBar(&window);
    window.show();
    // The height depends on the platform's style and font, so it is read from the bar. With it the
    // top edge must be at 200 - h, and at 150 - h after the resize.
    const int h = bar->height();
    EXPECT_GT(h, 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 200 - h, 300, h));
    window.resize(420, 150);
    EXPECT_EQ(bar->geometry(), QRect(0, 150 - h, 420, h));
}

TEST_F(QzStatusBarTest, PropertiesSetAfterCreationShowWhenTheFormAppears)
{
    QWidget window;
    auto *bar = new QzStatusBar(&window);
    // setProperty reports an unknown name only by its return value, which is not looked at here.
    // The text and colour checked after show prove that both names are real properties.
    bar->setProperty("DefaultMessage", QStringLiteral("Ready"));
    bar->setProperty("DefaultColor", Green);
    window.show();
    EXPECT_EQ(bar->text(), QStringLiteral("Ready"));
    EXPECT_EQ(bar->textColor(), Green);

    // A message put up before the window appears is not replaced by it.
    QWidget other;
    auto *early = new QzStatusBar(&other);
    early->setDefaultMessage(QStringLiteral("Ready"));
    early->ShowError(QStringLiteral("Name is missing"));
    other.show();
    EXPECT_EQ(early->text(), QStringLiteral("  Name is missing"));
}

} // namespace

// The bar draws one line; what that line cannot show whole is in its tool tip.
TEST_F(QzStatusBarTest, WhatTheOneLineCannotShowIsInTheToolTip)
{
    QzStatusBar bar;
    bar.resize(300, 20);
    bar.ShowInfo(QStringLiteral("Connected"));
    EXPECT_EQ(bar.fullTextTip(), QString()) << "a message that fits";

    bar.ShowError(QStringLiteral("Could not connect to PG.\nConnection refused"));
    EXPECT_EQ(bar.fullTextTip(), QStringLiteral("Could not connect to PG.\nConnection refused"));

    const QString longMessage = QString(200, QLatin1Char('x'));
    bar.ShowError(longMessage);
    EXPECT_EQ(bar.fullTextTip(), longMessage) << "a message cut at the bar's edge";
    bar.resize(bar.fontMetrics().horizontalAdvance(bar.text()) + 40, 20);
    EXPECT_EQ(bar.fullTextTip(), QString()) << "the same message on a bar wide enough";
}
