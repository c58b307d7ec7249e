#include "CompletionFormUnit.h"

#include "AuthoringTestFolder.h"
#include "QzTabbedEditUnit.h"
#include "SQLKeywordUnit.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

namespace {

// A script editor wired to the keyword window as the main window wires it: every typed
// character reaches the lookup before the editor inserts it, the navigation keys empty the
// window, and Ctrl+Q (a menu shortcut there) hands the window's text to the lookup.
class TypingTest : public AuthoringTestFolder
{
protected:
    // The order matters: the base creates the settings and the folder, the keyword file must exist
    // before the lookup is constructed because the constructor reads it, and
    // KeywordDisplayControl() returns null until the window exists.
    void SetUp() override
    {
        AuthoringTestFolder::SetUp();
        setSetting("SQLKeywordCase", "Uppercase");
        writeKeywords({"select", "set", "from", "where", "insert", "into", "_hidden"});
        window = std::make_unique<TCompletionForm>();
        lookup = std::make_unique<SQLKeywordLookup>();
        lookup->SetDisplay(KeywordDisplayControl());

        edit.resize(400, 300);
        // The key code range covers the caret keys, Left, Right and Home among them. Emptying the
        // window here means a later Ctrl+Q passes an empty text, which the lookup declines, so a
        // moved caret cannot receive an old candidate.
        edit.OnKeyDown = [](QObject *, int &key, Qt::KeyboardModifiers) {
            if (key >= QzEdit::VkPageUp && key <= QzEdit::VkDown)
                ClearKeywordText();
        };
        edit.OnKeyPress = [this](QObject *, QChar &key) {
            // Ctrl+Q arrives as control character 17, Q being the 17th letter. Nulling the key
            // afterwards keeps that character out of the script.
            if (key == QChar(17)) {
                lookup->InsertCompletion(edit.Control(), GetKeywordText());
                key = QChar();
                return;
            }
            lookup->KeyPress(edit.Control(), key);
        };
        edit.show();
        // A fatal failure in SetUp skips the test body, so no keys are played into a window that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }

    // Plays keys: plain characters are typed; {BS}, {Tab}, {Enter}, {Left}, {Right}, {Home},
    // {End} and {Q} (Ctrl+Q) are keys; {Click:n} clicks the mouse at offset n; {Insert:x}
    // puts x at the caret as a paste or a macro does, past the key handlers; {Take} takes
    // the candidate as the macro manager does on Tab, Enter or blank.
    void play(const QString &keys)
    {
        // Each brace opened in the key script needs its closing one. For "{BS}" at i = 0, close is
        // 3 and the token is mid(1, 2) = "BS"; setting i to close lets the loop's increment step
        // past the brace.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys.at(i) != u'{') {
                QTest::keyClick(&edit, keys.at(i).toLatin1());
                continue;
            }
            const qsizetype close = keys.indexOf(u'}', i);
            const QString token = keys.mid(i + 1, close - i - 1);
            i = close;
            static const struct
            {
                const char *token;
                Qt::Key key;
                Qt::KeyboardModifiers modifiers;
            } namedKeys[] = {
                {"BS", Qt::Key_Backspace, Qt::NoModifier}, {"Tab", Qt::Key_Tab, Qt::NoModifier},
                {"Enter", Qt::Key_Return, Qt::NoModifier}, {"Left", Qt::Key_Left, Qt::NoModifier},
                {"Right", Qt::Key_Right, Qt::NoModifier},  {"Home", Qt::Key_Home, Qt::NoModifier},
                {"End", Qt::Key_End, Qt::NoModifier},      {"Q", Qt::Key_Q, Qt::ControlModifier},
            };
            // Named keys are tried first; the remaining tokens carry their argument after the
            // colon, so "Click:5" is cut at 6 and "Insert:ect" at 7. An unknown token ends play()
            // only, and the calling test goes on to its own checks.
            const auto named = std::find_if(std::begin(namedKeys), std::end(namedKeys),
                                            [&](const auto &k) { return token == k.token; });
            if (named != std::end(namedKeys))
                QTest::keyClick(&edit, named->key, named->modifiers);
            else if (token.startsWith("Click:"))
                clickAt(token.mid(6).toInt());
            else if (token.startsWith("Insert:"))
                edit.insertPlainText(token.mid(7));
            else if (token == "Take")
                lookup->TakeCompletion(edit.Control(), GetKeywordText());
            else
                FAIL() << "unknown key " << token.toStdString();
        }
    }

    // Takes an offset as the control counts it, with CR LF as two characters. The document counts
    // a line break as one position, so the offset is converted before a cursor is placed there.
    void clickAt(int offset)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(
            static_cast<PlainTextEditAdapter &>(edit.Control()).documentPosition(offset));
        // Aims one pixel right of the caret's centre, at the near edge of the following character,
        // so that the click puts the caret before that character.
        const QPoint point = edit.cursorRect(cursor).center() + QPoint(1, 0);
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        // Confirms that the click landed on the offset, since a miss would otherwise look like a
        // wrong completion.
        ASSERT_EQ(edit.Control().selStart(), offset) << "the click missed";
    }

    // Members are destroyed in reverse order, so the lookup goes before the window whose line it
    // was given.
    QzEdit edit;
    std::unique_ptr<TCompletionForm> window;
    std::unique_ptr<SQLKeywordLookup> lookup;
};

// One row of the table. Offsets count CR LF as two: in "select *\r\nfrom t" the end is 8 + 2 + 6 =
// 16.
struct TypingCase
{
    const char *name;
    const char *text; // the script before the keys
    int selStart; // and its selection
    int selLength;
    const char *keys;
    const char *wantText;
    int wantCaret;
    const char *wantWindow;
};

// GoogleTest finds this overload by argument type and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const TypingCase &c, std::ostream *os)
{
    *os << c.name;
}

// Adds the row parameter to the fixture while TypingTest itself stays usable for tests without
// one.
class TypingTable : public TypingTest, public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P(TypingTable, KeysGiveTextCaretAndKeywordWindow)
{
    const TypingCase &c = GetParam();
    // The starting script is set without passing the key handlers, so the lookup has seen none of
    // its letters. The selection follows because its offsets refer to this text.
    edit.Control().setText(QString::fromUtf8(c.text));
    edit.Control().setSelection(c.selStart, c.selLength);
    play(QString::fromUtf8(c.keys));
    EXPECT_EQ(edit.Control().text(), QString::fromUtf8(c.wantText));
    EXPECT_EQ(edit.Control().selStart(), c.wantCaret);
    EXPECT_EQ(GetKeywordText(), QString::fromUtf8(c.wantWindow));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypingTable,
    ::testing::Values(
        TypingCase {"OneLetter", "", 0, 0, "s", "s", 1, "SELECT"},
        TypingCase {"TwoLettersKeepTheShortest", "", 0, 0, "se", "se", 2, "SELECT"},
        TypingCase {"ThirdLetterNarrows", "", 0, 0, "set", "set", 3, "SET"},
        TypingCase {"BlankEmptiesTheWindow", "", 0, 0, "set ", "set ", 4, ""},
        TypingCase {"CapitalsFindTheSame", "", 0, 0, "SEL", "SEL", 3, "SELECT"},
        TypingCase {"CtrlQTakesTheCandidate", "", 0, 0, "sel{Q}", "SELECT", 6, ""},
        TypingCase {"CtrlQTwiceChangesNothingMore", "", 0, 0, "sel{Q}{Q}", "SELECT", 6, ""},
        TypingCase {"CtrlQReplacesOnlyTheLettersAfterADot", "", 0, 0, "t.sel{Q}", "t.SELECT", 8,
                    ""},
        TypingCase {"CtrlQInTheMiddleOfAScript", "select *\r\nfrom t\r\nwhere x = 1", 16, 0,
                    " in{Q}", "select *\r\nfrom t INSERT\r\nwhere x = 1", 23, ""},
        TypingCase {"EnterThenANewWord", "where", 5, 0, "{Enter}se{Q}", "where\r\nSELECT", 13, ""},
        TypingCase {"ArrowEmptiesTheWindowAndCtrlQDoesNothing", "", 0, 0, "sel{Left}{Q}", "sel", 2,
                    ""},
        TypingCase {"HomeEmptiesTheWindow", "", 0, 0, "sel{Home}", "sel", 0, ""},
        TypingCase {"ArrowBackAndForthStillEmpty", "", 0, 0, "sel{Left}{Right}{Q}", "sel", 3, ""},
        TypingCase {"DigitEmptiesTheWindow", "", 0, 0, "sel1", "sel1", 4, ""},
        TypingCase {"BackspaceOverTheDigitShowsTheCandidateAgain", "", 0, 0, "sel1{BS}", "sel", 3,
                    "SELECT"},
        TypingCase {"BackspaceThenCtrlQ", "", 0, 0, "sel1{BS}{Q}", "SELECT", 6, ""},
        TypingCase {"BackspaceShortensThePrefix", "", 0, 0, "set{BS}", "se", 2, "SELECT"},
        TypingCase {"BackspaceAtTheStart", "abc", 0, 0, "{BS}", "abc", 0, ""},
        TypingCase {"BackspaceInAnEmptyScript", "", 0, 0, "{BS}", "", 0, ""},
        TypingCase {"BackspaceAfterALineBreak", "se\r\n", 4, 0, "{BS}", "se", 2, ""},
        TypingCase {"TabEmptiesTheWindow", "", 0, 0, "in{Tab}", "in\t", 3, ""},
        TypingCase {"UnderscoreStartsNothing", "", 0, 0, "_hid", "_hid", 4, ""},
        TypingCase {"UnknownPrefix", "", 0, 0, "xyz", "xyz", 3, ""},
        TypingCase {"LetterOverASelectionStartsAPrefix", "x yy", 2, 2, "s{Q}", "x SELECT", 8, ""},
        TypingCase {"BackspaceOverASelectionEmptiesTheWindow", "sel yy", 4, 2, "{BS}", "sel ", 4,
                    ""},
        // The candidate belongs to the one letter typed, but the identifier before the
        // caret is longer: it is not replaced.
        TypingCase {"LetterAfterLettersOverASelection", "abcd", 2, 2, "s{Q}", "abs", 3, "SELECT"},
        // Over a selection that takes a line break away: the letters before the selection
        // are no part of the prefix either.
        TypingCase {"LetterOverASelectionOfALineBreakAfterLetters", "in\r\nab", 2, 3, "s{Q}",
                    "insb", 3, "SELECT"},
        TypingCase {"ClickElsewhereThenCtrlQ", "", 0, 0, "x sel{Click:0}{Q}", "x sel", 0, "SELECT"},
        TypingCase {"ClickBackToThePrefix", "", 0, 0, "x sel{Click:0}{Click:5}{Q}", "x SELECT", 8,
                    ""},
        TypingCase {"PasteAfterThePrefixThenCtrlQ", "", 0, 0, "sel{Insert:ect}{Q}", "select", 6,
                    "SELECT"},
        TypingCase {"PasteBeforeThePrefixThenCtrlQ", "", 0, 0,
                    "sel{Click:0}{Insert:ab}{Click:5}{Q}", "absel", 5, "SELECT"},
        TypingCase {"TakenOnBlankAfterADot", "", 0, 0, "t.sel{Take} ", "t.SELECT ", 9, ""},
        TypingCase {"NotTakenOnceTheCaretMoved", "", 0, 0, "sel{Left}{Right}{Take} ", "sel ", 4,
                    ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The case setting is read when a letter is typed, neither at construction nor on taking. "ins" is
// looked up as "Insert", and the change to Lowercase leaves that candidate alone; only the next
// word, "SEL", comes out as "select".
TEST_F(TypingTest, TheCandidateTakesTheKeywordCaseOfTheMoment)
{
    setSetting("SQLKeywordCase", "Capitalised");
    play("ins");
    EXPECT_EQ(GetKeywordText(), "Insert");
    setSetting("SQLKeywordCase", "Lowercase");
    play("{Q}");
    EXPECT_EQ(edit.Control().text(), "Insert");
    play(" SEL{Q}");
    EXPECT_EQ(edit.Control().text(), "Insert select");
}

// A candidate is tied to a bare caret at the place where it was found. In "t.sel" that is offset
// 5, with a match length of 3 because the letters before the dot do not count.
TEST_F(TypingTest, ThePendingCompletionAnswersForTheCaretAlone)
{
    play("t.sel");
    EXPECT_TRUE(lookup->CompletionPending(edit.Control()));
    EXPECT_EQ(lookup->Candidate(), "SELECT");
    EXPECT_EQ(lookup->MatchLength(), 3);
    EXPECT_FALSE(lookup->TakeCompletion(edit.Control(), QString()));
    // Selects the final "l". The selection also ends at offset 5, yet a selection is enough to
    // suspend the completion; the refused take does not discard it, so restoring the bare caret
    // revives it.
    edit.Control().setSelection(4, 1);
    EXPECT_FALSE(lookup->CompletionPending(edit.Control()));
    EXPECT_FALSE(lookup->TakeCompletion(edit.Control(), "SELECT"));
    edit.Control().setSelection(5, 0);
    EXPECT_TRUE(lookup->TakeCompletion(edit.Control(), "SELECT"));
    EXPECT_EQ(edit.Control().text(), "t.SELECT");
    EXPECT_FALSE(lookup->CompletionPending(edit.Control()));
}

// Closing only hides the window, so its line remains for the lookup to write to. SetUp never shows
// the window, which is why this test shows it first.
TEST_F(TypingTest, CompletionWorksWithTheWindowClosed)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->close() == false || !window->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(CompletionForm, window.get());
    play("sel");
    EXPECT_EQ(GetKeywordText(), "SELECT");
    play("{Q}");
    EXPECT_EQ(edit.Control().text(), "SELECT");
}

// The file name must change before the second lookup is constructed, since loading happens there
// and reports the failure with one beep and one message box.
TEST_F(TypingTest, WithoutAKeywordListNothingIsEverOffered)
{
    SetKeywordFileName(path("missing.txt"));
    SQLKeywordLookup empty;
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(dialogs->shown.size(), 1u);
    empty.SetDisplay(KeywordDisplayControl());
    // Replaces the handler from SetUp, whose lookup did load the keywords. The lambda refers to a
    // local object, so keys may be played only within this test.
    edit.OnKeyPress = [&](QObject *, QChar &key) {
        if (key == QChar(17)) {
            empty.InsertCompletion(edit.Control(), GetKeywordText());
            key = QChar();
        } else {
            empty.KeyPress(edit.Control(), key);
        }
    };
    play("sel{Q}");
    EXPECT_EQ(GetKeywordText(), "");
    EXPECT_EQ(edit.Control().text(), "sel");
    // The count is still one: typing and Ctrl+Q do not report the absent list again.
    EXPECT_EQ(beeps.count(), 1);
}

// ---- The keyword window -----------------------------------------------------------------

using KeywordWindowTest = AuthoringTestFolder;

TEST_F(KeywordWindowTest, IsASmallStayOnTopToolWindowWithAReadOnlyLine)
{
    TCompletionForm form;
    EXPECT_EQ(form.objectName(), "CompletionForm");
    EXPECT_EQ(form.windowTitle(), "SQL Keyword");
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.size(), QSize(135, 22));
    ASSERT_EQ(KeywordDisplayControl(), form.KeywordDisplay);
    EXPECT_EQ(form.KeywordDisplay->objectName(), "KeywordDisplay");
    EXPECT_TRUE(form.KeywordDisplay->isReadOnly());
    EXPECT_EQ(form.KeywordDisplay->focusPolicy(), Qt::NoFocus);
    // The line is two pixels wider than the 135 pixel form, so its right edge is clipped.
    EXPECT_EQ(form.KeywordDisplay->geometry(), QRect(0, 0, 137, 21));
}

// The setting is made "True" first, so the "False" read later can only come from closing. close()
// returns false because the window refuses to close and hides instead; only destroying the form
// clears the global pointer.
TEST_F(KeywordWindowTest, ClosingHidesTheWindowAndStoresThatItIsHidden)
{
    auto form = std::make_unique<TCompletionForm>();
    setSetting("KeywordCompletionDisplay", "True");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(setting("KeywordCompletionDisplay"), "False");
    EXPECT_EQ(CompletionForm, form.get());
    form->show();
    EXPECT_TRUE(form->isVisible());
    form.reset();
    EXPECT_EQ(CompletionForm, nullptr);
}

// The first three calls run before any form exists: reading gives an empty text and clearing does
// nothing, so callers need not check for a window.
TEST_F(KeywordWindowTest, TheRoutinesReadAndEmptyTheLine)
{
    EXPECT_EQ(KeywordDisplayControl(), nullptr);
    EXPECT_EQ(GetKeywordText(), "");
    ClearKeywordText();
    TCompletionForm form;
    form.KeywordDisplay->setText("SELECT");
    EXPECT_EQ(GetKeywordText(), "SELECT");
    ClearKeywordText();
    EXPECT_EQ(GetKeywordText(), "");
}

} // namespace
