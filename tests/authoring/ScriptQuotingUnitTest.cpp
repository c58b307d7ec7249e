#include "ScriptQuotingUnit.h"

#include "MacroTestBench.h"
#include "QzTabbedEditUnit.h"
#include "ScriptTextCases.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class ScriptQuotingTable : public ::testing::TestWithParam<ScriptTextCase>
{
};

// What the caret stands in at Offset, as the editor's per-line states give it.
ScriptTextKind editorKindAt(QzEdit &edit, int offset)
{
    auto &adapter = static_cast<PlainTextEditAdapter &>(edit.Control());
    return ScriptQuoting::of(edit.document()).stateAt(adapter.documentPosition(offset)).kind;
}

} // namespace

TEST_P(ScriptQuotingTable, TheEditorsLinesGiveWhatTheCaretStandsIn)
{
    const ScriptTextCase &c = GetParam();
    QzEdit edit;
    edit.Control().setText(c.text);
    const TextEditControl memory(c.text);
    // Asked from the end back and then from the start on: the lines' states come out the
    // same in whichever order they are first needed.
    std::vector<int> offsets;
    for (int offset = int(c.text.size()); offset >= 0; --offset)
        offsets.push_back(offset);
    for (int offset = 0; offset <= c.text.size(); ++offset)
        offsets.push_back(offset);
    for (const int offset : offsets) {
        const ScriptTextKind want = caretTextKind(c, offset);
        EXPECT_EQ(IsQuotedAt(memory, offset), want != ScriptTextKind::Code) << "at " << offset;
        // Between the CR and the LF of a line break the editor has no place of its own.
        if (offset > 0 && c.text.at(offset - 1) == u'\r')
            continue;
        EXPECT_EQ(editorKindAt(edit, offset), want) << "at " << offset;
        EXPECT_EQ(IsQuotedAt(edit.Control(), offset), want != ScriptTextKind::Code)
            << "at " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptQuotingTable, ::testing::ValuesIn(scriptTextCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Each edit changes what the lines after it stand in, or not; the kept states must follow at
// once, everywhere, as reading the whole text from its start would have it.
TEST(ScriptQuotingTest, EditsAboveTheCaretChangeTheLinesBelow)
{
    const struct
    {
        const char *name;
        const char *at; // the edit starts where this text first stands
        int removed;
        QString inserted;
        ScriptTextKind atTheEnd;
    } edits[] = {
        {"a comment opened on the first line", "select 1", 0, "/*", ScriptTextKind::BlockComment},
        {"closed on the third", "select 3", 0, "*/", ScriptTextKind::Code},
        {"the close removed", "*/", 2, "", ScriptTextKind::BlockComment},
        {"the opening removed", "/*", 2, "", ScriptTextKind::Code},
        {"a dollar body opened", "1;", 0, "$f$", ScriptTextKind::DollarBody},
        {"another delimiter closes nothing", "select 3", 0, "$g$", ScriptTextKind::DollarBody},
        {"its own closes it", "select 4", 0, "$f$", ScriptTextKind::Code},
        {"the first delimiter removed: the other opens", "$f$1", 3, "", ScriptTextKind::DollarBody},
        {"a string opened above it", "select 2", 0, "'", ScriptTextKind::String},
        {"two lines joined inside it", "\r\n$g$", 2, "", ScriptTextKind::String},
        {"a line comment before it", "select 1", 0, "-- ", ScriptTextKind::String},
        {"the quote removed: the body opens again", "'", 1, "", ScriptTextKind::DollarBody},
        {"a line break takes a quote out of the comment", "1;", 0, "\r\n'", ScriptTextKind::String},
        {"everything replaced", "-- ", 60, "x /* y", ScriptTextKind::BlockComment},
    };
    QzEdit edit;
    EditControl &control = edit.Control();
    control.setText("select 1;\r\nselect 2;\r\nselect 3;\r\nselect 4");
    // The states are known through the last line before the first edit.
    EXPECT_EQ(editorKindAt(edit, control.textLength()), ScriptTextKind::Code);
    for (const auto &e : edits) {
        SCOPED_TRACE(e.name);
        const int at = int(control.text().indexOf(QLatin1String(e.at)));
        ASSERT_GE(at, 0);
        control.setSelection(at, e.removed);
        control.replaceSelection(e.inserted);
        const QString text = control.text();
        EXPECT_EQ(editorKindAt(edit, int(text.size())), e.atTheEnd);
        for (int offset = 0; offset <= text.size(); ++offset) {
            if (offset > 0 && text.at(offset - 1) == u'\r')
                continue;
            ASSERT_EQ(editorKindAt(edit, offset),
                      ScriptLexer::stateAfter(QStringView(text).left(offset), {}).kind)
                << "at " << offset << " of " << text.toStdString();
        }
    }
}

// A long script is read in bulk the first time and after an edit that changes many lines; it
// must come out as a short one does.
TEST(ScriptQuotingTest, ALongScriptIsReadAsAShortOneIs)
{
    QString script;
    for (int i = 0; i < 1000; ++i) {
        if (i == 10)
            script += QStringLiteral("CREATE FUNCTION f() AS $fn$\r\n");
        else if (i == 900)
            script += QStringLiteral("$fn$ LANGUAGE sql; -- done\r\n");
        else
            script += QStringLiteral("select %1, 'a', \"b\";\r\n").arg(i);
    }
    QzEdit edit;
    EditControl &control = edit.Control();
    control.setText(script);
    const auto checkEveryLineStart = [&] {
        const QString text = control.text();
        for (qsizetype offset = 0; offset >= 0;) {
            ASSERT_EQ(editorKindAt(edit, int(offset)),
                      ScriptLexer::stateAfter(QStringView(text).left(offset), {}).kind)
                << "at " << offset;
            const qsizetype lineBreak = text.indexOf(u'\n', offset);
            offset = lineBreak < 0 ? -1 : lineBreak + 1;
        }
    };
    EXPECT_EQ(editorKindAt(edit, int(script.size())), ScriptTextKind::Code);
    checkEveryLineStart();
    // A comment opened on the first line runs over every line below it.
    control.setSelection(0, 0);
    control.replaceSelection(QStringLiteral("/*"));
    EXPECT_EQ(editorKindAt(edit, control.textLength()), ScriptTextKind::BlockComment);
    checkEveryLineStart();
}

// ---- Typing in quoted text and comments -------------------------------------------------

namespace {

const QByteArray QuotingMacros = "[Default]\n"
                                 "sel sf=\"SELECT *\\nWHERE {^};\"\n"
                                 "[Abbreviations]\n"
                                 "sf=Default:sel sf\n";
const QString Macro = QStringLiteral("SELECT *\r\nWHERE  ;");

struct TypedCase
{
    const char *name;
    QString before; // the script before typing, caret at its end
    QString keys;
    QString text;
    QString window; // the keyword window's text after the keys
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuotedTyping : public ::testing::TestWithParam<TypedCase>
{
};

} // namespace

// Completion and abbreviations work on the code and leave quoted text and comments as the
// user types them, wherever the quote or comment was opened.
TEST_P(QuotedTyping, KeysGiveTheText)
{
    const TypedCase &c = GetParam();
    MacroTestBench bench(QuotingMacros);
    bench.create();
    bench.withKeywords({"by", "order", "select", "set"});
    bench.control().setText(c.before);
    bench.control().setSelection(int(c.before.size()), 0);
    bench.type(c.keys);
    EXPECT_EQ(bench.script(), c.text);
    EXPECT_EQ(GetKeywordText(), c.window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedTyping,
    ::testing::Values(
        TypedCase {"OutsideQuotesKeywordsAreTaken", "", "order by phone", "ORDER BY phone", ""},
        TypedCase {"NotInAString", "", "'order by phone'", "'order by phone'", ""},
        TypedCase {"NoCandidateIsShownInAString", "", "'sel", "'sel", ""},
        TypedCase {"NoCandidateAfterBackspaceInAString", "", "'sel1\b", "'sel", ""},
        TypedCase {"EnterInAStringTakesNothing", "", "'sel\n", "'sel\r\n", ""},
        TypedCase {"AfterTheStringClosesAgain", "", "'a' sel ", "'a' SELECT ", ""},
        TypedCase {"NotInAQuotedName", "", "\"order by\" se", "\"order by\" se", "SELECT"},
        TypedCase {"NotInADollarBody", "", "$$ order by $$", "$$ order by $$", ""},
        TypedCase {"AnotherDelimiterClosesNoBody", "", "$f$ $$ sel ", "$f$ $$ sel ", ""},
        TypedCase {"NotInALineComment", "", "x -- order by sf ", "x -- order by sf ", ""},
        TypedCase {"OnTheLineAfterALineComment", "-- x\r\n", "sel ", "-- x\r\nSELECT ", ""},
        TypedCase {"NotInABlockComment", "", "/* order by sf */ sel ", "/* order by sf */ SELECT ",
                   ""},
        TypedCase {"ABlockCommentOpenedOnAnEarlierLine", "/* a\r\n", "sel sf ", "/* a\r\nsel sf ",
                   ""},
        TypedCase {"ABlockCommentClosedOnAnEarlierLine", "/* a\r\nb */\r\n", "sel ",
                   "/* a\r\nb */\r\nSELECT ", ""},
        TypedCase {"ADollarBodyOpenedOnAnEarlierLine", "AS $fn$\r\nBEGIN\r\n", "sel sf ",
                   "AS $fn$\r\nBEGIN\r\nsel sf ", ""},
        TypedCase {"ADollarBodyClosedOnThisLine", "AS $fn$\r\nBEGIN\r\n", "END $fn$ sel ",
                   "AS $fn$\r\nBEGIN\r\nEND $fn$ SELECT ", ""},
        TypedCase {"AStringOpenedOnAnEarlierLine", "x = 'a\r\n", "order by ", "x = 'a\r\norder by ",
                   ""},
        TypedCase {"AStringClosedOnThisLine", "x = 'a\r\n", "b' sel ", "x = 'a\r\nb' SELECT ", ""},
        TypedCase {"AnAbbreviationOutside", "", "sf ", Macro, ""},
        TypedCase {"NoAbbreviationInAString", "", "'sf ", "'sf ", ""},
        TypedCase {"NoAbbreviationInAQuotedName", "", "\"sf\t", "\"sf\t", ""},
        TypedCase {"NoAbbreviationInALineComment", "", "--sf\t", "--sf\t", ""},
        // The word before the caret is the comment's, though the caret has left it.
        TypedCase {"NoAbbreviationFromTheCommentOnTheLineAbove", "-- sf\r\n", " ", "-- sf\r\n ",
                   ""},
        TypedCase {"AnAbbreviationAfterABlockComment", "/* sf */ ", "sf ", "/* sf */ " + Macro,
                   ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QuotedTypingTest, AQuoteOpenedOrClosedAboveTheCaretCountsAtOnce)
{
    MacroTestBench bench(QuotingMacros);
    bench.create();
    bench.withKeywords({"select", "set"});
    bench.control().setText("x;\r\ny;\r\n");
    const auto toTheEnd = [&] {
        QTest::keyClick(bench.edit, Qt::Key_End, Qt::ControlModifier);
    };
    toTheEnd();
    bench.type("sel ");
    EXPECT_EQ(bench.script(), "x;\r\ny;\r\nSELECT ");

    // A comment opened on the first line takes in the line being typed.
    bench.type("\x01/*");
    toTheEnd();
    bench.type("sel sf ");
    EXPECT_EQ(bench.script(), "/*x;\r\ny;\r\nSELECT sel sf ");

    // Closed on the second line: the line being typed is code again.
    bench.type("\x01");
    QTest::keyClick(bench.edit, Qt::Key_Down);
    bench.type("*/");
    toTheEnd();
    bench.type("sel sf ");
    EXPECT_EQ(bench.script(), "/*x;\r\n*/y;\r\nSELECT sel sf SELECT " + Macro);

    // A string opened above and the comment markers gone: in the string.
    bench.type("\x01");
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(bench.edit, Qt::Key_Delete);
    bench.type("'");
    toTheEnd();
    bench.type(" set ");
    EXPECT_TRUE(bench.script().endsWith(" set ")) << bench.script().toStdString();
}
