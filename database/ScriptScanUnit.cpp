#include "ScriptScanUnit.h"

#include "QzExceptionUnit.h"
#include "QzUtilsUnit.h"
#include "ScriptLexerUnit.h"

#include <array>

namespace {

// The character at a 1-based position, or a zero character outside the text.
QChar charAt(const QString &text, int pos)
{
    return pos >= 1 && pos <= text.size() ? text.at(pos - 1) : QChar();
}

using ScriptLexer::isWordChar;

// The characters that may start something the cutting must see (an end, a comment, quoted
// text) and those StripComments must see. Once a statement's words decide nothing more,
// the characters in between are passed over in a tight loop.
constexpr std::array<bool, 128> charTable(const char *chars)
{
    std::array<bool, 128> table {};
    for (; *chars; ++chars)
        table[std::size_t(*chars)] = true;
    return table;
}
constexpr std::array<bool, 128> CuttingChars = charTable(";/-'\"$");
constexpr std::array<bool, 128> StrippingChars = charTable("*/-'\"$");

// The first position from I on that holds one of Chars, or Length.
qsizetype skipToAny(const char16_t *data, qsizetype i, qsizetype length,
                    const std::array<bool, 128> &chars)
{
    while (i < length && (data[i] >= 0x80 || !chars[data[i]]))
        ++i;
    return i;
}

// The last position of the word that starts at Pos.
int wordEnd(const QString &text, int pos)
{
    const int length = int(text.size());
    while (pos < length && isWordChar(text.at(pos).unicode()))
        ++pos;
    return pos;
}

// Where the statement being cut stands, as far as its end depends on it. SQLite's CREATE
// TRIGGER holds statements of its own between BEGIN and END; the sqlite3 shell ends it at
// the ";" that follows an END that itself follows a ";", and so does the cutting here. A
// trigger with no BEGIN before its first ";" (PostgreSQL's) ends there.
enum class Cutting {
    Start, // nothing but blanks and comments yet
    Create, // CREATE, perhaps TEMP or TEMPORARY
    TriggerHead, // CREATE TRIGGER, before its BEGIN
    Body, // between BEGIN and END
    BodySemi, // right after a ";" of the body
    BodyEnd, // right after "; END"
    Plain, // any other statement: the next ";" ends it
};

bool isKeyword(QStringView word, QLatin1StringView keyword)
{
    return word.compare(keyword, Qt::CaseInsensitive) == 0;
}

Cutting afterWord(Cutting state, QStringView word)
{
    switch (state) {
    case Cutting::Start:
        return isKeyword(word, QLatin1StringView("CREATE")) ? Cutting::Create : Cutting::Plain;
    case Cutting::Create:
        if (isKeyword(word, QLatin1StringView("TEMP"))
            || isKeyword(word, QLatin1StringView("TEMPORARY")))
            return Cutting::Create;
        return isKeyword(word, QLatin1StringView("TRIGGER")) ? Cutting::TriggerHead
                                                             : Cutting::Plain;
    case Cutting::TriggerHead:
        return isKeyword(word, QLatin1StringView("BEGIN")) ? Cutting::Body : Cutting::TriggerHead;
    case Cutting::BodySemi:
        return isKeyword(word, QLatin1StringView("END")) ? Cutting::BodyEnd : Cutting::Body;
    case Cutting::BodyEnd:
        return Cutting::Body;
    case Cutting::Body:
    case Cutting::Plain:
        break;
    }
    return state;
}

// After anything but a word, a ";", a blank or a comment.
Cutting afterOther(Cutting state)
{
    switch (state) {
    case Cutting::Start:
    case Cutting::Create:
        return Cutting::Plain;
    case Cutting::BodySemi:
    case Cutting::BodyEnd:
        return Cutting::Body;
    case Cutting::TriggerHead:
    case Cutting::Body:
    case Cutting::Plain:
        break;
    }
    return state;
}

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
    const qsizetype end = ScriptLexer::closingEnd(QStringView(text).utf16(), pos, text.size(),
                                                  ScriptTextKind::String, {});
    if (end < 0)
        return false;
    pos = int(end);
    return true;
}

bool SkipComment(const QString &text, int &pos)
{
    // The "*" of the opening marker never closes the comment: "/*/" is still open.
    const qsizetype end = ScriptLexer::closingEnd(QStringView(text).utf16(), pos + 1, text.size(),
                                                  ScriptTextKind::BlockComment, {});
    if (end < 0)
        return false;
    pos = int(end);
    return true;
}

bool NextStatement(const QString &text, int from, QString &stmt, int &endPos)
{
    Precondition(from > 0, QStringLiteral("Bad start value"));
    stmt.clear();
    // Read through a pointer: a script is megabytes long, and this loop sees every character
    // of it once.
    const char16_t *const data = QStringView(text).utf16();
    const int length = int(text.size());
    Cutting state = Cutting::Start;
    int boundary = from - 1;
    for (int i = from - 1; i < length; ++i) {
        if (state == Cutting::Plain || state == Cutting::Body) {
            // No word decides anything more: on to the next character that may.
            i = int(skipToAny(data, i, length, CuttingChars));
            if (i == length)
                break;
        }
        const char16_t c = data[i];
        if (c <= 32)
            continue;
        switch (c) {
        case u';':
            if (state == Cutting::Body || state == Cutting::BodySemi) {
                state = Cutting::BodySemi;
                continue;
            }
            endPos = i + 1;
            stmt = text.mid(from - 1, i - from + 2);
            return true;
        case u'/':
        case u'-':
        case u'\'':
        case u'"':
        case u'$': {
            const ScriptOpening opening = ScriptLexer::openingAt(data, i, length, boundary);
            // A "/*" whose "*" ends the text opens nothing here; stripping refuses it.
            if (opening.kind == ScriptTextKind::Code
                || (opening.kind == ScriptTextKind::BlockComment && i + 2 >= length))
                break;
            const qsizetype end
                = ScriptLexer::closingEnd(data, i + opening.length, length, opening.kind,
                                          QStringView(data + i, opening.length));
            if (end < 0)
                throw QzException(opening.kind == ScriptTextKind::BlockComment
                                      ? QStringLiteral("Comments not terminated correctly")
                                      : QStringLiteral("Quotes not terminated correctly"));
            i = int(end) - 1;
            // Comments are passed over as if they were not there.
            if (opening.kind != ScriptTextKind::BlockComment
                && opening.kind != ScriptTextKind::LineComment) {
                state = afterOther(state);
                boundary = int(end);
            }
            continue;
        }
        default:
            break;
        }
        if (isWordChar(c)) {
            const int end = wordEnd(text, i + 1);
            // Only the first words and those right after a ";" of a trigger's body decide
            // anything; the others are passed over without a look.
            if (state != Cutting::Plain && state != Cutting::Body)
                state = afterWord(state, QStringView(text).mid(i, end - i));
            i = end - 1;
            continue;
        }
        state = afterOther(state);
    }
    endPos = length;
    if (from <= length)
        stmt = text.mid(from - 1);
    return !IsBlank(stmt);
}

QString StripComments(const QString &stmt)
{
    const char16_t *const data = QStringView(stmt).utf16();
    const qsizetype length = stmt.size();
    const auto next = [&](qsizetype i) {
        return i + 1 < length ? data[i + 1] : u'\0';
    };
    // Filled from the first comment on: most statements hold none, and they are handed back
    // as they are, without a copy.
    QString result;
    bool stripped = false;
    // The text outside comments is copied a stretch at a time, from here to where the next
    // comment begins.
    qsizetype copyFrom = 0;
    const auto copyUpTo = [&](qsizetype end) {
        if (!stripped) {
            result.reserve(length);
            stripped = true;
        }
        result.append(QStringView(data + copyFrom, end - copyFrom));
    };
    qsizetype boundary = 0;
    qsizetype i = 0;
    while (i < length) {
        // Words matter only where a "$" goes on one: the rest is passed over.
        i = skipToAny(data, i, length, StrippingChars);
        if (i == length)
            break;
        if (data[i] == u'*') {
            if (next(i) == u'/')
                throw QzException(QStringLiteral("Unexpected comment terminator"));
            ++i;
            continue;
        }
        const ScriptOpening opening = ScriptLexer::openingAt(data, i, length, boundary);
        const qsizetype from = i + opening.length;
        switch (opening.kind) {
        case ScriptTextKind::Code:
            // A "$" that opens nothing starts a word.
            ++i;
            continue;
        case ScriptTextKind::BlockComment: {
            copyUpTo(i);
            const qsizetype end
                = ScriptLexer::closingEnd(data, from, length, opening.kind, QStringView());
            // Comments do not nest: a "/*" before the one that closes is refused, and so is
            // one in a comment that never closes.
            const QStringView inside(data + from, (end < 0 ? length : end - 1) - from);
            if (inside.contains(u"/*"))
                throw QzException(QStringLiteral("Nested comments not allowed"));
            if (end < 0)
                throw QzException(QStringLiteral("Unterminated comment"));
            i = end;
            copyFrom = i;
            continue;
        }
        case ScriptTextKind::LineComment:
            // The line break that ends the comment stays: it may be all that parts two words.
            copyUpTo(i);
            i = ScriptLexer::closingEnd(data, from, length, opening.kind, QStringView());
            copyFrom = i;
            continue;
        case ScriptTextKind::String:
        case ScriptTextKind::QuotedName:
        case ScriptTextKind::DollarBody: {
            // Quoted text is data or a name: comment markers in it must reach the database
            // unchanged. An unclosed one runs to the end; the cutting has refused it already.
            const qsizetype end = ScriptLexer::closingEnd(data, from, length, opening.kind,
                                                          QStringView(data + i, opening.length));
            i = end < 0 ? length : end;
            boundary = i;
            continue;
        }
        }
    }
    if (!stripped)
        return stmt;
    copyUpTo(length);
    return result;
}

bool FirstWordIs(const QString &text, const QString &name)
{
    return SameTrimmedText(GetWord(text, 0), name);
}

bool IsConnectStatement(const QString &stmt)
{
    // Asked of every statement: a first word of any other length is none, and needs no copy.
    const char16_t *const data = QStringView(stmt).utf16();
    const qsizetype length = stmt.size();
    qsizetype start = 0;
    while (start < length && data[start] <= 32)
        ++start;
    qsizetype end = start;
    while (end < length && data[end] > 32)
        ++end;
    return end - start == 7 && FirstWordIs(stmt, QStringLiteral("CONNECT"));
}

void ParseConnectStatement(const QString &stmt, QString &database, QString &user, QString &password)
{
    database = Unquote(GetWord(stmt, 1));
    user = Unquote(GetWord(stmt, 3));
    QString word = GetWord(stmt, 5);
    if (word.endsWith(u';'))
        word.chop(1);
    password = Unquote(word);
}
