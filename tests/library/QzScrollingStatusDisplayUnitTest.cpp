#include "QzScrollingStatusDisplayUnit.h"

#include "Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);

// The colour the character at a position (from 0, one per line break) is drawn in.
QColor colorAt(QzScrollingStatusDisplay &pane, int position)
{
    QTextCursor cursor(pane.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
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
}

TEST(QzScrollingStatusDisplay, AppendsContinueTheLastLineEachInItsColour)
{
    QzScrollingStatusDisplay pane;
    pane.ShowInfo(QStringLiteral("%s"), {QStringLiteral("abc")});
    pane.ShowInfo(QStringLiteral("%s"), {QStringLiteral("def")});
    EXPECT_EQ(pane.Text(), QStringLiteral("abcdef"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(colorAt(pane, i), Blue) << i;

    pane.ShowError(QStringLiteral("%s%s"), {QStringLiteral("\r\n"), QStringLiteral("failed")});
    EXPECT_EQ(pane.Text(), QStringLiteral("abcdef\r\nfailed"));
    EXPECT_EQ(pane.document()->blockCount(), 2);
    EXPECT_EQ(colorAt(pane, 5), Blue);
    for (int i = 7; i < 13; ++i)
        EXPECT_EQ(colorAt(pane, i), Red) << i;

    pane.setInfoColor(Green);
    pane.AppendText(QStringLiteral("!"), pane.InfoColor());
    EXPECT_EQ(colorAt(pane, 13), Green);
    EXPECT_EQ(colorAt(pane, 0), Blue) << "earlier text keeps its colour";
}

TEST(QzScrollingStatusDisplay, ClearEmptiesThePaneGatheredTextIncluded)
{
    QzScrollingStatusDisplay pane;
    pane.ShowInfo(QStringLiteral("old"));
    pane.Flush();
    pane.ShowInfo(QStringLiteral("gathered"));
    pane.Clear();
    EXPECT_FALSE(pane.HasPendingText());
    EXPECT_EQ(pane.Text(), QString());
    pane.ShowInfo(QStringLiteral("%s"), {QStringLiteral("new")});
    EXPECT_EQ(pane.Text(), QStringLiteral("new"));
    EXPECT_EQ(colorAt(pane, 0), Blue);
}

TEST(QzScrollingStatusDisplay, AnEmptyTextOrAFailedFormatAppendsNothing)
{
    QzScrollingStatusDisplay pane;
    pane.AppendText(QString(), Red);
    pane.ShowInfo(QStringLiteral("%s"), {QString()});
    EXPECT_FALSE(pane.HasPendingText());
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
    const Case cases[] = {
        {"CR LF", {"a\r\nb"}, "a\r\nb"},
        {"lone CR", {"a\rb"}, "a\r\nb"},
        {"lone LF", {"a\nb"}, "a\r\nb"},
        {"statements carry their own breaks",
         {"\r\nselect 1", "\r\n\r\nselect 2"},
         "\r\nselect 1\r\n\r\nselect 2"},
        {"CR and LF in separate appends", {"a\r", "\nb"}, "a\r\n\r\nb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QzScrollingStatusDisplay gathered;
        QzScrollingStatusDisplay flushed;
        for (const QString &text : c.appends) {
            gathered.AppendText(text, Blue);
            flushed.AppendText(text, Blue);
            flushed.Flush();
        }
        EXPECT_EQ(gathered.Text(), c.expected);
        EXPECT_EQ(flushed.Text(), c.expected);
    }
}

TEST(QzScrollingStatusDisplay, TypingAndPastingChangeNothing)
{
    QzScrollingStatusDisplay pane;
    pane.show();
    pane.ShowInfo(QStringLiteral("select 1;"));
    pane.Flush();
    pane.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(&pane, QStringLiteral("typed"));
    QTest::keyClick(&pane, Qt::Key_Return);
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pane.Text(), QStringLiteral("select 1;"));
}

TEST(QzScrollingStatusDisplay, AFlushBringsTheNewestTextIntoViewAndKeepsTheUsersSelection)
{
    QzScrollingStatusDisplay pane;
    pane.resize(300, 120);
    pane.show();
    pane.ShowInfo(QStringLiteral("first line"));
    pane.Flush();
    QTextCursor selection = pane.textCursor();
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    pane.setTextCursor(selection);

    for (int i = 0; i < 300; ++i)
        pane.ShowInfo(QStringLiteral("\r\nline %s"), {i});
    pane.Flush();
    EXPECT_FALSE(pane.HasPendingText());
    const QScrollBar *bar = pane.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(pane.document()->lastBlock().isVisible());
    EXPECT_EQ(pane.textCursor().selectedText(), QStringLiteral("first"));
}

TEST(QzScrollingStatusDisplay, GatheredTextReachesTheViewWhileTheMessageLoopRuns)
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
    // The base class reads the document without taking gathered text in first.
    EXPECT_EQ(static_cast<QPlainTextEdit &>(pane).toPlainText(), QStringLiteral("one two"));
}

TEST(QzScrollingStatusDisplay, ReadsSeeTextThatIsStillGathered)
{
    QzScrollingStatusDisplay pane;
    for (int i = 0; i < 1000; ++i)
        pane.ShowInfo(QStringLiteral("%s;"), {i});
    pane.ShowError(QStringLiteral("end"));
    const QString text = pane.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("0;1;2;")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("998;999;end")));
    EXPECT_EQ(colorAt(pane, int(text.size()) - 1), Red);
}

} // namespace
