#include "QzMacroExpanderUnit.h"

#include "TextCompare.h"

#include <algorithm>

namespace {

// The output buffer's size. Its last position is kept for the character that overflows,
// so an expansion holds at most OutputSize - 1 characters before the trailing blank.
constexpr int OutputSize = 4096;
// A name may take this many characters; reading one more without a closing brace fails.
constexpr int SymbolSize = 16;

// Only the ASCII letters change case, as everywhere in the program's text handling.
QString LowerCaseName(const QString &name)
{
    QString lower = name;
    for (QChar &c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lower;
}

} // namespace

// ---- QzMacroTokenList ------------------------------------------------------------------

QzMacroTokenList::QzMacroTokenList() = default;

QzMacroTokenList::~QzMacroTokenList() = default;

void QzMacroTokenList::Add(const QString &name, const QzMacroValueProc &proc)
{
    const QString lower = LowerCaseName(name);
    const auto at = lowerBound(lower);
    if (at != m_tokens.end() && CompareTextIgnoringCase(at->name, lower) == 0)
        RaiseErrorFmt<QzMacroerror>(QStringLiteral("Attempt to add duplicate token: %s"), {name});
    m_tokens.insert(at, Token {lower, proc});
}

QString QzMacroTokenList::Lookup(const QString &name) const
{
    const QString lower = LowerCaseName(name);
    const auto at = lowerBound(lower);
    if (at == m_tokens.end() || CompareTextIgnoringCase(at->name, lower) != 0)
        return QString();
    // The procedure sees the name as the user wrote it, so it may answer in that case.
    QString value;
    if (at->proc)
        at->proc(name, value);
    return value;
}

std::vector<QzMacroTokenList::Token>::const_iterator
QzMacroTokenList::lowerBound(const QString &name) const
{
    return std::lower_bound(m_tokens.begin(), m_tokens.end(), name,
                            [](const Token &token, const QString &wanted) {
                                return CompareTextIgnoringCase(token.name, wanted) < 0;
                            });
}

// ---- QzMacroExpander -------------------------------------------------------------------

QzMacroExpander::QzMacroExpander()
    : FTokens(std::make_unique<QzMacroTokenList>())
    , FOpenChar(QLatin1Char('{'))
    , FCloseChar(QLatin1Char('}'))
{ }

QzMacroExpander::~QzMacroExpander() = default;

void QzMacroExpander::AddToken(const QString &name, const QzMacroValueProc &proc)
{
    FTokens->Add(name, proc);
}

QString QzMacroExpander::Expand(const QString &input, bool trailingSpace)
{
    FOutput = QString(OutputSize, QChar(0));
    FInPos = 1;
    FOutPos = 1;
    FInput = input;

    while (FInPos <= FInput.size()) {
        if (AtSymbolStart())
            EmitSymbolValue(ReadSymbol());
        else
            CopyChar();
    }

    // The blank goes where the next character would, unchecked: it may take the last
    // position of the buffer, which nothing else can keep.
    if (trailingSpace)
        FOutput[FOutPos - 1] = QLatin1Char(' ');
    return FOutput.left(FOutPos - 1 + (trailingSpace ? 1 : 0));
}

bool QzMacroExpander::AtSymbolStart() const
{
    return InputAt(FInPos) == FOpenChar;
}

QString QzMacroExpander::ReadSymbol()
{
    QString name(SymbolSize, QChar(0));
    NextInput();
    for (int i = 0; i < SymbolSize; ++i) {
        const QChar c = InputAt(FInPos);
        if (c == FOpenChar)
            RaiseError<QzMacroerror>(QStringLiteral("Nested symbols not supported"));
        if (c == FCloseChar) {
            NextInput();
            const qsizetype end = name.indexOf(QChar(0));
            return end < 0 ? name : name.left(end);
        }
        name[i] = c;
        NextInput();
    }
    RaiseErrorFmt<QzMacroerror>(QStringLiteral("Symbol %s too long"), {name});
}

void QzMacroExpander::EmitSymbolValue(const QString &name)
{
    const QString value = FTokens->Lookup(name);
    for (const QChar c : value) {
        WriteOutput(c);
        NextOutput();
    }
}

void QzMacroExpander::CopyChar()
{
    if (FOutPos == OutputSize)
        RaiseError<QzMacroerror>(QStringLiteral("Macro too long"));
    if (InputAt(FInPos) == QLatin1Char('\\'))
        CopyEscape();
    else
        WriteOutput(InputAt(FInPos));
    NextInput();
    NextOutput();
}

void QzMacroExpander::CopyEscape()
{
    NextInput();
    QChar c = InputAt(FInPos);
    if (c == QLatin1Char('n') || c == QLatin1Char('N')) {
        WriteOutput(QLatin1Char('\r'));
        NextOutput();
        c = QLatin1Char('\n');
    } else if (c == QLatin1Char('t') || c == QLatin1Char('T')) {
        c = QLatin1Char('\t');
    }
    WriteOutput(c);
}

void QzMacroExpander::NextInput()
{
    if (FInPos == FInput.size() + 1)
        RaiseError<QzMacroerror>(QStringLiteral("Passed end of input"));
    ++FInPos;
}

void QzMacroExpander::NextOutput()
{
    if (FOutPos == OutputSize)
        RaiseError<QzMacroerror>(QStringLiteral("Macro output too long"));
    ++FOutPos;
}

QChar QzMacroExpander::InputAt(qsizetype pos) const
{
    return pos >= 1 && pos <= FInput.size() ? FInput.at(pos - 1) : QChar(0);
}

void QzMacroExpander::WriteOutput(QChar c)
{
    FOutput[FOutPos - 1] = c;
}
