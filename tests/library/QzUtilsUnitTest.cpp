#include "QzUtilsUnit.h"

#include "ComponentNames.h"
#include "UserDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QVBoxLayout>

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// The message of the exception of type E that the call raises; fails the test when it
// raises none or another type.
template<class E>
QString messageOf(const std::function<void()> &call)
{
    // Only E and types derived from it are caught; another type passes through to gtest, which
    // fails the test.
    try {
        call();
    } catch (const E &error) {
        return error.Message;
    }
    ADD_FAILURE() << "no exception raised";
    // The empty text also makes the caller's comparison fail, next to the failure recorded above.
    return QString();
}

// ---- Reporting -------------------------------------------------------------------------

TEST(Reporting, ShowErrorBoxFormatsItsTextInAPlainBoxCaptionedWithTheApplication)
{
    ScopedScriptedDialogs dialogs;
    // The placeholders take the arguments in order: %s gets "db" and %d gets 3.
    ShowErrorBox(QStringLiteral("Cannot open %s (%d)"), {QStringLiteral("db"), 3});
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].caption, "Error in " + QCoreApplication::applicationName());
    EXPECT_EQ(dialogs->shown[0].text, "Cannot open db (3)");
    EXPECT_EQ(dialogs->shown[0].icon, UserDialogs::Icon::None);
}

TEST(Reporting, ConfirmIsTrueExactlyWhenTheUserChoosesYes)
{
    ScopedScriptedDialogs dialogs;
    // Answers are used up in order, one for each box: Yes for the first question, No for the
    // second.
    dialogs->answers = {UserDialogs::Button::Yes, UserDialogs::Button::No};
    EXPECT_TRUE(Confirm(QStringLiteral("Close %s?"), {QStringLiteral("a.sql")}));
    EXPECT_FALSE(Confirm(QStringLiteral("Close %s?"), {QStringLiteral("b.sql")}));
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].caption, "Confirm");
    EXPECT_EQ(dialogs->shown[0].text, "Close a.sql?");
    EXPECT_EQ(dialogs->shown[0].icon, UserDialogs::Icon::Question);
    EXPECT_EQ(dialogs->shown[0].buttons, UserDialogs::Buttons::YesNo);
}

TEST(Reporting, WhileConfirmationsAreOffConfirmAsksNothing)
{
    ScopedScriptedDialogs dialogs;
    // Changes a switch for the whole process, so the test has to turn it on again before it ends.
    SetConfirmations(false);
    EXPECT_TRUE(ConfirmationsOff);
    // No answer is scripted at this point; true comes back without a box.
    EXPECT_TRUE(Confirm(QStringLiteral("Drop everything?"), {}));
    EXPECT_TRUE(dialogs->shown.empty());

    SetConfirmations(true);
    EXPECT_FALSE(ConfirmationsOff);
    // With confirmations on again, the same question is asked, and the user's No counts.
    dialogs->answers = {UserDialogs::Button::No};
    EXPECT_FALSE(Confirm(QStringLiteral("Drop everything?"), {}));
    EXPECT_EQ(dialogs->shown.size(), 1u);
}

TEST(Reporting, ComponentErrorShowsTheComponentsNameAndAbortsSilently)
{
    ScopedScriptedDialogs dialogs;
    QObject splitter;
    splitter.setObjectName(QStringLiteral("SplitPanel1"));
    // The box is shown first and EAbort is raised after it, so the user sees the message although
    // the exception itself is a silent one.
    EXPECT_THROW(ComponentError(&splitter, QStringLiteral("Bad pane count")), EAbort);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].caption, "Qz Component: SplitPanel1");
    EXPECT_EQ(dialogs->shown[0].text, "Bad pane count");
    EXPECT_EQ(dialogs->shown[0].icon, UserDialogs::Icon::None);
}

TEST(Reporting, ArgToTextGivesEmptyTextOutsideTheList)
{
    QTabWidget pages;
    // Four arguments, so 0 to 3 are valid indexes. An object is given as text by its class name,
    // here "QTabWidget", and a flag as "True".
    const ArgList args = {42, true, QStringLiteral("text"), static_cast<const QObject *>(&pages)};
    EXPECT_EQ(ArgToText(args, -1), "");
    // The size, 4, is the first index past the end; it gives empty text like -1 does, not an
    // error.
    EXPECT_EQ(ArgToText(args, int(args.size())), "");
    EXPECT_EQ(ArgToText(args, 0), "42");
    EXPECT_EQ(ArgToText(args, 1), "True");
    EXPECT_EQ(ArgToText(args, 2), "text");
    EXPECT_EQ(ArgToText(args, 3), "QTabWidget");
    EXPECT_EQ(ArgToText({}, 0), "");
}

TEST(Reporting, IfThenStrChoosesByTheFlag)
{
    EXPECT_EQ(IfThenStr(true, QStringLiteral("on"), QStringLiteral("off")), "on");
    EXPECT_EQ(IfThenStr(false, QStringLiteral("on"), QStringLiteral("off")), "off");
}

// ---- Page controls and lists ------------------------------------------------------------

// A window holding a tab control, as the forms that carry tabbed lists do.
class PagesFixture : public ::testing::Test
{
protected:
    // The window is the area within which component names must be unique, and both it and the tab
    // control have names of their own that can collide.
    PagesFixture()
    {
        window.setObjectName(QStringLiteral("MainForm"));
        auto *layout = new QVBoxLayout(&window);
        pages = new QTabWidget(&window);
        pages->setObjectName(QStringLiteral("ObjectTabs"));
        layout->addWidget(pages);
    }

    QWidget window;
    // Owned by the window. A test may delete it earlier, since a QObject takes itself off its
    // parent's list when destroyed.
    QTabWidget *pages;
};

TEST_F(PagesFixture, AddTabSheetPlacesANamedPageLastThatTheTabControlOwns)
{
    QWidget *tables = AddTabSheet(QStringLiteral("Tables"), QStringLiteral("TablesTab"), pages);
    QWidget *views = AddTabSheet(QStringLiteral("&Views"), QStringLiteral("ViewsTab"), pages);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->widget(0), tables);
    EXPECT_EQ(pages->widget(1), views);
    // The ampersand stays in the caption, where Qt reads it as the mark of a shortcut letter.
    EXPECT_EQ(pages->tabText(1), "&Views");
    EXPECT_EQ(views->objectName(), "ViewsTab");

    QPointer<QWidget> watched = views;
    // From here on the page pointers above dangle; only the QPointer may still be asked.
    delete pages;
    EXPECT_TRUE(watched.isNull()) << "the page is freed with its tab control";
}

TEST_F(PagesFixture, AddTabSheetRefusesANameThatIsNoIdentifier)
{
    struct Case
    {
        const char *name;
        QString componentName;
    };
    // A name needs an ASCII letter or underscore first, then ASCII letters, digits or underscores.
    // It is not trimmed: " Tab" is refused, and the message shows it with its blank.
    const Case cases[] = {
        {"empty", QString()},
        {"digit first", QStringLiteral("1Tab")},
        {"blank inside", QStringLiteral("My Tab")},
        {"dot", QStringLiteral("Macro.Tabs")},
        {"hyphen", QStringLiteral("a-b")},
        {"accented letter", QStringLiteral("Tabl\u00e9")},
        {"leading blank", QStringLiteral(" Tab")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(messageOf<EComponentError>(
                      [&] { AddTabSheet(QStringLiteral("Caption"), c.componentName, pages); }),
                  "'" + c.componentName + "' is not a valid component name")
            << c.name;
    }
    // One check after the whole table is enough, because a page added by any case would remain.
    EXPECT_EQ(pages->count(), 0) << "a refused name adds no page";
}

TEST_F(PagesFixture, AddTabSheetAcceptsIdentifiers)
{
    // The shortest names, a lone underscore and a lone letter, mark the lower limit of what is
    // accepted.
    for (const char *name : {"_", "_tab1", "T", "Tables2", "a_B_9"}) {
        AddTabSheet(QStringLiteral("Caption"), QString::fromLatin1(name), pages);
        EXPECT_EQ(pages->widget(pages->count() - 1)->objectName(), name);
    }
}

TEST_F(PagesFixture, AddTabSheetRefusesANameAnotherComponentOfTheWindowHas)
{
    // Placed on the window beside the tab control, not inside it, so the search for a taken name
    // must cover the window as a whole.
    auto *label = new QLabel(&window);
    label->setObjectName(QStringLiteral("StatusLabel"));
    AddTabSheet(QStringLiteral("Tables"), QStringLiteral("Tables"), pages);

    struct Case
    {
        const char *name;
        QString componentName;
    };
    // Names are compared without letter case, so "TABLES" collides with "Tables", and the message
    // repeats the refused spelling.
    const Case cases[] = {
        {"another page", QStringLiteral("Tables")},
        {"another page in other case", QStringLiteral("TABLES")},
        {"a widget elsewhere on the window", QStringLiteral("StatusLabel")},
        {"the tab control itself", QStringLiteral("ObjectTabs")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(messageOf<EComponentError>(
                      [&] { AddTabSheet(QStringLiteral("Caption"), c.componentName, pages); }),
                  "A component named " + c.componentName + " already exists")
            << c.name;
    }
    // Only the page added before the table remains.
    EXPECT_EQ(pages->count(), 1);
}

TEST_F(PagesFixture, ANameIsOnlyTakenWithinItsOwnWindow)
{
    // A second top-level window without a parent, so the two tab controls share no component tree.
    QWidget otherWindow;
    auto *otherPages = new QTabWidget(&otherWindow);
    AddTabSheet(QStringLiteral("Tables"), QStringLiteral("Tables"), otherPages);
    AddTabSheet(QStringLiteral("Tables"), QStringLiteral("Tables"), pages);
    EXPECT_EQ(pages->count(), 1);
}

TEST_F(PagesFixture, FindPageByNameComparesTrimmedAndWithoutCase)
{
    EXPECT_EQ(FindPageByName(QStringLiteral("Tables"), pages), nullptr) << "no pages at all";
    QWidget *tables = AddTabSheet(QStringLiteral("Tables"), QStringLiteral("Tables"), pages);
    QWidget *views = AddTabSheet(QStringLiteral("Views"), QStringLiteral("Views"), pages);
    // Blanks are removed and case is ignored before comparing: "  tables" with a tab after it
    // finds the page "Tables".
    EXPECT_EQ(FindPageByName(QStringLiteral("  tables\t"), pages), tables);
    EXPECT_EQ(FindPageByName(QStringLiteral("VIEWS"), pages), views);
    EXPECT_EQ(FindPageByName(QStringLiteral("Procedures"), pages), nullptr);
    // A null name matches no page, and finding nothing is an answer, not an error.
    EXPECT_EQ(FindPageByName(QString(), pages), nullptr);
}

TEST(Lists, SelectComboItemSelectsTheFirstEqualItemOrLeavesTheSelection)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Uppercase"), QStringLiteral("Lowercase"),
                    QStringLiteral("lowercase"), QStringLiteral("As is")});
    combo.setCurrentIndex(0);

    // Trimmed and without case this equals items 1 and 2; the first of them wins.
    SelectComboItem(&combo, QStringLiteral(" LOWERCASE "));
    EXPECT_EQ(combo.currentIndex(), 1);
    // Without a match, or with blank or null text, the selection stays at 1 and is not cleared.
    for (const QString &missing : {QStringLiteral("Mixed"), QStringLiteral("   "), QString()}) {
        SelectComboItem(&combo, missing);
        EXPECT_EQ(combo.currentIndex(), 1) << qPrintable(missing);
    }
}

TEST(Lists, ListBoxSelectionIsTheChosenEntryOrEmpty)
{
    QListWidget list;
    EXPECT_EQ(ListBoxSelection(&list), "") << "an empty list";
    list.addItems({QStringLiteral("ORDERS"), QStringLiteral("ITEMS")});
    // Row -1 takes the current entry away, so this differs from the empty list above.
    list.setCurrentRow(-1);
    EXPECT_EQ(ListBoxSelection(&list), "") << "nothing chosen";
    list.setCurrentRow(1);
    EXPECT_EQ(ListBoxSelection(&list), "ITEMS");
    // clearSelection drops the highlight but leaves row 1 current, which shows that the result
    // follows the selection and not the current row.
    list.clearSelection();
    EXPECT_EQ(ListBoxSelection(&list), "") << "selection cleared, current row kept";
}

// ---- Text tests, comparisons and conversions --------------------------------------------

TEST(Text, BlanksAreTheCharactersUpToCode32)
{
    struct Case
    {
        const char *name;
        QString text;
        QString trimmed;
    };
    // Characters 1 and 31 are trimmed like blanks, while a no-break space (160) stays. The
    // control-character text is written as two literals because the hex escape \x1f would
    // otherwise take in the letter "a" that follows.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"blanks only", QStringLiteral(" \t\r\n"), QString()},
        {"control characters",
         QStringLiteral("\x01\x1f"
                        "a b\x02"),
         QStringLiteral("a b")},
        {"inner blanks kept", QStringLiteral("  a \t b  "), QStringLiteral("a \t b")},
        {"no-break space is no blank", QStringLiteral("\u00a0a"), QStringLiteral("\u00a0a")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.name;
        // Ties the two functions together: a text is blank exactly when trimming leaves nothing.
        EXPECT_EQ(IsBlank(c.text), c.trimmed.isEmpty()) << c.name;
    }
}

TEST(Text, ComparisonsWithAndWithoutCase)
{
    // The last argument asks for a match of letter case when true.
    EXPECT_FALSE(StringsEqual(QStringLiteral("a"), QStringLiteral("A"), true));
    EXPECT_TRUE(StringsEqual(QStringLiteral("a"), QStringLiteral("A"), false));
    EXPECT_TRUE(StringsEqual(QStringLiteral("Orders"), QStringLiteral("Orders"), true));
    // StringsEqual does not trim, so the blank at the end makes the texts differ; SameTrimmedText
    // ignores both blanks and case.
    EXPECT_FALSE(StringsEqual(QStringLiteral("Orders "), QStringLiteral("Orders"), false));
    EXPECT_TRUE(SameTrimmedText(QStringLiteral("  Orders\t"), QStringLiteral("orders")));
    EXPECT_FALSE(SameTrimmedText(QStringLiteral("Order"), QStringLiteral("Orders")));
    EXPECT_TRUE(SameTrimmedText(QStringLiteral(" "), QString()));
}

TEST(Text, TextBefore)
{
    struct Case
    {
        QString s;
        QString sep;
        QString result;
    };
    // The cut is at the first separator, so "Name=Value=x" gives "Name". A separator that is
    // absent or empty leaves the text whole, and one at the start gives an empty result.
    const Case cases[] = {
        {QStringLiteral("Name=Value=x"), QStringLiteral("="), QStringLiteral("Name")},
        {QStringLiteral("NoSeparator"), QStringLiteral("="), QStringLiteral("NoSeparator")},
        {QStringLiteral("=Value"), QStringLiteral("="), QString()},
        {QStringLiteral("a -- b -- c"), QStringLiteral(" -- "), QStringLiteral("a")},
        {QStringLiteral("abc"), QString(), QStringLiteral("abc")},
        {QString(), QStringLiteral("="), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextBefore(c.s, c.sep), c.result) << qPrintable(c.s);
}

TEST(Text, UnquoteTakesOffOneMatchingPair)
{
    struct Case
    {
        QString s;
        QString result;
    };
    // Both ends must hold the same kind of quote and be two separate characters, so a lone quote
    // stays. One pair comes off, and doubled quotes inside are not reduced: 'it''s' becomes it''s.
    const Case cases[] = {
        {QStringLiteral("''"), QString()},
        {QStringLiteral("'db'"), QStringLiteral("db")},
        {QStringLiteral("\"Mixed Case\""), QStringLiteral("Mixed Case")},
        {QStringLiteral("'db\""), QStringLiteral("'db\"")},
        {QStringLiteral("'"), QStringLiteral("'")},
        {QStringLiteral("''x''"), QStringLiteral("'x'")},
        {QStringLiteral("'it''s'"), QStringLiteral("it''s")},
        {QStringLiteral("db"), QStringLiteral("db")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Unquote(c.s), c.result) << qPrintable(c.s);
}

TEST(Text, FlattenLinesGivesEveryBreakCharacterABlankOfItsOwn)
{
    // Carriage return and line feed turn into one blank each, so the length stays 16 and positions
    // in the text remain valid.
    EXPECT_EQ(FlattenLines(QStringLiteral("select *\r\nfrom t")), "select *  from t");
    // A tab is no line break and is kept.
    EXPECT_EQ(FlattenLines(QStringLiteral("a\nb\rc\tz")), "a b c\tz");
}

TEST(Text, ProperCaseCapitalisesEachRunOfAsciiLetters)
{
    struct Case
    {
        QString s;
        QString result;
    };
    // "mY_tABLE2x" has three runs of letters, mY, tABLE and x; each gets a capital first letter
    // and small ones after it, giving "My_Table2X". Digits, underscores and accented letters end a
    // run.
    const Case cases[] = {
        {QStringLiteral("mY_tABLE2x"), QStringLiteral("My_Table2X")},
        {QStringLiteral("ORDER ITEMS"), QStringLiteral("Order Items")},
        {QStringLiteral("a"), QStringLiteral("A")},
        {QString(), QString()},
        {QStringLiteral("x.y"), QStringLiteral("X.Y")},
        // Accented letters are other characters: they stay and end a run.
        {QStringLiteral("\u00e9MILE"), QStringLiteral("\u00e9Mile")},
        {QStringLiteral("caf\u00c9s"), QStringLiteral("Caf\u00c9S")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProperCase(c.s), c.result) << qPrintable(c.s);
}

TEST(Text, GetTokenCutsAtEachDelimiterAndTrims)
{
    struct Case
    {
        QString s;
        int n;
        QString result;
    };
    // Tokens count from 0, and two delimiters in a row enclose an empty one: in "a::b" token 1 is
    // empty and token 2 is "b". A number past the last token gives empty text, just as an empty
    // token does.
    const Case cases[] = {
        {QStringLiteral("Tables:Orders"), 1, QStringLiteral("Orders")},
        {QStringLiteral("a:b"), 0, QStringLiteral("a")},
        {QStringLiteral("a:b"), 1, QStringLiteral("b")},
        {QStringLiteral("a::b"), 1, QString()},
        {QStringLiteral("a::b"), 2, QStringLiteral("b")},
        {QStringLiteral("a:b"), 2, QString()},
        {QStringLiteral("x : y"), 1, QStringLiteral("y")},
        {QStringLiteral("x :  "), 1, QString()},
        {QStringLiteral(":"), 1, QString()},
        {QString(), 0, QString()},
        {QStringLiteral("k"), 0, QStringLiteral("k")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetToken(c.s, c.n, u':'), c.result) << qPrintable(c.s) << " token " << c.n;
}

TEST(Text, GetWordSkipsEveryKindOfBlank)
{
    struct Case
    {
        QString s;
        int n;
        QString result;
    };
    // Words count from 0, and a run of blanks separates only once, unlike the delimiters of
    // GetToken. In "  select\t*" the leading blanks make no word, so word 1 is "*".
    const Case cases[] = {
        {QStringLiteral("CONNECT 'db' USER 'x'"), 0, QStringLiteral("CONNECT")},
        {QStringLiteral("CONNECT 'db' USER 'x'"), 3, QStringLiteral("'x'")},
        {QStringLiteral("  select\t*"), 1, QStringLiteral("*")},
        {QStringLiteral("a b"), 2, QString()},
        {QStringLiteral("a\r\nb"), 1, QStringLiteral("b")},
        {QStringLiteral("a b "), 1, QStringLiteral("b")},
        {QString(), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetWord(c.s, c.n), c.result) << qPrintable(c.s) << " word " << c.n;
    // A text of blanks alone holds no word, whichever number is asked for.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(GetWord(QStringLiteral(" \t \r\n "), n), "");
}

TEST(Text, NegativeTokenAndWordNumbersArePreconditionFailures)
{
    // A number too high gives empty text, but a negative one is a mistake of the caller and
    // raises.
    EXPECT_EQ(messageOf<QzPreconditionFailure>([] { GetToken(QStringLiteral("a:b"), -1, u':'); }),
              "QzLibrary Precondition Failure: Bad value for token number");
    EXPECT_EQ(messageOf<QzPreconditionFailure>([] { GetWord(QStringLiteral("a b"), -1); }),
              "QzLibrary Precondition Failure: Bad value for word number");
}

// ---- Numbers and characters -------------------------------------------------------------

TEST(Numbers, IntMinAndIntMax)
{
    EXPECT_EQ(IntMin(3, -2), -2);
    EXPECT_EQ(IntMax(3, -2), 3);
    // The extreme values would go wrong if the comparison were made by subtracting, because the
    // difference overflows.
    EXPECT_EQ(IntMin(INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(IntMax(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Numbers, DivRoundUpAddsOneForARemainder)
{
    struct Case
    {
        int a;
        int b;
        int result;
    };
    // 7 / 2 is 3 with a remainder, so 4; 6 / 2 is exact and stays 3. INT_MAX rules out adding the
    // divisor before dividing, which would overflow. -7 / 2 is -3 with a remainder, and adding one
    // gives -2.
    const Case cases[] = {
        {7, 2, 4},
        {6, 2, 3},
        {0, 2, 0},
        {1, 2, 1},
        {3, 2, 2},
        {4, 2, 2},
        {INT_MAX, 2, INT_MAX / 2 + 1},
        // The quotient with its fraction dropped, plus one: not a rounding away from zero.
        {-7, 2, -2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DivRoundUp(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(Numbers, DivRoundUpRaisesAnErrorInsteadOfTrapping)
{
    EXPECT_EQ(messageOf<QzException>([] { DivRoundUp(4, 0); }), "Division by zero in DivRoundUp");
    // The quotient would be 2147483648, one more than an int can hold, so the division must not be
    // carried out.
    EXPECT_THROW(DivRoundUp(INT_MIN, -1), QzException);
}

TEST(Characters, CaseAndClassesCoverAsciiLettersOnly)
{
    struct Case
    {
        char16_t c;
        char16_t upper;
        char16_t lower;
        bool alpha;
        bool digit;
        bool ident;
    };
    // The characters @, [, ` and { are the direct neighbours of the letter ranges and catch limits
    // that are off by one. An underscore belongs to identifiers without being a letter or digit.
    const Case cases[] = {
        {u'a', u'A', u'a', true, false, true},
        {u'z', u'Z', u'z', true, false, true},
        {u'A', u'A', u'a', true, false, true},
        {u'Z', u'Z', u'z', true, false, true},
        {u'0', u'0', u'0', false, true, true},
        {u'9', u'9', u'9', false, true, true},
        {u'_', u'_', u'_', false, false, true},
        {u' ', u' ', u' ', false, false, false},
        {u'@', u'@', u'@', false, false, false},
        {u'[', u'[', u'[', false, false, false},
        {u'`', u'`', u'`', false, false, false},
        {u'{', u'{', u'{', false, false, false},
        {u'\u00e9', u'\u00e9', u'\u00e9', false, false, false},
        {u'\u00c4', u'\u00c4', u'\u00c4', false, false, false},
        {u'\u0661', u'\u0661', u'\u0661', false, false, false}, // an Arabic-Indic digit
    };
    for (const Case &c : cases) {
        const QChar ch(c.c);
        // The cast shows the code of the character in a failure, which is readable even where the
        // character is not.
        EXPECT_EQ(UpCaseChar(ch), QChar(c.upper)) << int(c.c);
        EXPECT_EQ(LoCaseChar(ch), QChar(c.lower)) << int(c.c);
        EXPECT_EQ(IsAlphaChar(ch), c.alpha) << int(c.c);
        EXPECT_EQ(IsDigitChar(ch), c.digit) << int(c.c);
        EXPECT_EQ(IsIdentChar(ch), c.ident) << int(c.c);
    }
}

// ---- Search in an edit control ----------------------------------------------------------

TEST(Search, CharsMatchFoldsAsciiLettersOnly)
{
    EXPECT_TRUE(CharsMatch(u'a', u'A', false));
    EXPECT_FALSE(CharsMatch(u'a', u'A', true));
    EXPECT_TRUE(CharsMatch(u'1', u'1', true));
    // Small and capital accented letters stay different even when case is ignored.
    EXPECT_FALSE(CharsMatch(QChar(u'\u00e9'), QChar(u'\u00c9'), false));
}

TEST(Search, TextMatchesAt)
{
    const QString text = QStringLiteral("select FROM");
    // Positions count from 1: "select" fills 1 to 6, the blank is 7 and "FROM" begins at 8.
    EXPECT_TRUE(TextMatchesAt(text, QStringLiteral("from"), 8, 4, false));
    EXPECT_FALSE(TextMatchesAt(text, QStringLiteral("from"), 8, 4, true));
    EXPECT_TRUE(TextMatchesAt(text, QStringLiteral("sex"), 1, 2, true)) << "only Len characters";
    // Zero characters to compare always match, even at position 99 of a text of 11.
    EXPECT_TRUE(TextMatchesAt(text, QStringLiteral("anything"), 99, 0, true));
    // Five characters from 8 would end at 12, one past the 11 that exist; this must be noticed
    // before anything is read.
    EXPECT_FALSE(TextMatchesAt(text, QStringLiteral("FROMS"), 8, 5, true)) << "past the end";
    EXPECT_FALSE(TextMatchesAt(text, QStringLiteral("s"), 0, 1, true)) << "before the start";
}

TEST(Search, FindTextPos)
{
    struct Case
    {
        const char *name;
        QString text;
        QString pattern;
        int start;
        bool matchCase;
        int result;
    };
    // Start and result count from 1, and -1 means not found. The start itself can match: from 5,
    // "abc abc" gives 5, from 6 nothing. A start of -5 acts like 1, and an empty pattern finds
    // nothing.
    const Case cases[] = {
        {"at the start", QStringLiteral("abc abc"), QStringLiteral("abc"), 1, true, 1},
        {"after the start", QStringLiteral("abc abc"), QStringLiteral("abc"), 2, true, 5},
        {"ending the text", QStringLiteral("abc abc"), QStringLiteral("abc"), 5, true, 5},
        {"nothing after start", QStringLiteral("abc abc"), QStringLiteral("abc"), 6, true, -1},
        {"longer than the text", QStringLiteral("ab"), QStringLiteral("abc"), 1, true, -1},
        {"case folded", QStringLiteral("xAbC"), QStringLiteral("abc"), 1, false, 2},
        {"case kept", QStringLiteral("xAbC"), QStringLiteral("abc"), 1, true, -1},
        {"accents compare exactly", QStringLiteral("\u00c9t\u00e9"), QStringLiteral("\u00e9"), 1,
         false, 3},
        {"across a line break", QStringLiteral("a\r\nb"), QStringLiteral("\r\nb"), 1, true, 2},
        {"empty pattern", QStringLiteral("abc"), QString(), 1, true, -1},
        {"start before the text", QStringLiteral("abc"), QStringLiteral("a"), -5, true, 1},
        {"empty text", QString(), QStringLiteral("a"), 1, true, -1},
    };
    for (const Case &c : cases) {
        const TextEditControl edit(c.text);
        EXPECT_EQ(FindTextPos(edit, c.pattern, c.start, c.matchCase), c.result) << c.name;
    }
}

TEST(Search, SearchEditSelectsTheNextMatchAfterTheSelection)
{
    struct Case
    {
        const char *name;
        QString text;
        int selStart;
        int selLength;
        QString pattern;
        int result;
        int wantStart;
        int wantLength;
    };
    // The result counts from 1 and the selection from 0, so "orders" is found at 15 and selected
    // from 14. The search begins at the end of the selection: with 0 to 2 selected in "ab ab" it
    // finds 4. Without a match the selection collapses to its end, here 3 + 2 = 5.
    const Case cases[] = {
        {"a word that ends the text", QStringLiteral("select * from orders"), 0, 0,
         QStringLiteral("orders"), 15, 14, 6},
        {"at the very start", QStringLiteral("from t"), 0, 0, QStringLiteral("from"), 1, 0, 4},
        {"not the occurrence before the caret", QStringLiteral("ab ab"), 2, 0, QStringLiteral("ab"),
         4, 3, 2},
        {"not the selected occurrence", QStringLiteral("ab ab"), 0, 2, QStringLiteral("ab"), 4, 3,
         2},
        {"not found: caret to the end of the selection", QStringLiteral("ab ab"), 3, 2,
         QStringLiteral("ab"), -1, 5, 0},
        {"no wrap to the start", QStringLiteral("ab cd"), 3, 0, QStringLiteral("ab"), -1, 3, 0},
        {"empty pattern", QStringLiteral("ab"), 0, 1, QString(), -1, 1, 0},
        {"case folded", QStringLiteral("x FROM"), 0, 0, QStringLiteral("from"), 3, 2, 4},
    };
    for (const Case &c : cases) {
        TextEditControl edit(c.text);
        edit.setSelection(c.selStart, c.selLength);
        EXPECT_EQ(SearchEdit(edit, c.pattern, false), c.result) << c.name;
        EXPECT_EQ(edit.selStart(), c.wantStart) << c.name;
        EXPECT_EQ(edit.selLength(), c.wantLength) << c.name;
    }
}

// The Replace All loop of the find dialog: search, replace the match, repeat.
int replaceAll(EditControl &edit, const QString &find, const QString &replacement)
{
    int count = 0;
    while (SearchEdit(edit, find, true) > 0) {
        // The caret has to end up behind the inserted text; otherwise a replacement that contains
        // the pattern would be found again and again.
        edit.replaceSelection(replacement);
        ++count;
        // Stops a loop that makes no progress. The count returned is then 1001, which no test
        // expects, so the fault shows as a failure and not as a hang.
        if (count > 1000)
            break;
    }
    return count;
}

TEST(Search, ReplaceAllPassesOverEachReplacement)
{
    TextEditControl edit(QStringLiteral("a b a\r\na"));
    // The replacement contains the pattern itself, yet only the three original letters are
    // replaced.
    EXPECT_EQ(replaceAll(edit, QStringLiteral("a"), QStringLiteral("aa")), 3);
    EXPECT_EQ(edit.text(), "aa b aa\r\naa");
}

TEST(Search, ReplaceAllOfAnEmptyPatternEnds)
{
    TextEditControl edit(QStringLiteral("abc"));
    // The search answers -1 for an empty pattern, so the loop body is not entered at all.
    EXPECT_EQ(replaceAll(edit, QString(), QStringLiteral("x")), 0);
    EXPECT_EQ(edit.text(), "abc");
}

TEST(Search, SearchEditInAnEditorCountsEachBreakAsTwoCharacters)
{
    QPlainTextEdit editor;
    PlainTextEditAdapter adapter(&editor);
    adapter.setText(QStringLiteral("select *\r\nfrom t\r\nwhere t.x = 1"));
    EXPECT_EQ(SearchEdit(adapter, QStringLiteral("T"), false), 6);
    EXPECT_EQ(editor.textCursor().selectedText(), "t");
    // Eight characters, two for the break, then "from " put the "t" at 16. The editor's own
    // document stores a break as one character and counts from 0, so its selection starts at 16 -
    // 1 - 1 = 14.
    EXPECT_EQ(SearchEdit(adapter, QStringLiteral("T"), false), 16);
    EXPECT_EQ(editor.textCursor().selectionStart(), 14);
    EXPECT_EQ(SearchEdit(adapter, QStringLiteral("T"), false), 25);
    // Two breaks come before this match: 25 - 1 - 2 = 22.
    EXPECT_EQ(editor.textCursor().selectionStart(), 22);

    // The search does not wrap round, so the caret must return to the start for all three matches
    // to be replaced.
    adapter.setSelection(0, 0);
    EXPECT_EQ(replaceAll(adapter, QStringLiteral("t"), QStringLiteral("tt")), 3);
    EXPECT_EQ(adapter.text(), "selectt *\r\nfrom tt\r\nwhere tt.x = 1");
}

// ---- INI files, directories and files ---------------------------------------------------

TEST(Files, SplitNameValue)
{
    struct Case
    {
        QString s;
        QString name;
        QString value;
    };
    // The first equals sign divides, and both parts are trimmed: "a=b=c" gives "a" and "b=c".
    // Without an equals sign the whole text becomes the name, blanks included, and the value is
    // empty.
    const Case cases[] = {
        {QStringLiteral(" Key = Value "), QStringLiteral("Key"), QStringLiteral("Value")},
        {QStringLiteral("a=b=c"), QStringLiteral("a"), QStringLiteral("b=c")},
        {QStringLiteral("=x"), QString(), QStringLiteral("x")},
        {QStringLiteral("key="), QStringLiteral("key"), QString()},
        {QStringLiteral(" no equals "), QStringLiteral(" no equals "), QString()},
    };
    for (const Case &c : cases) {
        // The old contents show that both outputs are overwritten, even when a part is empty.
        QString name = QStringLiteral("old");
        QString value = QStringLiteral("old");
        SplitNameValue(c.s, name, value);
        EXPECT_EQ(name, c.name) << qPrintable(c.s);
        EXPECT_EQ(value, c.value) << qPrintable(c.s);
    }
}

// Gives a test a temporary folder as its current directory. That setting is shared by the process,
// so tests using this must not run side by side within it.
class FilesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // Runs before the members are destructed, so the process has left the folder by the time it is
    // deleted.
    void TearDown() override { QDir::setCurrent(previous); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString previous;
};

TEST_F(FilesFixture, OpenExistingIniFileRefusesAMissingFile)
{
    const QString missing = path(QStringLiteral("NOSUCH.INI"));
    EXPECT_EQ(messageOf<QzException>([&] { OpenExistingIniFile(missing); }),
              "File " + missing + " does not exist");
    EXPECT_EQ(messageOf<QzException>([&] { OpenExistingIniFile(dir.path()); }),
              "File " + dir.path() + " does not exist")
        << "a folder is no INI file";

    writeAll(path(QStringLiteral("QBK.INI")), "[Settings]\r\nTabSize=4\r\n");
    // The caller owns the returned object.
    const std::unique_ptr<IniFile> ini = OpenExistingIniFile(path(QStringLiteral("QBK.INI")));
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->readString(QStringLiteral("Settings"), QStringLiteral("TabSize")), "4");
}

TEST_F(FilesFixture, RemoveIniKeyRewritesOnlyItsSectionWithFullValues)
{
    const QString file = path(QStringLiteral("MACROS.INI"));
    // Long enough to reveal a reader that works through a buffer of limited size.
    const QByteArray longValue(2000, 'x');
    writeAll(file,
             "[Before]\r\nk=1\r\n"
             "[Select]\r\nAll=select * from t\r\n  Count = select count(*) from t\r\n"
             "Long="
                 + longValue
                 + "\r\n"
                   "[After]\r\n; a comment\r\nCount=stays\r\n");

    // Section and key are matched without case, and blanks round the key do not matter: " COUNT "
    // finds the indented "Count = ..." line.
    EXPECT_TRUE(RemoveIniKey(file, QStringLiteral("select"), QStringLiteral(" COUNT ")));

    const IniFile ini(file);
    const IniEntries entries = ini.readSectionEntries(QStringLiteral("Select"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], IniEntry(QStringLiteral("All"), QStringLiteral("select * from t")));
    EXPECT_EQ(entries[1].first, "Long");
    EXPECT_EQ(entries[1].second.size(), 2000) << "a long value is not cut";
    // The neighbouring sections are compared as raw bytes, so their comment, line breaks and the
    // "Count" key of the same name must survive the rewrite.
    const QByteArray bytes = readAll(file);
    EXPECT_TRUE(bytes.startsWith("[Before]\r\nk=1\r\n"));
    EXPECT_TRUE(bytes.endsWith("[After]\r\n; a comment\r\nCount=stays\r\n"));
}

TEST_F(FilesFixture, RemoveIniKeyRemovesOnlyTheFirstOfEqualKeys)
{
    const QString file = path(QStringLiteral("MACROS.INI"));
    // "a" and "A" count as the same key, so the second one only stays because removal stops after
    // the first.
    writeAll(file, "[S]\r\na=1\r\nb=2\r\nA=3\r\n");
    EXPECT_TRUE(RemoveIniKey(file, QStringLiteral("S"), QStringLiteral("a")));
    const IniEntries entries = IniFile(file).readSectionEntries(QStringLiteral("S"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], IniEntry(QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_EQ(entries[1], IniEntry(QStringLiteral("A"), QStringLiteral("3")));
}

TEST_F(FilesFixture, RemoveIniKeyOfAMissingKeyLeavesTheFileByteForByte)
{
    const QString file = path(QStringLiteral("MACROS.INI"));
    // Mixed line breaks, blanks round the equals sign and no final break: details that a rewrite
    // would be likely to even out.
    const QByteArray original = "; top\n[S]\r\n a = 1 \r\nb=2\n[T]\r\nc=3";
    writeAll(file, original);
    // Key "c" does exist, but in section T, so the search has to end where S ends.
    EXPECT_FALSE(RemoveIniKey(file, QStringLiteral("S"), QStringLiteral("c")));
    EXPECT_FALSE(RemoveIniKey(file, QStringLiteral("NoSection"), QStringLiteral("a")));
    EXPECT_EQ(readAll(file), original);
}

TEST_F(FilesFixture, RemoveIniKeyOfAMissingFileFails)
{
    const QString missing = path(QStringLiteral("MACROS.INI"));
    EXPECT_EQ(messageOf<QzException>(
                  [&] { RemoveIniKey(missing, QStringLiteral("S"), QStringLiteral("a")); }),
              "File " + missing + " does not exist");
    // The failed call must not create the file either.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(FilesFixture, CurrentDirAndExeDir)
{
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(CurrentDir()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_FALSE(CurrentDir().endsWith(u'/'));
    // ExeDir ends with a slash so that a file name can be appended directly; CurrentDir does not.
    EXPECT_EQ(ExeDir(), QCoreApplication::applicationDirPath() + "/");

    qputenv("QBK_PROGRAM_DIR", dir.path().toUtf8());
    // Read while the variable is set and checked after it is removed, so that the variable does
    // not stay behind for later tests.
    const QString named = ExeDir();
    qunsetenv("QBK_PROGRAM_DIR");
    EXPECT_EQ(named, dir.path() + "/");
}

TEST_F(FilesFixture, LocateIniFileLooksInTheCurrentDirectoryThenTheProgramsFolder)
{
    // A file of a name of its own in the program's folder, removed again at the end.
    QTemporaryFile besideProgram(ExeDir() + QStringLiteral("XXXXXX.INI"));
    // Opening creates the file under a unique name. This needs a program folder that can be
    // written to.
    ASSERT_TRUE(besideProgram.open());
    const QString name = QFileInfo(besideProgram.fileName()).fileName();

    // The current directory has no file of this name yet, so the one in the program's folder is
    // found.
    EXPECT_EQ(QFileInfo(LocateIniFile(name)).canonicalFilePath(),
              QFileInfo(besideProgram.fileName()).canonicalFilePath());

    // Now both places have the file, and the current directory takes precedence.
    writeAll(path(name), "");
    EXPECT_EQ(QFileInfo(LocateIniFile(name)).canonicalFilePath(),
              QFileInfo(path(name)).canonicalFilePath());

    EXPECT_EQ(messageOf<QzException>([] { LocateIniFile(QStringLiteral("NOSUCH.INI")); }),
              "Cannot locate .INI file NOSUCH.INI");
}

TEST_F(FilesFixture, CanCreateFileCreatesOrEmptiesTheFile)
{
    const QString fresh = path(QStringLiteral("QBK.INI"));
    EXPECT_TRUE(CanCreateFile(fresh));
    EXPECT_TRUE(QFile::exists(fresh));

    // Content put in first shows that the check is destructive: an existing file is cut to 0
    // bytes, so it must not be tried on a file still needed.
    writeAll(fresh, "[Settings]\r\nTabSize=4\r\n");
    EXPECT_TRUE(CanCreateFile(fresh));
    EXPECT_EQ(QFileInfo(fresh).size(), 0);

    // The missing folder is not created on the way; a folder as target and an empty name are
    // refused as well.
    EXPECT_FALSE(CanCreateFile(path(QStringLiteral("nosuch/QBK.INI"))));
    EXPECT_FALSE(CanCreateFile(dir.path()));
    EXPECT_FALSE(CanCreateFile(QString()));
}

// ---- Edit-control operations ------------------------------------------------------------

// Runs an edit operation on the in-memory control and on a real editor through the
// adapter; both must give the same text and selection.
struct EditCase
{
    // Goes into the failure messages. Positions below count from 0, with a line break as two
    // characters.
    const char *name;
    QString text;
    int selStart;
    int selLength;
    QString wantText;
    int wantStart;
    int wantLength;
};

// A case runs through both controls, so the adapter's translation of positions is tested along
// with the operation. The operation must not keep state between its two calls.
void checkOnBothControls(const EditCase &c, const std::function<void(EditControl &)> &operation)
{
    TextEditControl memory(c.text);
    memory.setSelection(c.selStart, c.selLength);
    operation(memory);
    EXPECT_EQ(memory.text(), c.wantText) << c.name;
    EXPECT_EQ(memory.selStart(), c.wantStart) << c.name;
    EXPECT_EQ(memory.selLength(), c.wantLength) << c.name;

    QPlainTextEdit editor;
    PlainTextEditAdapter adapter(&editor);
    // The text goes in before the selection, which could not be placed in an empty editor.
    adapter.setText(c.text);
    adapter.setSelection(c.selStart, c.selLength);
    operation(adapter);
    EXPECT_EQ(adapter.text(), c.wantText) << c.name << " (editor)";
    EXPECT_EQ(adapter.selStart(), c.wantStart) << c.name << " (editor)";
    EXPECT_EQ(adapter.selLength(), c.wantLength) << c.name << " (editor)";
}

TEST(EditOperations, SetMemoTabSizeRefusesSizesBelowOne)
{
    TextEditControl edit;
    SetMemoTabSize(edit, 16);
    EXPECT_EQ(edit.tabStops, 16);
    for (int bad : {0, -4}) {
        EXPECT_EQ(messageOf<QzPreconditionFailure>([&] { SetMemoTabSize(edit, bad); }),
                  "QzLibrary Precondition Failure: Bad tab size");
        // The refusal comes before any change, so the 16 set earlier remains.
        EXPECT_EQ(edit.tabStops, 16);
    }
}

TEST(EditOperations, LineStartAndEndPositions)
{
    struct Case
    {
        const char *name;
        QString text;
        int caret;
        int start;
        int end;
    };
    // "ab" CR LF "cd" CR LF: a=0 b=1 CR=2 LF=3 c=4 d=5 CR=6 LF=7, length 8.
    const QString twoLines = QStringLiteral("ab\r\ncd\r\n");
    // The start counts from 0. The end lies behind the break, which for a middle line is the start
    // of the next: 4 for "ab". A last line without a break ends at the length plus one, so "abc"
    // gives 4 and an empty text 1. A caret between the two break characters still belongs to the
    // line before.
    const Case cases[] = {
        {"start of the first line", twoLines, 0, 0, 4},
        {"inside the first line", twoLines, 1, 0, 4},
        {"before the carriage return", twoLines, 2, 0, 4},
        {"between carriage return and line feed", twoLines, 3, 0, 4},
        {"start of the second line", twoLines, 4, 4, 8},
        {"end of the second line", twoLines, 6, 4, 8},
        {"after the final break", twoLines, 8, 8, 9},
        {"one line without a break", QStringLiteral("abc"), 0, 0, 4},
        {"end of a last line", QStringLiteral("a\r\nbc"), 5, 3, 6},
        {"empty text", QString(), 0, 0, 1},
    };
    for (const Case &c : cases) {
        TextEditControl edit(c.text);
        edit.setSelection(c.caret, 0);
        EXPECT_EQ(LineStartPos(edit), c.start) << c.name;
        EXPECT_EQ(LineEndPos(edit), c.end) << c.name;
    }
}

TEST(EditOperations, SelectCurrentLineTakesTheLineWithItsBreak)
{
    TextEditControl edit(QStringLiteral("ab\r\ncd\r\nef"));
    edit.setSelection(5, 0);
    SelectCurrentLine(edit);
    // Line "cd" starts at 4, and its length of 4 is two letters plus the two break characters.
    EXPECT_EQ(edit.selStart(), 4);
    EXPECT_EQ(edit.selLength(), 4);
}

TEST(EditOperations, DeleteCurrentLine)
{
    // A line goes together with the break after it, never the one before. So deleting "b" from the
    // end of "a\r\nb" leaves "a\r\n", with the caret at 3 on an empty last line.
    const EditCase cases[] = {
        {"the only line", QStringLiteral("abc"), 1, 0, QString(), 0, 0},
        {"a middle line", QStringLiteral("a\r\nbb\r\nc"), 4, 0, QStringLiteral("a\r\nc"), 3, 0},
        {"the first line", QStringLiteral("a\r\nb"), 1, 0, QStringLiteral("b"), 0, 0},
        {"the last line keeps the break before it", QStringLiteral("a\r\nb"), 3, 0,
         QStringLiteral("a\r\n"), 3, 0},
        {"the empty line after a final break", QStringLiteral("a\r\n"), 3, 0,
         QStringLiteral("a\r\n"), 3, 0},
        {"an empty control", QString(), 0, 0, QString(), 0, 0},
    };
    for (const EditCase &c : cases)
        checkOnBothControls(c, [](EditControl &edit) { DeleteCurrentLine(edit); });
}

TEST(EditOperations, DeleteCurrentLineFocusesOnlyAControlWithText)
{
    TextEditControl empty;
    DeleteCurrentLine(empty);
    // With no text the call ends before it asks for the focus.
    EXPECT_EQ(empty.focusCount, 0);
    TextEditControl edit(QStringLiteral("x"));
    DeleteCurrentLine(edit);
    EXPECT_EQ(edit.focusCount, 1);
}

TEST(EditOperations, DeleteWordRight)
{
    // What stands at the caret decides: an identifier goes with the blanks after it, blanks go as
    // a run, and any other character goes alone. Line breaks count as blanks, so deleting from 1
    // in "x   \r\ny" removes five characters and leaves "xy".
    const EditCase cases[] = {
        {"a word and the blanks after it", QStringLiteral("abc   def"), 0, 0, QStringLiteral("def"),
         0, 0},
        {"one other character", QStringLiteral("(abc"), 0, 0, QStringLiteral("abc"), 0, 0},
        {"blanks and a line break join the lines", QStringLiteral("x   \r\ny"), 1, 0,
         QStringLiteral("xy"), 1, 0},
        {"a word, then the break after it", QStringLiteral("abc\r\n  def"), 0, 0,
         QStringLiteral("def"), 0, 0},
        {"the rest of a word", QStringLiteral("abcdef"), 2, 0, QStringLiteral("ab"), 2, 0},
        {"an identifier with digits and underscores", QStringLiteral("ab_1 = 2"), 0, 0,
         QStringLiteral("= 2"), 0, 0},
        {"an accented letter is one other character", QStringLiteral("x \u00e9t\u00e9"), 2, 0,
         QStringLiteral("x t\u00e9"), 2, 0},
        {"at the end nothing happens", QStringLiteral("abc"), 3, 0, QStringLiteral("abc"), 3, 0},
        {"an empty control", QString(), 0, 0, QString(), 0, 0},
    };
    for (const EditCase &c : cases)
        checkOnBothControls(c, [](EditControl &edit) { DeleteWordRight(edit); });
}

TEST(EditOperations, DeleteBlanksAndIdentifierRightAdvanceTheirPosition)
{
    TextEditControl edit(QStringLiteral("a  b"));
    edit.setSelection(1, 0);
    int p = 2;
    DeleteBlanksRight(p, edit);
    // The position counts from 1 and moves on by the two characters removed. It refers to the text
    // before the deletion, where "b" stood at 4, and is no position in the new text "ab".
    EXPECT_EQ(p, 4);
    EXPECT_EQ(edit.text(), "ab");

    edit.setText(QStringLiteral("x name  = 1"));
    edit.setSelection(2, 0);
    p = 3;
    DeleteIdentifierRight(p, edit);
    // The identifier takes positions 3 to 6 and the blanks after it 7 and 8, so the position stops
    // at the equals sign, 9 in the old text.
    EXPECT_EQ(p, 9);
    EXPECT_EQ(edit.text(), "x = 1");
}

TEST(EditOperations, IndentSelection)
{
    // The start moves right by one, and the length grows by one for each tab after the first:
    // three lines turn 0, 7 into 1, 9. A selection that ends just behind a break also takes in the
    // next line. On an empty last line, the line before it is indented instead.
    const EditCase cases[] = {
        {"the caret's line, caret one to the right", QStringLiteral("ab\r\ncd"), 5, 0,
         QStringLiteral("ab\r\n\tcd"), 6, 0},
        {"a one-line text", QStringLiteral("abc"), 0, 0, QStringLiteral("\tabc"), 1, 0},
        {"every line of a whole selection", QStringLiteral("a\r\nb\r\nc"), 0, 7,
         QStringLiteral("\ta\r\n\tb\r\n\tc"), 1, 9},
        {"two lines of three", QStringLiteral("a\r\nb\r\nc"), 0, 4,
         QStringLiteral("\ta\r\n\tb\r\nc"), 1, 5},
        {"the line after a selection that ends with a break", QStringLiteral("a\r\nb\r\nc"), 0, 3,
         QStringLiteral("\ta\r\n\tb\r\nc"), 1, 4},
        {"an empty last line is never indented", QStringLiteral("ab\r\n"), 4, 0,
         QStringLiteral("\tab\r\n"), 5, 0},
        {"an empty line inside", QStringLiteral("x\r\n\r\ny"), 0, 6,
         QStringLiteral("\tx\r\n\t\r\n\ty"), 1, 8},
    };
    for (const EditCase &c : cases)
        checkOnBothControls(c, [](EditControl &edit) { IndentSelection(edit); });
}

TEST(EditOperations, IndentSelectionPassesOverTheLineWhoseBreakBeginsTheSelection)
{
    // The new selection starts inside that break, which only the in-memory model can hold.
    TextEditControl edit(QStringLiteral("ab\r\ncd"));
    // Begins at the carriage return after "ab" and runs to the end of the text.
    edit.setSelection(2, 4);
    IndentSelection(edit);
    EXPECT_EQ(edit.text(), "ab\r\n\tcd");
    // The start moves by one although the tab went into the second line, and so falls between
    // carriage return and line feed; 3 + 4 is the new text length, 7.
    EXPECT_EQ(edit.selStart(), 3);
    EXPECT_EQ(edit.selLength(), 4);
}

TEST(EditOperations, UnindentSelection)
{
    // Mirrors the indenting: the start goes back by one, but not below 0, and the length shrinks
    // by one for each tab after the first. Two tabs off turn 1, 5 into 0, 4, while one tab off
    // leaves 0, 7 as it is. In the last case the length drops from 6 to 5 because the new text has
    // only 5 characters.
    const EditCase cases[] = {
        {"only the middle line has a tab", QStringLiteral("a\r\n\tb\r\nc"), 0, 7,
         QStringLiteral("a\r\nb\r\nc"), 0, 7},
        {"the caret's line", QStringLiteral("\tabc"), 2, 0, QStringLiteral("abc"), 1, 0},
        {"no tab: the selection stays", QStringLiteral("abc"), 1, 1, QStringLiteral("abc"), 1, 1},
        {"one tab off a line that has two", QStringLiteral("\t\tx"), 2, 0, QStringLiteral("\tx"), 1,
         0},
        {"no line before the selection is touched", QStringLiteral("\ta\r\n\tb"), 5, 0,
         QStringLiteral("\ta\r\nb"), 4, 0},
        {"two lines of three", QStringLiteral("\ta\r\n\tb\r\n\tc"), 1, 5,
         QStringLiteral("a\r\nb\r\n\tc"), 0, 4},
        {"a leading blank is no tab", QStringLiteral(" a\r\n\tb"), 0, 6, QStringLiteral(" a\r\nb"),
         0, 5},
    };
    for (const EditCase &c : cases)
        checkOnBothControls(c, [](EditControl &edit) { UnindentSelection(edit); });
}

TEST(EditOperations, IndentAndUnindentGiveTheFocusToTheControl)
{
    TextEditControl edit(QStringLiteral("abc"));
    IndentSelection(edit);
    UnindentSelection(edit);
    // Finds no tab any more, yet still asks for the focus, which makes the count three.
    UnindentSelection(edit);
    EXPECT_EQ(edit.focusCount, 3);
    EXPECT_EQ(edit.text(), "abc");
}

TEST(Fonts, GlyphsOfOneWidthAreMeasuredNotTakenFromTheFontsMark)
{
    const struct
    {
        const char *family;
        bool oneWidth;
    } cases[] = {
        {"DejaVu Sans", false},
        {"DejaVu Sans Mono", true},
        // Fixed-pitch in fact, though its file does not say so.
        {"Noto Sans Mono", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family);
        if (!QFontDatabase::hasFamily(c.family))
            continue;
        EXPECT_EQ(HasGlyphsOfOneWidth(QFont(c.family, 10)), c.oneWidth);
    }
}

TEST(Fonts, TheFixedPitchFontHasGlyphsOfOneWidthAtTheAskedSize)
{
    const QFont font = FixedPitchFont(12);
    EXPECT_TRUE(HasGlyphsOfOneWidth(font)) << font.family().toStdString();
    EXPECT_EQ(font.pointSize(), 12);
}

} // namespace
