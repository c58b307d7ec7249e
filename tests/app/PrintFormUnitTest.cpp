#include "PrintFormUnit.h"

#include "EditControl.h"
#include "ModalDialogDriver.h"
#include "PdfText.h"
#include "ProgramPrinter.h"
#include "QzSettingsUnit.h"
#include "SQLKeywordUnit.h"
#include "ScriptTextCases.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// The moment every test prints at; formatted by the fixture's locale (English, United
// States) as "3/4/26" and "1:05:06 PM UTC".
const QDateTime printedAt(QDate(2026, 3, 4), QTime(13, 5, 6), QTimeZone::utc());
const QString printedDate = QStringLiteral("3/4/26");
const QString printedTime = QStringLiteral("1:05:06 PM UTC");

// Stands in an expanded header or footer where a page number belongs. One expanded text can serve
// all pages, so the number itself is filled in later, when a page is printed.
const QString pageMark = QString(QzLinePrinter::OwnPageNumberMark);

// The keywords of the tests' SQLKWORD.TXT.
const QByteArray keywordFile = "create\r\nfrom\r\nselect\r\ntable\r\nwhere\r\n";

// The text of a PDF as a reader sees it, one string per page. The reader is told the width
// of a character column in points, so that it puts every character in its column.
QStringList pdfPages(const QString &path, double columnPoints)
{
    // QString::number writes a decimal point whatever the default locale is, so the column width
    // does not change its form with the locale the fixture sets.
    return PdfPages(path, {QStringLiteral("-fixed"), QString::number(columnPoints)});
}

// The lines of a page that hold text, without the blanks at their ends. The left margin
// is the same on every line, so what stands left of the text keeps its place.
QStringList pageLines(const QString &page)
{
    QStringList lines;
    // -1 means that no line with text has been measured yet; 0 would be taken for a line that
    // starts at the very edge.
    int indent = -1;
    for (const QString &line : page.split(QChar(u'\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        // Counts the leading blanks as the difference in length once they are removed: "  1   a"
        // has 7 characters, 5 without them, so 2. The removal works on a copy, because the line
        // itself is still needed whole.
        const int blanks
            = int(line.size() - QString(line).remove(QRegularExpression("^ +")).size());
        // The smallest indent wins, so deeper lines keep their offset from it. With "Head" after 4
        // blanks and "1   a" after 6, the results are "Head" and "  1   a". On a page where all
        // lines are indented alike, those blanks vanish as part of the margin.
        indent = indent < 0 ? blanks : std::min(indent, blanks);
        lines << line;
    }
    // No text is lost here, since indent is at most the count of blanks of any kept line. On a
    // page without text the list is empty, so the -1 is never used as a position.
    for (QString &line : lines)
        line = line.mid(indent).trimmed().isEmpty() ? QString() : line.mid(indent);
    for (QString &line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    // Lines without text were dropped above, so a blank line in a script leaves no entry; tests
    // must not count on finding one.
    return lines;
}

// The font faces a PDF embeds, as pdffonts names them (without the subset prefix).
QStringList pdfFonts(const QString &path)
{
    QProcess pdffonts;
    pdffonts.start(QStringLiteral("pdffonts"), {path});
    // A tool that is not installed, takes longer than 30 seconds or reports an error gives an
    // empty list, so the caller's comparison fails instead of the test run hanging.
    if (!pdffonts.waitForFinished(30000) || pdffonts.exitCode() != 0)
        return {};
    QStringList faces;
    const QStringList lines = QString::fromUtf8(pdffonts.readAllStandardOutput()).split(u'\n');
    // The first two lines of the output are the column titles and a rule of dashes; the fonts
    // start at index 2.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (name.isEmpty())
            continue;
        // A subset font carries six letters and a plus sign before its name: "ABCDEF+Mono-Bold"
        // becomes "Mono-Bold". The length check makes sure that something is left after the cut.
        if (name.size() > 7 && name.at(6) == u'+')
            name = name.mid(7);
        faces << name;
    }
    return faces;
}

// The faces of the list by their styles, as "regular", "bold", "italic" and "bold italic";
// fonts name an italic face "Oblique" or "Italic".
QStringList faceStyles(const QStringList &faces)
{
    QStringList styles;
    for (const QString &face : faces) {
        const bool bold = face.contains(QLatin1String("Bold"));
        const bool italic
            = face.contains(QLatin1String("Oblique")) || face.contains(QLatin1String("Italic"));
        styles << (bold ? (italic ? "bold italic" : "bold") : (italic ? "italic" : "regular"));
    }
    // A fixed order without repeats lets tests compare with a plain list, however many fonts the
    // PDF embeds and in whatever order: "bold", "bold italic", "italic", "regular".
    styles.sort();
    styles.removeDuplicates();
    return styles;
}

// Each test prints in a folder of its own, which is also the program's folder (the keyword
// file) and the current folder (QBK.INI), to a PDF file there, at a fixed moment.
class PrintFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());

        previousDir = QDir::currentPath();
        // Has to come before startSettings, which writes QBK.INI into this folder and then has the
        // settings read.
        QDir::setCurrent(dir.path());
        qputenv("QBK_PROGRAM_DIR", dir.path().toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // SetPrintClock hands back the clock it replaces; TearDown needs it to undo the change.
        previousClock = SetPrintClock([] { return printedAt; });
        writeAll(dir.filePath(QStringLiteral("SQLKWORD.TXT")), keywordFile);
        SetKeywordFileName(dir.filePath(QStringLiteral("SQLKWORD.TXT")));

        // A reference to the program's own printer, so what is set here holds for the prints of
        // the test. Setting it before each test also undoes an output file that an earlier test
        // chose.
        QPrinter &printer = ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath());
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Last, because the rows of a page and the width of a column depend on the output format
        // and page size set just above.
        measureLayout();
    }

    void TearDown() override
    {
        // Comes first, while the test's folder is still the current and the program's folder. A
        // test that stopped before startSettings may have no settings to save.
        if (AppSettings)
            SaveSettingsAtExit();
        SetPrintClock(previousClock);
        SetKeywordFileName(QString());
        QLocale::setDefault(QLocale::c());
        qunsetenv("QBK_PROGRAM_DIR");
        // The process has to leave the folder before the fixture is destroyed, since dir then
        // deletes it.
        QDir::setCurrent(previousDir);
    }

    // Starts the settings from QBK.INI holding these lines of section Settings.
    void startSettings(const QByteArray &lines = QByteArray())
    {
        // Each entry must bring its own CR LF. A setting that is left out takes the program's
        // default; without PrintFooter, for example, the footer is "@F  Printed: @D Page @P".
        writeAll(dir.filePath(QStringLiteral("QBK.INI")), "[Settings]\r\n" + lines);
        InitSettings();
    }

    // Changes one setting between prints without a new QBK.INI. Call startSettings first, since
    // this goes straight through AppSettings.
    void set(const char *name, const QString &value)
    {
        AppSettings->Get(QLatin1String(name))->SetValue(value);
    }

    // Gives the current value in memory, which is how tests see what a print wrote back without
    // reading QBK.INI.
    QString value(const char *name) const
    {
        return AppSettings->Get(QLatin1String(name))->GetValue();
    }

    QString pdfPath() const { return dir.filePath(QStringLiteral("printed.pdf")); }

    // Prints the text (lines joined by CR LF) without the dialog and reads the PDF back.
    std::vector<QStringList> print(const QString &text, const QString &fileName = QString())
    {
        const TextEditControl memo(text);
        PrintScript(memo, fileName, false);
        return readBack();
    }

    // For tests that call PrintScript themselves, with the dialog or with an editor. It reads only
    // pdfPath(), so a print sent to another file has to be read with pdfPages. A page without text
    // gives an empty list.
    std::vector<QStringList> readBack() const
    {
        std::vector<QStringList> pages;
        for (const QString &page : pdfPages(pdfPath(), columnPoints))
            pages.push_back(pageLines(page));
        return pages;
    }

    // Measures the dialog's layout on an A4 page: the body rows of a page and the width of
    // a character column.
    void measureLayout()
    {
        TPrintForm form;
        // The layout is asked for between BeginPrint and EndPrint, while the printer is at work on
        // a real page, so it is the same layout the tests' prints get.
        form.LPTR->BeginPrint();
        linesPerPage = form.LPTR->LinesPerPage();
        // Converts printer dots to points, of which 72 make an inch: a character 100 dots wide at
        // 1200 dots per inch gives 100 * 72 / 1200 = 6 points. The 72.0 keeps the fraction,
        // without which the columns would drift along a line.
        columnPoints = form.LPTR->CharWidth() * 72.0 / ProgramPrinter().resolution();
        form.LPTR->EndPrint();
        // Removes what the measuring may have written, so that a PDF found later comes from the
        // test itself. The tests that expect no file depend on this.
        QFile::remove(pdfPath());
    }

    QTemporaryDir dir;
    QString previousDir;
    PrintClock previousClock;
    int linesPerPage = 0;
    double columnPoints = 0;
};

// Counts from 1 and puts no line break after the last line: 2 gives "line1", CR LF, "line2". A
// closing break would add an empty last line, which styled printing numbers as a line of its own.
QString numberedLines(int count, const QString &prefix = QStringLiteral("line"))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << prefix + QString::number(i);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// ---- Header and footer codes ------------------------------------------------------------

namespace {

struct HeaderCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its table.
    const char *name;
    QString text;
    QString fileName;
    QString expanded; // "<P>" for the page-number mark
};

// GoogleTest finds this by the type of its argument and uses it to show the parameter in messages;
// otherwise it would print the bytes of the struct. The other PrintTo functions here serve the
// same purpose.
void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

// A # typed in the text turns into the page mark, while one that comes in with the file name
// stays: "@F" with "/scripts/#1 #2.sql" is unchanged. A page mark inside a file name is dropped,
// so "x", mark, ".sql" gives "x.sql". The rows use printedDate, printedTime and pageMark, which
// must stay defined above them, as the globals of a file are initialised in order.
const HeaderCase headerCases[] = {
    {"LoneAtStays", "@", "", "@"},
    {"TwoAtsStayTwo", "@@", "", "@@"},
    {"UnknownCodeIsUpperCased", "@q", "", "@Q"},
    {"LowerCaseCodesWork", "@d @t @f", "a.sql", printedDate + " " + printedTime + " a.sql"},
    {"DefaultFooter", "@F  Printed: @D Page @P", "C:\\A.SQL",
     "C:\\A.SQL  Printed: " + printedDate + " Page <P>"},
    {"TypedHashIsThePageNumber", "Page #", "", "Page <P>"},
    {"AtBeforeTypedHashKeepsItThePageNumber", "@#", "", "@<P>"},
    {"HashInTheFileNameIsItself", "@F", "/scripts/#1 #2.sql", "/scripts/#1 #2.sql"},
    {"FileNameCannotFakeThePageMark", "@F", "x" + pageMark + ".sql", "x.sql"},
    {"OnlyAsciiLettersAreUpperCased", QStringLiteral("@\u00e9"), "", QStringLiteral("@\u00e9")},
};

// Needs only the locale, which decides how date and time are written. The moment is passed in
// directly, so neither the clock nor a folder or printer has to be set up.
class HeaderCodes : public ::testing::TestWithParam<HeaderCase>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_P(HeaderCodes, ExpandAsTheUserWrote)
{
    const HeaderCase &c = GetParam();
    QString expanded = ExpandHeaderMacros(c.text, c.fileName, printedAt);
    expanded.replace(pageMark, QStringLiteral("<P>"));
    EXPECT_EQ(expanded, c.expanded);
}

// The function names each test after its case; without it the cases would carry only their index.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderCodes, ::testing::ValuesIn(headerCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintFixture, TheDefaultFooterShowsFileDateAndPageAndAHashOfTheFileNamePrintsAsItself)
{
    // The first # stands directly before @F to show that a page number and a # of the file name
    // are told apart side by side: page 1 starts with "1/tmp/#7/A.SQL". PrintFooter is left out,
    // so the default footer is printed.
    startSettings("PrintHeader=#@F, page #\r\nPrintSyntax=False\r\n");
    const int perPage = linesPerPage;
    // Stops here if the measuring gave no sensible page, since the line counts below are built on
    // it.
    ASSERT_GT(perPage, 20);
    const auto pages = print(numberedLines(perPage + 2), QStringLiteral("/tmp/#7/A.SQL"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].first(), "1/tmp/#7/A.SQL, page 1");
    EXPECT_EQ(pages[0].last(), "/tmp/#7/A.SQL  Printed: " + printedDate + " Page 1");
    EXPECT_EQ(pages[1].first(), "2/tmp/#7/A.SQL, page 2");
    // Index 0 is the header. The script is two lines longer than a page, so exactly those two
    // stand between the header and footer of page 2.
    EXPECT_EQ(pages[1].mid(1, 2),
              QStringList(
                  {"line" + QString::number(perPage + 1), "line" + QString::number(perPage + 2)}));
    EXPECT_EQ(pages[1].last(), "/tmp/#7/A.SQL  Printed: " + printedDate + " Page 2");
}

TEST_F(PrintFixture, TheTimeIsTheMomentPrintingBegan)
{
    // The time comes from the clock replaced in SetUp, which makes the expected text exact.
    startSettings("PrintHeader=@T\r\nPrintFooter=\r\n");
    const auto pages = print(QStringLiteral("x"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], QStringList({printedTime, "x"}));
}

// ---- Line numbers and page breaks -------------------------------------------------------

namespace {

struct LinesCase
{
    const char *name;
    bool syntax;
    bool lineNumbers;
    QString text;
    QStringList body; // the lines between header and footer of the only page
};

void PrintTo(const LinesCase &c, std::ostream *os)
{
    *os << c.name;
}

const LinesCase linesCases[] = {
    {"PlainWithoutNumbersStartsAtTheMargin", false, false, "a b\r\n  c", {"a b", "  c"}},
    {"PlainWithNumbers", false, true, "a b\r\n  c", {"1   a b", "2     c"}},
    {"PlainEmptyScriptHasNoNumber", false, true, "", {}},
    {"PlainLeavesOutTheEmptyLastLine", false, true, "a\r\n", {"1   a"}},
    {"StyledEmptyScriptNumbersItsOneLine", true, true, "", {"1"}},
    {"StyledNumbersTheEmptyLastLine", true, true, "a\r\n", {"1   a", "2"}},
    {"StyledWithoutNumbers", true, false, "a\r\n\r\nb", {"a", "", "b"}},
    {"CommentOverThreeLinesIsNumberedPerLine",
     true,
     true,
     "/* one\r\ntwo\r\nthree */ x",
     {"1   /* one", "2   two", "3   three */ x"}},
    {"CommentOpenAtTheEndRunsToTheEnd",
     true,
     true,
     "x /* open\r\nstill",
     {"1   x /* open", "2   still"}},
    {"StringOverTwoLinesIsNumberedPerLine",
     true,
     true,
     "x = 'a\r\nb' y",
     {"1   x = 'a", "2   b' y"}},
    {"TabsPrintAsTabSizeBlanks", true, false, "a\tb", {"a        b"}},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one PrintFixture already has.
class PrintedLinesFixture : public PrintFixture, public ::testing::WithParamInterface<LinesCase>
{
};

} // namespace

TEST_P(PrintedLinesFixture, BodyHoldsTheLines)
{
    const LinesCase &c = GetParam();
    // Both texts start at the margin, so pageLines measures its indent from them and the blanks
    // before line numbers or indented script lines survive.
    startSettings("PrintHeader=Head\r\nPrintFooter=Foot\r\n");
    set("PrintSyntax", c.syntax ? "True" : "False");
    set("PrintLineNumbers", c.lineNumbers ? "True" : "False");
    const auto pages = print(c.text);
    ASSERT_EQ(pages.size(), 1u);
    QStringList expected = QStringList {"Head"} + c.body + QStringList {"Foot"};
    // A line number stands right-aligned in three places.
    for (QString &line : expected) {
        // The emptiness check has to come first, as at(0) needs a character. "1   a" becomes "  1
        // a", while "Head" and "Foot" start with a letter and stay as they are.
        if (c.lineNumbers && !line.isEmpty() && line.at(0).isDigit())
            line.prepend(QStringLiteral("  "));
    }
    // Blank lines do not reach the reader's text.
    expected.removeAll(QString());
    EXPECT_EQ(pages[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintedLinesFixture, ::testing::ValuesIn(linesCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintFixture, FromLineOneThousandTheNumberTakesFourPlaces)
{
    startSettings("PrintHeader=\r\nPrintFooter=\r\nPrintLineNumbers=True\r\nPrintSyntax=False\r\n");
    const auto pages = print(numberedLines(1000, QStringLiteral("x")));
    ASSERT_FALSE(pages.empty());
    const QStringList &last = pages.back();
    // Guards the index size() - 2 and makes sure that both lines to be compared stand on the same
    // page.
    ASSERT_GE(last.size(), 2);
    // Three blanks follow the number, so x stands at position 6 in "999   x999" and at position 7
    // in "1000   x1000".
    EXPECT_EQ(last[last.size() - 2].trimmed(), "999   x999");
    EXPECT_EQ(last.last().trimmed(), "1000   x1000");
    // The text of line 1000 moves right by one against that of line 999.
    EXPECT_EQ(last.last().indexOf(u'x') - last[last.size() - 2].indexOf(u'x'), 1);
}

TEST_F(PrintFixture, PagesBreakAfterTheirLastBodyRowInBothWaysOfPrinting)
{
    startSettings("PrintFooter=Page @P of script\r\nPrintLineNumbers=True\r\n");
    const int perPage = linesPerPage;
    for (const bool syntax : {false, true}) {
        SCOPED_TRACE(syntax ? "styled" : "plain");
        set("PrintSyntax", syntax ? "True" : "False");
        const auto pages = print(numberedLines(2 * perPage + 1));
        ASSERT_EQ(pages.size(), 3u);
        for (int page = 0; page < 3; ++page) {
            const QStringList &lines = pages[std::size_t(page)];
            const int bodyLines = page < 2 ? perPage : 1;
            // The one row beside the body is the footer; the header is left at its default and
            // adds no text. An ASSERT, because first() and last() below need a line.
            ASSERT_EQ(lines.size(), bodyLines + 1);
            const int first = page * perPage + 1;
            // One arg call fills both places of %1, the line number and the number in the text.
            // The trimming takes off the blanks that align short numbers.
            EXPECT_EQ(lines.first().trimmed(), QStringLiteral("%1   line%1").arg(first));
            EXPECT_EQ(lines.last(), QStringLiteral("Page %1 of script").arg(page + 1));
        }
    }
}

// ---- Styles and letter case -------------------------------------------------------------

namespace {

struct StyleCodeCase
{
    const char *letters;
    int code;
    const char *written;
    FontStyles styles;
};

const StyleCodeCase styleCodeCases[] = {
    {"", 0, "", {}},
    {"B", 100, "B", FontStyle::Bold},
    {"IB", 120, "BI", FontStyle::Bold | FontStyle::Italic},
    {"UUx", 3, "U", FontStyle::Underline},
    {"b", 0, "", {}},
    {"UIB", 123, "BIU", FontStyle::Bold | FontStyle::Italic | FontStyle::Underline},
    {" I U ", 23, "IU", FontStyle::Italic | FontStyle::Underline},
    {"BU", 103, "BU", FontStyle::Bold | FontStyle::Underline},
};

} // namespace

TEST(StyleCodes, LettersCodesAndFontStylesConvert)
{
    for (const StyleCodeCase &c : styleCodeCases) {
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(StyleLettersToCode(QLatin1String(c.letters)), c.code);
        EXPECT_EQ(StyleCodeToLetters(c.code), QLatin1String(c.written));
        EXPECT_EQ(StyleCodeToFontStyles(c.code), c.styles);
    }
}

namespace {

// One drawing of a recorded print: its text and style, for the pieces of a styled line.
struct Piece
{
    QString text;
    FontStyles style;
    // EXPECT_EQ on two vectors of pieces compares them element by element and needs this operator.
    bool operator==(const Piece &) const = default;
};

void PrintTo(const Piece &piece, std::ostream *os)
{
    *os << '"' << piece.text.toStdString() << "\"/" << piece.style.toInt();
}

const FontStyles bold = FontStyle::Bold;
const FontStyles italic = FontStyle::Italic;
const FontStyles underline = FontStyle::Underline;
const FontStyles none;

struct StyledCase
{
    const char *name;
    QString text;
    // In the order of drawing. Line breaks are not drawn, so the pieces of several lines follow
    // one another directly.
    std::vector<Piece> pieces;
};

void PrintTo(const StyledCase &c, std::ostream *os)
{
    *os << c.name;
}

// With keywords bold, names underlined, comments italic, strings bold and italic and
// numbers underlined and italic; keywords upper case, names lower case.
const FontStyles stringStyle = FontStyle::Bold | FontStyle::Italic;
const FontStyles numberStyle = FontStyle::Italic | FontStyle::Underline;

// Neighbouring plain characters form one piece, such as " = " or " $". A doubled quote closes one
// string and opens the next, so 'it''s' gives two pieces. "or" and "as" are names here because the
// tests' keyword file lacks them. In "7.e" the point has no digit after it, so number, point and
// name are separate. "$1" and "a$b" open no dollar quote, and a letter beyond ASCII splits a name
// in two.
const StyledCase styledCases[] = {
    {"KeywordsAndNamesTakeTheirCase",
     "select Name from T;",
     {{"SELECT", bold},
      {" ", none},
      {"name", underline},
      {" ", none},
      {"FROM", bold},
      {" ", none},
      {"t", underline},
      {";", none}}},
    {"StringLiteralsStayAsTheyAre",
     "where x = 'Select From T' or y='it''s'",
     {{"WHERE", bold},
      {" ", none},
      {"x", underline},
      {" = ", none},
      {"'Select From T'", stringStyle},
      {" ", none},
      {"or", underline},
      {" ", none},
      {"y", underline},
      {"=", none},
      {"'it'", stringStyle},
      {"'s'", stringStyle}}},
    {"CommentsStayAsTheyAre", "/* Select */From", {{"/* Select */", italic}, {"FROM", bold}}},
    {"SlashStarSlashOpensAComment",
     "/*/ Select */x",
     {{"/*/ Select */", italic}, {"x", underline}}},
    {"NumbersStayAsTheyAre",
     "x1 12.5E3, 7.e 0x1F",
     {{"x1", underline},
      {" ", none},
      {"12.5E3", numberStyle},
      {", ", none},
      {"7", numberStyle},
      {".", none},
      {"e", underline},
      {" ", none},
      {"0x1F", numberStyle}}},
    {"CharactersBeyondAsciiEndARunAndPrintPlain",
     QStringLiteral("Na\u00efve"),
     {{"na", underline}, {QStringLiteral("\u00ef"), none}, {"ve", underline}}},
    {"LineCommentsRunToTheEndOfTheLine",
     "x -- it's from T\r\nfrom",
     {{"x", underline}, {" ", none}, {"-- it's from T", italic}, {"FROM", bold}}},
    {"QuotedNamesKeepTheirCaseInTheNameStyle",
     "from \"My Table\".\"From\"",
     {{"FROM", bold},
      {" ", none},
      {"\"My Table\"", underline},
      {".", none},
      {"\"From\"", underline}}},
    {"DollarQuotedBodiesStayAsTheyAre",
     "as $body$ Select 'x' $body$ $$From$$ $1 a$b",
     {{"as", underline},
      {" ", none},
      {"$body$ Select 'x' $body$", stringStyle},
      {" ", none},
      {"$$From$$", stringStyle},
      {" $", none},
      {"1", numberStyle},
      {" ", none},
      {"a", underline},
      {"$", none},
      {"b", underline}}},
    {"ASlashWithoutAStarIsPlain",
     "a/b*c",
     {{"a", underline}, {"/", none}, {"b", underline}, {"*", none}, {"c", underline}}},
};

// Prints a text styled, with the styles and cases above, onto a recording device.
class StyledPrintFixture : public PrintFixture
{
protected:
    std::vector<Piece> printStyled(const QString &text)
    {
        startSettings("SQLKeywordCase=Uppercase\r\nSQLObjectCase=Lowercase\r\n");
        KeywordPrintStyle = bold;
        NamePrintStyle = underline;
        CommentPrintStyle = italic;
        StringPrintStyle = stringStyle;
        NumberPrintStyle = numberStyle;

        auto recording
            = std::make_unique<RecordingLinePrinterDevice>(QSize(1000, 1000), QSize(10, 20));
        RecordingLinePrinterDevice &device = *recording;
        QzLinePrinter printer(std::move(recording));
        printer.Footer.clear();
        PrintStyledScript(TextEditControl(text), false, printer);

        std::vector<Piece> pieces;
        for (const auto &drawing : device.drawings)
            pieces.push_back({drawing.text, drawing.style});
        return pieces;
    }
};

class StyledPrinting : public StyledPrintFixture, public ::testing::WithParamInterface<StyledCase>
{
};

} // namespace

TEST_P(StyledPrinting, PiecesTakeTheirStyleAndCase)
{
    const StyledCase &c = GetParam();
    EXPECT_EQ(printStyled(c.text), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, StyledPrinting, ::testing::ValuesIn(styledCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

class ScriptTextPrinting : public StyledPrintFixture,
                           public ::testing::WithParamInterface<ScriptTextCase>
{
};

} // namespace

// Quoted text and comments print in their styles exactly where the script runner reads them,
// and nothing else does.
TEST_P(ScriptTextPrinting, QuotedTextAndCommentsPrintInTheirStyles)
{
    const ScriptTextCase &c = GetParam();
    const std::vector<Piece> pieces = printStyled(c.text);

    // The pieces drawn, one after another, hold the text without its line breaks.
    QString kinds;
    for (int i = 0; i < c.text.size(); ++i) {
        if (c.text.at(i) != u'\r' && c.text.at(i) != u'\n')
            kinds += QChar(char16_t(std::tolower(c.kinds[i])));
    }
    qsizetype at = 0;
    for (const Piece &piece : pieces) {
        for (qsizetype i = 0; i < piece.text.size(); ++i, ++at) {
            ASSERT_LT(at, kinds.size());
            const char16_t kind = kinds.at(at).unicode();
            const FontStyles style = piece.style;
            if (kind == u's' || kind == u'd')
                EXPECT_EQ(style, stringStyle) << piece.text.toStdString();
            else if (kind == u'n')
                EXPECT_EQ(style, NamePrintStyle) << piece.text.toStdString();
            else if (kind == u'l' || kind == u'b')
                EXPECT_EQ(style, italic) << piece.text.toStdString();
            else
                EXPECT_TRUE(style != stringStyle && style != italic) << piece.text.toStdString();
        }
    }
    EXPECT_EQ(at, kinds.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptTextPrinting, ::testing::ValuesIn(scriptTextCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintFixture, LetterCasesReadBackFromThePdf)
{
    struct CaseStyle
    {
        const char *keywordCase;
        const char *objectCase;
        const char *printed;
    };
    // The names of the cases are read without regard to their own letter case or to blanks around
    // them. "none" and "UPPER" are not among the cases that change anything, so the last row
    // prints the script as typed. The comment keeps its letters in all rows, even where it
    // contains words of the script.
    const CaseStyle styles[] = {
        {"Uppercase", "Lowercase", "SELECT name FROM t; -- 'select Name'"},
        {"lowercase", "UPPERCASE", "select NAME from T; -- 'select Name'"},
        {"Capitalised", " capitalised ", "Select Name From T; -- 'select Name'"},
        {"none", "UPPER", "select Name from T; -- 'select Name'"},
    };
    startSettings("PrintHeader=\r\nPrintFooter=\r\n");
    for (const CaseStyle &style : styles) {
        SCOPED_TRACE(style.keywordCase);
        set("SQLKeywordCase", QLatin1String(style.keywordCase));
        set("SQLObjectCase", QLatin1String(style.objectCase));
        const auto pages = print(QStringLiteral("select Name from T; -- 'select Name'"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0], QStringList({QLatin1String(style.printed)}));
    }
}

TEST_F(PrintFixture, StyleSettingsAreReadAsLettersAndWrittenBackInOrder)
{
    // "IB" comes back as "BI", "b" as nothing and "xU" as "U", because a print turns the letters
    // into styles and writes the styles back.
    startSettings("SPKeywords=IB\r\nSPNames=b\r\nSPComments=xU\r\n");
    // The print itself is what reads and rewrites the style settings; its pages do not matter
    // here.
    print(QStringLiteral("select x"));
    EXPECT_EQ(KeywordPrintStyle, bold | italic);
    EXPECT_EQ(NamePrintStyle, none);
    EXPECT_EQ(CommentPrintStyle, underline);
    EXPECT_EQ(value("SPKeywords"), "BI");
    EXPECT_EQ(value("SPNames"), "");
    EXPECT_EQ(value("SPComments"), "U");
    // Not in the lines given above, so this is the default, written out by the print along with
    // the others.
    EXPECT_EQ(value("SPHeader/Footer"), "BI");
}

TEST_F(PrintFixture, ThePdfHoldsTheFacesTheStylesAskFor)
{
    // Keywords bold, comments italic, header and footer bold italic: all four faces.
    startSettings("PrintHeader=Head\r\n");
    // The name x has no style by default and brings in the regular face; the header brings in bold
    // italic.
    print(QStringLiteral("select x /* note */"));
    EXPECT_EQ(faceStyles(pdfFonts(pdfPath())),
              QStringList({"bold", "bold italic", "italic", "regular"}));

    // Every style off: the regular face alone.
    for (const char *name :
         {"SPKeywords", "SPNames", "SPComments", "SPHeader/Footer", "SPNumbers", "SPStrings"})
        set(name, QString());
    // The script holds a keyword, a name, a comment, a string and a number, so a style left on by
    // mistake would show up as another face.
    print(QStringLiteral("select x /* note */ 'a' 1"));
    EXPECT_EQ(faceStyles(pdfFonts(pdfPath())), QStringList({"regular"}));

    // Strings underlined and numbers italic: underlining is drawn, not a face of its own.
    set("SPStrings", QStringLiteral("U"));
    set("SPNumbers", QStringLiteral("I"));
    print(QStringLiteral("x 'a' 1"));
    // The number 1 gives the italic face. The header, x and the underlined string share the
    // regular one.
    EXPECT_EQ(faceStyles(pdfFonts(pdfPath())), QStringList({"italic", "regular"}));
}

// ---- Settings written by a print --------------------------------------------------------

namespace {

// Gives a value to each setting that a print may write, so no default is involved and a Modified
// flag can only come from the print or the dialog.
const QByteArray everyPrintSetting = "PrintHeader=H\r\nPrintFooter=F\r\nPrintSyntax=True\r\n"
                                     "PrintLineNumbers=False\r\nSPKeywords=B\r\nSPNames=\r\n"
                                     "SPComments=I\r\nSPHeader/Footer=BI\r\nSPNumbers=\r\n"
                                     "SPStrings=\r\n";

// Kept apart from the style settings because the two groups are written on different occasions: OK
// writes both, a print without the dialog only the styles, and Cancel neither.
const char *const dialogSettings[]
    = {"PrintHeader", "PrintFooter", "PrintSyntax", "PrintLineNumbers"};
const char *const styleSettings[]
    = {"SPKeywords", "SPNames", "SPComments", "SPHeader/Footer", "SPNumbers", "SPStrings"};

// Drives the print dialog the way a user would once PrintScript has it on the screen; a
// dialog the step leaves open is cancelled by a watchdog and fails the test. The form
// outlives its showing, so the dialog is up only while it is visible.
class PrintDialogDriver : public ModalDialogDriver<TPrintForm>
{
public:
    explicit PrintDialogDriver(Step step)
        : ModalDialogDriver(
            [] { return PrintForm && PrintForm->isVisible() ? PrintForm : nullptr; },
            std::move(step), QStringLiteral("the print dialog"))
    { }
};

void typeInto(QLineEdit *edit, const QString &text)
{
    // With everything selected, the first key replaces the old text. An empty text sends no key
    // and so leaves the old one standing.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void clickItem(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    // Leaves only this helper when it fails; the calling step goes on and can still close the
    // dialog.
    ASSERT_EQ(items.size(), 1);
    // The rectangle is in coordinates of the viewport, not of the list widget, so the click has to
    // be sent to the viewport.
    const QRect rect = list->visualItemRect(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

TEST_F(PrintFixture, TheDialogShowsTheSettingsAndItsStyleList)
{
    startSettings("PrintHeader=My @F\r\nPrintLineNumbers=True\r\nPrintSyntax=False\r\n");
    // The step is armed before PrintScript is called and runs inside it, while the dialog is open.
    // Its checks are EXPECTs, so a failed one still lets the step reach the click on Cancel; an
    // ASSERT would return early and leave the dialog to the watchdog.
    PrintDialogDriver driver([](TPrintForm &form) {
        EXPECT_EQ(form.windowTitle(), "Print Script");
        EXPECT_EQ(form.HeaderEdit->text(), "My @F");
        EXPECT_EQ(form.FooterEdit->text(), "@F  Printed: @D Page @P");
        EXPECT_TRUE(form.LineNumCheck->isChecked());
        EXPECT_FALSE(form.SyntaxCheck->isChecked());
        QStringList items;
        for (int i = 0; i < form.SPSettings->count(); ++i)
            items << form.SPSettings->item(i)->text();
        EXPECT_EQ(
            items,
            QStringList({"Comments", "Header/Footer", "Keywords", "Names", "Numbers", "Strings"}));
        // The first item, the comments, shows italic.
        EXPECT_EQ(form.SPSettings->currentRow(), 0);
        EXPECT_FALSE(form.BoldCB->isChecked());
        EXPECT_TRUE(form.ItalicCB->isChecked());
        EXPECT_FALSE(form.UnderlineCB->isChecked());
        // Nothing is greyed out: the styles can be edited with syntax printing off.
        EXPECT_TRUE(form.SPSBox->isEnabled());
        EXPECT_TRUE(form.PrintButton->isDefault());
        EXPECT_EQ(form.LPTR->TopMargin(), 4);
        EXPECT_EQ(form.LPTR->BottomMargin(), 3);
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    PrintScript(TextEditControl(QStringLiteral("x")), QString(), true);
    // Without this, the test would pass with none of the step's checks run if the dialog never
    // appeared.
    EXPECT_TRUE(driver.dialogShown());
}

TEST_F(PrintFixture, CancelPrintsNothingAndWritesNoSetting)
{
    startSettings(everyPrintSetting);
    PrintDialogDriver driver([](TPrintForm &form) {
        // Changes a text, a switch and a style, so that each kind of setting would be noticed if
        // Cancel let it through.
        typeInto(form.HeaderEdit, QStringLiteral("changed"));
        QTest::mouseClick(form.LineNumCheck, Qt::LeftButton);
        clickItem(form.SPSettings, QStringLiteral("Keywords"));
        QTest::mouseClick(form.UnderlineCB, Qt::LeftButton);
        // Escape rejects a dialog just as its Cancel button does, so this covers the way out by
        // keyboard.
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    PrintScript(TextEditControl(QStringLiteral("x")), QString(), true);
    EXPECT_TRUE(driver.dialogShown());
    // Means something only because measureLayout removed its own PDF in SetUp.
    EXPECT_FALSE(QFile::exists(pdfPath()));
    for (const char *name : dialogSettings)
        EXPECT_FALSE(AppSettings->Get(QLatin1String(name))->Modified) << name;
    for (const char *name : styleSettings)
        EXPECT_FALSE(AppSettings->Get(QLatin1String(name))->Modified) << name;
}

TEST_F(PrintFixture, OkPrintsThenStoresTheDialogsTextsSwitchesAndStyles)
{
    startSettings(everyPrintSetting);
    PrintDialogDriver driver([](TPrintForm &form) {
        typeInto(form.HeaderEdit, QStringLiteral("Head @F #"));
        QTest::mouseClick(form.LineNumCheck, Qt::LeftButton);
        // The boxes of an item are taken over when another item is chosen...
        clickItem(form.SPSettings, QStringLiteral("Keywords"));
        // Keywords start as "B", so underlining makes them "BU". Names start without a style, and
        // the italic box below makes them "I".
        QTest::mouseClick(form.UnderlineCB, Qt::LeftButton);
        clickItem(form.SPSettings, QStringLiteral("Names"));
        QTest::mouseClick(form.ItalicCB, Qt::LeftButton);
        // ...and when OK is pressed.
        QTest::mouseClick(form.PrintButton, Qt::LeftButton);
    });
    PrintScript(TextEditControl(QStringLiteral("select x")), QStringLiteral("a#.sql"), true);
    EXPECT_TRUE(driver.dialogShown());

    // The text is stored as typed, with its codes, and not as expanded for this print.
    EXPECT_EQ(value("PrintHeader"), "Head @F #");
    EXPECT_EQ(value("PrintFooter"), "F");
    EXPECT_EQ(value("PrintSyntax"), "True");
    EXPECT_EQ(value("PrintLineNumbers"), "True");
    EXPECT_EQ(value("SPKeywords"), "BU");
    EXPECT_EQ(value("SPNames"), "I");
    // The footer and the syntax switch were not touched, yet they count as modified too: OK writes
    // all settings of the dialog, changed or not.
    for (const char *name : dialogSettings)
        EXPECT_TRUE(AppSettings->Get(QLatin1String(name))->Modified) << name;
    for (const char *name : styleSettings)
        EXPECT_TRUE(AppSettings->Get(QLatin1String(name))->Modified) << name;

    const auto pages = readBack();
    ASSERT_EQ(pages.size(), 1u);
    // The print already uses what was entered in the dialog. The # of "a#.sql" stays while the
    // typed one becomes page number 1, and the header at the margin keeps the two blanks before
    // the line number visible.
    EXPECT_EQ(pages[0], QStringList({"Head a#.sql 1", "  1   SELECT x", "F"}));
}

TEST_F(PrintFixture, PrintingWithoutTheDialogWritesOnlyTheStyleSettings)
{
    startSettings(everyPrintSetting);
    print(QStringLiteral("x"));
    for (const char *name : dialogSettings)
        EXPECT_FALSE(AppSettings->Get(QLatin1String(name))->Modified) << name;
    // The values are the same as in QBK.INI, so the flag shows that they were written, not that
    // they changed.
    for (const char *name : styleSettings)
        EXPECT_TRUE(AppSettings->Get(QLatin1String(name))->Modified) << name;
    // The form is released after a print without the dialog as well, so the next print starts with
    // a new one.
    EXPECT_EQ(PrintForm, nullptr);
}

TEST_F(PrintFixture, ANonNumericTabSizePrintsTabsAsNothing)
{
    // Such a value does not bring back the default of eight blanks; the tab simply takes no room
    // and the print goes on.
    startSettings("PrintHeader=\r\nPrintFooter=\r\nTabSize=wide\r\n");
    const auto pages = print(QStringLiteral("a\tb"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], QStringList({"ab"}));
}

// ---- The printer -------------------------------------------------------------------------

TEST_F(PrintFixture, PrinterSetupChoosesWhereTheNextPrintGoes)
{
    startSettings("PrintHeader=\r\nPrintFooter=\r\n");
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    // Puts scripted dialogs in place of the printer dialogs while it is in scope. The answers are
    // used up in order: the first call of RunPrinterSetup is cancelled and the second chooses the
    // file.
    ScopedScriptedPrinterDialogs dialogs;
    dialogs->answers.push_back(ScriptedPrinterDialogs::cancel());
    dialogs->answers.push_back(ScriptedPrinterDialogs::choosePdfFile(chosen));

    EXPECT_FALSE(RunPrinterSetup());
    // A cancelled setup must leave the printer as it was.
    EXPECT_EQ(ProgramPrinter().outputFileName(), pdfPath());
    EXPECT_TRUE(RunPrinterSetup());
    EXPECT_EQ(dialogs->shown, 2);

    // The pages returned by print are ignored, because it reads pdfPath() while this output goes
    // to the chosen file. That file is read directly below.
    print(QStringLiteral("to the chosen file"));
    EXPECT_FALSE(QFile::exists(pdfPath()));
    const QStringList pages = pdfPages(chosen, columnPoints);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pageLines(pages[0]), QStringList({"to the chosen file"}));
}

// Qt's print dialog, as Printer Setup shows it: a dialog that sets up, not one that prints.
TEST_F(PrintFixture, PrinterSetupLooksLikeASetUpDialog)
{
    ModalDialogDriver<QPrintDialog> driver([](QPrintDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Printer Setup");
        QStringList buttons;
        for (const QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->isVisible())
                buttons << button->text().remove(u'&');
        }
        EXPECT_TRUE(buttons.contains("OK")) << buttons.join(", ").toStdString();
        EXPECT_FALSE(buttons.contains("Print")) << buttons.join(", ").toStdString();
        const auto *note = dialog.findChild<QLabel *>("PrinterSetupNote");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains("kept for printing")) << note->text().toStdString();
        dialog.reject();
    });
    EXPECT_FALSE(RunPrinterSetup());
    EXPECT_TRUE(driver.dialogShown());
    EXPECT_EQ(ProgramPrinter().outputFileName(), pdfPath());
}

TEST_F(PrintFixture, APrinterThatCannotStartFailsThePrintAndFreesTheDialog)
{
    startSettings(everyPrintSetting);
    // The folder does not exist, so the printer cannot open its output file.
    ProgramPrinter().setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
    // The exception has to pass through PrintScript to the caller. Reading back is never reached.
    EXPECT_THROW(print(QStringLiteral("x")), QzLinePrinterror);
    // The form must be freed on the way out through an exception too, not only after a finished
    // print.
    EXPECT_EQ(PrintForm, nullptr);
}

TEST_F(PrintFixture, AnEditorsTextPrintsWithItsLineBreaks)
{
    startSettings("PrintHeader=\r\nPrintFooter=\r\nPrintLineNumbers=True\r\n");
    QPlainTextEdit edit;
    // The editor separates its lines by LF alone, unlike the CR LF texts of the other tests, and
    // must still give two numbered lines.
    edit.setPlainText(QStringLiteral("select x\nfrom t"));
    PrintScript(&edit, QString(), false);
    const auto pages = readBack();
    ASSERT_EQ(pages.size(), 1u);
    // Without header or footer, both rows have the same two blanks before their number, and
    // pageLines takes them off as margin.
    EXPECT_EQ(pages[0], QStringList({"1   SELECT x", "2   FROM t"}));
}
