#include "ScriptQuotingUnit.h"

#include "EditControl.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// A user state holds the kind in its low bits and a dollar body's delimiter index above them.
constexpr int KindBits = 3;
constexpr int KindMask = (1 << KindBits) - 1;

// Reads a document's lines one after another. An edit or a question usually needs a line or
// two, each copied alone; once many are needed (a long script asked for the first time, a
// comment opened above many lines), the rest are read from one copy of the whole text.
class LineReader
{
public:
    explicit LineReader(const QTextDocument *document)
        : m_document(document)
    { }

    QStringView line(const QTextBlock &block)
    {
        constexpr int ManyLines = 256;
        if (++m_read <= ManyLines) {
            m_line = block.text();
            return m_line;
        }
        if (m_text.isNull())
            m_text = m_document->toRawText();
        return QStringView(m_text).mid(block.position(), block.length() - 1);
    }

private:
    const QTextDocument *m_document;
    int m_read = 0;
    QString m_line;
    QString m_text;
};

} // namespace

ScriptQuoting &ScriptQuoting::of(QTextDocument *document)
{
    if (auto *quoting = document->findChild<ScriptQuoting *>(QString(), Qt::FindDirectChildrenOnly))
        return *quoting;
    return *new ScriptQuoting(document);
}

ScriptQuoting::ScriptQuoting(QTextDocument *document)
    : QObject(document)
    , m_document(document)
    , m_blockCount(document->blockCount())
{
    connect(document, &QTextDocument::contentsChange, this, &ScriptQuoting::contentsChange);
}

ScriptQuoting::~ScriptQuoting() = default;

ScriptTextState ScriptQuoting::stateAt(int position)
{
    QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        block = m_document->lastBlock();
    knowThrough(block.blockNumber() - 1);
    const int column = std::clamp(position - block.position(), 0, block.length() - 1);
    return ScriptLexer::stateAfter(QStringView(block.text()).left(column), stateBefore(block));
}

void ScriptQuoting::knowThrough(int blockNumber)
{
    if (blockNumber <= m_knownThrough)
        return;
    QTextBlock block = m_document->findBlockByNumber(m_knownThrough + 1);
    ScriptTextState state = stateBefore(block);
    LineReader lines(m_document);
    for (int number = m_knownThrough + 1; block.isValid() && number <= blockNumber;
         block = block.next(), ++number) {
        const QStringView line = lines.line(block);
        state = ScriptLexer::stateAfterLine(line, state);
        block.setUserState(encode(state));
        m_knownThrough = number;
    }
}

void ScriptQuoting::contentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    const int count = m_document->blockCount();
    const int delta = count - m_blockCount;
    m_blockCount = count;
    const QTextBlock first = m_document->findBlock(position);
    const int firstNumber = first.isValid() ? first.blockNumber() : count - 1;
    // The lines before the edit keep their states, and none after it was known.
    if (firstNumber > m_knownThrough)
        return;
    QTextBlock last = m_document->findBlock(position + added);
    const int lastNumber = last.isValid() ? last.blockNumber() : count - 1;
    const int knownBefore = m_knownThrough;
    m_knownThrough = firstNumber - 1;
    // The lines after the edit whose states were known, under their new numbers: they stay
    // right from the first whose end state comes out as it was.
    if (knownBefore <= lastNumber - delta)
        return;
    const int knownTail = knownBefore + delta;
    ScriptTextState state = stateBefore(first);
    LineReader lines(m_document);
    int number = firstNumber;
    for (QTextBlock block = first; block.isValid() && number <= knownTail;
         block = block.next(), ++number) {
        const int was = block.userState();
        state = ScriptLexer::stateAfterLine(lines.line(block), state);
        const int now = encode(state);
        block.setUserState(now);
        m_knownThrough = number;
        if (number > lastNumber && now == was) {
            m_knownThrough = knownTail;
            return;
        }
    }
}

ScriptTextState ScriptQuoting::stateBefore(const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    return previous.isValid() ? decode(previous.userState()) : ScriptTextState();
}

int ScriptQuoting::encode(const ScriptTextState &state)
{
    if (state.kind != ScriptTextKind::DollarBody)
        return int(state.kind);
    qsizetype index = m_delimiters.indexOf(state.delimiter);
    if (index < 0) {
        index = m_delimiters.size();
        m_delimiters.append(state.delimiter);
    }
    return int(state.kind) | int(index << KindBits);
}

ScriptTextState ScriptQuoting::decode(int userState) const
{
    if (userState < 0)
        return {};
    const auto kind = ScriptTextKind(userState & KindMask);
    if (kind != ScriptTextKind::DollarBody)
        return {kind, QString()};
    return {kind, m_delimiters.value(userState >> KindBits)};
}

bool IsQuotedAt(const EditControl &Edit, int Offset)
{
    if (const auto *adapter = dynamic_cast<const PlainTextEditAdapter *>(&Edit)) {
        return ScriptQuoting::of(adapter->editor()->document())
            .stateAt(adapter->documentPosition(Offset))
            .isQuoted();
    }
    return ScriptLexer::stateAfter(Edit.textRange(0, Offset), {}).isQuoted();
}
