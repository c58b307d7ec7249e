#include "ScriptScanUnit.h"

#include "QzExceptionUnit.h"
#include "QzUtilsUnit.h"

#include <array>

namespace {

// The character at a 1-based position, or a zero character outside the text.
QChar charAt(const QString &text, int pos)
{
    return pos >= 1 && pos <= text.size() ? text.at(pos - 1) : QChar();
}

const QChar Quote = u'\'';
const QChar DoubleQuote = u'"';
const QChar Dollar = u'$';

// The characters of an unquoted word as both engines read names and keywords: ASCII letters,
// digits, "_", "$" (PostgreSQL allows it after the first character) and anything beyond ASCII.
// Looked up in a table: the cutting asks it of nearly every character of a script.
constexpr std::array<bool, 128> AsciiWordChars = [] {
    std::array<bool, 128> chars {};
    for (int c = 0; c < 128; ++c)
        chars[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '_' || c == '$';
    return chars;
}();

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || AsciiWordChars[u];
}

// Whether the "$" at I goes on a word: a word takes every word character after its first,
// so a "$" right after a word character opens nothing, unless that character closed quoted
// text ("$a$$b$" is two dollar quotes); Boundary is where the text after the last quoted
// text begins.
bool continuesWord(const char16_t *data, qsizetype i, qsizetype boundary)
{
    return i > boundary && isWordChar(QChar(data[i - 1]));
}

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

// A dollar-quote tag may not begin with a digit: "$1" is a parameter.
bool isTagStartChar(QChar c)
{
    return isWordChar(c) && c != Dollar && !(c.unicode() >= u'0' && c.unicode() <= u'9');
}

// The last position of a "--" comment at Pos: the character before the line break that ends
// it, which belongs to the text after the comment, or the end of the text.
int lineCommentEnd(const QString &text, int pos)
{
    const int length = int(text.size());
    int p = pos + 2;
    while (p <= length && text.at(p - 1) != u'\n' && text.at(p - 1) != u'\r')
        ++p;
    return p - 1;
}

// Moves Pos onto the next Quote after it; false, with Pos where it was, when there is none.
// A doubled quote needs no rule of its own: it closes the text and opens the next at once.
// Quoted text is short as a rule, and a plain loop beats a search made for long text.
bool skipTo(const QString &text, QChar quote, int &pos)
{
    const char16_t *const data = QStringView(text).utf16();
    const int length = int(text.size());
    for (int p = pos; p < length; ++p) {
        if (data[p] == quote.unicode()) {
            pos = p + 1;
            return true;
        }
    }
    return false;
}

// The length of the dollar-quote delimiter ("$$", "$tag$") that starts at Pos, or 0 when the
// "$" there opens none.
int dollarQuoteLength(const QString &text, int pos)
{
    const int length = int(text.size());
    int p = pos + 1;
    if (p <= length && isTagStartChar(text.at(p - 1))) {
        while (p <= length && isWordChar(text.at(p - 1)) && text.at(p - 1) != Dollar)
            ++p;
    }
    return p <= length && text.at(p - 1) == Dollar ? p - pos + 1 : 0;
}

// Quoted text starting at Pos: a string, a double-quoted name or a dollar-quoted body.
enum class Quoted { None, Closed, Unclosed };

// At a quote that opens quoted text, moves Pos onto the last character of the closing quote
// or delimiter and says whether there was one. Any other character is no quote: None, and
// Pos stays.
Quoted skipQuoted(const QString &text, int &pos)
{
    const QChar c = text.at(pos - 1);
    if (c == Quote || c == DoubleQuote)
        return skipTo(text, c, pos) ? Quoted::Closed : Quoted::Unclosed;
    if (c == Dollar) {
        const int delimiter = dollarQuoteLength(text, pos);
        if (delimiter == 0)
            return Quoted::None;
        const qsizetype close
            = text.indexOf(QStringView(text).mid(pos - 1, delimiter), pos - 1 + delimiter);
        if (close < 0)
            return Quoted::Unclosed;
        pos = int(close) + delimiter;
        return Quoted::Closed;
    }
    return Quoted::None;
}

// The last position of the word that starts at Pos.
int wordEnd(const QString &text, int pos)
{
    const int length = int(text.size());
    while (pos < length && isWordChar(text.at(pos)))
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
    return skipTo(text, Quote, pos);
}

bool SkipComment(const QString &text, int &pos)
{
    // The "*" of the opening marker never closes the comment: "/*/" is still open.
    const qsizetype close = pos + 1 < text.size() ? text.indexOf(u"*/", pos + 1) : -1;
    if (close < 0)
        return false;
    pos = int(close) + 2;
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
            if (data[i] == u'$' && continuesWord(data, i, boundary))
                continue;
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
            // A "/*" whose "*" ends the text opens nothing here; stripping refuses it.
            if (i + 2 < length && data[i + 1] == u'*') {
                int pos = i + 1;
                if (!SkipComment(text, pos))
                    throw QzException(QStringLiteral("Comments not terminated correctly"));
                i = pos - 1;
                continue;
            }
            break;
        case u'-':
            if (i + 1 < length && data[i + 1] == u'-') {
                i = lineCommentEnd(text, i + 1) - 1;
                continue;
            }
            break;
        case u'\'':
        case u'"':
        case u'$': {
            int pos = i + 1;
            const Quoted quoted = skipQuoted(text, pos);
            if (quoted == Quoted::Unclosed)
                throw QzException(QStringLiteral("Quotes not terminated correctly"));
            if (quoted == Quoted::Closed) {
                state = afterOther(state);
                i = pos - 1;
                boundary = pos;
                continue;
            }
            break;
        }
        default:
            break;
        }
        if (isWordChar(QChar(c))) {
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
        const char16_t c = data[i];
        if (c == u'$' && continuesWord(data, i, boundary)) {
            ++i;
            continue;
        }
        switch (c) {
        case u'*':
            if (next(i) == u'/')
                throw QzException(QStringLiteral("Unexpected comment terminator"));
            ++i;
            continue;
        case u'/':
            if (next(i) == u'*') {
                copyUpTo(i);
                qsizetype p = i + 2;
                for (;; ++p) {
                    if (p >= length)
                        throw QzException(QStringLiteral("Unterminated comment"));
                    if (data[p] == u'/' && next(p) == u'*')
                        throw QzException(QStringLiteral("Nested comments not allowed"));
                    if (data[p] == u'*' && next(p) == u'/')
                        break;
                }
                i = p + 2;
                copyFrom = i;
                continue;
            }
            ++i;
            continue;
        case u'-':
            if (next(i) == u'-') {
                // The line break that ends the comment stays: it may be all that parts two
                // words.
                copyUpTo(i);
                qsizetype p = i + 2;
                while (p < length && data[p] != u'\n' && data[p] != u'\r')
                    ++p;
                i = p;
                copyFrom = i;
                continue;
            }
            ++i;
            continue;
        case u'\'':
        case u'"':
        case u'$': {
            // Quoted text is data or a name: comment markers in it must reach the database
            // unchanged. An unclosed one runs to the end; the cutting has refused it already.
            int pos = int(i) + 1;
            const Quoted quoted = skipQuoted(stmt, pos);
            if (quoted == Quoted::Unclosed) {
                i = length;
                continue;
            }
            if (quoted == Quoted::Closed) {
                i = pos;
                boundary = i;
                continue;
            }
            // A "$" that opens nothing starts a word.
            ++i;
            continue;
        }
        default:
            ++i;
            continue;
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
