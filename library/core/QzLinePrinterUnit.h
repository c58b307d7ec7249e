#pragma once

#include "QzExceptionUnit.h"

#include <QFlags>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;

QZ_DECLARE_ERROR(QzLinePrinterror);

// The styles printed text may take on top of the regular face.
enum class FontStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

// What a line printer draws on. Sizes and positions are in the device's pixels, positions
// counted from the top-left corner of the printable area.
class LinePrinterDevice
{
public:
    virtual ~LinePrinterDevice();

    // Raises QzLinePrinterror when no document can be started.
    virtual void beginDocument() = 0;
    virtual void endDocument() = 0;
    virtual void newPage() = 0;
    // The font of the measurements and drawings that follow; it may be set before the
    // document begins.
    virtual void setFont(const QString &family, int pointSize) = 0;
    // The advance and height of the text in the regular face of the font.
    virtual QSize textExtent(const QString &text) = 0;
    // The printable area of a page.
    virtual QSize pageSize() = 0;
    // Draws the text with its top-left corner (not its baseline) at the point.
    virtual void drawText(QPoint topLeft, const QString &text, FontStyles style) = 0;
};

// Prints on a Qt printer: a real printer through the system, or a PDF file.
class QtLinePrinterDevice : public LinePrinterDevice
{
public:
    // A printer of its own, set to the system's default printer.
    QtLinePrinterDevice();
    // The given printer, which must outlive the device.
    explicit QtLinePrinterDevice(QPrinter &printer);
    ~QtLinePrinterDevice() override;

    QPrinter &printer() const { return *m_printer; }

    // Raises QzLinePrinterror "No printer is installed" when the printer has neither a
    // printer nor an output file to go to (Qt then quietly falls back to a PDF with no
    // file), and "Could not start printing on <printer or file>" when it refuses to start.
    void beginDocument() override;
    // A PDF file that was not written whole (a full disk) is removed, and QzLinePrinterror
    // "Could not write the whole of <file> (is the disk full?); the incomplete file has been
    // removed" raised.
    void endDocument() override;
    // Raises QzLinePrinterror "Could not start a new page on <printer or file>".
    void newPage() override;
    void setFont(const QString &family, int pointSize) override;
    QSize textExtent(const QString &text) override;
    QSize pageSize() override;
    void drawText(QPoint topLeft, const QString &text, FontStyles style) override;

private:
    QString destination() const;

    std::unique_ptr<QPrinter> m_ownPrinter;
    QPrinter *m_printer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
};

// Keeps everything a line printer does, for tests of the layout. Each character takes one
// cell of the given size, so a drawing's row is its y divided by the cell's height and its
// column its x divided by the cell's width.
class RecordingLinePrinterDevice : public LinePrinterDevice
{
public:
    struct Drawing
    {
        int page; // from 1 within its document
        QPoint topLeft;
        QString text;
        FontStyles style;
    };

    RecordingLinePrinterDevice(QSize pageSize, QSize cellSize);
    ~RecordingLinePrinterDevice() override;

    void beginDocument() override;
    void endDocument() override;
    void newPage() override;
    void setFont(const QString &family, int pointSize) override;
    QSize textExtent(const QString &text) override;
    QSize pageSize() override;
    void drawText(QPoint topLeft, const QString &text, FontStyles style) override;

    QSize page;
    QSize cell;
    // When set, beginDocument raises QzLinePrinterror with this text, as a printer that
    // cannot start does.
    QString beginFailure;

    QString fontFamily;
    int fontPointSize = 0;
    bool inDocument = false;
    int documentsBegun = 0;
    int documentsEnded = 0;
    int pages = 0; // pages of the current or last document
    std::vector<Drawing> drawings;
};

// Prints text on a grid of rows and character columns in one fixed-pitch font, like a line
// printer: a header row in the top margin and a footer row in the bottom margin of every
// page, "#" (or another PageNumberMark) in either standing for the page number. Text is written
// part by part on the current line, each part in a style of its own; the line printer counts the
// lines and starts a new page, with footer and header, when the body rows of a page are used up.
// Margins count in lines (top, bottom) and characters (left, right).
class QzLinePrinter : public QObject
{
    Q_OBJECT

public:
    // Prints on the system's default printer.
    explicit QzLinePrinter(QObject *owner = nullptr);
    explicit QzLinePrinter(std::unique_ptr<LinePrinterDevice> device, QObject *owner = nullptr);
    // Finishes a document still open (footer, end of document).
    ~QzLinePrinter() override;

    LinePrinterDevice &Device() const { return *m_device; }
    // Refused while printing, as the margins are.
    void setDevice(std::unique_ptr<LinePrinterDevice> device);

    // Opens a document on page 1, after finishing one still open, and prints the first
    // header. Raises QzLinePrinterror, with nothing printed, when the device cannot start,
    // when it gives the font no size, or when the margins leave no body rows on the page.
    void BeginPrint();
    // Prints the last footer and closes the document; without one it does nothing.
    void EndPrint();
    // Draws the text at the current column of the current line and moves the column past
    // it. A tab becomes TabSize blanks (at most 16); other control characters, CR and LF
    // among them, are dropped, so a text never ends a line. Raises QzLinePrinterror "No
    // document is open for printing" outside BeginPrint and EndPrint, as NewLine does.
    void Write(const QString &Text, FontStyles Style = {});
    // Ends the current line; ending the last body row of a page breaks the page at once.
    void NewLine();

    // Each raises QzLinePrinterror "Cannot change settings while printing" while a
    // document is open, and "Margins cannot be negative"; the margin then keeps its value.
    int TopMargin() const { return m_topMargin; }
    void SetTopMargin(int Value);
    int BottomMargin() const { return m_bottomMargin; }
    void SetBottomMargin(int Value);
    int LeftMargin() const { return m_leftMargin; }
    void SetLeftMargin(int Value);
    // Kept like the other margins; text is drawn at its column whatever its length,
    // and the printer cuts off what passes the printable width.
    int RightMargin() const { return m_rightMargin; }
    void SetRightMargin(int Value);

    // These may change at any time and take effect at their next use.
    QString Header;
    QString Footer = QStringLiteral("Page #");
    FontStyles HeaderFooterStyles = FontStyle::Bold;
    int TabSize = 3;
    // The character that stands for the page number in Header and Footer. A user that
    // builds them from outside text (a file name, a date) marks the page number with
    // OwnPageNumberMark instead, a character that no such text holds, so that a "#" of that
    // text prints as itself.
    QChar PageNumberMark = QLatin1Char('#');
    static constexpr QChar OwnPageNumberMark = QChar(u'\uE000');

    bool Printing() const { return m_printing; }
    int PageNumber() const { return m_pageNumber; }
    // The page layout, computed by BeginPrint.
    int LinesPerPage() const { return m_linesPerPage; }
    int CharsPerLine() const { return m_charsPerLine; }
    int LineHeight() const { return m_lineHeight; }
    int CharWidth() const { return m_charWidth; }
    // The current body row of the page from 0, and the column right of the left margin.
    int Line() const { return m_line; }
    int Column() const { return m_column; }

    static constexpr int MaxTabSize = 16;

private:
    void SetupPage();
    void StartPage();
    void PrintPageFooter();
    void NewPage();
    void PageBreak();
    void PrintAt(int Row, int Column, FontStyles Style, const QString &Text);
    void CheckNotPrinting() const;
    void CheckPrinting() const;
    void setMargin(int &margin, int value);
    QString ExpandPageNumber(const QString &Text) const;
    QString ExpandTabs(const QString &Text) const;

    std::unique_ptr<LinePrinterDevice> m_device;
    int m_topMargin = 4;
    int m_bottomMargin = 3;
    int m_leftMargin = 4;
    int m_rightMargin = 4;
    QString m_fontName = QStringLiteral("Courier New");
    int m_fontSize = 10;
    int m_linesPerPage = 0;
    int m_charsPerLine = 0;
    int m_line = 0;
    int m_column = 0;
    int m_lineHeight = 0;
    int m_charWidth = 0;
    int m_pageNumber = 0;
    bool m_printing = false;
};
