#include "ScriptScanUnit.h"

#include "QzExceptionUnit.h"
#include "QzUtilsUnit.h"

namespace {

// The character at a 1-based position, or a zero character outside the text.
QChar charAt(const QString &text, int pos)
{
    return pos >= 1 && pos <= text.size() ? text.at(pos - 1) : QChar();
}

const QChar Quote = u'\'';

} // namespace

bool IsCommentStart(const QString &text, int pos)
{
    return charAt(text, pos) == u'/' && charAt(text, pos + 1) == u'*';
}

bool IsCommentEnd(const QString &text, int pos)
{
    return charAt(text, pos) == u'*' && charAt(text, pos + 1) == u'/';
}

bool SkipQuotedText(const QString &text, int &pos)
{
    const int length = int(text.size());
    for (int p = pos + 1; p <= length; ++p) {
        if (text.at(p - 1) == Quote) {
            pos = p;
            return true;
        }
    }
    return false;
}

bool SkipComment(const QString &text, int &pos)
{
    const int length = int(text.size());
    // The "*" of the opening marker never closes the comment: "/*/" is still open.
    for (int p = pos + 2; p < length; ++p) {
        if (IsCommentEnd(text, p)) {
            pos = p + 1;
            return true;
        }
    }
    return false;
}

bool NextStatement(const QString &text, int from, QString &stmt, int &endPos)
{
    Precondition(from > 0, QStringLiteral("Bad start value"));
    stmt.clear();
    const int length = int(text.size());
    for (int pos = from; pos <= length; ++pos) {
        const QChar c = text.at(pos - 1);
        if (c == u';') {
            endPos = pos;
            stmt = text.mid(from - 1, pos - from + 1);
            return true;
        }
        if (c == Quote) {
            if (!SkipQuotedText(text, pos))
                throw QzException(QStringLiteral("Quotes not terminated correctly"));
        } else if (c == u'/' && pos + 1 < length && text.at(pos) == u'*') {
            if (!SkipComment(text, pos))
                throw QzException(QStringLiteral("Comments not terminated correctly"));
        }
    }
    endPos = length;
    if (from <= length)
        stmt = text.mid(from - 1);
    return !IsBlank(stmt);
}

QString StripComments(const QString &stmt)
{
    QString result;
    result.reserve(stmt.size());
    const int length = int(stmt.size());
    bool inComment = false;
    int pos = 1;
    while (pos <= length) {
        if (inComment) {
            if (IsCommentStart(stmt, pos))
                throw QzException(QStringLiteral("Nested comments not allowed"));
            if (IsCommentEnd(stmt, pos)) {
                inComment = false;
                pos += 2;
            } else {
                ++pos;
            }
            continue;
        }
        if (IsCommentEnd(stmt, pos))
            throw QzException(QStringLiteral("Unexpected comment terminator"));
        if (IsCommentStart(stmt, pos)) {
            inComment = true;
            pos += 2;
            continue;
        }
        if (stmt.at(pos - 1) == Quote) {
            // A string is data: "/*" inside it must reach the database unchanged.
            int close = pos;
            if (!SkipQuotedText(stmt, close))
                close = length;
            result += stmt.mid(pos - 1, close - pos + 1);
            pos = close + 1;
            continue;
        }
        result += stmt.at(pos - 1);
        ++pos;
    }
    if (inComment)
        throw QzException(QStringLiteral("Unterminated comment"));
    return result;
}

bool FirstWordIs(const QString &text, const QString &name)
{
    return SameTrimmedText(GetWord(text, 0), name);
}

bool IsConnectStatement(const QString &stmt)
{
    return FirstWordIs(stmt, QStringLiteral("CONNECT"));
}

void ParseConnectStatement(const QString &stmt, QString &database, QString &user,
                           QString &password)
{
    database = Unquote(GetWord(stmt, 1));
    user = Unquote(GetWord(stmt, 3));
    QString word = GetWord(stmt, 5);
    if (word.endsWith(u';'))
        word.chop(1);
    password = Unquote(word);
}
