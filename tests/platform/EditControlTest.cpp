#include "EditControl.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString ParagraphSeparator = QString(QChar::ParagraphSeparator);

// ---- The in-memory control --------------------------------------------------------------

TEST(TextEditControl, ReplacingTheSelectionLeavesTheCaretAfterTheNewText)
{
    TextEditControl edit(QStringLiteral("select * from t"));
    edit.setSelection(7, 1);
    edit.replaceSelection(QStringLiteral("a, b"));
    EXPECT_EQ(edit.text(), "select a, b from t");
    // The star stood at offset 7 and four characters took its place, so the caret is at 7 + 4 =
    // 11.
    EXPECT_EQ(edit.selStart(), 11);
    EXPECT_EQ(edit.selLength(), 0);
}

TEST(TextEditControl, ASelectionIsClampedToTheText)
{
    struct Case
    {
        const char *name;
        int start;
        int length;
        int wantStart;
        int wantLength;
    };
    // The text below is five units long, CR and LF counting separately. Start 3 with length 10 is
    // cut to 5 - 3 = 2, and start 9 becomes 5 with nothing left to select. A negative start moves
    // to 0 without shortening the length, so -4 with length 2 selects the first two units.
    const Case cases[] = {
        {"inside", 1, 2, 1, 2},
        {"past the end", 3, 10, 3, 2},
        {"start past the end", 9, 1, 5, 0},
        {"negative start", -4, 2, 0, 2},
        {"negative length", 2, -1, 2, 0},
    };
    for (const Case &c : cases) {
        TextEditControl edit(QStringLiteral("ab\r\nc"));
        edit.setSelection(c.start, c.length);
        EXPECT_EQ(edit.selStart(), c.wantStart) << c.name;
        EXPECT_EQ(edit.selLength(), c.wantLength) << c.name;
    }
}

TEST(TextEditControl, SettingTheTextPutsTheCaretAtTheStart)
{
    TextEditControl edit(QStringLiteral("abc"));
    // A selection away from the start makes the reset by setText visible.
    edit.setSelection(2, 1);
    edit.setText(QStringLiteral("xyz\r\n"));
    EXPECT_EQ(edit.text(), "xyz\r\n");
    EXPECT_EQ(edit.selStart(), 0);
    EXPECT_EQ(edit.selLength(), 0);
}

// ---- Conversions between the model and the editor ---------------------------------------

TEST(PlainTextEditAdapter, EveryKindOfLineBreakBecomesCrLfInTheModel)
{
    struct Case
    {
        const char *name;
        QString editor;
        QString model;
    };
    // A CR joins only with an LF directly after it. So CR LF is one break, while LF CR is two and
    // comes out as two CR LF pairs. Tabs pass through unchanged.
    const Case cases[] = {
        {"paragraph separator", QStringLiteral("a") + ParagraphSeparator + QStringLiteral("b"),
         QStringLiteral("a\r\nb")},
        {"line feed", QStringLiteral("a\nb"), QStringLiteral("a\r\nb")},
        {"carriage return and line feed", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {"lone carriage return", QStringLiteral("a\rb"), QStringLiteral("a\r\nb")},
        {"line feed then carriage return", QStringLiteral("a\n\rb"), QStringLiteral("a\r\n\r\nb")},
        {"trailing break", QStringLiteral("a\n"), QStringLiteral("a\r\n")},
        {"empty lines", QStringLiteral("\n\n"), QStringLiteral("\r\n\r\n")},
        {"no break", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlainTextEditAdapter::toModelText(c.editor), c.model) << c.name;
}

TEST(PlainTextEditAdapter, ModelBreaksBecomeOneEditorBreakEach)
{
    EXPECT_EQ(PlainTextEditAdapter::toEditorText(QStringLiteral("a\r\nb\r\n\r\nc")), "a\nb\n\nc");
    EXPECT_EQ(PlainTextEditAdapter::toEditorText(QStringLiteral("a\rb\nc")), "a\nb\nc");
    EXPECT_EQ(PlainTextEditAdapter::toEditorText(QStringLiteral("tab\there")), "tab\there");
    // A paragraph separator is a break of its own, after a CR too.
    EXPECT_EQ(PlainTextEditAdapter::toEditorText(QStringLiteral("a\r\u2029b\u2029c")), "a\n\nb\nc");
}

// ---- The adapter over a real editor -----------------------------------------------------

class AdapterFixture : public ::testing::Test
{
protected:
    // The document position of a caret placed by the editor's own cursor, as a user would.
    void selectInEditor(int anchor, int position)
    {
        QTextCursor cursor(editor.document());
        // This moves both ends of the cursor; the next call then moves the caret alone. A position
        // lower than the anchor gives a backwards selection.
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }

    // The editor is declared before the adapter, which takes its address, so it is constructed
    // first and destroyed last.
    QPlainTextEdit editor;
    PlainTextEditAdapter adapter {&editor};
};

TEST_F(AdapterFixture, SetTextWithCrLfGivesOneBlockPerLineAndReadsBackUnchanged)
{
    const QString text = QStringLiteral("select *\r\nfrom t\r\n\r\nwhere x = 1\r\n");
    adapter.setText(text);
    // Four breaks make five blocks, the last one empty because the text ends in a break.
    EXPECT_EQ(editor.document()->blockCount(), 5);
    EXPECT_EQ(editor.toPlainText(), "select *\nfrom t\n\nwhere x = 1\n");
    EXPECT_EQ(adapter.text(), text);
    EXPECT_EQ(adapter.selStart(), 0);
    EXPECT_EQ(adapter.selLength(), 0);
}

TEST_F(AdapterFixture, OffsetsMapToDocumentPositionsAndBack)
{
    // Model: a=0 b=1 CR=2 LF=3 | CR=4 LF=5 | c=6 end=7. Document: a=0 b=1 sep=2 | sep=3 | c=4.
    adapter.setText(QStringLiteral("ab\r\n\r\nc"));
    struct Case
    {
        int offset;
        int position;
    };
    // Offsets 3 and 5 lie between a CR and its LF and fall back to the end of the line, the same
    // position as the offset before the CR. Offsets outside the text are clamped: -1 gives 0 and
    // 99 gives the document's end, 5.
    const Case toDocument[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 5}, {-1, 0}, {99, 5},
    };
    for (const Case &c : toDocument)
        EXPECT_EQ(adapter.documentPosition(c.offset), c.position) << "offset " << c.offset;

    // Offsets 3 and 5 are absent because a document position maps back to the offset before the
    // CR, not to one inside a break. Position 42 is past the end and gives the text's length, 7.
    const Case toModel[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {6, 4}, {7, 5}, {7, 42}};
    for (const Case &c : toModel)
        EXPECT_EQ(adapter.modelOffset(c.position), c.offset) << "position " << c.position;
}

TEST_F(AdapterFixture, MappingAgreesWithTheModelTextOverManyLines)
{
    // Lines of varying length, empty ones included, checked against a count of the breaks
    // in the model text itself.
    QString text;
    // The length i % 7 runs from 0 to 6, so every seventh line, starting with the first, is empty.
    for (int i = 0; i < 300; ++i)
        text += QString(i % 7, QChar(u'a' + i % 26)) + QStringLiteral("\r\n");
    text += QStringLiteral("last");
    adapter.setText(text);
    ASSERT_EQ(adapter.text(), text);

    // Counts the LFs before the offset. Each finished break takes two units in the model and one
    // in the document, so the position lags the offset by that count.
    int breaksBefore = 0;
    for (int offset = 0; offset <= text.size(); ++offset) {
        if (offset > 0 && text.at(offset - 1) == u'\n')
            ++breaksBefore;
        // An offset between CR and LF shares its position with the offset before the CR, so it
        // can't make the round trip and is skipped.
        const bool insideBreak = offset > 0 && text.at(offset - 1) == u'\r';
        if (insideBreak)
            continue;
        const int position = offset - breaksBefore;
        ASSERT_EQ(adapter.documentPosition(offset), position) << "offset " << offset;
        ASSERT_EQ(adapter.modelOffset(position), offset) << "position " << position;
    }
}

TEST_F(AdapterFixture, ASelectionSetInTheModelIsTheEditorsSelection)
{
    adapter.setText(QStringLiteral("one\r\ntwo\r\nthree"));
    adapter.setSelection(2, 6); // "e", the break and "two"
    const QTextCursor cursor = editor.textCursor();
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("e") + ParagraphSeparator + "two");
    EXPECT_EQ(cursor.position(), cursor.selectionEnd()) << "the caret ends the selection";
    EXPECT_EQ(adapter.selStart(), 2);
    EXPECT_EQ(adapter.selLength(), 6);
}

TEST_F(AdapterFixture, ASelectionMadeInTheEditorReadsAsTheModelText)
{
    adapter.setText(QStringLiteral("one\r\ntwo\r\nthree"));
    // Backwards, from inside "three" to inside "one", as a drag upwards selects.
    selectInEditor(10, 1);
    const QString selected = editor.textCursor().selectedText();
    ASSERT_TRUE(selected.contains(QChar::ParagraphSeparator));
    EXPECT_EQ(adapter.selStart(), 1);
    // Document position 10 follows "th" and has two breaks before it, which makes it offset 12 in
    // the model. The selection is 12 - 1 = 11 units long, and its start is the lower end although
    // the caret is there.
    EXPECT_EQ(adapter.selLength(), 11);
    EXPECT_EQ(adapter.text().mid(adapter.selStart(), adapter.selLength()),
              PlainTextEditAdapter::toModelText(selected));
    EXPECT_EQ(PlainTextEditAdapter::toModelText(selected), "ne\r\ntwo\r\nth");
}

TEST_F(AdapterFixture, ASelectionEndingInsideABreakStopsAtTheEndOfTheLine)
{
    adapter.setText(QStringLiteral("ab\r\ncd"));
    // Offset 3 is between CR and LF and maps to position 2, so the break itself is not selected.
    adapter.setSelection(0, 3);
    EXPECT_EQ(editor.textCursor().selectedText(), "ab");
    adapter.setSelection(1, 100);
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("b") + ParagraphSeparator + "cd");
    // The text has six units, so a selection from 1 can hold at most 5 of the 100 asked for.
    EXPECT_EQ(adapter.selLength(), 5);
}

TEST_F(AdapterFixture, ReplacingTheSelectionWithCrLfTextAddsLinesAndCanBeUndone)
{
    adapter.setText(QStringLiteral("select x from t"));
    adapter.setSelection(7, 1);
    adapter.replaceSelection(QStringLiteral("a,\r\n  b"));
    EXPECT_EQ(adapter.text(), "select a,\r\n  b from t");
    EXPECT_EQ(editor.document()->blockCount(), 2);
    // The inserted text counts seven units in the model, CR and LF included, so the caret moves
    // from 7 to 14.
    EXPECT_EQ(adapter.selStart(), 14);
    EXPECT_EQ(adapter.selLength(), 0);

    // One undo has to bring back the x and take out the new text together, so the replacement must
    // be a single undo step.
    editor.undo();
    EXPECT_EQ(adapter.text(), "select x from t");
}

TEST_F(AdapterFixture, ReplacingASelectionThatSpansBreaksJoinsTheLines)
{
    adapter.setText(QStringLiteral("a\r\nb\r\nc"));
    adapter.setSelection(1, 5); // CR LF b CR LF
    // An empty replacement deletes the selection, and the caret stays where the selection began.
    adapter.replaceSelection(QString());
    EXPECT_EQ(adapter.text(), "ac");
    EXPECT_EQ(editor.document()->blockCount(), 1);
    EXPECT_EQ(adapter.selStart(), 1);
}

TEST_F(AdapterFixture, ALineSeparatorStaysOneCharacterSoOffsetsStayInStep)
{
    adapter.setText(QStringLiteral("ab\r\ncd"));
    QTextCursor cursor(editor.document());
    cursor.setPosition(4); // between c and d
    cursor.insertText(QString(QChar::LineSeparator));
    const QString text = adapter.text();
    // U+2028 breaks a line inside a block without starting a new one. It is one unit in the
    // document, and turning it into CR LF in the model would shift the offsets after it.
    EXPECT_EQ(text, QStringLiteral("ab\r\nc") + QChar(QChar::LineSeparator) + "d");
    // In the model d is at offset 6; with one CR LF before it, that is document position 5. Any
    // drift in the mapping would select a neighbour instead.
    adapter.setSelection(int(text.indexOf(u'd')), 1);
    EXPECT_EQ(editor.textCursor().selectedText(), "d");
}

TEST_F(AdapterFixture, TabStopsAreAQuarterOfTheAverageCharacterWidthPerUnit)
{
    const qreal averageWidth = QFontMetricsF(editor.font()).averageCharWidth();
    adapter.setTabStops(32);
    // Tab stops are given in quarters of an average character, so 32 units are 32 / 4 = 8
    // characters.
    EXPECT_DOUBLE_EQ(editor.tabStopDistance(), 8 * averageWidth);
    adapter.setTabStops(4);
    EXPECT_DOUBLE_EQ(editor.tabStopDistance(), averageWidth);
}

TEST_F(AdapterFixture, AnEmptyEditorHasOneEmptyLine)
{
    EXPECT_EQ(adapter.text(), "");
    EXPECT_EQ(adapter.documentPosition(0), 0);
    EXPECT_EQ(adapter.modelOffset(0), 0);
    // With no text both values are clamped to 0, even though the start and length asked for are
    // positive.
    adapter.setSelection(3, 2);
    EXPECT_EQ(adapter.selStart(), 0);
    EXPECT_EQ(adapter.selLength(), 0);
}

// ---- Reading a range --------------------------------------------------------------------

// The line of the model text that holds offset, found the slow way: a break belongs to the
// line it ends.
void referenceLine(const QString &text, int offset, int &start, int &end)
{
    start = 0;
    // The start moves only once an LF has been passed, so an offset between CR and LF still
    // belongs to the line before. In "ab\r\nc", offset 3 gives start 0 and end 2, an end that lies
    // before the offset.
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            start = i + 1;
    }
    end = start;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
}

// Every read of a range agrees with the model text, for the in-memory model and for the
// adapter, which reads the document's blocks instead of building the text.
void expectRangesAgreeWithText(const EditControl &edit)
{
    const QString text = edit.text();
    ASSERT_EQ(edit.textLength(), text.size());
    // One offset before the text and one after its end are included. charAt gives a null character
    // there and at the end itself, while the line and range reads clamp the offset.
    for (int offset = -1; offset <= text.size() + 1; ++offset) {
        const QChar expected = offset >= 0 && offset < text.size() ? text.at(offset) : QChar();
        ASSERT_EQ(edit.charAt(offset), expected) << "offset " << offset;
        int start = 0;
        int end = 0;
        referenceLine(text, std::clamp(offset, 0, int(text.size())), start, end);
        ASSERT_EQ(edit.lineStart(offset), start) << "offset " << offset;
        ASSERT_EQ(edit.lineEnd(offset), end) << "offset " << offset;
        // A negative length reads nothing, and 100 is longer than the texts used here, so it reads
        // to the end.
        for (int length : {-1, 0, 1, 2, 3, 7, 100}) {
            const int first = std::clamp(offset, 0, int(text.size()));
            ASSERT_EQ(edit.textRange(offset, length),
                      text.mid(first, std::clamp(length, 0, int(text.size()) - first)))
                << "offset " << offset << " length " << length;
        }
    }
}

// Holds an empty line, a tab, a line separator within a block and a final break, which leaves an
// empty last line.
const QString RangeText = QStringLiteral("select a,\r\n\r\n  b\tfrom t")
    + QChar(QChar::LineSeparator) + QStringLiteral("x\r\nwhere\r\n");

TEST(TextEditControl, ReadsRangesOfItsText)
{
    expectRangesAgreeWithText(TextEditControl(RangeText));
    expectRangesAgreeWithText(TextEditControl());
}

TEST_F(AdapterFixture, ReadsRangesOfTheDocumentAsTheModelHasThem)
{
    // The first pass reads the still empty document, where the offsets tried are -1, 0 and 1.
    expectRangesAgreeWithText(adapter);
    adapter.setText(RangeText);
    // Reads start their search at the caret's line, so every caret place is tried.
    for (int caret = 0; caret <= RangeText.size(); ++caret) {
        adapter.setSelection(caret, 0);
        // An ASSERT in the helper ends only the helper, so the loop goes on after a failure; the
        // trace tells which caret place it belongs to.
        SCOPED_TRACE(caret);
        expectRangesAgreeWithText(adapter);
    }
}

} // namespace
