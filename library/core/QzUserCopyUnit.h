#pragma once

// A file that the program ships in its own folder and the user may change, such as the macro
// file. An installed program's folder belongs to root: a user's changes then go to a copy in
// the user's configuration folder, which from the first change on is the file read. A program
// folder that the user may write (a build folder, a copy of the program of the user's own)
// keeps the file and its changes there, as long as the user has no copy.

#include <QString>

namespace UserCopy {

// The user's copy of the program's file RelativeName ("MACROS/MACROS.INI"): that path under
// the user's configuration folder (QStandardPaths::AppConfigLocation).
QString userFileName(const QString &RelativeName);

// The file to read: the user's copy when there is one, else the program's.
QString readFileName(const QString &RelativeName);

// The file a change is written to: the user's copy when there is one; else the program's file
// when the user may write the program's folder; else the user's copy, made now from the
// program's file (its folder only, when the program ships none). A copy that cannot be made
// raises EIniFileException and leaves no half-written file.
QString writeFileName(const QString &RelativeName);

} // namespace UserCopy
