#include "ScriptScanUnit.h"

#include "QzExceptionUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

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
    for (int from = 1; NextStatement(text, from, stmt, endPos); from = endPos + 1)
        cuts.push_back({stmt, endPos});
    return cuts;
}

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
        {"hyphens hide nothing", "a -- ;b", {"a -- ;", "b"}},
        {"doubled quote", "'it''s;';", {"'it''s;';"}},
        {"lone semicolon", ";;", {";", ";"}},
        {"star at the end opens nothing", "a /*", {"a /*"}},
        {"slash star slash stays open", "/*/ x */;", {"/*/ x */;"}},
        {"line breaks stay with the next", "a;\r\nb;", {"a;", "\r\nb;"}},
    };
    for (const auto &c : cases) {
        std::vector<QString> got;
        for (const Cut &cut : cutAll(c.text))
            got.push_back(cut.stmt);
        EXPECT_EQ(got, c.statements) << c.name;
    }
}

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
    EXPECT_EQ(messageOf([&] { NextStatement("a", 0, stmt, endPos); }),
              "QzLibrary Precondition Failure: Bad start value");
    EXPECT_EQ(messageOf([&] { NextStatement("a; 'open", 3, stmt, endPos); }),
              "Quotes not terminated correctly");
    EXPECT_EQ(messageOf([&] { NextStatement("a; /* open", 3, stmt, endPos); }),
              "Comments not terminated correctly");
    // The statements before the faulty one were handed out already.
    EXPECT_TRUE(NextStatement("ok; 'open", 1, stmt, endPos));
    EXPECT_EQ(stmt, "ok;");
}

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
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripComments(c.stmt), c.cleaned) << c.name;
}

TEST(StripComments, Failures)
{
    EXPECT_EQ(messageOf([] { StripComments("/* a /* b */ */"); }), "Nested comments not allowed");
    EXPECT_EQ(messageOf([] { StripComments("a */"); }), "Unexpected comment terminator");
    EXPECT_EQ(messageOf([] { StripComments("x /*"); }), "Unterminated comment");
}

TEST(ConnectStatement, RecognisedByItsFirstWord)
{
    EXPECT_TRUE(IsConnectStatement("connect db"));
    EXPECT_TRUE(IsConnectStatement("\r\n  CoNnEcT db USER x;"));
    EXPECT_FALSE(IsConnectStatement("CONNECT;"));
    EXPECT_FALSE(IsConnectStatement("SELECT 1"));
}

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
