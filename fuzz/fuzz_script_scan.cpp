// Cuts arbitrary text into statements as the script runner does and strips each one's
// comments. The only failures a script may cause are the scanner's own QzException texts;
// anything else escaping, a crash, a sanitizer report or a hang is a fault. The statements
// must cover the text in order, each ending where the next begins, so that nothing is run
// twice or lost. Read a line at a time, as the editor keeps it for completion, the text must
// leave each line in the state that reading it from its start gives.
#include "QzExceptionUnit.h"
#include "ScriptLexerUnit.h"
#include "ScriptScanUnit.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isScannerMessage(const QString &message)
{
    static const QStringList messages = {
        QStringLiteral("Quotes not terminated correctly"),
        QStringLiteral("Comments not terminated correctly"),
        QStringLiteral("Nested comments not allowed"),
        QStringLiteral("Unexpected comment terminator"),
        QStringLiteral("Unterminated comment"),
    };
    return messages.contains(message);
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

// Every line break (CR or LF) ends a line, as the editor's document cuts the text.
void requireLinesAgreeWithTheWholeText(const QString &text)
{
    ScriptTextState state;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        const QStringView line = QStringView(text).mid(lineStart, i - lineStart);
        require(ScriptLexer::stateAfter(line, state)
                == ScriptLexer::stateAfter(QStringView(text).left(i), {}));
        state = ScriptLexer::stateAfterLine(line, state);
        lineStart = i + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Scripts are 8-bit text: every byte is a character.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const int length = int(text.size());
    requireLinesAgreeWithTheWholeText(text);
    int from = 1;
    QString stmt;
    int endPos = 0;
    try {
        while (NextStatement(text, from, stmt, endPos)) {
            require(endPos >= from && endPos <= length);
            require(stmt == text.mid(from - 1, endPos - from + 1));
            // A statement that ends before the text does ends in its semicolon.
            require(endPos == length || stmt.endsWith(u';'));
            try {
                const QString cleaned = StripComments(stmt);
                require(cleaned.size() <= stmt.size());
                if (IsConnectStatement(cleaned)) {
                    QString database, user, password;
                    ParseConnectStatement(cleaned, database, user, password);
                }
            } catch (const QzException &error) {
                require(isScannerMessage(error.Message));
            }
            from = endPos + 1;
        }
        // What is left after the last statement is blank.
        require(from > length || isBlank(text.mid(from - 1)));
    } catch (const QzException &error) {
        require(isScannerMessage(error.Message));
    }
    return 0;
}
