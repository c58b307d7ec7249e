#include "ScriptLexerUnit.h"

namespace ScriptLexer {

namespace {

bool isTagStartChar(char16_t c)
{
    return isWordChar(c) && c != u'$' && !(c >= u'0' && c <= u'9');
}

// The characters where something may open; the others are passed over in a tight loop.
constexpr std::array<bool, 128> OpeningChars = [] {
    std::array<bool, 128> chars {};
    for (const char c : {'\'', '"', '$', '/', '-'})
        chars[std::size_t(c)] = true;
    return chars;
}();

} // namespace

int dollarQuoteLength(const char16_t *data, qsizetype i, qsizetype length)
{
    qsizetype p = i + 1;
    if (p < length && isTagStartChar(data[p])) {
        while (p < length && isWordChar(data[p]) && data[p] != u'$')
            ++p;
    }
    return p < length && data[p] == u'$' ? int(p - i + 1) : 0;
}

qsizetype closingEnd(const char16_t *data, qsizetype from, qsizetype length, ScriptTextKind kind,
                     QStringView delimiter)
{
    const QStringView text(data, length);
    switch (kind) {
    case ScriptTextKind::String:
    case ScriptTextKind::QuotedName: {
        // Quoted text is short as a rule, and a plain loop beats a search made for long text.
        const char16_t quote = kind == ScriptTextKind::String ? u'\'' : u'"';
        for (qsizetype p = from; p < length; ++p) {
            if (data[p] == quote)
                return p + 1;
        }
        return -1;
    }
    case ScriptTextKind::DollarBody: {
        const qsizetype close = from <= length ? text.indexOf(delimiter, from) : -1;
        return close < 0 ? -1 : close + delimiter.size();
    }
    case ScriptTextKind::BlockComment: {
        const qsizetype close = from < length ? text.indexOf(u"*/", from) : -1;
        return close < 0 ? -1 : close + 2;
    }
    case ScriptTextKind::LineComment: {
        qsizetype p = from;
        while (p < length && data[p] != u'\n' && data[p] != u'\r')
            ++p;
        return p;
    }
    case ScriptTextKind::Code:
        break;
    }
    return from;
}

ScriptTextState stateAfter(QStringView text, const ScriptTextState &before)
{
    const char16_t *const data = text.utf16();
    const qsizetype length = text.size();
    // What was open before the text goes on from its first character.
    ScriptTextKind open = before.kind;
    QStringView delimiter = before.delimiter;
    qsizetype from = 0;
    qsizetype boundary = 0;
    for (;;) {
        if (open != ScriptTextKind::Code) {
            const qsizetype end = closingEnd(data, from, length, open, delimiter);
            if (end < 0 || (open == ScriptTextKind::LineComment && end == length))
                return {open, delimiter.toString()};
            open = ScriptTextKind::Code;
            from = end;
            boundary = end;
        }
        qsizetype i = from;
        ScriptOpening opening;
        for (;; ++i) {
            while (i < length && (data[i] >= 0x80 || !OpeningChars[data[i]]))
                ++i;
            if (i == length)
                return {};
            opening = openingAt(data, i, length, boundary);
            if (opening.kind != ScriptTextKind::Code)
                break;
        }
        open = opening.kind;
        delimiter = open == ScriptTextKind::DollarBody ? QStringView(data + i, opening.length)
                                                       : QStringView();
        from = i + opening.length;
    }
}

ScriptTextState stateAfterLine(QStringView line, const ScriptTextState &before)
{
    ScriptTextState state = stateAfter(line, before);
    if (state.kind == ScriptTextKind::LineComment)
        state = {};
    return state;
}

} // namespace ScriptLexer
