#pragma once

#include <QString>

// Cuts a script into statements, strips their comments and reads CONNECT statements.
// Positions are 1-based. The routines keep no state: the runner reads the script anew
// before each statement and continues from the position after the last one.
//
// The language, as both engines' own shells read it: a semicolon ends a statement unless it
// stands inside quoted text or a comment. Quoted text is a single-quoted string, a
// double-quoted name or a PostgreSQL dollar-quoted body ($$ ... $$, $tag$ ... $tag$; "$1"
// is a parameter); nothing inside it counts. Comments are /* */ (not nested) and "--" to the
// end of the line. A CREATE [TEMP|TEMPORARY] TRIGGER with a BEGIN ... END body ends at the
// ";" after its END, as the sqlite3 shell ends it. Quoted text and comments are read by
// ScriptLexerUnit, which printing and completion ask too; the cutting adds only where statements
// end.

// Finds the statement that starts at From: through its semicolon, or through the end of the
// text. EndPos is the semicolon's position, else the text's length. False when only blanks
// remain. Raises QzException for unterminated quoted text or an unterminated comment.
bool NextStatement(const QString &text, int from, QString &stmt, int &endPos);
// The statement without its comments; nothing takes a block comment's place, and a line
// comment leaves the line break that ends it. Quoted text stays as it is, comment markers
// inside it included.
QString StripComments(const QString &stmt);
bool IsConnectStatement(const QString &stmt);
bool FirstWordIs(const QString &text, const QString &name);
// Word 1 is the database, word 3 the user, word 5 the password (one trailing semicolon
// dropped); each loses one pair of enclosing quotes.
void ParseConnectStatement(const QString &stmt, QString &database, QString &user,
                           QString &password);
bool SkipQuotedText(const QString &text, int &pos);
bool SkipComment(const QString &text, int &pos);
bool IsCommentStart(const QString &text, int pos);
bool IsCommentEnd(const QString &text, int pos);
