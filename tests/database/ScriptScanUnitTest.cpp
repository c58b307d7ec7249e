/*
 * Checks the scanner that cuts a script into statements, the removal of comments from one
 * statement, and the reading of a CONNECT statement. Most tests are tables of input and expected
 * result. The NextStatement tables go through cutAll, which feeds each end position back in as the
 * next start until the scanner reports no more. Failure tests compare message texts through
 * messageOf. Everything works on plain strings, so no database is involved.
 */
#include "ScriptScanUnit.h"

#include "QzExceptionUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One statement with the 1-based position of its last character, its semicolon included.
struct Cut
{
    QString stmt;
    int endPos;
};

// Every statement NextStatement hands out, from position 1 on, as the runner walks a script.
std::vector<Cut> cutAll(const QString &text)
{
    std::vector<Cut> cuts;
    QString stmt;
    int endPos = 0;
    // The next scan starts one past the last character taken. For "a;b" the calls start at 1, 3
    // and 4, and the last one returns false and ends the loop.
    for (int from = 1; NextStatement(text, from, stmt, endPos); from = endPos + 1)
        cuts.push_back({stmt, endPos});
    return cuts;
}

// Returns the message of a thrown QzException. A call that throws nothing yields a fixed text, so
// the comparison fails visibly instead of passing on an empty string.
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const QzException &error) {
        return error.Message;
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(NextStatement, CutsAtSemicolonsOutsideQuotesAndComments)
{
    const struct
    {
        const char *name;
        QString text;
        std::vector<QString> statements;
    } cases[] = {
        {"two statements", "a;b", {"a;", "b"}},
        {"blank tail ends the script", "a;\r\n  \r\n", {"a;"}},
        {"comment-only tail is a statement", "a;/* end */", {"a;", "/* end */"}},
        {"semicolon in a string", "insert 'x;y';z", {"insert 'x;y';", "z"}},
        {"semicolon in a comment", "a /* ; */ b;", {"a /* ; */ b;"}},
        {"doubled quote", "'it''s;';", {"'it''s;';"}},
        {"lone semicolon", ";;", {";", ";"}},
        {"star at the end opens nothing", "a /*", {"a /*"}},
        {"slash star slash stays open", "/*/ x */;", {"/*/ x */;"}},
        {"slash star slash holds a semicolon", "/*/ ; */ x;y", {"/*/ ; */ x;", "y"}},
        {"line breaks stay with the next", "a;\r\nb;", {"a;", "\r\nb;"}},
        {"last statement ends in a string", "a;SELECT 'x'", {"a;", "SELECT 'x'"}},
        {"last statement ends in a name", "SELECT \"x\"", {"SELECT \"x\""}},
        {"last statement ends in a dollar quote", "SELECT $$x$$", {"SELECT $$x$$"}},
    };
    for (const auto &c : cases) {
        std::vector<QString> got;
        for (const Cut &cut : cutAll(c.text))
            got.push_back(cut.stmt);
        EXPECT_EQ(got, c.statements) << c.name;
    }
}

TEST(NextStatement, LineCommentsRunToTheEndOfTheLine)
{
    const struct
    {
        const char *name;
        QString text;
        std::vector<QString> statements;
    } cases[] = {
        {"semicolon in a comment", "a -- ;b\r\nc;d", {"a -- ;b\r\nc;", "d"}},
        {"apostrophe in a comment",
         "-- don't drop this\r\nSELECT 1;",
         {"-- don't drop this\r\nSELECT 1;"}},
        {"apostrophes in two comments",
         "-- it's\r\nA;\r\n-- isn't\r\nB;",
         {"-- it's\r\nA;", "\r\n-- isn't\r\nB;"}},
        {"comment opener in a comment", "-- /* \r\nx;y", {"-- /* \r\nx;", "y"}},
        {"line feed alone ends it", "-- ;\nx;y", {"-- ;\nx;", "y"}},
        {"comment without a line end", "a; -- end's", {"a;", " -- end's"}},
        {"hyphens in a string are text", "SELECT '--';x", {"SELECT '--';", "x"}},
        {"hyphens in a block comment", "/* -- */ x;y", {"/* -- */ x;", "y"}},
        {"one hyphen is text", "SELECT 1 - 2;x", {"SELECT 1 - 2;", "x"}},
    };
    for (const auto &c : cases) {
        std::vector<QString> got;
        for (const Cut &cut : cutAll(c.text))
            got.push_back(cut.stmt);
        EXPECT_EQ(got, c.statements) << c.name;
    }
}

// Double-quoted names and dollar quotes hide semicolons just as strings do. A dollar quote closes
// only at its own tag, so "$b$" inside "$a$" is text. A dollar directly after a name character, as
// in a$b$, or before a digit, as in $1, opens nothing. After a closing "$a$", however, "$b$" does
// open a new quote, although a dollar stands right before it; otherwise the semicolon inside it
// would cut the statement.
TEST(NextStatement, QuotedNamesAndDollarQuotesAreText)
{
    const struct
    {
        const char *name;
        QString text;
        std::vector<QString> statements;
    } cases[] = {
        {"semicolon in a name", "SELECT \"a;b\" FROM t;x", {"SELECT \"a;b\" FROM t;", "x"}},
        {"apostrophe in a name",
         "CREATE TABLE \"Bob's table\" (x);y",
         {"CREATE TABLE \"Bob's table\" (x);", "y"}},
        {"doubled double quote", "\"a\"\"b;\";x", {"\"a\"\"b;\";", "x"}},
        {"double quote in a string", "SELECT 'say \"hi;';x", {"SELECT 'say \"hi;';", "x"}},
        {"function body",
         "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;\r\nx",
         {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;",
          "\r\nx"}},
        {"tagged body holds quotes, comments and other tags",
         "DO $body$ BEGIN PERFORM 1; -- it's\r\n /* $$ ; END $body$;x",
         {"DO $body$ BEGIN PERFORM 1; -- it's\r\n /* $$ ; END $body$;", "x"}},
        {"the closing tag must match",
         "SELECT $a$ x $b$ ; $a$;y",
         {"SELECT $a$ x $b$ ; $a$;", "y"}},
        {"parameters are no dollar quotes", "SELECT $1; SELECT $2;", {"SELECT $1;", " SELECT $2;"}},
        {"a dollar inside a name", "SELECT a$b$ FROM t; x", {"SELECT a$b$ FROM t;", " x"}},
        {"a dollar quote in a string", "SELECT '$$';x", {"SELECT '$$';", "x"}},
        {"a dollar quote right after another",
         "SELECT $a$;$a$$b$;$b$;x",
         {"SELECT $a$;$a$$b$;$b$;", "x"}},
    };
    for (const auto &c : cases) {
        std::vector<QString> got;
        for (const Cut &cut : cutAll(c.text))
            got.push_back(cut.stmt);
        EXPECT_EQ(got, c.statements) << c.name;
    }
}

// Inside a trigger body a semicolon does not cut until an END follows an earlier semicolon, with
// only blanks or comments between the two. In "SELECT CASE WHEN 1 THEN 2 END; END;x" the first END
// follows 2, so scanning goes on; the second follows a semicolon, so the cut comes after it. A
// quoted 'END' does not count. The rule needs both CREATE TRIGGER at the start, optionally with
// TEMP or TEMPORARY, and a BEGIN, so a plain BEGIN; still ends at its own semicolon.
TEST(NextStatement, ATriggerEndsAtTheSemicolonAfterItsEnd)
{
    // Holds three semicolons, of which only the last, after END, may end the statement.
    const QString body = QStringLiteral("AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); "
                                        "UPDATE c SET x = 1; END;");
    const struct
    {
        const char *name;
        QString text;
        std::vector<QString> statements;
    } cases[] = {
        {"trigger",
         "CREATE TRIGGER t " + body + "\r\nSELECT 1;",
         {"CREATE TRIGGER t " + body, "\r\nSELECT 1;"}},
        {"temporary trigger, any letter case",
         "create temp trigger t " + body + "x",
         {"create temp trigger t " + body, "x"}},
        {"TEMPORARY",
         "CREATE TEMPORARY TRIGGER t " + body + "x",
         {"CREATE TEMPORARY TRIGGER t " + body, "x"}},
        {"comments before it",
         "/* c */ -- d\r\nCREATE TRIGGER t " + body + "x",
         {"/* c */ -- d\r\nCREATE TRIGGER t " + body, "x"}},
        {"the END of a CASE",
         "CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT CASE WHEN 1 THEN 2 END; END;x",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT CASE WHEN 1 THEN 2 END; END;", "x"}},
        {"comments between the semicolon and END",
         "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; /* c */ -- d\r\n END ;x",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; /* c */ -- d\r\n END ;", "x"}},
        {"END in a string",
         "CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT 1; 'END'; END;x",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT 1; 'END'; END;", "x"}},
        {"a trigger without BEGIN ends at its semicolon",
         "CREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW EXECUTE FUNCTION f();\r\nINSERT INTO a "
         "VALUES (1);",
         {"CREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW EXECUTE FUNCTION f();",
          "\r\nINSERT INTO a VALUES (1);"}},
        {"transaction statements",
         "BEGIN; DELETE FROM a; END;",
         {"BEGIN;", " DELETE FROM a;", " END;"}},
        {"other CREATE statements",
         "CREATE TABLE trigger (x); CREATE VIEW v AS SELECT 1;x",
         {"CREATE TABLE trigger (x);", " CREATE VIEW v AS SELECT 1;", "x"}},
        {"TRIGGER later in a statement",
         "DROP TRIGGER t; BEGIN; x",
         {"DROP TRIGGER t;", " BEGIN;", " x"}},
        {"an unended trigger runs to the end",
         "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b;",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b;"}},
    };
    for (const auto &c : cases) {
        std::vector<QString> got;
        for (const Cut &cut : cutAll(c.text))
            got.push_back(cut.stmt);
        EXPECT_EQ(got, c.statements) << c.name;
    }
}

// Positions count from 1 and endPos is that of the last character taken: 2 for "a;" and 3 for "b".
// Starting one past the end is allowed; it returns false with an empty statement, and endPos is
// then the text length.
TEST(NextStatement, EndPositionsAndTheEndOfTheText)
{
    QString stmt;
    int endPos = 0;
    EXPECT_TRUE(NextStatement("a;b", 1, stmt, endPos));
    EXPECT_EQ(endPos, 2);
    EXPECT_TRUE(NextStatement("a;b", 3, stmt, endPos));
    EXPECT_EQ(stmt, "b");
    EXPECT_EQ(endPos, 3);
    EXPECT_FALSE(NextStatement("a;b", 4, stmt, endPos));
    EXPECT_EQ(stmt, "");
    EXPECT_EQ(endPos, 3);
}

TEST(NextStatement, Failures)
{
    QString stmt;
    int endPos = 0;
    // Positions start at 1, so 0 breaks the precondition.
    EXPECT_EQ(messageOf([&] { NextStatement("a", 0, stmt, endPos); }),
              "QzLibrary Precondition Failure: Bad start value");
    // Starting at 3 skips "a;", so the scan meets the unclosed quote in its first statement.
    EXPECT_EQ(messageOf([&] { NextStatement("a; 'open", 3, stmt, endPos); }),
              "Quotes not terminated correctly");
    EXPECT_EQ(messageOf([&] { NextStatement("a; /* open", 3, stmt, endPos); }),
              "Comments not terminated correctly");
    EXPECT_EQ(messageOf([&] { NextStatement("a; \"open", 3, stmt, endPos); }),
              "Quotes not terminated correctly");
    // A single dollar does not close "$$", and in the next case "$tag" without its last dollar
    // does not close "$tag$".
    EXPECT_EQ(messageOf([&] { NextStatement("a; $$ open; $", 3, stmt, endPos); }),
              "Quotes not terminated correctly");
    EXPECT_EQ(messageOf([&] { NextStatement("DO $tag$ x; $tag", 1, stmt, endPos); }),
              "Quotes not terminated correctly");
    // The statements before the faulty one were handed out already.
    EXPECT_TRUE(NextStatement("ok; 'open", 1, stmt, endPos));
    EXPECT_EQ(stmt, "ok;");
}

// Nothing is put in place of a comment, so two words parted only by one are joined, as in SELECT1.
// A line comment goes without its line break, which keeps the following line apart. Markers inside
// strings, double-quoted names and dollar quotes are text and stay.
TEST(StripComments, RemovesCommentsWithoutLeavingABlank)
{
    const struct
    {
        const char *name;
        QString stmt;
        QString cleaned;
    } cases[] = {
        {"nothing between", "SELECT/* c */1", "SELECT1"},
        {"blank before a comment stays", "x /* c */", "x "},
        {"comment and semicolon", "/* c */;", ";"},
        {"comment at the very end", "a/**/", "a"},
        {"string keeps comment markers", "VALUES ('/* x */')", "VALUES ('/* x */')"},
        {"string keeps a terminator", "'*/'", "'*/'"},
        {"string after a comment", "/*'*/'a'", "'a'"},
        {"quote inside a comment", "/* it's */x", "x"},
        {"single character", "x", "x"},
        {"empty", "", ""},
        {"line comment goes, its line break stays", "SELECT 1 -- note\r\n+ 2", "SELECT 1 \r\n+ 2"},
        {"line comment at the end", "x -- it's", "x "},
        {"line comment before a line feed", "a--b\nc", "a\nc"},
        {"comment markers in a line comment", "a -- */ /*\r\nb", "a \r\nb"},
        {"hyphens in a string", "SELECT '--x'", "SELECT '--x'"},
        {"hyphens in a block comment", "a/* -- */b", "ab"},
        {"one hyphen", "a - b-", "a - b-"},
        {"markers in a name", "SELECT \"/* -- */\"", "SELECT \"/* -- */\""},
        {"apostrophe in a name", "SELECT \"it's\" /* c */", "SELECT \"it's\" "},
        {"dollar quote keeps its text", "DO $$ /* x */ -- y\r\n $$; -- z",
         "DO $$ /* x */ -- y\r\n $$; "},
        {"a dollar in a name", "SELECT a$b$ /* c */", "SELECT a$b$ "},
        {"a dollar quote right after another", "SELECT $a$--$a$$b$/*$b$ -- c",
         "SELECT $a$--$a$$b$/*$b$ "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripComments(c.stmt), c.cleaned) << c.name;
}

TEST(StripComments, Failures)
{
    // An opener inside a block comment is an error of its own; the comments are not counted in
    // levels.
    EXPECT_EQ(messageOf([] { StripComments("/* a /* b */ */"); }), "Nested comments not allowed");
    EXPECT_EQ(messageOf([] { StripComments("a */"); }), "Unexpected comment terminator");
    EXPECT_EQ(messageOf([] { StripComments("x /*"); }), "Unterminated comment");
}

// Letter case and leading blanks or line breaks do not matter. A semicolon directly after the word
// prevents the match, so "CONNECT;" is not recognised.
TEST(ConnectStatement, RecognisedByItsFirstWord)
{
    EXPECT_TRUE(IsConnectStatement("connect db"));
    EXPECT_TRUE(IsConnectStatement("\r\n  CoNnEcT db USER x;"));
    EXPECT_FALSE(IsConnectStatement("CONNECT;"));
    EXPECT_FALSE(IsConnectStatement("SELECT 1"));
}

// Words are split at blanks and taken by place: the second is the database, the fourth the user
// and the sixth the password. The words between are not checked, so "as" and "with" do as well as
// USER and PASSWORD, and missing words give empty text. Quotes do not hold blanks together: 'my
// db' becomes two words, which moves USER into the fourth place and makes it the user. A closing
// semicolon is dropped from the password but stays on the database.
TEST(ConnectStatement, WordsByPosition)
{
    const struct
    {
        const char *name;
        QString stmt;
        QString database, user, password;
    } cases[] = {
        {"full", "CONNECT 'db' USER 'x' PASSWORD 'secret';", "db", "x", "secret"},
        {"semicolon stays on the database", "CONNECT db;", "db;", "", ""},
        {"double quotes", "CONNECT \"db\" as \"u\" with \"p\"", "db", "u", "p"},
        {"words after the password ignored", "CONNECT a b c d e f g", "a", "c", "e"},
        {"quoted value cut at a blank", "CONNECT 'my db' USER x", "'my", "USER", ""},
        {"lone quote kept", "CONNECT ' USER x PASSWORD ';", "'", "x", "'"},
    };
    for (const auto &c : cases) {
        QString database, user, password;
        ParseConnectStatement(c.stmt, database, user, password);
        EXPECT_EQ(database, c.database) << c.name;
        EXPECT_EQ(user, c.user) << c.name;
        EXPECT_EQ(password, c.password) << c.name;
    }
}
