#include "InsertionTextUnit.h"

#include <QDate>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ValueCase
{
    const char *name;
    QVariant value;
    EngineFieldKind kind;
    QString text;
};

void PrintTo(const ValueCase &Case, std::ostream *Out)
{
    *Out << Case.name;
}

class SqlValueTextTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(SqlValueTextTest, GivesTheValueAsItGoesIntoSQL)
{
    EXPECT_EQ(SqlValueText(GetParam().value, GetParam().kind), GetParam().text);
}

const ValueCase ValueCases[] = {
    {"NullText", QVariant(), EngineFieldKind::Text, "NULL"},
    {"NullInteger", QVariant(QMetaType(QMetaType::Int)), EngineFieldKind::Integer, "NULL"},
    {"IntegerUnquoted", QVariant(-42), EngineFieldKind::Integer, "-42"},
    {"DecimalInCLocaleDigits", QVariant(3.25), EngineFieldKind::Decimal, "3.25"},
    {"TextQuoted", QVariant(QStringLiteral("Smith")), EngineFieldKind::Text, "'Smith'"},
    {"QuotesInsideDoubled", QVariant(QStringLiteral("O'Brien's")), EngineFieldKind::Text,
     "'O''Brien''s'"},
    {"EmptyTextIsAnEmptyLiteral", QVariant(QStringLiteral("")), EngineFieldKind::Text, "''"},
    // A text that looks like a number stays text, leading zeros and all.
    {"DigitsOfATextFieldQuoted", QVariant(QStringLiteral("007")), EngineFieldKind::Text, "'007'"},
    {"MemoKeepsItsLineBreaks", QVariant(QStringLiteral("a\r\nb")), EngineFieldKind::Memo,
     "'a\r\nb'"},
    {"DateQuotedInISOForm", QVariant(QDate(2024, 2, 29)), EngineFieldKind::Date, "'2024-02-29'"},
    {"BooleanQuotedAsItsDisplayText", QVariant(true), EngineFieldKind::Boolean, "'True'"},
};

INSTANTIATE_TEST_SUITE_P(Values, SqlValueTextTest, ::testing::ValuesIn(ValueCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SqlValueListTest, JoinsWithACommaAndALineBreakBetweenValuesOnly)
{
    EXPECT_EQ(SqlValueList({}), "");
    EXPECT_EQ(SqlValueList({"1"}), "1");
    EXPECT_EQ(SqlValueList({"1", "'a'", "NULL"}), "1,\r\n'a',\r\nNULL");
}

struct IndentCase
{
    const char *name;
    QString lineBeforeCaret;
    QString lineBreak;
};

void PrintTo(const IndentCase &Case, std::ostream *Out)
{
    *Out << Case.name;
}

class AutoIndentTest : public ::testing::TestWithParam<IndentCase>
{
};

TEST_P(AutoIndentTest, StartsTheNewLineWithTheTabsBeforeTheCaret)
{
    EXPECT_EQ(AutoIndentLineBreak(GetParam().lineBeforeCaret), GetParam().lineBreak);
}

const IndentCase IndentCases[] = {
    {"StartOfALine", "", "\r\n"},
    {"NoTabs", "select *", "\r\n"},
    {"BlanksAreNoIndent", "    select", "\r\n"},
    {"LeadingTabs", "\t\tselect", "\r\n\t\t"},
    // Every tab before the caret counts, not only the leading ones.
    {"ATabFurtherOnCountsToo", "\t\tselect\tx", "\r\n\t\t\t"},
    {"OnlyATabAfterText", "where\t", "\r\n\t"},
};

INSTANTIATE_TEST_SUITE_P(Lines, AutoIndentTest, ::testing::ValuesIn(IndentCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
