#include "QzScrollingStatusDisplayUnit.h"

#include "Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);

// Where the place just before the character at Column of the line in view at Row is, in the
// pane's viewport: a press there puts the selection's end at that column.
QPoint pointAt(QzScrollingStatusDisplay &pane, int row, int column)
{
    // The x position is the width of the text before the column, measured in the pane's own font,
    // and the y position is the middle of the row. The row counts from the first visible line, so
    // the same row means another line after a scroll.
    const QFontMetrics metrics(pane.font());
    const QString line = pane.LineText(pane.FirstVisibleLine() + row);
    // The pane's text starts a few pixels in from the viewport's edge.
    constexpr int margin = 4;
    return QPoint(margin + metrics.horizontalAdvance(line.left(column)),
                  margin + row * metrics.lineSpacing() + metrics.lineSpacing() / 2);
}

TEST(QzScrollingStatusDisplay, ANewPaneIsReadOnlyOutOfTheTabOrderWithAVerticalScrollBar)
{
    QzScrollingStatusDisplay pane;
    EXPECT_EQ(pane.ErrorColor(), Red);
    EXPECT_EQ(pane.InfoColor(), Blue);
    EXPECT_TRUE(pane.isReadOnly());
    EXPECT_FALSE(pane.focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(pane.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(pane.Text(), QString());
    // An empty pane still has one line, the empty one that the next append continues.
    EXPECT_EQ(pane.LineCount(), 1);
}

TEST(QzScrollingStatusDisplay, AppendsContinueTheLastLineEachInItsColour)
{
    QzScrollingStatusDisplay pane;
    pane.ShowInfo(QStringLiteral("%s"), {QStringLiteral("abc")});
    pane.ShowInfo(QStringLiteral("%s"), {QStringLiteral("def")});
    EXPECT_EQ(pane.Text(), QStringLiteral("abcdef"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pane.ColorAt(0, i), Blue) << i;
    ASSERT_EQ(pane.Runs(0).size(), 1u) << "appends in one colour make one run";

    // The break comes in through an argument, so line ends are looked for in the formatted text
    // and not in the format alone.
    pane.ShowError(QStringLiteral("%s%s"), {QStringLiteral("\r\n"), QStringLiteral("failed")});
    EXPECT_EQ(pane.Text(), QStringLiteral("abcdef\r\nfailed"));
    EXPECT_EQ(pane.LineCount(), 2);
    EXPECT_EQ(pane.LineCount(), 2);
    EXPECT_EQ(pane.ColorAt(0, 5), Blue);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pane.ColorAt(1, i), Red) << i;

    // A new colour applies to later appends. The text already there was stored with its own colour
    // and keeps it.
    pane.setInfoColor(Green);
    pane.AppendText(QStringLiteral("!"), pane.InfoColor());
    EXPECT_EQ(pane.ColorAt(1, 6), Green);
    EXPECT_EQ(pane.ColorAt(0, 0), Blue) << "earlier text keeps its colour";
    const std::vector<QzScrollingStatusDisplay::Run> runs = pane.Runs(1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, QStringLiteral("failed"));
    EXPECT_EQ(runs[0].color, Red);
    EXPECT_EQ(runs[1].text, QStringLiteral("!"));
    EXPECT_EQ(runs[1].color, Green);
    // The line has seven characters, six of failed and the mark, so column 7 is the first without
    // a colour.
    EXPECT_FALSE(pane.ColorAt(1, 7).isValid()) << "past the text";
}

// True when some pixel of the line in view at Row is drawn close to Color.
bool lineShowsColor(QzScrollingStatusDisplay &pane, int row, const QColor &color)
{
    // Grabbing the viewport renders it into an image, so the check does not depend on what covers
    // the window on the screen.
    const QImage image = pane.viewport()->grab().toImage();
    const int height = QFontMetrics(pane.font()).lineSpacing();
    // The same 4 pixel margin as in pointAt. Row 1 starts one line height below it.
    const int top = 4 + row * height;
    for (int y = top; y < top + height && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Letter edges are blended with the background, so a pixel may be off by up to 59 in
            // each channel. Pure red and pure blue differ by 255 in two channels and cannot be
            // mistaken for each other.
            if (std::abs(pixel.red() - color.red()) < 60
                && std::abs(pixel.green() - color.green()) < 60
                && std::abs(pixel.blue() - color.blue()) < 60)
                return true;
        }
    }
    return false;
}

TEST(QzScrollingStatusDisplay, EachRunIsDrawnInItsColour)
{
    QzScrollingStatusDisplay pane;
    pane.resize(400, 200);
    pane.show();
    // The two texts sit on separate lines, so that each row can be checked for its own colour and
    // for the absence of the other.
    pane.ShowInfo(QStringLiteral("select 1;"));
    pane.ShowError(QStringLiteral("\r\nno such table: t"));
    pane.Flush();
    EXPECT_TRUE(lineShowsColor(pane, 0, Blue));
    EXPECT_FALSE(lineShowsColor(pane, 0, Red));
    EXPECT_TRUE(lineShowsColor(pane, 1, Red));
    EXPECT_FALSE(lineShowsColor(pane, 1, Blue));
}

TEST(QzScrollingStatusDisplay, ClearEmptiesThePane)
{
    QzScrollingStatusDisplay pane;
    pane.ShowInfo(QStringLiteral("old\r\nlines"));
    pane.Flush();
    // Leaves one text flushed and one pending, since Clear has to drop both. A pending text left
    // behind would turn up in front of the next append.
    pane.ShowInfo(QStringLiteral("gathered"));
    pane.Clear();
    EXPECT_FALSE(pane.HasPendingText());
    EXPECT_EQ(pane.Text(), QString());
    EXPECT_EQ(pane.LineCount(), 1);
    pane.ShowInfo(QStringLiteral("%s"), {QStringLiteral("new")});
    EXPECT_EQ(pane.Text(), QStringLiteral("new"));
    EXPECT_EQ(pane.ColorAt(0, 0), Blue);
}

TEST(QzScrollingStatusDisplay, AnEmptyTextOrAFailedFormatAppendsNothing)
{
    QzScrollingStatusDisplay pane;
    pane.AppendText(QString(), Red);
    // A format that yields an empty text must not even count as pending.
    pane.ShowInfo(QStringLiteral("%s"), {QString()});
    EXPECT_FALSE(pane.HasPendingText());
    // The format raises before anything is appended, so the pane stays empty and goes on working
    // afterwards.
    EXPECT_THROW(pane.ShowError(QStringLiteral("%d"), {QStringLiteral("x")}), EConvertError);
    EXPECT_EQ(pane.Text(), QString());
    pane.ShowInfo(QStringLiteral("first"));
    EXPECT_EQ(pane.Text(), QStringLiteral("first"));
}

TEST(QzScrollingStatusDisplay, LineEndsMakeOneBreakEachHoweverTheAppendsAreGathered)
{
    struct Case
    {
        const char *name;
        QStringList appends;
        QString expected;
    };
    // CR LF is one break, while a lone CR or LF is one each, so LF CR makes two. Each append is
    // read on its own: a CR that ends one and an LF that starts the next also make two breaks,
    // whether or not a flush came between them.
    const Case cases[] = {
        {"CR LF", {"a\r\nb"}, "a\r\nb"},
        {"lone CR", {"a\rb"}, "a\r\nb"},
        {"lone LF", {"a\nb"}, "a\r\nb"},
        {"LF CR", {"a\n\rb"}, "a\r\n\r\nb"},
        {"statements carry their own breaks",
         {"\r\nselect 1", "\r\n\r\nselect 2"},
         "\r\nselect 1\r\n\r\nselect 2"},
        {"CR and LF in separate appends", {"a\r", "\nb"}, "a\r\n\r\nb"},
        {"a break at the end", {"a\r\n"}, "a\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One pane receives the appends without a flush and the other flushes after each. Both
        // must end with the same text, so the timing of a flush cannot change the result.
        QzScrollingStatusDisplay gathered;
        QzScrollingStatusDisplay flushed;
        for (const QString &text : c.appends) {
            gathered.AppendText(text, Blue);
            flushed.AppendText(text, Blue);
            flushed.Flush();
        }
        EXPECT_EQ(gathered.Text(), c.expected);
        EXPECT_EQ(flushed.Text(), c.expected);
        // Text joins lines with CR LF and toPlainText with LF. The line count is one more than the
        // breaks: a, an empty line and b have two breaks and make three lines.
        QString lineFeeds = c.expected;
        lineFeeds.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(gathered.toPlainText(), lineFeeds);
        EXPECT_EQ(gathered.LineCount(), lineFeeds.count(QLatin1Char('\n')) + 1);
    }
}

TEST(QzScrollingStatusDisplay, TypingAndPastingChangeNothing)
{
    QzScrollingStatusDisplay pane;
    pane.show();
    pane.ShowInfo(QStringLiteral("select 1;"));
    pane.Flush();
    // Key presses have to find the pane focused, or the keys would change nothing for the wrong
    // reason.
    pane.setFocus();
    // Gives Ctrl+V something to insert; with an empty clipboard the paste would prove nothing.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(&pane, QStringLiteral("typed"));
    QTest::keyClick(&pane, Qt::Key_Return);
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QTest::keyClick(&pane, Qt::Key_Delete);
    QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pane.Text(), QStringLiteral("select 1;"));
}

TEST(QzScrollingStatusDisplay, AFlushBringsTheNewestTextIntoViewAndKeepsTheUsersSelection)
{
    QzScrollingStatusDisplay pane;
    // Small enough that the 300 lines appended later overflow the view and the bar gets a range to
    // scroll.
    pane.resize(300, 120);
    pane.show();
    pane.ShowInfo(QStringLiteral("first line"));
    pane.Flush();
    QWidget *view = pane.viewport();
    // A drag from column 0 to column 5 covers the five letters of first. Press, move and release
    // are all sent, as the selection follows the mouse while the button is down.
    QTest::mousePress(view, Qt::LeftButton, {}, pointAt(pane, 0, 0));
    QTest::mouseMove(view, pointAt(pane, 0, 5));
    QTest::mouseRelease(view, Qt::LeftButton, {}, pointAt(pane, 0, 5));
    ASSERT_EQ(pane.SelectedText(), QStringLiteral("first"));

    for (int i = 0; i < 300; ++i)
        pane.ShowInfo(QStringLiteral("\r\nline %s"), {i});
    pane.Flush();
    EXPECT_FALSE(pane.HasPendingText());
    const QScrollBar *bar = pane.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(pane.VisibleLineCount(), 0);
    // The first visible line plus the number in view reaches the line count exactly when the last
    // line is at the bottom.
    EXPECT_EQ(pane.FirstVisibleLine() + pane.VisibleLineCount(), pane.LineCount())
        << "the newest line is in view";
    // The selected line has scrolled out of view by now, and the flush must neither drop the
    // selection nor move it to the new text.
    EXPECT_EQ(pane.SelectedText(), QStringLiteral("first"));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints and counting does not change what
        // is drawn.
        return false;
    }
};

// True when the screen shows the scroll bar as it would be drawn now, once the message loop
// has run for a while: what the window's backing store holds there against a fresh
// rendering of the bar.
bool screenShowsScrollBarAsItIs(QzScrollingStatusDisplay &pane)
{
    QScrollBar *bar = pane.verticalScrollBar();
    // Both images are brought to one format, as images of different formats would not compare
    // equal. The reference is taken once, so the bar must not change while the loop waits.
    const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The screen is grabbed by a position within the pane's window, so the bar's corner is
    // converted to the pane's coordinates.
    const QPoint at = bar->mapTo(&pane, QPoint(0, 0));
    const QDeadlineTimer deadline(1000);
    for (;;) {
        QApplication::processEvents();
        const QImage onScreen
            = pane.screen()
                  ->grabWindow(pane.winId(), at.x(), at.y(), bar->width(), bar->height())
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32);
        // A null image means the platform gave no picture this time, which is a reason to try
        // again and not a match.
        if (!onScreen.isNull() && onScreen == drawn)
            return true;
        // Looked at after the comparison, so there is at least one try however slow the first grab
        // is.
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
}

TEST(QzScrollingStatusDisplay, TheScrollBarIsDrawnAgainOnlyWhenItsSliderMoves)
{
    QzScrollingStatusDisplay pane;
    pane.resize(300, 120);
    pane.show();
    // Until the window is exposed there is nothing on the screen to compare with.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    PaintCounter counter(pane.verticalScrollBar());
    const QScrollBar *bar = pane.verticalScrollBar();

    // Few lines: the slider shrinks and moves with every line, and the screen follows.
    for (int i = 0; i < 12; ++i) {
        pane.ShowInfo(QStringLiteral("\r\nline %s"), {i});
        pane.Flush();
        EXPECT_TRUE(screenShowsScrollBarAsItIs(pane)) << "after line " << i;
    }
    // Many: the slider keeps its pixels for lines at a time, and the bar is not drawn again
    // for them, while the view still follows the newest line.
    const int before = counter.paints;
    // The bar is not grabbed inside this loop, because a grab renders the bar and would add paint
    // events to the count.
    for (int i = 0; i < 3000; ++i) {
        pane.ShowInfo(QStringLiteral("\r\nmore %s"), {i});
        pane.Flush();
    }
    // Fewer than 1000 paints for 3000 flushes: one paint per flush would fail at once, while the
    // slider may still move now and then.
    EXPECT_LT(counter.paints - before, 1000);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(pane.FirstVisibleLine() + pane.VisibleLineCount(), pane.LineCount());
    EXPECT_TRUE(screenShowsScrollBarAsItIs(pane));

    // Scrolled to the top by the user, the slider moves there on the screen too.
    pane.setFocus();
    // Ctrl+Home moves to the very start, where the bar's value is 0 and the slider is as far as it
    // can be from where it was.
    QTest::keyClick(&pane, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(screenShowsScrollBarAsItIs(pane));
}

TEST(QzScrollingStatusDisplay, AViewScrolledAwayFromTheNewestLineStaysWhereTheUserPutIt)
{
    QzScrollingStatusDisplay pane;
    pane.resize(300, 120);
    pane.show();
    for (int i = 0; i < 100; ++i)
        pane.ShowInfo(QStringLiteral("\r\nline %s"), {i});
    pane.Flush();
    QScrollBar *bar = pane.verticalScrollBar();
    ASSERT_EQ(bar->value(), bar->maximum());

    // The wheel scrolls up, away from the newest line.
    const QPoint middle = pane.viewport()->rect().center();
    // A positive vertical angle turns the wheel away from the user, which scrolls up. The event is
    // built by hand and sent straight to the viewport, so its effect is there when sendEvent
    // returns.
    QWheelEvent wheel(middle, pane.viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.viewport(), &wheel);
    // Remembered as a value, because the next append raises the maximum while the view has to stay
    // here.
    const int scrolledTo = bar->value();
    EXPECT_LT(scrolledTo, bar->maximum());

    pane.ShowInfo(QStringLiteral("\r\nmore"));
    pane.Flush();
    EXPECT_EQ(bar->value(), scrolledTo);

    // Back at the newest line, the view follows again.
    pane.setFocus();
    // Ctrl+End puts the bar back at its maximum, and being there at the time of an append is what
    // makes the view follow.
    QTest::keyClick(&pane, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    pane.ShowInfo(QStringLiteral("\r\nand more"));
    pane.Flush();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(QzScrollingStatusDisplay, TheMouseSelectsAcrossLinesAndCtrlCCopiesWithLineFeeds)
{
    QzScrollingStatusDisplay pane;
    pane.resize(400, 200);
    pane.show();
    pane.ShowInfo(QStringLiteral("select 1;"));
    pane.ShowError(QStringLiteral("\r\nno such table: t"));
    pane.ShowInfo(QStringLiteral("\r\nselect 2;"));
    pane.Flush();
    pane.setFocus();

    QWidget *view = pane.viewport();
    // Column 7 of the first line lies just before the 1 and column 6 of the third just after
    // select, so the line between them is taken whole.
    QTest::mousePress(view, Qt::LeftButton, {}, pointAt(pane, 0, 7));
    QTest::mouseMove(view, pointAt(pane, 1, 5));
    QTest::mouseMove(view, pointAt(pane, 2, 6));
    QTest::mouseRelease(view, Qt::LeftButton, {}, pointAt(pane, 2, 6));
    EXPECT_TRUE(pane.HasSelection());
    EXPECT_EQ(pane.SelectedText(), QStringLiteral("1;\nno such table: t\nselect"));

    // Emptied first, so a text found afterwards must come from this copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1;\nno such table: t\nselect"));

    // Dragging backwards selects the same way.
    QTest::mousePress(view, Qt::LeftButton, {}, pointAt(pane, 1, 7));
    QTest::mouseMove(view, pointAt(pane, 1, 3));
    QTest::mouseRelease(view, Qt::LeftButton, {}, pointAt(pane, 1, 3));
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("such"));

    // A click selects nothing, and a copy then takes the whole text.
    QTest::mouseClick(view, Qt::LeftButton, {}, pointAt(pane, 0, 2));
    EXPECT_FALSE(pane.HasSelection());
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("select 1;\nno such table: t\nselect 2;"));
    EXPECT_EQ(pane.Text(), QStringLiteral("select 1;\r\nno such table: t\r\nselect 2;"))
        << "selecting and copying change nothing";
}

TEST(QzScrollingStatusDisplay, AppendedTextReachesTheViewWhileTheMessageLoopRuns)
{
    QzScrollingStatusDisplay pane;
    pane.show();
    pane.ShowInfo(QStringLiteral("one"));
    pane.Flush();
    pane.ShowInfo(QStringLiteral(" two"));
    QDeadlineTimer deadline(2000);
    while (pane.HasPendingText() && !deadline.hasExpired())
        QTest::qWait(5);
    EXPECT_FALSE(pane.HasPendingText());
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("one two"));

    // Many lines in one append, caught up by the message loop alone: the view follows them.
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("\r\nline %1").arg(i);
    pane.ShowInfo(QStringLiteral("%s"), {lines});
    deadline = QDeadlineTimer(2000);
    while (pane.HasPendingText() && !deadline.hasExpired())
        QTest::qWait(5);
    const QScrollBar *bar = pane.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(pane.FirstVisibleLine() + pane.VisibleLineCount(), pane.LineCount());
}

TEST(QzScrollingStatusDisplay, ReadsSeeEveryAppend)
{
    QzScrollingStatusDisplay pane;
    for (int i = 0; i < 1000; ++i)
        pane.ShowInfo(QStringLiteral("%s;"), {i});
    pane.ShowError(QStringLiteral("end"));
    const QString text = pane.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("0;1;2;")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("998;999;end")));
    // There are no breaks, so a column is also an index into the text. The last character is the d
    // of end, in red, and the one four from the end is the semicolon after 999, in blue.
    EXPECT_EQ(pane.ColorAt(0, text.size() - 1), Red);
    EXPECT_EQ(pane.ColorAt(0, text.size() - 4), Blue);
}

} // namespace
