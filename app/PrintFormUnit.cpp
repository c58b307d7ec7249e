#include "PrintFormUnit.h"

#include "ui_PrintForm.h"

#include "Application.h"
#include "EditControl.h"
#include "ProgramPrinter.h"
#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"
#include "SQLKeywordUnit.h"
#include "ScriptLexerUnit.h"

#include <QLocale>

TPrintForm *PrintForm = nullptr;
qint32 NextLineNumber = 0;
qint32 ShownStyleIndex = -1;
FontStyles KeywordPrintStyle;
FontStyles NamePrintStyle;
FontStyles CommentPrintStyle;
FontStyles HeaderFooterPrintStyle;
FontStyles StringPrintStyle;
FontStyles NumberPrintStyle;

namespace {

PrintClock &installedClock()
{
    static PrintClock clock;
    return clock;
}

QDateTime now()
{
    const PrintClock &clock = installedClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

// A print style's setting, named after its entry in the style list.
QzSetting *styleSetting(const QString &itemText)
{
    return AppSettings->Get(QStringLiteral("SP") + itemText);
}

// Outside text that goes into a header or footer must not carry the line printer's page
// mark, or a file name could pass for a page number.
QString withoutPageMark(QString text)
{
    return text.remove(QzLinePrinter::OwnPageNumberMark);
}

QString lineNumberText(int number)
{
    // Right-aligned in three places and three blanks after; larger numbers take more places.
    return QStringLiteral("%1   ").arg(number, 3);
}

// Characters are read by 1-based position; past either end there is none.
QChar charAt(const QString &text, int pos)
{
    return pos >= 1 && pos <= text.size() ? text.at(pos - 1) : QChar();
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The run of identifier characters that begins at Pos, empty when none does.
QString identifierRun(const QString &text, int pos)
{
    int end = pos;
    while (end <= text.size() && IsIdentChar(text.at(end - 1)))
        ++end;
    return text.mid(pos - 1, end - pos);
}

// The printable lines of a memo: its text cut at the line breaks, without the empty line
// that follows a last line break.
QStringList memoLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What opens at the 1-based position Pos, as the script runner reads it; Boundary as
// ScriptLexer::openingAt has it.
ScriptOpening openingAt(const QString &text, int pos, qsizetype boundary = 0)
{
    if (pos < 1 || pos > text.size())
        return {};
    return ScriptLexer::openingAt(QStringView(text).utf16(), pos - 1, text.size(), boundary);
}

bool isComment(ScriptTextKind kind)
{
    return kind == ScriptTextKind::LineComment || kind == ScriptTextKind::BlockComment;
}

// What opens at Pos where the caller has found quoted text or a comment: a "$" there follows
// no word of its own.
ScriptOpening openingFoundAt(const QString &text, int pos)
{
    return openingAt(text, pos, pos - 1);
}

// Prints quoted text or a comment that opens at Pos to its close (or to the end of the text,
// when it never closes) in one style, one printed line per line of it; the position after it.
int printEnclosed(const QString &text, int pos, FontStyles style, QzLinePrinter &printer)
{
    const ScriptOpening opening = openingFoundAt(text, pos);
    const qsizetype start = pos - 1;
    qsizetype end
        = ScriptLexer::closingEnd(QStringView(text).utf16(), start + opening.length, text.size(),
                                  opening.kind, QStringView(text).mid(start, opening.length));
    if (end < 0)
        end = text.size();
    qsizetype from = start;
    for (;;) {
        const qsizetype lineEnd = QStringView(text).mid(from, end - from).indexOf(u'\r');
        if (lineEnd < 0) {
            printer.Write(text.mid(from, end - from), style);
            return int(end) + 1;
        }
        printer.Write(text.mid(from, lineEnd), style);
        printer.NewLine();
        PrintNextLineNumber(printer);
        from += lineEnd + 2; // the LF of the line break
    }
}

} // namespace

// ---- TPrintForm -------------------------------------------------------------------------

TPrintForm::TPrintForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , ui(std::make_unique<Ui::TPrintForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    PrintButton = ui->PrintButton;
    CancelButton = ui->CancelButton;
    Label1 = ui->Label1;
    HeaderEdit = ui->HeaderEdit;
    Label2 = ui->Label2;
    FooterEdit = ui->FooterEdit;
    GroupBox1 = ui->GroupBox1;
    LineNumCheck = ui->LineNumCheck;
    SyntaxCheck = ui->SyntaxCheck;
    SPSBox = ui->SPSBox;
    SPSettings = ui->SPSettings;
    BoldCB = ui->BoldCB;
    ItalicCB = ui->ItalicCB;
    UnderlineCB = ui->UnderlineCB;

    LPTR = new QzLinePrinter(std::make_unique<QtLinePrinterDevice>(ProgramPrinter()), this);
    LPTR->setObjectName(QStringLiteral("LPTR"));
    LPTR->SetTopMargin(4);
    LPTR->SetBottomMargin(3);
    LPTR->SetLeftMargin(4);
    LPTR->SetRightMargin(4);
    LPTR->Footer = QStringLiteral("Page #");
    LPTR->HeaderFooterStyles = FontStyle::Bold | FontStyle::Italic;
    LPTR->TabSize = 3;

    connect(PrintButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SPSettings, &QListWidget::currentRowChanged, this, &TPrintForm::SPSettingsClick);
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::SPSettingsClick()
{
    if (ShownStyleIndex >= 0 && ShownStyleIndex < SPSettings->count())
        SPSettings->item(ShownStyleIndex)->setData(Qt::UserRole, StyleCodeFromChecks());
    ShownStyleIndex = SPSettings->currentRow();
    if (QListWidgetItem *item = SPSettings->item(ShownStyleIndex))
        ShowStyleCode(item->data(Qt::UserRole).toInt());
}

// ---- Printing a script ------------------------------------------------------------------

void PrintScript(QPlainTextEdit *Memo, const QString &FileName, bool ShowDialog)
{
    Precondition(Memo != nullptr, QStringLiteral("PrintScript needs an edit control"));
    const PlainTextEditAdapter memo(Memo);
    PrintScript(memo, FileName, ShowDialog);
}

void PrintScript(const EditControl &Memo, const QString &FileName, bool ShowDialog)
{
    Application *application = Application::instance();
    auto form = std::make_unique<TPrintForm>(application ? application->ActiveForm() : nullptr);
    PrintForm = form.get();
    struct ClearPrintForm
    {
        ~ClearPrintForm() { PrintForm = nullptr; }
    } clearPrintForm;

    form->HeaderEdit->setText(SettingKeys::PrintHeader.read());
    form->FooterEdit->setText(SettingKeys::PrintFooter.read());
    form->SyntaxCheck->setChecked(SettingKeys::PrintSyntax.read());
    form->LineNumCheck->setChecked(SettingKeys::PrintLineNumbers.read());
    InitStyleList();

    if (ShowDialog && form->exec() != QDialog::Accepted)
        return;
    // Stored before printing: what the user typed is there again after a print that failed.
    if (ShowDialog) {
        SettingKeys::PrintHeader.write(form->HeaderEdit->text());
        SettingKeys::PrintFooter.write(form->FooterEdit->text());
        SettingKeys::PrintSyntax.write(form->SyntaxCheck->isChecked());
        SettingKeys::PrintLineNumbers.write(form->LineNumCheck->isChecked());
    }

    // Read once, so that every page, header and footer alike, shows the moment printing began.
    const QDateTime printedAt = now();
    QzLinePrinter &printer = *form->LPTR;
    printer.PageNumberMark = QzLinePrinter::OwnPageNumberMark;
    printer.Header = ExpandHeaderMacros(form->HeaderEdit->text(), FileName, printedAt);
    printer.Footer = ExpandHeaderMacros(form->FooterEdit->text(), FileName, printedAt);
    printer.TabSize = SettingKeys::TabSize.read();
    StoreStyles();
    printer.HeaderFooterStyles = HeaderFooterPrintStyle;
    const OnePrintDestination destination(ProgramPrinter());
    if (!destination.Chosen())
        return;
    PrintLines(Memo, form->SyntaxCheck->isChecked(), form->LineNumCheck->isChecked());
}

PrintClock SetPrintClock(PrintClock clock)
{
    std::swap(installedClock(), clock);
    return clock;
}

// ---- Header and footer codes ------------------------------------------------------------

QString HeaderMacroValue(QChar Code, const QString &FileName, const QDateTime &Now)
{
    const QLocale locale;
    switch (Code.unicode()) {
    case u'D':
        return withoutPageMark(locale.toString(Now.date(), QLocale::ShortFormat));
    case u'T':
        // Formatted with the moment's own time zone, which the long format may show.
        return withoutPageMark(locale.toString(Now, locale.timeFormat(QLocale::LongFormat)));
    case u'F':
        return withoutPageMark(FileName);
    case u'P':
        return QString(QzLinePrinter::OwnPageNumberMark);
    case u'#':
        // Typed into the text, the "#" still stands for the page number.
        return QStringLiteral("@") + QzLinePrinter::OwnPageNumberMark;
    default:
        return QStringLiteral("@") + Code;
    }
}

QString HeaderMacroValue(QChar Code, const QString &FileName)
{
    return HeaderMacroValue(Code, FileName, now());
}

QString ExpandHeaderMacros(const QString &Text, const QString &FileName, const QDateTime &Now)
{
    QString result;
    result.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'@' && i + 1 < Text.size()) {
            result += HeaderMacroValue(UpCaseChar(Text.at(i + 1)), FileName, Now);
            ++i;
        } else if (c == u'#') {
            result += QzLinePrinter::OwnPageNumberMark;
        } else {
            result += c;
        }
    }
    return result;
}

QString ExpandHeaderMacros(const QString &Text, const QString &FileName)
{
    return ExpandHeaderMacros(Text, FileName, now());
}

// ---- Printing the lines -----------------------------------------------------------------

void PrintLines(const EditControl &Memo, bool Syntax, bool LineNumbers)
{
    Precondition(PrintForm != nullptr, QStringLiteral("PrintLines needs the print dialog"));
    ReportInfo(QStringLiteral("Printing..."));
    QzLinePrinter &printer = *PrintForm->LPTR;
    if (Syntax) {
        PrintStyledScript(Memo, LineNumbers, printer);
        return;
    }
    printer.BeginPrint();
    int number = 0;
    for (const QString &line : memoLines(Memo.text())) {
        ++number;
        printer.Write(LineNumbers ? lineNumberText(number) + line : line);
        printer.NewLine();
    }
    printer.EndPrint();
}

void PrintStyledScript(const EditControl &Memo, bool LineNumbers, QzLinePrinter &Printer)
{
    const QString text = Memo.text();
    int pos = 1;
    Printer.BeginPrint();
    NextLineNumber = LineNumbers ? 1 : 0;
    PrintNextLineNumber(Printer);
    QString word;
    // Where the text after the last quoted text begins: a "$" right there opens a dollar
    // body even after the "$" that closed one.
    qsizetype boundary = 0;
    while (pos <= text.size()) {
        const ScriptTextKind opening = openingAt(text, pos, boundary).kind;
        if (isComment(opening)) {
            PrintComment(text, pos, Printer);
        } else if (opening != ScriptTextKind::Code) {
            PrintString(text, pos, Printer);
            boundary = pos - 1;
        } else if (ScanNumber(text, pos, word)) {
            PrintNumber(word, Printer);
        } else if (ScanKeyword(text, pos, word)) {
            PrintKeyword(word, Printer);
        } else if (ScanName(text, pos, word)) {
            PrintName(word, Printer);
        } else {
            PrintPlainChar(text, pos, Printer);
        }
    }
    Printer.EndPrint();
}

void PrintNextLineNumber(QzLinePrinter &Printer)
{
    if (NextLineNumber > 0) {
        Printer.Write(lineNumberText(NextLineNumber));
        ++NextLineNumber;
    }
}

bool CommentStartsAt(const QString &Text, int Pos)
{
    return openingAt(Text, Pos).kind == ScriptTextKind::BlockComment;
}

bool CommentEndsAt(const QString &Text, int Pos)
{
    return Pos < Text.size() && charAt(Text, Pos) == u'*' && charAt(Text, Pos + 1) == u'/';
}

void PrintComment(const QString &Text, int &Pos, QzLinePrinter &Printer)
{
    Pos = printEnclosed(Text, Pos, CommentPrintStyle, Printer);
}

bool StringStartsAt(const QString &Text, int Pos)
{
    const ScriptTextKind opening = openingAt(Text, Pos).kind;
    return opening != ScriptTextKind::Code && !isComment(opening);
}

void PrintString(const QString &Text, int &Pos, QzLinePrinter &Printer)
{
    // Letter case counts in all quoted text, so none changes; a quoted name keeps the style
    // of names.
    const bool name = openingFoundAt(Text, Pos).kind == ScriptTextKind::QuotedName;
    Pos = printEnclosed(Text, Pos, name ? NamePrintStyle : StringPrintStyle, Printer);
}

bool ScanNumber(const QString &Text, int &Pos, QString &Word)
{
    if (!isAsciiDigit(charAt(Text, Pos)))
        return false;
    Word = identifierRun(Text, Pos);
    int end = Pos + int(Word.size());
    while (charAt(Text, end) == u'.' && isAsciiDigit(charAt(Text, end + 1))) {
        const QString fraction = identifierRun(Text, end + 1);
        Word += QLatin1Char('.') + fraction;
        end += 1 + int(fraction.size());
    }
    Pos = end;
    return true;
}

void PrintNumber(const QString &Word, QzLinePrinter &Printer)
{
    Printer.Write(Word, NumberPrintStyle);
}

bool ScanKeyword(const QString &Text, int &Pos, QString &Word)
{
    const QString run = identifierRun(Text, Pos);
    // An empty run is never looked up: a character that begins no run prints as it is.
    if (run.isEmpty() || !KeywordDictionary().IsKeyword(run))
        return false;
    Word = run;
    Pos += int(run.size());
    return true;
}

bool ScanName(const QString &Text, int &Pos, QString &Word)
{
    const QString run = identifierRun(Text, Pos);
    if (run.isEmpty())
        return false;
    Word = run;
    Pos += int(run.size());
    return true;
}

void PrintKeyword(const QString &Word, QzLinePrinter &Printer)
{
    Printer.Write(ApplyKeywordCase(Word), KeywordPrintStyle);
}

void PrintName(const QString &Word, QzLinePrinter &Printer)
{
    Printer.Write(ApplyObjectCase(Word), NamePrintStyle);
}

void PrintPlainChar(const QString &Text, int &Pos, QzLinePrinter &Printer)
{
    if (charAt(Text, Pos) == u'\r') {
        Printer.NewLine();
        PrintNextLineNumber(Printer);
        Pos += 2; // the LF of the line break
        return;
    }
    // The characters up to the next that begins something else go in one piece: the same
    // columns as one piece each, with a fraction of the drawings.
    int end = Pos + 1;
    while (end <= Text.size()) {
        const QChar c = Text.at(end - 1);
        if (c == u'\r' || IsIdentChar(c) || openingAt(Text, end).kind != ScriptTextKind::Code)
            break;
        ++end;
    }
    Printer.Write(Text.mid(Pos - 1, end - Pos));
    Pos = end;
}

// ---- Styles -----------------------------------------------------------------------------

int StyleLettersToCode(const QString &Letters)
{
    return (Letters.contains(u'B') ? 100 : 0) + (Letters.contains(u'I') ? 20 : 0)
        + (Letters.contains(u'U') ? 3 : 0);
}

QString StyleCodeToLetters(int Code)
{
    const QString digits = QString::number(Code);
    QString letters;
    if (digits.contains(u'1'))
        letters += u'B';
    if (digits.contains(u'2'))
        letters += u'I';
    if (digits.contains(u'3'))
        letters += u'U';
    return letters;
}

FontStyles StyleCodeToFontStyles(int Code)
{
    FontStyles styles;
    styles.setFlag(FontStyle::Bold, Code >= 100);
    styles.setFlag(FontStyle::Italic, Code % 100 >= 20);
    styles.setFlag(FontStyle::Underline, Code % 10 >= 3);
    return styles;
}

void ShowStyleCode(int Code)
{
    Precondition(PrintForm != nullptr, QStringLiteral("ShowStyleCode needs the print dialog"));
    const FontStyles styles = StyleCodeToFontStyles(Code);
    PrintForm->BoldCB->setChecked(styles.testFlag(FontStyle::Bold));
    PrintForm->ItalicCB->setChecked(styles.testFlag(FontStyle::Italic));
    PrintForm->UnderlineCB->setChecked(styles.testFlag(FontStyle::Underline));
}

int StyleCodeFromChecks()
{
    Precondition(PrintForm != nullptr,
                 QStringLiteral("StyleCodeFromChecks needs the print dialog"));
    QString letters;
    if (PrintForm->BoldCB->isChecked())
        letters += u'B';
    if (PrintForm->ItalicCB->isChecked())
        letters += u'I';
    if (PrintForm->UnderlineCB->isChecked())
        letters += u'U';
    return StyleLettersToCode(letters);
}

void LoadStyleCodes(QListWidget *ListBox)
{
    for (int i = 0; i < ListBox->count(); ++i) {
        QListWidgetItem *item = ListBox->item(i);
        const QString letters = styleSetting(item->text())->GetValue();
        item->setData(Qt::UserRole, StyleLettersToCode(letters));
    }
}

void InitStyleList()
{
    Precondition(PrintForm != nullptr, QStringLiteral("InitStyleList needs the print dialog"));
    QListWidget *list = PrintForm->SPSettings;
    LoadStyleCodes(list);
    {
        // Choosing the first item here is no user's click: the boxes still show nothing
        // that belongs to any item, so none may take them over.
        const QSignalBlocker blocker(list);
        list->setCurrentRow(0);
    }
    ShownStyleIndex = -1;
    PrintForm->SPSettingsClick();
}

void StoreStyles()
{
    Precondition(PrintForm != nullptr, QStringLiteral("StoreStyles needs the print dialog"));
    PrintForm->SPSettingsClick();
    struct StyleGlobal
    {
        const char *itemText;
        FontStyles *styles;
    };
    static const StyleGlobal globals[] = {
        {"Keywords", &KeywordPrintStyle},           {"Names", &NamePrintStyle},
        {"Comments", &CommentPrintStyle},           {"Numbers", &NumberPrintStyle},
        {"Header/Footer", &HeaderFooterPrintStyle}, {"Strings", &StringPrintStyle},
    };
    const QListWidget *list = PrintForm->SPSettings;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        const int code = item->data(Qt::UserRole).toInt();
        styleSetting(item->text())->SetValue(StyleCodeToLetters(code));
        for (const StyleGlobal &global : globals) {
            if (SameTrimmedText(item->text(), QLatin1String(global.itemText)))
                *global.styles = StyleCodeToFontStyles(code);
        }
    }
}
