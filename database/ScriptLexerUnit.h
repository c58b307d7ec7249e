#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The one reader of what is quoted in SQL script text, as both engines' own shells read it:
// a single-quoted string, a double-quoted name and a PostgreSQL dollar-quoted body
// ($$ ... $$, $tag$ ... $tag$; "$1" is a parameter) are quoted text, and nothing inside them
// counts; "/*" to the next "*/" (not nested) and "--" to the end of the line are comments.
// The script scanner cuts statements with it, styled printing picks styles with it and
// completion asks it whether the caret stands in quoted text or a comment, so a change to the
// language is made here once.
//
// Indexes count from 0. The routines read only the characters they need: the scanner passes
// over the characters that decide nothing in loops of its own and asks here only where one
// of "'", "\"", "$", "/" or "-" stands.

enum class ScriptTextKind : unsigned char {
    Code, // anything else: words, numbers, operators, blanks
    String,
    QuotedName,
    DollarBody,
    LineComment,
    BlockComment,
};

// What opens at an index: the kind and the length of its opening mark ("'" and "\"" 1, "--"
// and "/*" 2, "$tag$" its own length); Code with length 0 where nothing opens.
struct ScriptOpening
{
    ScriptTextKind kind = ScriptTextKind::Code;
    int length = 0;
};

// Where the end of a stretch of text leaves the reader: in code, or inside quoted text or a
// comment that goes on; a dollar body keeps its delimiter, which alone closes it.
struct ScriptTextState
{
    ScriptTextKind kind = ScriptTextKind::Code;
    QString delimiter;

    bool isQuoted() const { return kind != ScriptTextKind::Code; }
    bool operator==(const ScriptTextState &) const = default;
};

namespace ScriptLexer {

// The characters of an unquoted word as both engines read names and keywords: ASCII letters,
// digits, "_", "$" (PostgreSQL allows it after the first character) and anything beyond ASCII.
// Looked up in a table: the scanner asks it of nearly every character of a script.
inline constexpr std::array<bool, 128> AsciiWordChars = [] {
    std::array<bool, 128> chars {};
    for (int c = 0; c < 128; ++c)
        chars[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '_' || c == '$';
    return chars;
}();

inline bool isWordChar(char16_t c)
{
    return c >= 0x80 || AsciiWordChars[c];
}

// Whether the "$" at I goes on a word: a word takes every word character after its first,
// so a "$" right after a word character opens nothing, unless that character closed quoted
// text ("$a$x$a$$b$" opens a second body at once); Boundary is where the text after the last
// quoted text begins.
inline bool continuesWord(const char16_t *data, qsizetype i, qsizetype boundary)
{
    return i > boundary && isWordChar(data[i - 1]);
}

// The length of the dollar-quote delimiter ("$$", "$tag$") that starts at I, or 0 when the
// "$" there opens none. A tag may not begin with a digit: "$1" is a parameter.
int dollarQuoteLength(const char16_t *data, qsizetype i, qsizetype length);

// What opens at I, the text's first Boundary characters counting as closed quoted text
// (see continuesWord). A "/*" opens a comment wherever it stands, the end of the text right
// after it included; the scanner adds its own rule for that end.
inline ScriptOpening openingAt(const char16_t *data, qsizetype i, qsizetype length,
                               qsizetype boundary)
{
    const auto next = [&] {
        return i + 1 < length ? data[i + 1] : u'\0';
    };
    switch (data[i]) {
    case u'\'':
        return {ScriptTextKind::String, 1};
    case u'"':
        return {ScriptTextKind::QuotedName, 1};
    case u'$':
        if (!continuesWord(data, i, boundary)) {
            if (const int delimiter = dollarQuoteLength(data, i, length))
                return {ScriptTextKind::DollarBody, delimiter};
        }
        break;
    case u'/':
        if (next() == u'*')
            return {ScriptTextKind::BlockComment, 2};
        break;
    case u'-':
        if (next() == u'-')
            return {ScriptTextKind::LineComment, 2};
        break;
    default:
        break;
    }
    return {};
}

// Where the quoted text or comment of Kind whose inside begins at From ends: the index just
// past its closing mark, or -1 when the text ends first. A line comment ends at the line break
// that ends its line (CR or LF, which belongs to the text after it) or at the end of the text.
// Delimiter is a dollar body's opening mark, which closes it; the other kinds ignore it. A
// doubled quote needs no rule of its own: it closes the text and opens the next at once.
qsizetype closingEnd(const char16_t *data, qsizetype from, qsizetype length, ScriptTextKind kind,
                     QStringView delimiter);

// The state after the text, read from the state before it: at the end of a line's text up
// to a position in it, a line comment is still open.
ScriptTextState stateAfter(QStringView text, const ScriptTextState &before);
// The state after a whole line (its text without the line break), at the start of the next:
// a line comment has ended there.
ScriptTextState stateAfterLine(QStringView line, const ScriptTextState &before);

} // namespace ScriptLexer
