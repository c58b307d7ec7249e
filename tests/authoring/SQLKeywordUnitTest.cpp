/*
 * Checks the keyword dictionary, the case styles, the field list builder and the lookup that
 * follows the typing. A dictionary test writes its keyword file first and then calls
 * KeywordDictionary(), which reads the file; a further call gives the same object. The case and
 * field list tests set a case style and compare the built text. The last test feeds key presses to
 * a lookup through an edit control that counts its reads.
 */
#include "SQLKeywordUnit.h"

#include "AuthoringTestFolder.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using KeywordDictionaryTest = AuthoringTestFolder;

TEST_F(KeywordDictionaryTest, KeepsTheFirstOfLinesThatDifferInCaseAndCompletesTheShortest)
{
    writeKeywords({"select", "SELECT", "set"});
    const SQLKeywordDictionary &words = KeywordDictionary();
    EXPECT_EQ(words.Words(), QStringList({"select", "set"}));
    QString keyword;
    // List order decides between candidates: "se" fits both entries and gives "select", the first
    // in the list, although "set" is shorter.
    ASSERT_TRUE(words.Complete("se", keyword));
    EXPECT_EQ(keyword, "SELECT");
    // An entry equal to the whole prefix still counts as a completion.
    ASSERT_TRUE(words.Complete("set", keyword));
    EXPECT_EQ(keyword, "SET");
}

TEST_F(KeywordDictionaryTest, AnEntryWithACapitalIsAKeywordButNeverACompletion)
{
    writeKeywords({"Select"});
    const SQLKeywordDictionary &words = KeywordDictionary();
    EXPECT_TRUE(words.IsKeyword("select"));
    QString keyword = "untouched";
    EXPECT_FALSE(words.Complete("sel", keyword));
    // A prefix that finds no candidate empties the output, so a caller cannot keep an older
    // keyword by mistake.
    EXPECT_EQ(keyword, "");
}

TEST_F(KeywordDictionaryTest, CompletesInTheKeywordCaseWhateverTheCaseTyped)
{
    writeKeywords({"select"});
    setSetting("SQLKeywordCase", "Capitalised");
    QString keyword;
    ASSERT_TRUE(KeywordDictionary().Complete("SEL", keyword));
    EXPECT_EQ(keyword, "Select");
}

TEST_F(KeywordDictionaryTest, BlankAndNonLetterPrefixesCompleteToNothing)
{
    writeKeywords({"select", "_hidden", "1st"});
    const SQLKeywordDictionary &words = KeywordDictionary();
    // Tells two kinds of failure apart: a blank prefix returns without touching the output, while
    // "_hid" is looked up, finds nothing and clears it.
    QString keyword = "untouched";
    EXPECT_FALSE(words.Complete("", keyword));
    EXPECT_FALSE(words.Complete(" \t ", keyword));
    EXPECT_EQ(keyword, "untouched");
    EXPECT_FALSE(words.Complete("_hid", keyword));
    EXPECT_EQ(keyword, "");
    EXPECT_FALSE(words.Complete("1", keyword));
    // The entry is in the dictionary all the same; it just cannot be reached by completion, as its
    // first character is no letter.
    EXPECT_TRUE(words.IsKeyword("_hidden"));
}

TEST_F(KeywordDictionaryTest, IsKeywordTrimsTheWordButNoBlankIsAKeyword)
{
    writeKeywords({"from", "", "select"});
    const SQLKeywordDictionary &words = KeywordDictionary();
    EXPECT_TRUE(words.IsKeyword("  select\t"));
    EXPECT_TRUE(words.IsKeyword("SELECT"));
    EXPECT_FALSE(words.IsKeyword("sel"));
    EXPECT_FALSE(words.IsKeyword("   "));
}

TEST_F(KeywordDictionaryTest, BlankLinesAndEveryLineEndStillIndexEveryLetter)
{
    // Mixes CRLF, LF and lone CR, puts blank lines between the words and leaves the last word
    // without a line end. A reader that missed one of these would join two words or drop "zone".
    writeAll(path("SQLKWORD.TXT"), "\r\nalter\n\nbegin\r\rcommit\r\n\r\nzone");
    const SQLKeywordDictionary &words = KeywordDictionary();
    QString keyword;
    for (const char *prefix : {"a", "b", "c", "z"}) {
        EXPECT_TRUE(words.Complete(prefix, keyword)) << prefix;
    }
    // Left over from the last pass of the loop, the one for "z".
    EXPECT_EQ(keyword, "ZONE");
    EXPECT_EQ(words.FirstIndex('d'), -1);
    // FirstIndex takes a capital as well: 'B' leads to the run that starts with "begin".
    EXPECT_EQ(words.Words().at(words.FirstIndex('B')), "begin");
}

// The first-letter index needs the folded byte order: a collation that skipped "_" or sorted
// accented letters among the plain ones would tear a letter's run apart.
TEST_F(KeywordDictionaryTest, SortsByTheFoldedCodeOrderNotALocaleCollation)
{
    writeKeywords({"s_b", "sa", "séance", "sz", "Sc", "t"});
    const SQLKeywordDictionary &words = KeywordDictionary();
    // The words are compared in lower case by character code: "_" (5F) comes before "a" (61), and
    // "é" (E9) after "z" (7A). That puts "s_b" first, "Sc" between "sa" and "sz", and "séance" at
    // the end of the s run.
    EXPECT_EQ(words.Words(), QStringList({"s_b", "sa", "Sc", "sz", "séance", "t"}));
    QString keyword;
    ASSERT_TRUE(words.Complete("sa", keyword));
    EXPECT_EQ(keyword, "SA");
    // The capital entry ends the run of s: what follows it is never offered.
    EXPECT_FALSE(words.Complete("sz", keyword));
    // The capital in "Sc" stops the search in its own run; the run of t starts at its own index
    // and is not affected.
    EXPECT_TRUE(words.Complete("t", keyword));
}

TEST_F(KeywordDictionaryTest, AMissingFileBeepsAndTellsOnceThenCompletesNothing)
{
    // This first call tries to read the file, so the beep and the message box come from here. The
    // second call below returns the same object and adds neither, which is why both counts are 1.
    SQLKeywordDictionary &words = KeywordDictionary();
    EXPECT_EQ(&KeywordDictionary(), &words);
    EXPECT_EQ(beeps.count(), 1);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_TRUE(dialogs->shown.at(0).text.contains(path("SQLKWORD.TXT")));
    QString keyword;
    EXPECT_FALSE(words.Complete("sel", keyword));
    EXPECT_FALSE(words.IsKeyword("select"));
}

TEST_F(KeywordDictionaryTest, ReadsTheFileATestNames)
{
    writeAll(path("other.txt"), "merge\r\n");
    SetKeywordFileName(path("other.txt"));
    EXPECT_TRUE(KeywordDictionary().IsKeyword("merge"));
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(KeywordDictionaryTest, TheShippedListHoldsBothDialectsInLowerCase)
{
    SetKeywordFileName(QStringLiteral(QBK_SOURCE_DIR "/authoring/SQLKWORD.TXT"));
    const SQLKeywordDictionary &words = KeywordDictionary();
    EXPECT_EQ(beeps.count(), 0);
    for (const QString &word : words.Words()) {
        // Matters beyond tidiness: an entry with a capital is not completed and ends the search in
        // its letter's run, so one stray capital would hide the words after it.
        EXPECT_EQ(word, word.toLower());
        EXPECT_FALSE(word.isEmpty());
    }
    for (const char *word : {"select", "pragma", "vacuum", "autoincrement", "glob", "ilike",
                             "returning", "lateral", "tablesample", "connect"}) {
        EXPECT_TRUE(words.IsKeyword(word)) << word;
    }
    QString keyword;
    ASSERT_TRUE(words.Complete("sel", keyword));
    EXPECT_EQ(keyword, "SELECT");
}

// ---- Case styles ------------------------------------------------------------------------

struct CaseStyleCase
{
    // Becomes part of the test's name through the generator at the instantiation, so it must be
    // unique in the table and hold no blanks or punctuation.
    const char *name;
    const char *style;
    const char *text;
    const char *expected;
};

// GoogleTest finds this overload through the namespace of the type and prints the case's name in
// messages instead of the bytes of the struct.
void PrintTo(const CaseStyleCase &c, std::ostream *os)
{
    *os << c.name;
}

class CaseStyleTest : public AuthoringTestFolder,
                      public ::testing::WithParamInterface<CaseStyleCase>
{
};

TEST_P(CaseStyleTest, ObjectAndKeywordCaseFollowTheirSetting)
{
    const CaseStyleCase &c = GetParam();
    // Both settings get the same style, so one row of the table checks both functions.
    setSetting("SQLObjectCase", c.style);
    setSetting("SQLKeywordCase", c.style);
    // The table holds plain char strings, so they are decoded as UTF-8 here. The upper case can be
    // longer than the text: "straße é" becomes "STRASSE É".
    EXPECT_EQ(ApplyObjectCase(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    EXPECT_EQ(ApplyKeywordCase(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
}

// A style name is matched after trimming and without regard to letter case, so "  uppercase "
// works, while "UPPER" is no style and leaves "Phone" unchanged. Capitalised starts a new word
// after an underscore as well as after a blank: "phone_number first" gives "Phone_Number First".
INSTANTIATE_TEST_SUITE_P(
    Styles, CaseStyleTest,
    ::testing::Values(CaseStyleCase {"Upper", "Uppercase", "phone_number", "PHONE_NUMBER"},
                      CaseStyleCase {"UpperBeyondAscii", "Uppercase", "straße é", "STRASSE É"},
                      CaseStyleCase {"TrimmedAndFolded", "  uppercase ", "name", "NAME"},
                      CaseStyleCase {"Lower", "Lowercase", "Phone_NUMBER", "phone_number"},
                      CaseStyleCase {"Capitalised", "Capitalised", "phone_number first",
                                     "Phone_Number First"},
                      CaseStyleCase {"NoStyleName", "UPPER", "Phone", "Phone"},
                      CaseStyleCase {"Empty", "", "Phone", "Phone"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Field lists ------------------------------------------------------------------------

class FieldListTest : public AuthoringTestFolder
{
protected:
    void SetUp() override
    {
        AuthoringTestFolder::SetUp();
        setSetting("SQLObjectCase", "Lowercase");
        // In single selection mode, selecting a second item would drop the first, and the test
        // with two selected entries needs both.
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        list.addItems({"NAME VARCHAR(20)", "ADDRESS VARCHAR(40)", "PHONE CHAR(10)"});
    }

    // The text is taken by value and handed on as the string to append to, so a test passes the
    // beginning and gets the whole result back.
    QString build(bool wholeItem, bool withBreaks, const QString &prefix = QString(),
                  const QString &suffix = QString(), QString text = QString())
    {
        BuildFieldList(&list, wholeItem, withBreaks, prefix, suffix, text);
        return text;
    }

    QListWidget list;
};

TEST_F(FieldListTest, TakesEveryEntryWhenNoneIsSelected)
{
    // Without whole items an entry is cut to its field name: "NAME VARCHAR(20)" gives "name", in
    // the case set in SetUp.
    EXPECT_EQ(build(false, false), "name,address,phone");
    // The break and the tab go before each entry, the first included, and the comma stays at the
    // end of the line above.
    EXPECT_EQ(build(false, true), "\r\n\tname,\r\n\taddress,\r\n\tphone");
    EXPECT_EQ(build(false, false, ":"), ":name,:address,:phone");
}

TEST_F(FieldListTest, TakesOnlyTheSelectedEntriesTopToBottom)
{
    list.item(2)->setSelected(true);
    EXPECT_EQ(build(false, false), "phone");
    // Selected after the phone entry but listed above it, so it comes out first. The suffix goes
    // before the comma, giving "name = ,".
    list.item(0)->setSelected(true);
    EXPECT_EQ(build(false, true, QString(), " = "), "\r\n\tname = ,\r\n\tphone = ");
}

TEST_F(FieldListTest, AppendsWholeEntriesToTheText)
{
    list.item(1)->setSelected(true);
    // The object case applies to the type as well when whole items are taken, but the "select "
    // already in the text is left alone.
    EXPECT_EQ(build(true, false, QString(), QString(), "select "), "select address varchar(40)");
}

TEST_F(FieldListTest, AnEmptyListLeavesTheTextAsItWas)
{
    list.clear();
    EXPECT_EQ(build(false, true, ":", " = ", "kept"), "kept");
}

// ---- Following the typing ---------------------------------------------------------------

// An edit control that counts every read of its whole text: a key press must read only the
// few characters before the caret, however long the script.
class RangeOnlyEdit : public TextEditControl
{
public:
    using TextEditControl::TextEditControl;

    QString text() const override
    {
        ++wholeTextReads;
        return TextEditControl::text();
    }
    // Calls the base class and not text(), so that asking for the length does not count as a read
    // of the whole text. charAt does the same.
    int textLength() const override { return int(TextEditControl::text().size()); }
    QChar charAt(int offset) const override
    {
        const QString all = TextEditControl::text();
        return offset >= 0 && offset < all.size() ? all.at(offset) : QChar();
    }
    QString textRange(int start, int length) const override
    {
        ++rangeReads;
        return TextEditControl::text().mid(start, length);
    }

    // Mutable because the reading methods that count here are const.
    mutable int wholeTextReads = 0;
    mutable int rangeReads = 0;
};

using KeywordLookupTest = AuthoringTestFolder;

TEST_F(KeywordLookupTest, AKeyPressReadsOnlyTheRunBeforeTheCaret)
{
    writeKeywords({"select"});
    SQLKeywordLookup lookup;
    QString script;
    for (int i = 0; i < 2000; ++i)
        script += QStringLiteral("insert into t values (%1);\r\n").arg(i);
    // The dot ends the identifier, so the prefix at the caret is 100 letters q and "se", far
    // longer than a usual name.
    script += QStringLiteral("x.") + QString(100, u'q') + QStringLiteral("se");
    RangeOnlyEdit edit(script);
    const int end = int(script.size());
    edit.setSelection(end, 0);

    // The lookup sees the key before the character is in the text, so it has to add the "l" itself
    // to the "se" it reads. The replaceSelection that follows stands for the edit's own insertion;
    // swapped, the lookup would see "sell".
    lookup.KeyPress(edit, u'l');
    edit.replaceSelection(QStringLiteral("l"));
    EXPECT_EQ(lookup.Candidate(), "");
    EXPECT_EQ(edit.wholeTextReads, 0);

    // A prefix longer than one piece read is still found whole.
    IdentifierPrefixBefore(edit, end + 1, script);
    // The variable now serves as the output and holds the 103 characters of the prefix, not the
    // long script.
    EXPECT_EQ(script, QString(100, u'q') + QStringLiteral("sel"));
    // The counter has run since the edit was made, so the limit covers the key press above as well
    // as this prefix.
    EXPECT_LE(edit.rangeReads, 8);

    edit.setSelection(end + 1, 0);
    // The blank ends the run of q, so the next "l" completes the prefix "sel" and finds a
    // candidate this time.
    edit.replaceSelection(QStringLiteral(" se"));
    lookup.KeyPress(edit, u'l');
    edit.replaceSelection(QStringLiteral("l"));
    EXPECT_EQ(lookup.Candidate(), "SELECT");
    EXPECT_TRUE(lookup.TakeCompletion(edit, lookup.Candidate()));
    // Reads through the base class, so that this check does not raise the counter tested on the
    // next line. The ending shows that the typed "sel" was replaced by the keyword and the "qsel"
    // before the blank was kept.
    EXPECT_TRUE(edit.TextEditControl::text().endsWith(QStringLiteral("qsel SELECT")));
    EXPECT_EQ(edit.wholeTextReads, 0);
}

} // namespace
