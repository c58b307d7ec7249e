#pragma once

#include "QzLinePrinterUnit.h"

#include <QChar>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class EditControl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TPrintForm;
}

// The modal "Print Script" dialog: header and footer texts with their codes, line numbers,
// syntax printing and the font style of each kind of text. It holds the line printer that
// prints the script, on the program's printer.
class TPrintForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintForm(QWidget *parent = nullptr);
    ~TPrintForm() override;

    // The style list's click: the boxes go back into the item they showed, then show the
    // style of the item now chosen.
    void SPSettingsClick();

    QPushButton *PrintButton;
    QPushButton *CancelButton;
    QLabel *Label1;
    QLineEdit *HeaderEdit;
    QLabel *Label2;
    QLineEdit *FooterEdit;
    QzLinePrinter *LPTR;
    QGroupBox *GroupBox1;
    QCheckBox *LineNumCheck;
    QCheckBox *SyntaxCheck;
    QGroupBox *SPSBox;
    // Each item's Qt::UserRole holds its style code.
    QListWidget *SPSettings;
    QCheckBox *BoldCB;
    QCheckBox *ItalicCB;
    QCheckBox *UnderlineCB;

private:
    std::unique_ptr<Ui::TPrintForm> ui;
};

// ---- Printing a script ------------------------------------------------------------------

// Prints the script on the program's printer. FileName is what "@F" stands for (empty for
// an untitled script). With ShowDialog the print dialog comes first: Cancel prints nothing
// and writes no setting, OK stores the dialog's header, footer and switches, then prints.
// Every print stores the six style settings. Where the printer has nowhere to go, the user
// names a PDF file for this print (OnePrintDestination); cancelling that prints nothing.
// Errors of the printer pass out unchanged.
void PrintScript(QPlainTextEdit *Memo, const QString &FileName, bool ShowDialog);
void PrintScript(const EditControl &Memo, const QString &FileName, bool ShowDialog);

// The clock that "@D" and "@T" read: the system's unless a test sets a fixed one.
using PrintClock = std::function<QDateTime()>;
// Installs a clock (an empty one restores the system's) and returns the one it replaces.
PrintClock SetPrintClock(PrintClock clock);

// ---- State of printing ------------------------------------------------------------------

// The dialog while PrintScript runs, else null.
extern TPrintForm *PrintForm;
// The number styled printing gives to the next line; 0 means no numbering.
extern qint32 NextLineNumber;
// The style item whose style the three boxes show; -1 for none.
extern qint32 ShownStyleIndex;
// The font styles of the six style items, set by StoreStyles before every print.
extern FontStyles KeywordPrintStyle;
extern FontStyles NamePrintStyle;
extern FontStyles CommentPrintStyle;
extern FontStyles HeaderFooterPrintStyle;
extern FontStyles StringPrintStyle;
extern FontStyles NumberPrintStyle;

// ---- Header and footer codes ------------------------------------------------------------

// What one code after "@" stands for (Code already upper-cased): D the date in the short
// format of the locale, T the time in its long format, F the file name, P the page number
// (the line printer's own page mark), anything else "@" and that character. The date, the
// time and the file name print as they are, "#" included.
QString HeaderMacroValue(QChar Code, const QString &FileName, const QDateTime &Now);
QString HeaderMacroValue(QChar Code, const QString &FileName);
// The text with every "@" and the character after it replaced by its value; a lone "@" at
// the end stays. A "#" of the text itself stands for the page number, as "@P" does.
QString ExpandHeaderMacros(const QString &Text, const QString &FileName, const QDateTime &Now);
QString ExpandHeaderMacros(const QString &Text, const QString &FileName);

// ---- Printing the lines -----------------------------------------------------------------
// Positions count from 1 in the script's text, whose line breaks are CR LF.

// Reports "Printing...", then prints the memo on PrintForm's line printer, styled or plain.
void PrintLines(const EditControl &Memo, bool Syntax, bool LineNumbers);
// Prints the text cut into comments, quoted text, numbers, keywords, names and other
// characters, each in its style; keywords and names in their letter case. Quoted text and
// comments print as they stand.
void PrintStyledScript(const EditControl &Memo, bool LineNumbers, QzLinePrinter &Printer);
// Writes the next line number, when numbering, and counts it.
void PrintNextLineNumber(QzLinePrinter &Printer);
bool CommentStartsAt(const QString &Text, int Pos);
bool CommentEndsAt(const QString &Text, int Pos);
// Prints the comment that opens at Pos ("/*" to "*/", one printed line per line of it, or
// "--" to the end of its line) unchanged; Pos moves past it.
void PrintComment(const QString &Text, int &Pos, QzLinePrinter &Printer);
// Quoted text that opens at Pos, as the script runner reads it: a single-quoted string, a
// double-quoted name or a dollar-quoted body ($$ ... $$, $tag$ ... $tag$). It prints
// unchanged to its closing quote, one printed line per line of it, names in the name style
// and the others in the string style; Pos moves past it.
bool StringStartsAt(const QString &Text, int Pos);
void PrintString(const QString &Text, int &Pos, QzLinePrinter &Printer);
// A number: the identifier characters from a digit at Pos, with any "." and digits that
// continue it, unchanged in the number style; Pos moves past it.
bool ScanNumber(const QString &Text, int &Pos, QString &Word);
void PrintNumber(const QString &Word, QzLinePrinter &Printer);
// The run of identifier characters at Pos when it is a keyword (ScanKeyword) or is not
// empty (ScanName); True moves Pos past it.
bool ScanKeyword(const QString &Text, int &Pos, QString &Word);
bool ScanName(const QString &Text, int &Pos, QString &Word);
void PrintKeyword(const QString &Word, QzLinePrinter &Printer);
void PrintName(const QString &Word, QzLinePrinter &Printer);
// A line break ends the printed line; otherwise the characters from Pos up to the next that
// begins something else print without style. Pos moves past what was printed.
void PrintPlainChar(const QString &Text, int &Pos, QzLinePrinter &Printer);

// ---- Styles -----------------------------------------------------------------------------
// A style code is 100 for bold plus 20 for italic plus 3 for underline; style letters are
// "B", "I" and "U" (capitals only, any order, other characters ignored).

int StyleLettersToCode(const QString &Letters);
// The letters in the order B, I, U.
QString StyleCodeToLetters(int Code);
FontStyles StyleCodeToFontStyles(int Code);
// The three boxes of PrintForm show the code, and give it back.
void ShowStyleCode(int Code);
int StyleCodeFromChecks();
// Every item's code from the setting "SP" followed by its text.
void LoadStyleCodes(QListWidget *ListBox);
// Loads the codes and shows the first item's style.
void InitStyleList();
// Takes over the boxes, then writes every item's letters to its setting and its font
// styles to its global.
void StoreStyles();
