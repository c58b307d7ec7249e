#pragma once

// One table of script texts for every part that reads what is quoted in them: the scanner
// (where a statement ends, what stripping leaves), styled printing (what prints in which
// style) and completion's per-line state (what the caret stands in). Each test runs the whole
// table through its own part, so the three cannot drift apart.

#include "ScriptLexerUnit.h"

#include <QString>
#include <QStringList>

#include <cctype>
#include <cstring>
#include <ostream>
#include <vector>

struct ScriptTextCase
{
    const char *name;
    QString text;
    // For every character of the text, what it belongs to: c code, s a string, n a quoted
    // name, d a dollar body, l a line comment, b a block comment; the characters of each
    // opening mark ("'", "--", "$tag$") in capitals, so that two strings in a row are told
    // apart.
    const char *kinds;
    // The text ends inside quoted text or a comment that was never closed.
    bool openAtEnd;
    // The statements the runner would run: each cut by NextStatement, cleaned by
    // StripComments.
    QStringList statements;
    // What the cutting raises after those statements; none when empty.
    QString error;
};

inline void PrintTo(const ScriptTextCase &c, std::ostream *os)
{
    *os << c.name;
}

// The kind (a letter of ScriptTextCase::kinds, in lower case) that a caret at Offset stands
// in: inside quoted text or a comment once its opening mark is whole, up to its closing mark;
// a line comment goes on up to its line break.
inline char caretKind(const ScriptTextCase &c, int offset)
{
    if (offset == 0)
        return 'c';
    const int length = int(std::strlen(c.kinds));
    const char before = c.kinds[offset - 1];
    const char kind = char(std::tolower(before));
    if (std::isupper(before) && offset < length && c.kinds[offset] == before)
        return 'c';
    if (kind == 'c' || kind == 'l' || std::isupper(before))
        return kind;
    const bool closed
        = offset == length ? !c.openAtEnd : c.kinds[offset] == 'c' || std::isupper(c.kinds[offset]);
    return closed ? 'c' : kind;
}

// The same as the lexer's kind.
inline ScriptTextKind caretTextKind(const ScriptTextCase &c, int offset)
{
    switch (caretKind(c, offset)) {
    case 's':
        return ScriptTextKind::String;
    case 'n':
        return ScriptTextKind::QuotedName;
    case 'd':
        return ScriptTextKind::DollarBody;
    case 'l':
        return ScriptTextKind::LineComment;
    case 'b':
        return ScriptTextKind::BlockComment;
    default:
        return ScriptTextKind::Code;
    }
}

inline const std::vector<ScriptTextCase> &scriptTextCases()
{
    static const std::vector<ScriptTextCase> cases = {
        {"PlainStatements", "a;b", "ccc", false, {"a;", "b"}, {}},
        {"ASemicolonInAStringEndsNothing", "x='a;b';y", "ccSsssscc", false, {"x='a;b';", "y"}, {}},
        {"ADoubledQuoteClosesAndOpens", "'it''s'", "SsssSss", false, {"'it''s'"}, {}},
        {"CommentMarkersInAStringAreText", "'/*--'", "Ssssss", false, {"'/*--'"}, {}},
        {"AQuotedNameHidesWhatIsInIt", "\"a;--b\" c", "Nnnnnnncc", false, {"\"a;--b\" c"}, {}},
        {"DollarBodiesWithAndWithoutATag",
         "$f$a;$$b$f$;$$x$$",
         "DDDddddddddcDDddd",
         false,
         {"$f$a;$$b$f$;", "$$x$$"},
         {}},
        {"ADollarInAWordOrBeforeADigitOpensNothing",
         "a$$b $1;",
         "cccccccc",
         false,
         {"a$$b $1;"},
         {}},
        {"ABodyRightAfterABody", "$a$x$a$$b$y$b$", "DDDddddDDDdddd", false, {"$a$x$a$$b$y$b$"}, {}},
        {"ALineCommentRunsToItsLineBreak",
         "a -- x;'y\r\nb;",
         "ccLLlllllcccc",
         false,
         {"a \r\nb;"},
         {}},
        {"ABlockCommentOverTwoLines", "/* a;\r\n'b */c;", "BBbbbbbbbbbbcc", false, {"c;"}, {}},
        {"SlashStarSlashOpensAComment", "/*/ x */y", "BBbbbbbbc", false, {"y"}, {}},
        {"ASlashAndHyphensAloneArePlain", "a/b-c-", "cccccc", false, {"a/b-c-"}, {}},
        {"AStringOverTwoLines", "'a\r\nb' x", "Sssssscc", false, {"'a\r\nb' x"}, {}},
        {"ADollarBodyLeftOpen",
         "x; $$a\r\nb",
         "cccDDdddd",
         true,
         {"x;"},
         QStringLiteral("Quotes not terminated correctly")},
        {"ABlockCommentLeftOpen",
         "x;/* a\r\n",
         "ccBBbbbb",
         true,
         {"x;"},
         QStringLiteral("Comments not terminated correctly")},
    };
    return cases;
}
