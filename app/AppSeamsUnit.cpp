#include "AppSeamsUnit.h"

void PrintScriptSeam(QPlainTextEdit *, const QString &, bool) { }

void AddToExecHistorySeam(const QString &) { }

void ShowHelpContextSeam(const QString &, int) { }

void ShowHelpKeywordSeam(const QString &, const QString &) { }

void HandleEditKeySeam(QPlainTextEdit *, QChar &) { }

void InsertMacroSeam(const QString &, const QString &, QPlainTextEdit *, bool) { }
