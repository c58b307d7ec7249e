// The argument list (Arg, FloatToText, Currency) and Format.
#include "Format.h"
#include "ArgList.h"
#include "Exception.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// Compares texts as UTF-8, so that a failure shows them readably.
#define EXPECT_TEXT(actual, expected)                                                              \
    EXPECT_EQ(QString(actual).toStdString(), QString(expected).toStdString())

namespace {

// Edge value for the tables below: its magnitude is one more than the largest qint64, so a
// conversion that negates it in 64 signed bits overflows.
constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();

// Shortens the tables. The value is rounded to four decimals on the way in, so money(12.345) holds
// the scaled integer 123450 and the halves in the %f cases are exact decimal halves, not binary
// approximations.
Currency money(double value)
{
    return Currency::fromDouble(value);
}

// Builds the text that a failed Format must carry. The whole format goes in, not just the
// directive that failed, so one function serves every row of the error table. Plain joining is
// used so that percent signs in fmt are left alone.
QString invalidMessage(const QString &fmt)
{
    return QStringLiteral("Format '") + fmt
        + QStringLiteral("' invalid or incompatible with argument");
}

// Empty because only its class name is tested. The leading :: picks the Object of the global
// namespace, the base through which Arg takes the pointer.
class SampleRecord : public ::Object
{
};

// --- Format: cases that give a text -------------------------------------------------------

struct FormatCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as gtest demands.
    const char *name;
    QString fmt;
    ArgList args;
    QString expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FormatCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name << ": \"" << c.fmt.toStdString() << "\"";
}

const FormatCase formatCases[] = {
    {"PlainText", "no directives", {}, "no directives"},
    {"EmptyFormat", "", {1}, ""},
    {"Percent", "100%% sure", {}, "100% sure"},
    {"UnusedArgumentsAreIgnored", "%d", {1, 2, 3}, "1"},
    // d
    {"Decimal", "%d", {42}, "42"},
    {"DecimalNegative", "%d", {-42}, "-42"},
    {"DecimalWidth", "[%5d]", {42}, "[   42]"},
    {"DecimalLeft", "[%-5d]", {42}, "[42   ]"},
    {"DecimalWidthShorterThanText", "[%2d]", {12345}, "[12345]"},
    {"DecimalPrecisionAfterSign", "%.5d", {-42}, "-00042"},
    {"DecimalWidthAndPrecision", "[%8.4d]", {7}, "[    0007]"},
    {"DecimalInt64Min", "%d", {Int64Min}, "-9223372036854775808"},
    {"DecimalInt64MinPrecision", "%.20d", {Int64Min}, "-09223372036854775808"},
    {"DecimalUnsignedLong", "%d", {quint32(4000000000u)}, "4000000000"},
    // u
    {"UnsignedPositive", "%u", {42}, "42"},
    {"UnsignedMinusOneIs32Bit", "%u", {-1}, "4294967295"},
    {"UnsignedBeyond32Bits", "%u", {-(qint64(1) << 40)}, "18446742974197923840"},
    {"UnsignedPrecision", "%.4u", {7}, "0007"},
    // x
    {"Hex", "%x", {255}, "FF"},
    {"HexUpperLetter", "%X", {48879}, "BEEF"},
    {"HexPrecision", "%.4x", {255}, "00FF"},
    {"HexMinusOneIs32Bit", "%x", {-1}, "FFFFFFFF"},
    {"HexInt32Min", "%x", {std::numeric_limits<qint32>::min()}, "80000000"},
    {"HexBeyond32Bits", "%x", {-(qint64(1) << 32)}, "FFFFFFFF00000000"},
    {"HexWidth", "[%6x]", {171}, "[    AB]"},
    // e
    {"Exponent", "%e", {1234.5}, "1.23450000000000E+003"},
    {"ExponentPrecision", "%.3e", {-0.000123456}, "-1.23E-004"},
    {"ExponentZero", "%e", {0.0}, "0.00000000000000E+000"},
    {"ExponentOneDigit", "%.1e", {1e100}, "1E+100"},
    {"ExponentPrecisionZeroIsOne", "%.0e", {7.0}, "7E+000"},
    {"ExponentCurrency", "%.4e", {money(12.5)}, "1.250E+001"},
    // f
    {"Fixed", "%f", {3.14159}, "3.14"},
    {"FixedPrecision", "%.3f", {3.14159}, "3.142"},
    {"FixedNoDecimals", "%.0f", {2.5}, "3"},
    {"FixedDotAlone", "%.f", {1.5}, "2"},
    {"FixedNegativeZeroHasNoSign", "%.3f", {-0.0004}, "0.000"},
    {"FixedWidth", "[%8.2f]", {1.5}, "[    1.50]"},
    {"FixedPrecisionClampedTo18", "%.30f", {0.5}, "0.500000000000000000"},
    {"FixedCurrencyRoundsHalfAway", "%f", {money(12.345)}, "12.35"},
    {"FixedCurrencyNegativeRoundsHalfAway", "%f", {money(-12.345)}, "-12.35"},
    {"FixedCurrencyMoreDecimals", "%.6f", {money(12.345)}, "12.345000"},
    {"FixedCurrencyExtreme", "%f", {Currency {Int64Min}}, "-922337203685477.58"},
    {"FixedCurrencyRoundsToZero", "%.2f", {Currency {-40}}, "0.00"},
    {"FixedNaN", "%f", {std::nan("")}, "NAN"},
    {"FixedInfinity", "[%5f]", {-std::numeric_limits<double>::infinity()}, "[ -INF]"},
    // g
    {"GeneralLarge", "%g", {1e20}, "1E20"},
    {"GeneralSmallFixed", "%g", {0.0001}, "0.0001"},
    {"GeneralSmallExponent", "%g", {0.00001}, "1E-5"},
    {"GeneralPrecision", "%.3g", {1234.5}, "1.23E3"},
    {"GeneralPrecisionFixed", "%.3g", {12.345}, "12.3"},
    {"GeneralWhole", "%g", {100.0}, "100"},
    {"GeneralNegative", "%g", {-2.5}, "-2.5"},
    {"GeneralZero", "%g", {0.0}, "0"},
    {"GeneralCurrency", "%g", {money(12.5)}, "12.5"},
    // n
    {"Number", "%n", {1234567.891}, "1,234,567.89"},
    {"NumberSmall", "%n", {123.0}, "123.00"},
    {"NumberRoundsIntoNewGroup", "%.0n", {-999.5}, "-1,000"},
    {"NumberCurrency", "%n", {money(-1234567.5)}, "-1,234,567.50"},
    // m
    {"Money", "%m", {1234.56}, "$1,234.56"},
    {"MoneyNegative", "%m", {-1234.56}, "-$1,234.56"},
    {"MoneyCurrency", "%m", {money(0.5)}, "$0.50"},
    {"MoneyPrecision", "%.0m", {1e6}, "$1,000,000"},
    {"MoneyWidth", "[%-12m]", {money(1000)}, "[$1,000.00   ]"},
    // p
    {"Pointer", "%p", {reinterpret_cast<const void *>(quintptr(0xbeef))}, "000000000000BEEF"},
    {"PointerNull", "%p", {static_cast<const void *>(nullptr)}, "0000000000000000"},
    // s
    {"Text", "%s", {QStringLiteral("abc")}, "abc"},
    {"TextWidth", "[%5s]", {"abc"}, "[  abc]"},
    {"TextLeft", "[%-5s]", {"abc"}, "[abc  ]"},
    {"TextMaxLength", "%.2s", {"abcdef"}, "ab"},
    {"TextWidthAndMaxLength", "[%-6.3s]", {"abcdef"}, "[abc   ]"},
    {"TextMaxLengthZero", "[%.0s]", {"abc"}, "[]"},
    {"TextMaxLengthKeepsPairsWhole", "[%.1s]", {QString::fromUtf8("\xF0\x9F\x98\x80x")}, "[]"},
    {"TextOfInteger", "%s", {42}, "42"},
    {"TextOfBoolean", "%s/%s", {true, false}, "True/False"},
    {"TextOfExtended", "%s", {1.5}, "1.5"},
    {"TextOfPointerIsEmpty", "[%s]", {static_cast<const void *>(&Int64Min)}, "[]"},
    {"TextOfClass", "%s", {Arg::classOf<SampleRecord>()}, "SampleRecord"},
    // index and "*"
    {"IndexSwaps", "%1:s %0:s", {"a", "b"}, "b a"},
    {"IndexThenContinues", "%d %d %0:d %d", {10, 20}, "10 20 10 20"},
    {"IndexWithWidth", "[%1:-3d]", {1, 2}, "[2  ]"},
    {"StarWidth", "[%*d]", {5, 42}, "[   42]"},
    {"StarWidthLeft", "[%-*d]", {4, 7}, "[7   ]"},
    {"StarNegativeWidthPadsRight", "[%*d]", {-4, 7}, "[7   ]"},
    {"StarPrecision", "%.*f", {3, 3.14159}, "3.142"},
    {"StarNegativePrecisionIsNone", "%.*d", {-1, 7}, "7"},
    {"StarWidthAndPrecision", "[%*.*s]", {6, 2, "abcdef"}, "[    ab]"},
    {"StarIndex", "%*:s", {2, "a", "b"}, "b"},
    {"WidthAtLimit", "%4096d", {1}, QString(4095, QLatin1Char(' ')) + QLatin1Char('1')},
    // letter case and mixing
    {"UpperCaseTypes", "%D %S %X %F", {1, "t", 255, 0.5}, "1 t FF 0.50"},
    {"Mixed", "Line %d of %s: %5.1f%%", {3, "file.txt", 99.44}, "Line 3 of file.txt:  99.4%"},
};

// Needs no members, since each row carries its format, arguments and expected text. The class only
// ties the test body to the table.
class FormatCases : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatCases, GivesText)
{
    const FormatCase &c = GetParam();
    EXPECT_TEXT(Format(c.fmt, c.args), c.expected);
}

// The lambda replaces gtest's running index with the row's name, so a failure reads
// Format/FormatCases.GivesText/DecimalWidth and stays the same when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Format, FormatCases, ::testing::ValuesIn(formatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Format: malformed or incompatible directives -----------------------------------------

struct ErrorCase
{
    const char *name;
    // Also the source of the expected message, which is why a row has no field for it.
    QString fmt;
    ArgList args;
};

// A separate overload, as ErrorCase shares no base with FormatCase.
void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name << ": \"" << c.fmt.toStdString() << "\"";
}

// The argument's kind must match the type letter exactly: no integer is taken for %f, no 1.5 for
// %d, no boolean for either %d or %n. Width stops at 4096, so 4097 fails while the other table
// accepts 4096, and a width taken from a "*" argument obeys a limit too. The row with Int64Min
// covers a negative width whose sign cannot be turned in 64 bits, and WidthHugeDigits a number too
// long for any 64-bit integer.
const ErrorCase errorCases[] = {
    {"TrailingPercent", "abc%", {1}},
    {"PercentAlone", "%", {}},
    {"TrailingAfterWidth", "%5", {1}},
    {"UnknownType", "%k", {1}},
    {"UnknownTypeAfterSpecifiers", "%-5.2q", {1}},
    {"PercentAfterSpecifiers", "%5%", {1}},
    {"MissingArgument", "%d", {}},
    {"MissingSecondArgument", "%d %d", {1}},
    {"IndexPastLast", "%2:d", {1, 2}},
    {"IndexWithoutNumber", "%:d", {1}},
    {"MinusBeforeIndex", "%-1:d", {1, 2}},
    {"MinusAfterWidth", "%5-d", {1}},
    {"NegativeIndexFromStar", "%*:d", {-1, 2}},
    {"DecimalOfText", "%d", {"x"}},
    {"DecimalOfExtended", "%d", {1.5}},
    {"DecimalOfBoolean", "%d", {true}},
    {"UnsignedOfCurrency", "%u", {money(1)}},
    {"HexOfChar", "%x", {'A'}},
    {"FixedOfInteger", "%f", {1}},
    {"FixedOfObject", "%f", {static_cast<const ::Object *>(nullptr)}},
    {"ExponentOfText", "%e", {"1"}},
    {"GeneralOfVariant", "%g", {QVariant(1.5)}},
    {"NumberOfBoolean", "%n", {false}},
    {"MoneyOfInteger", "%m", {100}},
    {"PointerOfInteger", "%p", {1}},
    {"PointerOfText", "%p", {"x"}},
    {"StarOfText", "%*d", {"x", 1}},
    {"StarOfExtended", "%.*f", {2.0, 1.0}},
    {"StarMissing", "%*d", {}},
    {"WidthPastLimit", "%4097d", {1}},
    {"WidthAbsurd", "%999999999d", {1}},
    {"WidthHugeDigits", "%99999999999999999999999999999999d", {1}},
    {"PrecisionAbsurd", "%.999999999s", {"x"}},
    {"StarWidthPastLimit", "%*d", {5000, 1}},
    {"StarNegativeWidthPastLimit", "%*d", {Int64Min, 1}},
    {"StarPrecisionPastLimit", "%.*f", {100000, 1.0}},
    {"ErrorAfterGoodDirectives", "%d %s %d", {1, "a"}},
};

class FormatErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// Uses try and catch instead of EXPECT_THROW because the message has to be compared as well. An
// exception of another type passes this handler and gtest reports it as a failure.
TEST_P(FormatErrors, RaiseConvertError)
{
    const ErrorCase &c = GetParam();
    try {
        // The result is kept only so that the failure below can show what came out instead of an
        // error.
        const QString text = Format(c.fmt, c.args);
        // Without this line a Format that accepts the bad directive would pass the test unnoticed.
        ADD_FAILURE() << "no error; gave \"" << text.toStdString() << "\"";
    } catch (const EConvertError &e) {
        EXPECT_TEXT(e.message(), invalidMessage(c.fmt));
    }
}

// The prefix Format is used a second time, which is allowed because the suite, FormatErrors,
// differs.
INSTANTIATE_TEST_SUITE_P(Format, FormatErrors, ::testing::ValuesIn(errorCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The format holds quotes, %s and %1, each of which could be damaged if the message were itself
// made by filling in a pattern. All of them must come out untouched.
TEST(Format, ErrorMessageQuotesTheFormatAsGiven)
{
    const QString fmt = QStringLiteral("Row %d of '%s' %1");
    try {
        // The single argument is used up by %d, so %s finds none and the call must raise.
        Format(fmt, {1});
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        // The expected text is spelled out here instead of coming from invalidMessage, so the
        // wording is checked independently of that helper.
        EXPECT_TEXT(e.message(),
                    QStringLiteral("Format 'Row %d of '%s' %1' invalid or incompatible "
                                   "with argument"));
        // what() is the narrow form seen by code that catches std::exception; it must carry the
        // same message.
        EXPECT_STREQ(e.what(), "Format 'Row %d of '%s' %1' invalid or incompatible with argument");
    }
}

// The text put in for the first %s holds "%d%", which would be a directive and a trailing percent
// if the output were scanned again. The same goes for "%%", which would shrink to one sign.
TEST(Format, TextArgumentsAreNotRescanned)
{
    EXPECT_TEXT(Format("%s|%s", {"%d%", "%%"}), "%d%|%%");
}

// --- Arg::toText, per kind (the ArgToText conversions) ------------------------------------

TEST(ArgToText, Integer)
{
    EXPECT_EQ(Arg(42).kind(), Arg::Kind::Integer);
    EXPECT_TEXT(Arg(-7).toText(), "-7");
    EXPECT_TEXT(Arg(Int64Min).toText(), "-9223372036854775808");
    // Unlike plain char, unsigned char counts as a number, so 200 gives three digits and neither
    // one character nor -56.
    EXPECT_TEXT(Arg(static_cast<unsigned char>(200)).toText(), "200");
}

TEST(ArgToText, Boolean)
{
    // A bool converts silently to an integer in C++, so the kind is checked to make sure it keeps
    // its own and reads True, not 1.
    EXPECT_EQ(Arg(true).kind(), Arg::Kind::Boolean);
    EXPECT_TEXT(Arg(true).toText(), "True");
    EXPECT_TEXT(Arg(false).toText(), "False");
}

TEST(ArgToText, CharIsOneCharacter)
{
    EXPECT_EQ(Arg('A').kind(), Arg::Kind::Char);
    EXPECT_TEXT(Arg('A').toText(), "A");
    // Where char is signed, 0xE9 is -23. Widening it without going through unsigned char would
    // give U+FFE9 instead of U+00E9.
    EXPECT_TEXT(Arg(char(0xE9)).toText(), QString(QChar(0xE9))); // Latin-1 e acute
    // QChar shares the kind Char with plain char, whereas a char16_t literal becomes WideChar in
    // the next test.
    EXPECT_EQ(Arg(QChar(0x263A)).kind(), Arg::Kind::Char);
    EXPECT_TEXT(Arg(QChar(0x263A)).toText(), QString(QChar(0x263A)));
}

// These kinds are recorded correctly but have no text form, so %s shows nothing for them instead
// of raising an error.
TEST(ArgToText, WideKindsArePointersAreEmpty)
{
    EXPECT_EQ(Arg(u'x').kind(), Arg::Kind::WideChar);
    EXPECT_TEXT(Arg(u'x').toText(), "");
    EXPECT_EQ(Arg(u"wide").kind(), Arg::Kind::ZeroTerminatedWideText);
    EXPECT_TEXT(Arg(u"wide").toText(), "");
    int target = 0;
    EXPECT_EQ(Arg(static_cast<const void *>(&target)).kind(), Arg::Kind::Pointer);
    EXPECT_TEXT(Arg(static_cast<const void *>(&target)).toText(), "");
    // The address is kept although its text is empty.
    EXPECT_EQ(Arg(static_cast<const void *>(&target)).pointer(), &target);
}

// The results follow the same rules as FloatToText: up to fifteen digits, no trailing zeros and a
// short exponent.
TEST(ArgToText, NumbersByTheGeneralConversion)
{
    EXPECT_EQ(Arg(1.5).kind(), Arg::Kind::Extended);
    EXPECT_TEXT(Arg(-2.5).toText(), "-2.5");
    // Written out, 1e20 has 21 digits, more than the fifteen kept, hence the exponent.
    EXPECT_TEXT(Arg(1e20).toText(), "1E20");
    EXPECT_TEXT(Arg(1.5e-7).toText(), "1.5E-7");
    EXPECT_TEXT(Arg(0.0).toText(), "0");
    EXPECT_EQ(Arg(money(12.5)).kind(), Arg::Kind::Currency);
    EXPECT_TEXT(Arg(money(12.5)).toText(), "12.5");
    // The smallest step a Currency can hold, scaled -1. Both the sign and the last decimal must
    // survive.
    EXPECT_TEXT(Arg(money(-0.0001)).toText(), "-0.0001");
    EXPECT_TEXT(Arg(Currency {}).toText(), "0");
}

TEST(ArgToText, TextsUnchanged)
{
    EXPECT_EQ(Arg(QStringLiteral("plain")).kind(), Arg::Kind::Text);
    EXPECT_TEXT(Arg(QStringLiteral("plain")).toText(), "plain");
    // Made by a named function, since a plain literal already selects ZeroTerminatedText, as
    // checked two lines further down.
    EXPECT_EQ(Arg::shortText("short").kind(), Arg::Kind::ShortText);
    EXPECT_TEXT(Arg::shortText("short").toText(), "short");
    EXPECT_EQ(Arg("zero").kind(), Arg::Kind::ZeroTerminatedText);
    EXPECT_TEXT(Arg("zero").toText(), "zero");
    // The bytes of a char pointer are read as UTF-8, in contrast to a single char, which is read
    // as Latin-1.
    EXPECT_TEXT(Arg("gr\xC3\xBC\xC3\x9F").toText(), QString::fromUtf8("gr\xC3\xBC\xC3\x9F"));
    // A null pointer reads as empty text, so callers need not test for it first.
    EXPECT_TEXT(Arg(static_cast<const char *>(nullptr)).toText(), "");
}

TEST(ArgToText, ObjectsByClassName)
{
    SampleRecord record;
    EXPECT_EQ(Arg(&record).kind(), Arg::Kind::Object);
    EXPECT_TEXT(Arg(&record).toText(), "SampleRecord");
    // The cast gives the null its type; a bare nullptr would not say which constructor is meant.
    // No object means no class name, so the text is empty.
    EXPECT_TEXT(Arg(static_cast<const ::Object *>(nullptr)).toText(), "");
    QTimer timer;
    QObject plain;
    // Objects of the Qt hierarchy share the kind Object with those derived from ::Object, though
    // the two have separate constructors' argument types.
    EXPECT_EQ(Arg(&timer).kind(), Arg::Kind::Object);
    EXPECT_TEXT(Arg(&timer).toText(), "QTimer");
    EXPECT_TEXT(Arg(&plain).toText(), "QObject");
    EXPECT_TEXT(Arg(static_cast<const QObject *>(nullptr)).toText(), "");
    EXPECT_TEXT(Format("%s/%s", {&record, &timer}), "SampleRecord/QTimer");
}

TEST(ArgToText, ClassesByName)
{
    EXPECT_EQ(Arg::classOf<SampleRecord>().kind(), Arg::Kind::Class);
    EXPECT_TEXT(Arg::classOf<SampleRecord>().toText(), "SampleRecord");
    // Takes the name as text, so no C++ class of that name has to exist.
    EXPECT_TEXT(Arg::classRef("TQzStatusBar").toText(), "TQzStatusBar");
}

TEST(ArgToText, VariantByItsText)
{
    EXPECT_EQ(Arg(QVariant(42)).kind(), Arg::Kind::Variant);
    EXPECT_TEXT(Arg(QVariant(42)).toText(), "42");
    EXPECT_TEXT(Arg(QVariant(QStringLiteral("v"))).toText(), "v");
    // Compared with QVariant's own text, which is lower-case "true", not the "True" of a Boolean
    // argument. The variant's contents are not turned into another kind first.
    EXPECT_TEXT(Arg(QVariant(true)).toText(), QVariant(true).toString());
    EXPECT_TEXT(Arg(QVariant()).toText(), "");
}

// --- FloatToText and Currency --------------------------------------------------------------

TEST(FloatToText, FifteenSignificantDigitsNoTrailingZeros)
{
    EXPECT_TEXT(FloatToText(0.1), "0.1");
    // The digits are rounded, not cut: a third ends in 3, while two thirds on the next line ends
    // in 7.
    EXPECT_TEXT(FloatToText(1.0 / 3.0), "0.333333333333333");
    EXPECT_TEXT(FloatToText(2.0 / 3.0), "0.666666666666667");
    EXPECT_TEXT(FloatToText(100.0), "100");
    // Fifteen digits before the point is the longest whole part shown without an exponent; 1e15
    // has sixteen and switches to 1E15.
    EXPECT_TEXT(FloatToText(123456789012345.0), "123456789012345");
    EXPECT_TEXT(FloatToText(1e15), "1E15");
    EXPECT_TEXT(FloatToText(1234567890123456.0), "1.23456789012346E15");
    // The lower bound of the fixed form. One decimal place further down, 0.00001 becomes 1E-5.
    EXPECT_TEXT(FloatToText(0.0001), "0.0001");
    EXPECT_TEXT(FloatToText(0.00001), "1E-5");
    EXPECT_TEXT(FloatToText(-1.25e-300), "-1.25E-300");
}

TEST(FloatToText, ZeroAndSpecialValues)
{
    EXPECT_TEXT(FloatToText(0.0), "0");
    // Negative zero compares equal to zero but carries a sign bit, which must not show as "-0".
    EXPECT_TEXT(FloatToText(-0.0), "0");
    EXPECT_TEXT(FloatToText(std::nan("")), "NAN");
    EXPECT_TEXT(FloatToText(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_TEXT(FloatToText(-std::numeric_limits<double>::infinity()), "-INF");
}

// scaled is the value times 10000, rounded to the nearest integer: 1.23456 gives 12345.6 and so
// 12346, and 0.00004 gives 0.4 and so 0.
TEST(CurrencyFromDouble, RoundsToFourDecimals)
{
    EXPECT_EQ(money(12.5).scaled, 125000);
    EXPECT_EQ(money(1.23456).scaled, 12346);
    EXPECT_EQ(money(-1.23456).scaled, -12346);
    EXPECT_EQ(money(0.00004).scaled, 0);
    EXPECT_DOUBLE_EQ(money(12.5).toDouble(), 12.5);
}

// Converting a double outside the range of qint64, or a NaN, to an integer is undefined in C++.
// The limits must therefore be handled before the conversion, and these cases pin down what each
// gives.
TEST(CurrencyFromDouble, OutOfRangeSaturatesAndNaNIsZero)
{
    EXPECT_EQ(money(1e300).scaled, std::numeric_limits<qint64>::max());
    EXPECT_EQ(money(-1e300).scaled, Int64Min);
    EXPECT_EQ(money(std::numeric_limits<double>::infinity()).scaled,
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(money(std::nan("")).scaled, 0);
}

} // namespace
