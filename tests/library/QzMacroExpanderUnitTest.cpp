/*
 * Checks how QzMacroExpander expands macro texts and how QzMacroTokenList looks names up. A
 * fixture registers a set of names with value procedures before each expander test, and its
 * expand() turns an expansion into either a text or an error message, so tables of cases can state
 * both outcomes side by side. The tables cover escapes, symbols in braces, and the limits on the
 * length of names and output. The remaining tests cover reuse after a failure, duplicate names,
 * exceptions from a value procedure, and direct lookup.
 */
#include "QzMacroExpanderUnit.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// Its length of 10 characters matters to the limit cases: after 4085 characters it ends at 4095,
// after 4086 it reaches 4096.
const QString Date = QStringLiteral("2024-05-17");

QString plain(int length)
{
    return QString(length, QLatin1Char('p'));
}

// The outcome of one expansion: the text, or the message of the QzMacroerror it raised.
struct Outcome
{
    // Empty when an error was raised, which keeps a failure apart from an expansion to an empty
    // text.
    std::optional<QString> text;
    QString error;
};

class QzMacroExpanderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture for each test, so names added by one test are not seen
        // by another.
        expander.AddToken(QStringLiteral("date"),
                          [](const QString &, QString &value) { value = Date; });
        // Hands back the name it was given, to show the letter case the user wrote.
        expander.AddToken(QStringLiteral("Echo"),
                          [](const QString &name, QString &value) { value = name; });
        // The value looks like macro text and ends in a lone backslash. If it were expanded again,
        // the date would appear or the end of input would be reported.
        expander.AddToken(QStringLiteral("raw"), [](const QString &, QString &value) {
            value = QStringLiteral("{date}\\n\\");
        });
        // Exactly 15 characters, the longest name the expander reads.
        expander.AddToken(QStringLiteral("fifteen-chars15"),
                          [](const QString &, QString &value) { value = QStringLiteral("15!"); });
        // The name holds a real backslash followed by t, which shows that escapes are not applied
        // between braces.
        expander.AddToken(QStringLiteral("c:\\t"),
                          [](const QString &, QString &value) { value = QStringLiteral("path"); });
        expander.AddToken(QStringLiteral("two words"),
                          [](const QString &, QString &value) { value = QStringLiteral("2w"); });
    }

    // Catches QzMacroerror alone; an exception of another type raised by a value procedure goes on
    // to the test.
    Outcome expand(const QString &input, bool trailingSpace)
    {
        try {
            return Outcome {expander.Expand(input, trailingSpace), QString()};
        } catch (const QzMacroerror &error) {
            return Outcome {std::nullopt, error.Message};
        }
    }

    QzMacroExpander expander;
};

// One input with its outcome. If error is set, expected is not looked at.
struct MacroCase
{
    const char *name;
    QString input;
    bool trailingSpace;
    QString expected; // when no error is expected
    QString error; // the QzMacroerror message, or empty
};

TEST_F(QzMacroExpanderTest, Syntax)
{
    // The C++ literals double each backslash, so "\\{date}" is the input \{date}: the escaped
    // brace is plain text, the name after it is too, and the closing brace stands for itself
    // outside a symbol. A name is measured while it is read: at 16 characters it is too long,
    // whether or not a closing brace follows, and a second open brace after those 16 is not
    // reached. A shorter name without its closing brace runs into the end of input instead.
    const MacroCase cases[] = {
        {"empty text", QString(), false, QString(), QString()},
        {"empty text with trailing space", QString(), true, QStringLiteral(" "), QString()},
        {"plain text", QStringLiteral("select * from t"), false, QStringLiteral("select * from t"),
         QString()},
        {"trailing space", QStringLiteral("from"), true, QStringLiteral("from "), QString()},
        {"backslash n", QStringLiteral("a\\nb"), false, QStringLiteral("a\r\nb"), QString()},
        {"backslash capital N", QStringLiteral("\\N"), false, QStringLiteral("\r\n"), QString()},
        {"backslash t", QStringLiteral("a\\tb"), false, QStringLiteral("a\tb"), QString()},
        {"backslash capital T", QStringLiteral("\\T"), false, QStringLiteral("\t"), QString()},
        {"escaped open brace reads no symbol", QStringLiteral("\\{date}"), false,
         QStringLiteral("{date}"), QString()},
        {"escaped close brace", QStringLiteral("\\}"), false, QStringLiteral("}"), QString()},
        {"two backslashes", QStringLiteral("a\\\\nb"), false, QStringLiteral("a\\nb"), QString()},
        {"other escaped character", QStringLiteral("\\x\\ "), false, QStringLiteral("x "),
         QString()},
        {"close brace outside a symbol", QStringLiteral("a}b}"), false, QStringLiteral("a}b}"),
         QString()},
        {"symbol", QStringLiteral("on {date}."), false, QStringLiteral("on 2024-05-17."),
         QString()},
        {"symbol in capitals", QStringLiteral("{DATE}"), false, Date, QString()},
        {"procedure receives the case written", QStringLiteral("{eCHo}"), false,
         QStringLiteral("eCHo"), QString()},
        {"two symbols side by side", QStringLiteral("{date}{Echo}"), false, Date + "Echo",
         QString()},
        {"empty name", QStringLiteral("a{}b"), false, QStringLiteral("ab"), QString()},
        {"unregistered name", QStringLiteral("a{nosuch}b"), false, QStringLiteral("ab"), QString()},
        {"blank inside the braces", QStringLiteral("{ date}{date }"), false, QString(), QString()},
        {"blank belongs to the name", QStringLiteral("{Two Words}"), false, QStringLiteral("2w"),
         QString()},
        {"no escapes inside a name", QStringLiteral("{C:\\T}"), false, QStringLiteral("path"),
         QString()},
        {"value inserted unexpanded", QStringLiteral("{raw}"), false, QStringLiteral("{date}\\n\\"),
         QString()},
        {"name of 15 characters", QStringLiteral("{FIFTEEN-chars15}"), true, QStringLiteral("15! "),
         QString()},
        {"zero character is kept", QStringLiteral("a") + QChar(0) + "b", false,
         QStringLiteral("a") + QChar(0) + "b", QString()},
        {"backslash at the end", QStringLiteral("ab\\"), false, QString(),
         QStringLiteral("Passed end of input")},
        {"lone backslash", QStringLiteral("\\"), true, QString(),
         QStringLiteral("Passed end of input")},
        {"open brace at the end", QStringLiteral("a{"), false, QString(),
         QStringLiteral("Passed end of input")},
        {"unclosed short name", QStringLiteral("{date"), false, QString(),
         QStringLiteral("Passed end of input")},
        {"unclosed name of 15 characters", QStringLiteral("{fifteen-chars15"), false, QString(),
         QStringLiteral("Passed end of input")},
        {"nested symbol", QStringLiteral("{da{te}}"), false, QString(),
         QStringLiteral("Nested symbols not supported")},
        {"name of 16 characters", QStringLiteral("{sixteen-chars-16}"), false, QString(),
         QStringLiteral("Symbol sixteen-chars-16 too long")},
        {"unclosed name of 16 characters", QStringLiteral("{sixteen-chars-16"), false, QString(),
         QStringLiteral("Symbol sixteen-chars-16 too long")},
        {"long name shows its first 16 characters", QStringLiteral("{abcdefghijklmnopqrstu}"),
         false, QString(), QStringLiteral("Symbol abcdefghijklmnop too long")},
        {"brace after 16 characters is not reached", QStringLiteral("{abcdefghijklmnop{"), false,
         QString(), QStringLiteral("Symbol abcdefghijklmnop too long")},
    };
    for (const MacroCase &c : cases) {
        // Adds the case name to any failure, since all cases share the same lines of code.
        SCOPED_TRACE(c.name);
        const Outcome outcome = expand(c.input, c.trailingSpace);
        EXPECT_EQ(outcome.error, c.error);
        if (c.error.isEmpty()) {
            // An empty optional must not be dereferenced. A failure here leaves the whole test, so
            // later cases do not run.
            ASSERT_TRUE(outcome.text.has_value());
            EXPECT_EQ(*outcome.text, c.expected);
        }
    }
}

// Where the 4095-character limit falls, and which of its two messages each kind of
// character meets.
TEST_F(QzMacroExpanderTest, OutputLimit)
{
    // The limit applies to the output, not the input: 4094 characters and a tab escape are 4096
    // characters in but 4095 out. The trailing space is not counted, so a full text may end at
    // 4096 with it. A line break puts out two characters: if the carriage return is the 4096th the
    // message is "Macro too long", if the line feed is, it is "Macro output too long". A value
    // that does not fit gives the second message, while an empty value fits even when the output
    // is full.
    const MacroCase cases[] = {
        {"4095 plain characters", plain(4095), false, plain(4095), QString()},
        {"4095 plain characters and the trailing space", plain(4095), true, plain(4095) + " ",
         QString()},
        {"4096 plain characters", plain(4096), false, QString(), QStringLiteral("Macro too long")},
        {"close brace as the 4096th", plain(4095) + "}", false, QString(),
         QStringLiteral("Macro too long")},
        {"tab escape as the 4095th", plain(4094) + "\\t", false, plain(4094) + "\t", QString()},
        {"tab escape as the 4096th", plain(4095) + "\\t", false, QString(),
         QStringLiteral("Macro too long")},
        {"line break ending at 4095", plain(4093) + "\\n", true, plain(4093) + "\r\n ", QString()},
        {"line feed as the 4096th", plain(4094) + "\\n", false, QString(),
         QStringLiteral("Macro output too long")},
        {"line break after 4095", plain(4095) + "\\n", false, QString(),
         QStringLiteral("Macro too long")},
        {"value ending at 4095", plain(4085) + "{date}", false, plain(4085) + Date, QString()},
        {"value reaching 4096", plain(4086) + "{date}", false, QString(),
         QStringLiteral("Macro output too long")},
        {"value after 4095", plain(4095) + "{date}", false, QString(),
         QStringLiteral("Macro output too long")},
        {"empty value after 4095", plain(4095) + "{nosuch}{}", true, plain(4095) + " ", QString()},
    };
    for (const MacroCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = expand(c.input, c.trailingSpace);
        EXPECT_EQ(outcome.error, c.error);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(outcome.text.has_value());
            // Comparing lengths as well shows an error of one character directly, which is hard to
            // see in two texts of about 4095.
            EXPECT_EQ(outcome.text->size(), c.expected.size());
            EXPECT_EQ(*outcome.text, c.expected);
        }
    }
}

// The first call fails with the output full and the second in the middle of a name. Neither may
// leave anything behind in the same expander, so the third must give exactly x, the date and the
// trailing space.
TEST_F(QzMacroExpanderTest, AFailedExpansionLeavesTheNextOneClean)
{
    EXPECT_EQ(expand(plain(4096), false).error, QStringLiteral("Macro too long"));
    EXPECT_EQ(expand(QStringLiteral("{date"), false).error, QStringLiteral("Passed end of input"));
    const Outcome outcome = expand(QStringLiteral("x{date}"), true);
    ASSERT_TRUE(outcome.text.has_value());
    EXPECT_EQ(*outcome.text, "x" + Date + " ");
}

// Names are compared without regard to case, so "DATE" clashes with "date". The message shows the
// spelling that was refused, not the one registered.
TEST_F(QzMacroExpanderTest, RegisteringANameTwiceInAnyCaseIsRefused)
{
    struct Case
    {
        const char *name;
        QString message;
    };
    const Case cases[] = {
        {"DATE", QStringLiteral("Attempt to add duplicate token: DATE")},
        {"echo", QStringLiteral("Attempt to add duplicate token: echo")},
        {"Two Words", QStringLiteral("Attempt to add duplicate token: Two Words")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            expander.AddToken(QString::fromLatin1(c.name),
                              [](const QString &, QString &value) { value = QStringLiteral("x"); });
            // Records the failure without leaving the function, so the other names are still
            // tried.
            ADD_FAILURE() << "nothing raised";
        } catch (const QzMacroerror &error) {
            EXPECT_EQ(error.Message, c.message);
        }
    }
    // The first registration still answers.
    EXPECT_EQ(expand(QStringLiteral("{Date}"), false).text, Date);
}

TEST_F(QzMacroExpanderTest, WhatAValueProcedureRaisesReachesTheCallerUnchanged)
{
    // Raises something other than QzMacroerror, to show that the expander neither swallows it nor
    // turns it into an error of its own.
    expander.AddToken(QStringLiteral("broken"), [](const QString &, QString &) {
        throw std::runtime_error("no connection");
    });
    try {
        expander.Expand(QStringLiteral("a{broken}b"), false);
        // Reached if the expansion returns normally, which would otherwise pass unnoticed.
        FAIL() << "nothing raised";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "no connection");
    }
}

// Uses the token list directly, without the fixture or an expander.
TEST(QzMacroTokenList, LookupCallsTheProcedureWithTheNameAsPassed)
{
    QzMacroTokenList tokens;
    // Written by the procedure through its reference capture, so the test can see which spelling
    // arrived.
    QString received;
    tokens.Add(QStringLiteral("User"), [&](const QString &name, QString &value) {
        received = name;
        // The value is handed over empty, so a procedure that sets nothing would not pass on an
        // old text.
        EXPECT_TRUE(value.isEmpty());
        value = QStringLiteral("scott");
    });
    tokens.Add(QStringLiteral("alias"),
               [](const QString &, QString &value) { value = QStringLiteral("LOCAL"); });

    // Found although registered as "User"; the procedure receives "uSER", the spelling of the
    // call.
    EXPECT_EQ(tokens.Lookup(QStringLiteral("uSER")), QStringLiteral("scott"));
    EXPECT_EQ(received, QStringLiteral("uSER"));
    EXPECT_EQ(tokens.Lookup(QStringLiteral("ALIAS")), QStringLiteral("LOCAL"));
    // An unknown name and an empty one both give an empty text and raise nothing, matching how
    // {nosuch} and {} vanish in the syntax cases.
    EXPECT_EQ(tokens.Lookup(QStringLiteral("nobody")), QString());
    EXPECT_EQ(tokens.Lookup(QString()), QString());
}

} // namespace
