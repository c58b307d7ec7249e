#include "QzLinePrinterUnit.h"

#include "QzUtilsUnit.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <exception>

namespace {

// The row within a margin of the given height on which its header or footer stands: the
// middle row, rounded down for the top margin and up for the bottom one as the rows fall,
// but never beyond the margin's last row, so that a margin of one row does not put the
// header over the first body line or the footer below the page.
int marginRow(int margin)
{
    return std::min(DivRoundUp(margin, 2), margin - 1);
}

// A fixed-pitch family has a face of its own for bold, italic and bold italic text.
bool hasStyledFaces(const QString &family)
{
    if (family.isEmpty() || !QFontDatabase::isFixedPitch(family))
        return false;
    bool bold = false;
    bool italic = false;
    bool boldItalic = false;
    for (const QString &style : QFontDatabase::styles(family)) {
        const bool isBold = QFontDatabase::bold(family, style);
        const bool isItalic = QFontDatabase::italic(family, style);
        bold = bold || (isBold && !isItalic);
        italic = italic || (isItalic && !isBold);
        boldItalic = boldItalic || (isBold && isItalic);
    }
    return bold && italic && boldItalic;
}

// The family to print in when the font's own is not installed. Qt would take the system's
// fixed-pitch family, which may lack an italic face, and then slant the regular one; a
// printout shows real faces where a family with all of them is installed: the one Qt takes
// when it has them, else the system's fixed-pitch family, else the first such family.
QString substituteFamily(const QFont &font)
{
    const QString substituted = QFontInfo(font).family();
    if (hasStyledFaces(substituted))
        return substituted;
    const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    if (hasStyledFaces(system))
        return system;
    for (const QString &family : QFontDatabase::families()) {
        if (hasStyledFaces(family))
            return family;
    }
    return substituted;
}

// Whether a PDF file ends with the mark that closes a complete one.
bool endsWithPdfEnd(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 tail = 32;
    if (file.size() > tail && !file.seek(file.size() - tail))
        return false;
    return file.readAll().trimmed().endsWith("%%EOF");
}

} // namespace

// ---- Devices -----------------------------------------------------------------------------

LinePrinterDevice::~LinePrinterDevice() = default;

QtLinePrinterDevice::QtLinePrinterDevice()
    : m_ownPrinter(std::make_unique<QPrinter>())
    , m_printer(m_ownPrinter.get())
    , m_painter(std::make_unique<QPainter>())
{ }

QtLinePrinterDevice::QtLinePrinterDevice(QPrinter &printer)
    : m_printer(&printer)
    , m_painter(std::make_unique<QPainter>())
{ }

QtLinePrinterDevice::~QtLinePrinterDevice()
{
    if (m_painter->isActive())
        m_painter->end();
}

void QtLinePrinterDevice::beginDocument()
{
    const bool toFile = m_printer->outputFormat() == QPrinter::PdfFormat;
    if (toFile ? m_printer->outputFileName().isEmpty() : m_printer->printerName().isEmpty())
        RaiseError<QzLinePrinterror>(QStringLiteral("No printer is installed"));
    // Qt only warns when a printer cannot start (or is already in use by another painter).
    if (!m_painter->begin(m_printer))
        RaiseErrorFmt<QzLinePrinterror>(QStringLiteral("Could not start printing on %s"),
                                        {destination()});
    m_painter->setFont(m_font);
}

void QtLinePrinterDevice::endDocument()
{
    if (!m_painter->isActive())
        return;
    const bool ended = m_painter->end();
    if (m_printer->outputFormat() != QPrinter::PdfFormat)
        return;
    // Qt's PDF writer says nothing when a write fails (a full disk, a size limit): the file
    // is whole only when it reaches the end-of-file mark written last. An incomplete file
    // would pass for a printed script, so it goes.
    const QString file = m_printer->outputFileName();
    if (ended && endsWithPdfEnd(file))
        return;
    QFile::remove(file);
    RaiseErrorFmt<QzLinePrinterror>(
        QStringLiteral("Could not write the whole of %s (is the disk full?); the incomplete "
                       "file has been removed"),
        {file});
}

void QtLinePrinterDevice::newPage()
{
    if (!m_printer->newPage())
        RaiseErrorFmt<QzLinePrinterror>(QStringLiteral("Could not start a new page on %s"),
                                        {destination()});
}

void QtLinePrinterDevice::setFont(const QString &family, int pointSize)
{
    m_font = QFont(family, pointSize);
    // Where the family is missing, the substitute must still be fixed-pitch: every column
    // of the grid assumes that each character is one blank wide.
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    if (!QFontDatabase::hasFamily(family))
        m_font.setFamily(substituteFamily(m_font));
    if (m_painter->isActive())
        m_painter->setFont(m_font);
}

QSize QtLinePrinterDevice::textExtent(const QString &text)
{
    const QFontMetrics metrics(m_font, m_printer);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QSize QtLinePrinterDevice::pageSize()
{
    return QSize(m_printer->width(), m_printer->height());
}

void QtLinePrinterDevice::drawText(QPoint topLeft, const QString &text, FontStyles style)
{
    QFont font = m_font;
    font.setBold(style.testFlag(FontStyle::Bold));
    font.setItalic(style.testFlag(FontStyle::Italic));
    font.setUnderline(style.testFlag(FontStyle::Underline));
    font.setStrikeOut(style.testFlag(FontStyle::StrikeOut));
    m_painter->setFont(font);
    // drawText with a point places the baseline there.
    const QFontMetrics metrics(font, m_printer);
    m_painter->drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    m_painter->setFont(m_font);
}

QString QtLinePrinterDevice::destination() const
{
    return m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName()
                                                            : m_printer->printerName();
}

RecordingLinePrinterDevice::RecordingLinePrinterDevice(QSize pageSize, QSize cellSize)
    : page(pageSize)
    , cell(cellSize)
{ }

RecordingLinePrinterDevice::~RecordingLinePrinterDevice() = default;

void RecordingLinePrinterDevice::beginDocument()
{
    if (!beginFailure.isEmpty())
        RaiseError<QzLinePrinterror>(beginFailure);
    inDocument = true;
    ++documentsBegun;
    pages = 1;
}

void RecordingLinePrinterDevice::endDocument()
{
    inDocument = false;
    ++documentsEnded;
}

void RecordingLinePrinterDevice::newPage()
{
    ++pages;
}

void RecordingLinePrinterDevice::setFont(const QString &family, int pointSize)
{
    fontFamily = family;
    fontPointSize = pointSize;
}

QSize RecordingLinePrinterDevice::textExtent(const QString &text)
{
    return QSize(cell.width() * int(text.size()), cell.height());
}

QSize RecordingLinePrinterDevice::pageSize()
{
    return page;
}

void RecordingLinePrinterDevice::drawText(QPoint topLeft, const QString &text, FontStyles style)
{
    drawings.push_back(Drawing {pages, topLeft, text, style});
}

// ---- QzLinePrinter -----------------------------------------------------------------------

QzLinePrinter::QzLinePrinter(QObject *owner)
    : QzLinePrinter(std::make_unique<QtLinePrinterDevice>(), owner)
{ }

QzLinePrinter::QzLinePrinter(std::unique_ptr<LinePrinterDevice> device, QObject *owner)
    : QObject(owner)
    , m_device(std::move(device))
{ }

QzLinePrinter::~QzLinePrinter()
{
    // A print still open here was cut short by an error that is being reported already;
    // ending it may fail again (an incomplete file is removed then), and a destructor must
    // not throw, so that second failure stays unsaid.
    try {
        EndPrint();
    } catch (const std::exception &) { }
}

void QzLinePrinter::setDevice(std::unique_ptr<LinePrinterDevice> device)
{
    CheckNotPrinting();
    m_device = std::move(device);
}

void QzLinePrinter::BeginPrint()
{
    EndPrint();
    // The layout is measured and checked before the document starts, so that a page that
    // cannot hold a line never opens a document of empty pages.
    SetupPage();
    m_device->beginDocument();
    m_pageNumber = 1;
    m_printing = true;
    StartPage();
}

void QzLinePrinter::EndPrint()
{
    if (!m_printing)
        return;
    PrintPageFooter();
    m_printing = false;
    m_device->endDocument();
}

void QzLinePrinter::Write(const QString &Text, FontStyles Style)
{
    CheckPrinting();
    PrintAt(m_line + m_topMargin, m_leftMargin + m_column, Style, Text);
}

void QzLinePrinter::NewLine()
{
    CheckPrinting();
    m_column = 0;
    ++m_line;
    // At once, not when the next text comes: the page's footer is then already there.
    if (m_line >= m_linesPerPage)
        PageBreak();
}

void QzLinePrinter::SetTopMargin(int Value)
{
    setMargin(m_topMargin, Value);
}

void QzLinePrinter::SetBottomMargin(int Value)
{
    setMargin(m_bottomMargin, Value);
}

void QzLinePrinter::SetLeftMargin(int Value)
{
    setMargin(m_leftMargin, Value);
}

void QzLinePrinter::SetRightMargin(int Value)
{
    setMargin(m_rightMargin, Value);
}

void QzLinePrinter::SetupPage()
{
    m_device->setFont(m_fontName, m_fontSize);
    const int lineHeight = m_device->textExtent(QStringLiteral("L")).height();
    const int charWidth = m_device->textExtent(QStringLiteral(" ")).width();
    if (lineHeight <= 0 || charWidth <= 0)
        RaiseErrorFmt<QzLinePrinterror>(QStringLiteral("The printer gives no size for the font "
                                                       "%s of %d points"),
                                        {m_fontName, m_fontSize});
    const QSize page = m_device->pageSize();
    const int linesPerPage = page.height() / lineHeight - (m_topMargin + m_bottomMargin);
    // Without a body row every line would start a page of its own, without end.
    if (linesPerPage <= 0)
        RaiseError<QzLinePrinterror>(
            QStringLiteral("The margins leave no room for text on the page"));
    m_lineHeight = lineHeight;
    m_charWidth = charWidth;
    m_linesPerPage = linesPerPage;
    m_charsPerLine = page.width() / charWidth;
}

void QzLinePrinter::StartPage()
{
    if (m_topMargin > 0)
        PrintAt(marginRow(m_topMargin), m_leftMargin, HeaderFooterStyles, ExpandPageNumber(Header));
    m_line = 0;
    m_column = 0;
}

void QzLinePrinter::PrintPageFooter()
{
    if (m_bottomMargin > 0)
        PrintAt(m_topMargin + m_linesPerPage + marginRow(m_bottomMargin), m_leftMargin,
                HeaderFooterStyles, ExpandPageNumber(Footer));
}

void QzLinePrinter::NewPage()
{
    m_device->newPage();
    ++m_pageNumber;
}

void QzLinePrinter::PageBreak()
{
    // In this order, so that a footer shows the number of its own page and a header the
    // number of the page it begins.
    PrintPageFooter();
    NewPage();
    StartPage();
}

void QzLinePrinter::PrintAt(int Row, int Column, FontStyles Style, const QString &Text)
{
    if (Text.isEmpty())
        return;
    const QString expanded = ExpandTabs(Text);
    if (!expanded.isEmpty())
        m_device->drawText(QPoint(Column * m_charWidth, Row * m_lineHeight), expanded, Style);
    m_column += int(expanded.size());
}

void QzLinePrinter::CheckNotPrinting() const
{
    if (m_printing)
        RaiseError<QzLinePrinterror>(QStringLiteral("Cannot change settings while printing"));
}

void QzLinePrinter::CheckPrinting() const
{
    if (!m_printing)
        RaiseError<QzLinePrinterror>(QStringLiteral("No document is open for printing"));
}

void QzLinePrinter::setMargin(int &margin, int value)
{
    CheckNotPrinting();
    if (value < 0)
        RaiseError<QzLinePrinterror>(QStringLiteral("Margins cannot be negative"));
    margin = value;
}

QString QzLinePrinter::ExpandPageNumber(const QString &Text) const
{
    QString result = Text;
    return result.replace(PageNumberMark, QString::number(m_pageNumber));
}

QString QzLinePrinter::ExpandTabs(const QString &Text) const
{
    const QString tab(std::clamp(TabSize, 0, MaxTabSize), QLatin1Char(' '));
    QString result;
    result.reserve(Text.size());
    for (const QChar c : Text) {
        if (c == QLatin1Char('\t'))
            result += tab;
        else if (c.unicode() >= 32)
            result += c;
    }
    return result;
}
