#include "QzLinePrinterUnit.h"

#include "PdfText.h"
#include "TestFiles.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// A page of 10 rows of 30 characters, each character a cell of 10 by 20 pixels. With the
// default margins (top 4, bottom 3) a page has 3 body rows: the header stands on row 2,
// the body on rows 4 to 6 and the footer on row 9.
const QSize cellSize(10, 20);
const QSize pageSize(300, 200);

// Pairs a line printer with a view of the recording device it owns, so that a test can print
// through one and inspect the other.
struct Printer
{
    Printer()
    {
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr null.
        auto recording = std::make_unique<RecordingLinePrinterDevice>(pageSize, cellSize);
        device = recording.get();
        printer = std::make_unique<QzLinePrinter>(std::move(recording));
    }

    // Not owned: it stays valid as long as the line printer keeps this device, so a test must not
    // replace the device and then read through it.
    RecordingLinePrinterDevice *device;
    std::unique_ptr<QzLinePrinter> printer;
};

// Hands everything to a recording device that outlives the line printer.
class ForwardingDevice : public LinePrinterDevice
{
public:
    explicit ForwardingDevice(LinePrinterDevice &target)
        : m_target(target)
    { }

    void beginDocument() override { m_target.beginDocument(); }
    void endDocument() override { m_target.endDocument(); }
    void newPage() override { m_target.newPage(); }
    void setFont(const QString &family, int pointSize) override
    {
        m_target.setFont(family, pointSize);
    }
    QSize textExtent(const QString &text) override { return m_target.textExtent(text); }
    QSize pageSize() override { return m_target.pageSize(); }
    void drawText(QPoint topLeft, const QString &text, FontStyles style) override
    {
        m_target.drawText(topLeft, text, style);
    }

private:
    // Held by reference, so when the line printer destroys this adapter the recording stays
    // readable.
    LinePrinterDevice &m_target;
};

// The rows of one page that hold text, as "row|text" with the text placed at its columns.
QStringList pageRows(const RecordingLinePrinterDevice &device, int page)
{
    // The map is ordered by row number, so rows come out from top to bottom whatever order they
    // were drawn in.
    std::map<int, QString> rows;
    for (const auto &drawing : device.drawings) {
        if (drawing.page != page)
            continue;
        // Pixels become cells by integer division: a text drawn at (40, 80) belongs to row 80 / 20
        // = 4 and column 40 / 10 = 4. The first drawing on a row creates its empty entry.
        QString &row = rows[drawing.topLeft.y() / cellSize.height()];
        const int column = drawing.topLeft.x() / cellSize.width();
        // Padding with blanks makes every index of the loop below exist. "SELECT" at column 4
        // grows the row to 10 characters, and " *" at column 10 then grows it to 12.
        if (row.size() < column + drawing.text.size())
            row = row.leftJustified(column + drawing.text.size());
        for (int i = 0; i < drawing.text.size(); ++i) {
            // Text drawn over text would be unreadable on paper: show it as such.
            QChar &cell = row[column + i];
            // A blank cell takes the new character and an occupied one becomes '@', even if the
            // new character is a blank.
            cell = cell == QLatin1Char(' ') ? drawing.text[i] : QChar(u'@');
        }
    }
    QStringList result;
    // The text is filled in last, so a percent sign followed by a digit inside it is not taken for
    // a place marker.
    for (const auto &[row, text] : rows)
        result << QStringLiteral("%1|%2").arg(row).arg(text);
    return result;
}

std::vector<QStringList> allPages(const RecordingLinePrinterDevice &device)
{
    // Pages count from 1. A page without drawings still adds an empty list, so the number of pages
    // is compared too.
    std::vector<QStringList> pages;
    for (int page = 1; page <= device.pages; ++page)
        pages.push_back(pageRows(device, page));
    return pages;
}

// Ends the last line as well, so three lines fill the three default body rows and already open the
// next page.
void printLines(QzLinePrinter &printer, const QStringList &lines)
{
    for (const QString &line : lines) {
        printer.Write(line);
        printer.NewLine();
    }
}

// Gives the message of the QzLinePrinterror the action raised, or a null string if it raised
// nothing, which then differs from the message a test expects. Other exceptions pass through.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const QzLinePrinterror &error) {
        return error.message();
    }
    return QString();
}

// One printed document: setUp runs before BeginPrint, print runs between BeginPrint and EndPrint,
// and pages holds what pageRows must give for each page in turn.
struct LayoutCase
{
    // Also becomes part of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    std::function<void(QzLinePrinter &)> setUp;
    std::function<void(QzLinePrinter &)> print;
    std::vector<QStringList> pages;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

const auto noSetUp = [](QzLinePrinter &) {
};

// In the expected rows the number is the row on the page, and the four blanks after the bar are
// the default left margin. A row without text is left out of the list, so gaps in the numbers are
// blank rows.
const LayoutCase layoutCases[] = {
    {"FooterAndHeaderNumberTheirOwnPage",
     [](QzLinePrinter &p) { p.Header = QStringLiteral("H#-#"); },
     [](QzLinePrinter &p) {
         printLines(p, {"one", "two", "three", "four"});
     },
     {{"2|    H1-1", "4|    one", "5|    two", "6|    three", "9|    Page 1"},
      {"2|    H2-2", "4|    four", "9|    Page 2"}}},
    {"AMarkOfItsOwnNumbersThePagesAndHashPrintsAsItself",
     [](QzLinePrinter &p) {
         // With another mark chosen, the '#' in the file name below is ordinary text. Under the
         // default mark it would be replaced by the page number.
         p.PageNumberMark = QzLinePrinter::OwnPageNumberMark;
         p.Header = QStringLiteral("C:\\#1.SQL ") + QzLinePrinter::OwnPageNumberMark;
         p.Footer = QStringLiteral("Page ") + QzLinePrinter::OwnPageNumberMark;
     },
     [](QzLinePrinter &p) {
         printLines(p, {"one", "two", "three", "four"});
     },
     {{"2|    C:\\#1.SQL 1", "4|    one", "5|    two", "6|    three", "9|    Page 1"},
      {"2|    C:\\#1.SQL 2", "4|    four", "9|    Page 2"}}},
    {"EndingTheLastBodyRowBreaksThePageAtOnce",
     noSetUp,
     [](QzLinePrinter &p) {
         // The third NewLine ends row 6, the last body row, so page 2 is opened although nothing
         // follows. EndPrint then gives that empty page its footer.
         printLines(p, {"one", "two", "three"});
     },
     {{"4|    one", "5|    two", "6|    three", "9|    Page 1"}, {"9|    Page 2"}}},
    {"WritesFollowEachOtherOnTheLine",
     noSetUp,
     [](QzLinePrinter &p) {
         p.Write(QStringLiteral("SELECT"), FontStyle::Bold);
         // An empty text must not move the column: " *" still starts at column 10, right after the
         // six letters that began at column 4.
         p.Write(QString());
         p.Write(QStringLiteral(" *"));
         p.NewLine();
         // The line is left open on purpose, as EndPrint must finish a page whose last line had no
         // NewLine.
         p.Write(QStringLiteral("FROM t"));
     },
     {{"4|    SELECT *", "5|    FROM t", "9|    Page 1"}}},
    {"TabIsTabSizeBlanks",
     noSetUp,
     [](QzLinePrinter &p) { p.Write(QStringLiteral("A\tB")); },
     {{"4|    A   B", "9|    Page 1"}}},
    {"TabIsAtMostSixteenBlanks",
     [](QzLinePrinter &p) { p.TabSize = 20; },
     [](QzLinePrinter &p) { p.Write(QStringLiteral("A\tB")); },
     {{"4|    A                B", "9|    Page 1"}}},
    {"TabOfSizeZeroPrintsNothing",
     [](QzLinePrinter &p) { p.TabSize = 0; },
     [](QzLinePrinter &p) { p.Write(QStringLiteral("A\tB")); },
     {{"4|    AB", "9|    Page 1"}}},
    {"LineBreaksInATextAreDropped",
     noSetUp,
     [](QzLinePrinter &p) {
         // Neither character moves to a new row or leaves a blank, so "one" and "two" meet.
         p.Write(QStringLiteral("one\r\ntwo"));
         // Another control character is dropped in the same way. The full stop ends the hex
         // escape, which would take in a following hex digit.
         p.Write(QStringLiteral("\x01."));
     },
     {{"4|    onetwo.", "9|    Page 1"}}},
    {"NoMarginsNoHeaderNoFooter",
     [](QzLinePrinter &p) {
         // Without margin rows there is no place for a header or footer, so neither the header set
         // here nor the default footer is printed, and the body starts on row 0.
         p.SetTopMargin(0);
         p.SetBottomMargin(0);
         p.SetLeftMargin(0);
         p.Header = QStringLiteral("never");
     },
     [](QzLinePrinter &p) { printLines(p, {"first"}); },
     {{"0|first"}}},
    {"MarginsOfOneRowHoldHeaderAndFooterApartFromTheBody",
     [](QzLinePrinter &p) {
         p.SetTopMargin(1);
         p.SetBottomMargin(1);
         p.Header = QStringLiteral("Head");
     },
     [](QzLinePrinter &p) {
         // Margins of one row leave 10 - 1 - 1 = 8 body rows. Eight lines fill them exactly, and
         // ending the last one opens page 2, which holds just header and footer.
         printLines(p, {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7"});
     },
     {{"0|    Head", "1|    b0", "2|    b1", "3|    b2", "4|    b3", "5|    b4", "6|    b5",
       "7|    b6", "8|    b7", "9|    Page 1"},
      {"0|    Head", "9|    Page 2"}}},
    {"MarginsOfTwoRowsPutHeaderAndFooterOnTheirSecondRow",
     [](QzLinePrinter &p) {
         // The body has rows 2 to 7 here, which leaves rows 8 and 9 below it; the footer stands on
         // the second of them.
         p.SetTopMargin(2);
         p.SetBottomMargin(2);
         p.Header = QStringLiteral("Head");
     },
     [](QzLinePrinter &p) { printLines(p, {"b0"}); },
     {{"1|    Head", "2|    b0", "9|    Page 1"}}},
};

class LinePrinterLayout : public ::testing::TestWithParam<LayoutCase>
{
};

} // namespace

// Runs one row of the table through a whole document and compares all its pages at once, so an
// extra or missing page fails as well as a wrong row.
TEST_P(LinePrinterLayout, PagesHoldTheRowsExpected)
{
    const LayoutCase &c = GetParam();
    Printer p;
    // Must come before BeginPrint, because the margin setters refuse to work while a document is
    // open.
    c.setUp(*p.printer);
    p.printer->BeginPrint();
    c.print(*p.printer);
    // The footer of the last page is drawn here, so the pages are complete only after this call.
    p.printer->EndPrint();
    EXPECT_EQ(allPages(*p.device), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinePrinterLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QzLinePrinter, StartsWithTheSettingsOfAPrintedScript)
{
    Printer p;
    QzLinePrinter &printer = *p.printer;
    EXPECT_EQ(printer.TopMargin(), 4);
    EXPECT_EQ(printer.BottomMargin(), 3);
    EXPECT_EQ(printer.LeftMargin(), 4);
    EXPECT_EQ(printer.RightMargin(), 4);
    EXPECT_EQ(printer.Header, QString());
    EXPECT_EQ(printer.Footer, "Page #");
    EXPECT_EQ(printer.HeaderFooterStyles, FontStyles(FontStyle::Bold));
    EXPECT_EQ(printer.TabSize, 3);
    EXPECT_FALSE(printer.Printing());

    // The font and the sizes derived from it are checked after BeginPrint, which is what puts the
    // font on the device.
    printer.BeginPrint();
    EXPECT_EQ(p.device->fontFamily, "Courier New");
    EXPECT_EQ(p.device->fontPointSize, 10);
    EXPECT_EQ(printer.LineHeight(), 20);
    EXPECT_EQ(printer.CharWidth(), 10);
    // The page has 200 / 20 = 10 rows, less 4 above and 3 below.
    EXPECT_EQ(printer.LinesPerPage(), 3);
    // This is the full page width, 300 / 10; the side margins of 4 are not taken off.
    EXPECT_EQ(printer.CharsPerLine(), 30);
    EXPECT_EQ(printer.PageNumber(), 1);
}

TEST(QzLinePrinter, ColumnAndLineCountWhatWasPrinted)
{
    Printer p;
    QzLinePrinter &printer = *p.printer;
    printer.BeginPrint();
    printer.Write(QStringLiteral("A\tB"));
    // One for A, three blanks for the tab and one for B. The column counts from the left margin,
    // not from the edge of the paper.
    EXPECT_EQ(printer.Column(), 5);
    printer.Write(QString());
    EXPECT_EQ(printer.Column(), 5);
    printer.Write(QStringLiteral("\r\n"));
    EXPECT_EQ(printer.Column(), 5);
    printer.NewLine();
    EXPECT_EQ(printer.Column(), 0);
    EXPECT_EQ(printer.Line(), 1);
    // One line is already done, so these two end the third body row: the line count returns to 0
    // and the page number goes up.
    printer.NewLine();
    printer.NewLine();
    EXPECT_EQ(printer.Line(), 0);
    EXPECT_EQ(printer.PageNumber(), 2);
}

TEST(QzLinePrinter, HeaderAndFooterTakeTheirStylesAndBodyTextItsOwn)
{
    Printer p;
    QzLinePrinter &printer = *p.printer;
    printer.Header = QStringLiteral("Head");
    printer.BeginPrint();
    printer.Write(QStringLiteral("select"), FontStyle::Bold | FontStyle::Italic);
    printer.Write(QStringLiteral("name"));
    // Changed after the header was drawn and before the footer is, so one document shows both
    // styles: a bold header and an underlined footer.
    printer.HeaderFooterStyles = FontStyle::Underline;
    printer.EndPrint();

    const auto &drawings = p.device->drawings;
    // The header, one drawing for each of the two writes, and the footer. The check stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(drawings.size(), 4u);
    EXPECT_EQ(drawings[0].style, FontStyles(FontStyle::Bold)); // the header
    EXPECT_EQ(drawings[1].style, FontStyle::Bold | FontStyle::Italic);
    EXPECT_EQ(drawings[2].style, FontStyles());
    EXPECT_EQ(drawings[3].text, "Page 1");
    EXPECT_EQ(drawings[3].style, FontStyles(FontStyle::Underline));
}

TEST(QzLinePrinter, ANewHeaderShowsFromTheNextPage)
{
    Printer p;
    QzLinePrinter &printer = *p.printer;
    printer.Header = QStringLiteral("old");
    // The header of page 1 is drawn here, so the change on the next line comes too late for it.
    // The third line printed opens page 2 with the new one.
    printer.BeginPrint();
    printer.Header = QStringLiteral("new");
    printLines(printer, {"a", "b", "c"});
    printer.EndPrint();
    EXPECT_EQ(pageRows(*p.device, 1).first(), "2|    old");
    EXPECT_EQ(pageRows(*p.device, 2).first(), "2|    new");
}

TEST(QzLinePrinter, BeginPrintFinishesTheDocumentStillOpen)
{
    Printer p;
    QzLinePrinter &printer = *p.printer;
    printer.BeginPrint();
    // Three lines fill page 1 and "d" stands on page 2, so the first document is left open on its
    // second page.
    printLines(printer, {"a", "b", "c", "d"});
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.BeginPrint();
    EXPECT_EQ(p.device->documentsEnded, 1);
    EXPECT_EQ(p.device->documentsBegun, 2);
    EXPECT_EQ(printer.PageNumber(), 1);
    EXPECT_EQ(p.device->drawings.back().text, "Page 2"); // the first document's last footer
    printer.Write(QStringLiteral("x"));
    // The recorder's page count starts again with the second document.
    EXPECT_EQ(p.device->drawings.back().page, 1);
}

TEST(QzLinePrinter, EndPrintWhenIdleDoesNothingAndDestroyingFinishesTheDocument)
{
    Printer p;
    p.printer->EndPrint();
    EXPECT_EQ(p.device->documentsEnded, 0);
    EXPECT_TRUE(p.device->drawings.empty());

    // Declared outside the block, so it can still be inspected after the line printer and its
    // forwarding device are gone.
    RecordingLinePrinterDevice kept(pageSize, cellSize);
    {
        QzLinePrinter printer(std::make_unique<ForwardingDevice>(kept));
        // There is no EndPrint in this block: the destructor at its end has to draw the footer and
        // end the document.
        printer.BeginPrint();
        printer.Write(QStringLiteral("last words"));
    }
    EXPECT_EQ(kept.documentsEnded, 1);
    EXPECT_FALSE(kept.inDocument);
    EXPECT_EQ(pageRows(kept, 1), QStringList({"4|    last words", "9|    Page 1"}));
}

TEST(QzLinePrinter, SettingsCannotChangeWhilePrinting)
{
    Printer p;
    QzLinePrinter &printer = *p.printer;
    printer.BeginPrint();
    // The setters are collected as functions so that each goes through the same check. They
    // capture by reference and run while printer is still in scope.
    const std::vector<std::function<void()>> setters = {
        [&] { printer.SetTopMargin(1); },
        [&] { printer.SetBottomMargin(1); },
        [&] { printer.SetLeftMargin(1); },
        [&] { printer.SetRightMargin(1); },
        [&] {
            printer.setDevice(std::make_unique<RecordingLinePrinterDevice>(pageSize, cellSize));
        },
    };
    for (const auto &set : setters)
        EXPECT_EQ(errorOf(set), "Cannot change settings while printing");
    EXPECT_EQ(printer.TopMargin(), 4);
    EXPECT_EQ(printer.BottomMargin(), 3);
    EXPECT_EQ(printer.LeftMargin(), 4);
    EXPECT_EQ(printer.RightMargin(), 4);
    // Comparing addresses shows that the refused device did not take the place of the first one,
    // which p.device still points to.
    EXPECT_EQ(&printer.Device(), p.device);

    // The document goes on.
    printer.Write(QStringLiteral("still here"));
    printer.EndPrint();
    EXPECT_EQ(pageRows(*p.device, 1), QStringList({"4|    still here", "9|    Page 1"}));
    // The lock ends with the document: the same call that was refused above now takes effect.
    printer.SetTopMargin(1);
    EXPECT_EQ(printer.TopMargin(), 1);
}

TEST(QzLinePrinter, ANegativeMarginIsRefused)
{
    Printer p;
    EXPECT_EQ(errorOf([&] { p.printer->SetTopMargin(-1); }), "Margins cannot be negative");
    EXPECT_EQ(errorOf([&] { p.printer->SetLeftMargin(-4); }), "Margins cannot be negative");
    // A refused value leaves the earlier margin in place.
    EXPECT_EQ(p.printer->TopMargin(), 4);
    EXPECT_EQ(p.printer->LeftMargin(), 4);
}

TEST(QzLinePrinter, PrintingOutsideADocumentIsRefused)
{
    Printer p;
    EXPECT_EQ(errorOf([&] { p.printer->Write(QStringLiteral("x")); }),
              "No document is open for printing");
    EXPECT_EQ(errorOf([&] { p.printer->NewLine(); }), "No document is open for printing");
    // A finished document must refuse text just as a printer that has not begun one does.
    p.printer->BeginPrint();
    p.printer->EndPrint();
    EXPECT_EQ(errorOf([&] { p.printer->Write(QStringLiteral("x")); }),
              "No document is open for printing");
    EXPECT_EQ(p.device->drawings.size(), 1u); // the footer only
}

namespace {

// Margins, page and cell sizes that cannot hold text, with the message BeginPrint must raise for
// them.
struct RefusalCase
{
    const char *name;
    int topMargin;
    int bottomMargin;
    QSize page;
    QSize cell;
    const char *message;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

// The page has 10 rows, so margins of 6 and 4 leave 0 and margins of 8 and 8 would leave -6. A
// page of height 0 has no rows even without margins. A cell that is 0 in either direction gives no
// size to count rows or columns with, and its message names the font instead.
const RefusalCase refusalCases[] = {
    {"MarginsFillThePage", 6, 4, pageSize, cellSize,
     "The margins leave no room for text on the page"},
    {"MarginsPastThePage", 8, 8, pageSize, cellSize,
     "The margins leave no room for text on the page"},
    {"PageWithoutHeight", 0, 0, QSize(300, 0), cellSize,
     "The margins leave no room for text on the page"},
    {"FontWithoutHeight", 4, 3, pageSize, QSize(10, 0),
     "The printer gives no size for the font Courier New of 10 points"},
    {"FontWithoutWidth", 4, 3, pageSize, QSize(0, 20),
     "The printer gives no size for the font Courier New of 10 points"},
};

class LinePrinterRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

} // namespace

TEST_P(LinePrinterRefusal, BeginPrintRaisesAndStartsNoDocument)
{
    const RefusalCase &c = GetParam();
    Printer p;
    // Set straight on the recorder before BeginPrint, which has to work with the sizes the device
    // reports at that time.
    p.device->page = c.page;
    p.device->cell = c.cell;
    // The setters accept margins larger than the page; the sum is first held against the page in
    // BeginPrint.
    p.printer->SetTopMargin(c.topMargin);
    p.printer->SetBottomMargin(c.bottomMargin);
    EXPECT_EQ(errorOf([&] { p.printer->BeginPrint(); }), QString::fromLatin1(c.message));
    EXPECT_FALSE(p.printer->Printing());
    // The refusal must come before the device is told to begin, or a document would be left open
    // with nobody to end it.
    EXPECT_EQ(p.device->documentsBegun, 0);
    EXPECT_TRUE(p.device->drawings.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LinePrinterRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QzLinePrinter, ADeviceThatCannotStartFailsBeginPrint)
{
    Printer p;
    // Makes the recorder raise this message when a document is begun.
    p.device->beginFailure = QStringLiteral("Could not start printing on Office");
    EXPECT_EQ(errorOf([&] { p.printer->BeginPrint(); }), "Could not start printing on Office");
    EXPECT_FALSE(p.printer->Printing());
    EXPECT_TRUE(p.device->drawings.empty());
    p.printer->EndPrint(); // nothing to finish
    EXPECT_EQ(p.device->documentsEnded, 0);

    // The same line printer must be usable again once the device can start.
    p.device->beginFailure.clear();
    p.printer->BeginPrint();
    EXPECT_TRUE(p.printer->Printing());
}

// ---- On a Qt printer ---------------------------------------------------------------------

TEST(QtLinePrinterDevice, WithoutAPrinterBeginPrintFails)
{
    // The outcome depends on the machine, so the test is skipped where a printer exists.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    QzLinePrinter printer;
    EXPECT_EQ(errorOf([&] { printer.BeginPrint(); }), "No printer is installed");
    EXPECT_FALSE(printer.Printing());
}

TEST(QtLinePrinterDevice, AFileThatCannotBeWrittenFailsBeginPrint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither folder exists inside the fresh temporary one, so the PDF file cannot be opened.
    const QString path = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
    // A QPrinter cannot be copied, so the device works on this very object. It is declared before
    // the line printer in order to be destroyed after it.
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    QzLinePrinter printer(std::make_unique<QtLinePrinterDevice>(pdf));
    EXPECT_EQ(errorOf([&] { printer.BeginPrint(); }), "Could not start printing on " + path);
    EXPECT_FALSE(printer.Printing());
}

TEST(QtLinePrinterDevice, APrinterInUseFailsASecondBeginPrint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    // Both devices share one QPrinter, which can be painted on by one document at a time. The
    // first holds it, so the second must fail and report that it is not printing.
    QzLinePrinter first(std::make_unique<QtLinePrinterDevice>(pdf));
    QzLinePrinter second(std::make_unique<QtLinePrinterDevice>(pdf));
    first.BeginPrint();
    EXPECT_EQ(errorOf([&] { second.BeginPrint(); }), "Could not start printing on " + path);
    EXPECT_FALSE(second.Printing());
    first.EndPrint();
}

namespace {

// Trimming and dropping blank lines takes the margins out of the comparison, leaving the header,
// the body lines and the footer.
QStringList nonEmptyLines(const QString &page)
{
    QStringList lines;
    for (const QString &line : page.split(QChar(u'\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

} // namespace

TEST(QtLinePrinterDevice, APrintedPdfReadsBackWithHeadersFootersAndPageBreaks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("script.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));

    QzLinePrinter printer(std::make_unique<QtLinePrinterDevice>(pdf));
    printer.Header = QStringLiteral("script.sql, page #");
    printer.BeginPrint();
    // Depends on the font Qt finds and on the page, so it is asked for rather than fixed. It is
    // known once BeginPrint has measured the font.
    const int perPage = printer.LinesPerPage();
    ASSERT_GT(perPage, 10);
    // Two full pages and five lines on a third. With 60 lines a page that is 125 lines, split 60,
    // 60 and 5.
    const int total = 2 * perPage + 5;
    QStringList body;
    for (int i = 1; i <= total; ++i) {
        const QString number = QString::number(i).rightJustified(3, QLatin1Char('0'));
        // Two writes in different styles must read back as one unbroken line.
        printer.Write(QStringLiteral("SELECT"), FontStyle::Bold);
        printer.Write(QStringLiteral(" n FROM t") + number + QStringLiteral(";"));
        printer.NewLine();
        body << QStringLiteral("SELECT n FROM t") + number + QStringLiteral(";");
    }
    printer.EndPrint();

    const QStringList pages = PdfPages(path, {QStringLiteral("-layout")});
    // Stops the test here if the count is wrong, since the loop below indexes three pages.
    ASSERT_EQ(pages.size(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page + 1);
        const QStringList lines = nonEmptyLines(pages[page]);
        // On the last page mid() returns just the five lines left, so the expected size follows
        // the page.
        const QStringList expectedBody = body.mid(page * perPage, perPage);
        ASSERT_EQ(lines.size(), expectedBody.size() + 2);
        EXPECT_EQ(lines.first(), QStringLiteral("script.sql, page %1").arg(page + 1));
        EXPECT_EQ(lines.mid(1, expectedBody.size()), expectedBody);
        EXPECT_EQ(lines.last(), QStringLiteral("Page %1").arg(page + 1));
    }
}

// A PDF printer whose disk has room for the first few kilobytes only.
struct PdfOutOfRoom
{
    explicit PdfOutOfRoom(const QString &name)
        : path(dir.filePath(name))
    {
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
    }
    // Three pages of lines, more than the disk takes.
    static void printPages(QzLinePrinter &printer)
    {
        printer.BeginPrint();
        for (int i = 0; i < 3 * printer.LinesPerPage(); ++i) {
            printer.Write(QStringLiteral("SELECT n FROM t%1;").arg(i));
            printer.NewLine();
        }
    }

    QTemporaryDir dir;
    QString path;
    QPrinter pdf {QPrinter::HighResolution};
};

TEST(QtLinePrinterDevice, APdfThatRunsOutOfRoomIsReportedAndRemoved)
{
    PdfOutOfRoom out(QStringLiteral("full.pdf"));
    ASSERT_TRUE(out.dir.isValid());
    QzLinePrinter printer(std::make_unique<QtLinePrinterDevice>(out.pdf));
    QString error;
    {
        const FileSizeLimit limit(4096);
        PdfOutOfRoom::printPages(printer);
        error = errorOf([&] { printer.EndPrint(); });
    }
    EXPECT_EQ(error,
              "Could not write the whole of " + out.path
                  + " (is the disk full?); the incomplete file has been removed");
    EXPECT_FALSE(QFile::exists(out.path)) << "no truncated PDF passes for a printed script";
    EXPECT_FALSE(printer.Printing());
}

// A print cut short by an error ends with its printer; the file that could not be written
// whole goes then too, and the program goes on.
TEST(QtLinePrinterDevice, APrintCutShortEndsWithItsPrinterAndLeavesNoTruncatedFile)
{
    PdfOutOfRoom out(QStringLiteral("cut.pdf"));
    ASSERT_TRUE(out.dir.isValid());
    {
        const FileSizeLimit limit(4096);
        QzLinePrinter printer(std::make_unique<QtLinePrinterDevice>(out.pdf));
        PdfOutOfRoom::printPages(printer);
    }
    EXPECT_FALSE(QFile::exists(out.path));
}

TEST(QtLinePrinterDevice, AMissingFamilyPrintsInAFixedPitchFamilyWithFacesForEveryStyle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("styles.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);

    QzLinePrinter printer(std::make_unique<QtLinePrinterDevice>(pdf));
    // Takes away the footer, so the four writes below are the only text in the file.
    printer.SetBottomMargin(0);
    printer.BeginPrint();
    printer.Write(QStringLiteral("plain "));
    printer.Write(QStringLiteral("bold "), FontStyle::Bold);
    printer.Write(QStringLiteral("italic "), FontStyle::Italic);
    printer.Write(QStringLiteral("both"), FontStyle::Bold | FontStyle::Italic);
    // The PDF must be finished before another program reads it.
    printer.EndPrint();

    QProcess pdffonts;
    pdffonts.start(QStringLiteral("pdffonts"), {path});
    // Also fails if pdffonts could not be started, so the test needs that program on the path.
    ASSERT_TRUE(pdffonts.waitForFinished(30000));
    // Past the two heading lines, a face a line, its name first.
    QStringList faces = QString::fromUtf8(pdffonts.readAllStandardOutput()).split(u'\n');
    faces = faces.mid(2);
    // Splitting leaves an empty entry after the last line break, which would be counted as a face.
    faces.removeAll(QString());
    // Plain, bold, italic and bold italic must each bring a face of their own; fewer would mean
    // that two styles share one.
    EXPECT_EQ(faces.size(), 4) << faces.join(u'\n').toStdString();
}
