#include "ScriptLexerUnit.h"

#include "QzExceptionUnit.h"
#include "ScriptScanUnit.h"
#include "ScriptTextCases.h"

#include <gtest/gtest.h>

namespace {

class ScriptTextTable : public ::testing::TestWithParam<ScriptTextCase>
{
};

} // namespace

TEST_P(ScriptTextTable, TheRunnerCutsAndCleansTheStatements)
{
    const ScriptTextCase &c = GetParam();
    QStringList statements;
    QString error;
    try {
        QString stmt;
        int endPos = 0;
        for (int from = 1; NextStatement(c.text, from, stmt, endPos); from = endPos + 1)
            statements << StripComments(stmt);
    } catch (const QzException &raised) {
        error = raised.Message;
    }
    EXPECT_EQ(statements, c.statements);
    EXPECT_EQ(error, c.error);
}

TEST_P(ScriptTextTable, TheTextBeforeEachPositionLeavesWhatTheCaretStandsIn)
{
    const ScriptTextCase &c = GetParam();
    for (int offset = 0; offset <= c.text.size(); ++offset) {
        EXPECT_EQ(ScriptLexer::stateAfter(QStringView(c.text).left(offset), {}).kind,
                  caretTextKind(c, offset))
            << "at " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptTextTable, ::testing::ValuesIn(scriptTextCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptLexerTest, ALineGoesOnFromTheStateTheLineBeforeLeft)
{
    // A body's delimiter is kept: only its own closes it, on whichever line.
    const ScriptTextState body = ScriptLexer::stateAfterLine(u"AS $fn$ BEGIN", {});
    EXPECT_EQ(body, (ScriptTextState {ScriptTextKind::DollarBody, QStringLiteral("$fn$")}));
    EXPECT_EQ(ScriptLexer::stateAfterLine(u"  RETURN $$x$$;", body), body);
    EXPECT_EQ(ScriptLexer::stateAfterLine(u"END $fn$ LANGUAGE plpgsql;", body), ScriptTextState());

    // A line comment ends with its line; a block comment goes on.
    EXPECT_EQ(ScriptLexer::stateAfter(u"x -- note", {}).kind, ScriptTextKind::LineComment);
    EXPECT_EQ(ScriptLexer::stateAfterLine(u"x -- note", {}), ScriptTextState());
    const ScriptTextState comment = ScriptLexer::stateAfterLine(u"x /* note", {});
    EXPECT_EQ(comment.kind, ScriptTextKind::BlockComment);
    EXPECT_EQ(ScriptLexer::stateAfterLine(u"still */ 'open", comment).kind, ScriptTextKind::String);

    // At a line's start a "$" follows no word.
    EXPECT_EQ(ScriptLexer::stateAfterLine(u"$$ body", {}).kind, ScriptTextKind::DollarBody);
}
