#pragma once

// The calls the workbench makes into units that other parts of the program provide and that
// are not in this build yet: macros, the execution history, printing of scripts and the help
// viewer. Each stands in with the least that keeps the workbench sound (nothing is printed,
// keys pass unchanged), and goes as soon as the unit it stands for is built in.

#include <QString>

class QPlainTextEdit;

// Printing of a script, with or without the print dialog.
void PrintScriptSeam(QPlainTextEdit *Edit, const QString &FileName, bool WithDialog);

// The execution history window.
void AddToExecHistorySeam(const QString &Statement);

// The help viewer: a context of a help file, or a keyword (its contents when blank).
void ShowHelpContextSeam(const QString &HelpFile, int Context);
void ShowHelpKeywordSeam(const QString &HelpFile, const QString &Keyword);

// The macro manager, as the script editor's keys and the macro lists reach it.
void HandleEditKeySeam(QPlainTextEdit *Edit, QChar &Key);
void InsertMacroSeam(const QString &Section, const QString &Key, QPlainTextEdit *Edit,
                     bool TrailingBlank);
