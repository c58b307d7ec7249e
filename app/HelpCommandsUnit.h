#pragma once

#include <QString>

// The two help requests of the workbench: the program's own help, and the SQL help file
// the user names in the settings. Both are shown by the program's help viewer only.

// The program's help file, which the build puts beside the program.
extern const char *const ProgramHelpFileName;
// Its full name in the program's folder.
QString ProgramHelpFile();

// Help > Contents: the program's help file becomes the application's help file and is
// shown at its contents (help context 0).
void ShowHelpContents();

// Help > SQL: the file named by the setting ExternalHelpfile, at the first place that holds
// Keyword (the selected text), or at its start when Keyword is empty. An empty setting shows
// the message box "No external help file specified." and nothing else. The file is only
// read and shown: never started or handed to another program.
void ShowSQLHelp(const QString &Keyword);
