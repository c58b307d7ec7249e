#pragma once

#include <QString>

// Cuts a script into statements, strips their comments and reads CONNECT statements.
// Positions are 1-based. The routines keep no state: the runner reads the script anew
// before each statement and continues from the position after the last one.
//
// The language: a semicolon ends a statement unless it stands inside a single-quoted
// string or a /* */ comment; comments do not nest; there are no line comments.

// Finds the statement that starts at From: through its semicolon, or through the end of the
// text. EndPos is the semicolon's position, else the text's length. False when only blanks
// remain. Raises QzException for an unterminated quote or comment.
bool NextStatement(const QString &text, int from, QString &stmt, int &endPos);
// The statement without its comments; nothing takes a comment's place. Quoted strings are
// text, so comment markers inside them stay as they are.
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
