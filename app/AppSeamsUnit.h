#pragma once

// The help viewer, which is not in this build yet: the two requests the help commands make
// (a context of the program's help file; a keyword of another help file, its contents when
// the keyword is blank) go nowhere until it is.

#include <QString>

void ShowHelpContextSeam(const QString &HelpFile, int Context);
void ShowHelpKeywordSeam(const QString &HelpFile, const QString &Keyword);
