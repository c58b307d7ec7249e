#pragma once

// The calls the workbench makes into units that other parts of the program provide and that
// are not in this build yet: keyword case styles and completion, macros, the file history,
// the execution history, printing, the help viewer and the instance channel. Each stands in
// with the least that keeps the workbench sound (names pass unchanged, nothing is printed),
// and goes as soon as the unit it stands for is built in.

#include <QString>

class QListWidget;
class QPlainTextEdit;
class QWidget;

// Keyword and object-name case styles.
QString ApplyObjectCaseSeam(const QString &Text);
QString ApplyKeywordCaseSeam(const QString &Text);
// The entries of a field list as an SQL list: the selected ones, or all when none is.
void BuildFieldListSeam(QListWidget *ListBox, bool WholeItem, bool WithBreaks,
                        const QString &Prefix, const QString &Suffix, QString &Text);

// Printing of a script, with or without the print dialog, and the printer set-up.
void PrintScriptSeam(QPlainTextEdit *Edit, const QString &FileName, bool WithDialog);
void PrinterSetupSeam();

// The execution history window.
void AddToExecHistorySeam(const QString &Statement);

// The help viewer: a context of a help file, or a keyword (its contents when blank).
void ShowHelpContextSeam(const QString &HelpFile, int Context);
void ShowHelpKeywordSeam(const QString &HelpFile, const QString &Keyword);

// The macro manager and the keyword completion, as the script editor's keys reach them.
void HandleEditKeySeam(QPlainTextEdit *Edit, QChar &Key);
void KeywordKeyPressSeam(QPlainTextEdit *Edit, QChar &Key);
void ClearKeywordTextSeam();
void CompleteKeywordSeam(QPlainTextEdit *Edit);
void InsertMacroSeam(const QString &Section, const QString &Key, QPlainTextEdit *Edit,
                     bool TrailingBlank);

// The file history of the Reopen menu.
void AddFileToHistorySeam(const QString &FileName);
void SaveFileHistorySeam();
