#include "EditControl.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

EditControl::~EditControl() = default;

// The model's own reading of a range; an adapter over a large document overrides these
// with reads that never build the whole text.

int EditControl::textLength() const
{
    return int(text().size());
}

QChar EditControl::charAt(int offset) const
{
    const QString all = text();
    return offset >= 0 && offset < all.size() ? all.at(offset) : QChar();
}

QString EditControl::textRange(int start, int length) const
{
    const QString all = text();
    const int first = std::clamp(start, 0, int(all.size()));
    return all.mid(first, std::clamp(length, 0, int(all.size()) - first));
}

int EditControl::lineStart(int offset) const
{
    const QString all = text();
    const int target = std::clamp(offset, 0, int(all.size()));
    return target == 0 ? 0 : int(all.lastIndexOf(u'\n', target - 1)) + 1;
}

int EditControl::lineEnd(int offset) const
{
    const QString all = text();
    for (int i = lineStart(offset); i < all.size(); ++i) {
        if (all.at(i) == u'\r' || all.at(i) == u'\n')
            return i;
    }
    return int(all.size());
}

// ---- TextEditControl --------------------------------------------------------------------

TextEditControl::TextEditControl(const QString &text)
    : m_text(text)
{ }

void TextEditControl::setText(const QString &text)
{
    // Like assigning a control's text: the caret goes to the start.
    m_text = text;
    m_start = 0;
    m_length = 0;
}

void TextEditControl::setSelection(int start, int length)
{
    // A control clamps a selection to its text rather than refusing it; the line routines
    // rely on that when they select "up to one past the end".
    m_start = std::clamp(start, 0, int(m_text.size()));
    m_length = std::clamp(length, 0, int(m_text.size()) - m_start);
}

void TextEditControl::replaceSelection(const QString &text)
{
    m_text.replace(m_start, m_length, text);
    m_start += int(text.size());
    m_length = 0;
}

// ---- PlainTextEditAdapter ---------------------------------------------------------------

namespace {

// In the document every break is one character, in the model two; so a block's model
// start is its document position plus the number of breaks before it, its block number.
int modelStartOf(const QTextBlock &block)
{
    return block.position() + block.blockNumber();
}

// The characters of the document without the separator Qt keeps after the last block.
int documentLength(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

int modelLength(const QTextDocument *document)
{
    return documentLength(document) + document->blockCount() - 1;
}

// A block with where it starts in the document and in the model: each of these costs a
// walk of the document's block tree, so it is worked out once.
struct PlacedBlock
{
    QTextBlock block;
    int position = 0;
    int modelStart = 0;
};

PlacedBlock placed(const QTextBlock &block)
{
    const int position = block.position();
    return {block, position, position + block.blockNumber()};
}

// The block that holds a model offset, a line break counting to the line it ends. Key
// handlers read next to the caret, so the caret's block and its neighbours are tried
// first. Anything else is found by a binary search over block numbers (model starts grow
// with the block number), which reads no text.
PlacedBlock blockAtModelOffset(const QTextDocument *document, int target, const QTextBlock &hint)
{
    if (hint.isValid()) {
        PlacedBlock at = placed(hint);
        if (target >= at.modelStart) {
            for (int step = 0; step < 2; ++step) {
                const QTextBlock next = at.block.next();
                // A block spans its line and its break, whose separator counts one in the
                // document and two in the model.
                if (!next.isValid() || target < at.modelStart + at.block.length() + 1)
                    return at;
                at = {next, at.position + at.block.length(), at.modelStart + at.block.length() + 1};
            }
        } else {
            const QTextBlock previous = hint.previous();
            if (previous.isValid() && target >= at.modelStart - previous.length() - 1)
                return {previous, at.position - previous.length(),
                        at.modelStart - previous.length() - 1};
        }
    }

    int low = 0;
    int high = document->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (modelStartOf(document->findBlockByNumber(middle)) <= target)
            low = middle;
        else
            high = middle - 1;
    }
    return placed(document->findBlockByNumber(low));
}

bool isLastBlock(const QTextBlock &block)
{
    return !block.next().isValid();
}

} // namespace

PlainTextEditAdapter::PlainTextEditAdapter(QPlainTextEdit *edit)
    : m_edit(edit)
{ }

QString PlainTextEditAdapter::text() const
{
    // The raw text keeps a line separator (U+2028, Shift+Enter) as the one character it is
    // in the document, so offsets of this text and of documentPosition() agree.
    return toModelText(m_edit->document()->toRawText());
}

void PlainTextEditAdapter::setText(const QString &text)
{
    // Like assigning a control's text: the caret goes to the start and the undo history
    // begins afresh.
    const QString lines = toEditorText(text);
    if (!m_edit->textCursor().charFormat().properties().isEmpty()) {
        m_edit->setPlainText(lines);
        return;
    }
    // The document's own setPlainText: the editor's would then give every character of the
    // new text the format its caret had, one more pass over a long script's lines, when
    // the format is the plain one the text is inserted with anyway.
    QTextDocument *document = m_edit->document();
    document->setPlainText(lines);
    document->setModified(false);
    m_edit->setTextCursor(QTextCursor(document));
}

int PlainTextEditAdapter::selStart() const
{
    return modelOffset(m_edit->textCursor().selectionStart());
}

int PlainTextEditAdapter::selLength() const
{
    const QTextCursor cursor = m_edit->textCursor();
    if (!cursor.hasSelection())
        return 0;
    return modelOffset(cursor.selectionEnd()) - modelOffset(cursor.selectionStart());
}

void PlainTextEditAdapter::setSelection(int start, int length)
{
    const int total = modelLength(m_edit->document());
    const int first = std::clamp(start, 0, total);
    const int last = std::clamp(length, 0, total - first) + first;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(documentPosition(first));
    // The caret ends at the selection's end, as a selection made with the keyboard does.
    cursor.setPosition(documentPosition(last), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
}

void PlainTextEditAdapter::replaceSelection(const QString &text)
{
    // One edit through the editor's own cursor: it can be undone and leaves the caret
    // after the new text.
    QTextCursor cursor = m_edit->textCursor();
    cursor.insertText(toEditorText(text));
    m_edit->setTextCursor(cursor);
}

void PlainTextEditAdapter::setFocus()
{
    m_edit->setFocus();
}

void PlainTextEditAdapter::setTabStops(int dialogUnits)
{
    const qreal averageWidth = QFontMetricsF(m_edit->font()).averageCharWidth();
    m_edit->setTabStopDistance(dialogUnits * averageWidth / 4.0);
}

QTextBlock PlainTextEditAdapter::caretBlock() const
{
    return m_edit->textCursor().block();
}

int PlainTextEditAdapter::textLength() const
{
    return modelLength(m_edit->document());
}

QChar PlainTextEditAdapter::charAt(int offset) const
{
    const QTextDocument *document = m_edit->document();
    if (offset < 0 || offset >= modelLength(document))
        return QChar();
    const PlacedBlock at = blockAtModelOffset(document, offset, caretBlock());
    const int column = offset - at.modelStart;
    const int lineLength = at.block.length() - 1;
    if (column < lineLength)
        return document->characterAt(at.position + column);
    return column == lineLength ? QChar(u'\r') : QChar(u'\n');
}

QString PlainTextEditAdapter::textRange(int start, int length) const
{
    const QTextDocument *document = m_edit->document();
    const int total = modelLength(document);
    const int first = std::clamp(start, 0, total);
    int remaining = std::clamp(length, 0, total - first);
    QString result;
    if (remaining == 0)
        return result;
    result.reserve(remaining);
    const PlacedBlock at = blockAtModelOffset(document, first, caretBlock());
    QTextBlock block = at.block;
    int column = first - at.modelStart;
    while (remaining > 0 && block.isValid()) {
        // A block as the model has it: its text, then CR LF unless it is the last one.
        QString line = block.text();
        if (!isLastBlock(block))
            line += QStringLiteral("\r\n");
        const QString piece = line.mid(column, remaining);
        result += piece;
        remaining -= int(piece.size());
        column = 0;
        block = block.next();
    }
    return result;
}

int PlainTextEditAdapter::lineStart(int offset) const
{
    const QTextDocument *document = m_edit->document();
    const int target = std::clamp(offset, 0, modelLength(document));
    return blockAtModelOffset(document, target, caretBlock()).modelStart;
}

int PlainTextEditAdapter::lineEnd(int offset) const
{
    const QTextDocument *document = m_edit->document();
    const int target = std::clamp(offset, 0, modelLength(document));
    const PlacedBlock at = blockAtModelOffset(document, target, caretBlock());
    return at.modelStart + at.block.length() - 1;
}

int PlainTextEditAdapter::documentPosition(int offset) const
{
    const QTextDocument *document = m_edit->document();
    const int target = std::clamp(offset, 0, modelLength(document));
    const PlacedBlock at = blockAtModelOffset(document, target, caretBlock());
    const int lineLength = at.block.length() - 1;
    return at.position + std::min(target - at.modelStart, lineLength);
}

int PlainTextEditAdapter::modelOffset(int position) const
{
    const QTextDocument *document = m_edit->document();
    const int clamped = std::clamp(position, 0, documentLength(document));
    return clamped + document->findBlock(clamped).blockNumber();
}

QString PlainTextEditAdapter::toModelText(const QString &editorText)
{
    // Copied a line at a time: a script is megabytes long.
    QString result;
    result.reserve(editorText.size() + editorText.size() / 16);
    const QChar *const data = editorText.constData();
    const qsizetype length = editorText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = data[i];
        if (c != QChar::ParagraphSeparator && c != u'\n' && c != u'\r')
            continue;
        result.append(data + start, i - start);
        result.append(QLatin1StringView("\r\n"));
        if (c == u'\r' && i + 1 < length && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(data + start, length - start);
    return result;
}

QString PlainTextEditAdapter::toEditorText(QString text)
{
    // Done in place, a stretch between breaks at a time: a script is megabytes long, and
    // one passed in whole (a file just read) is then never copied. CR and CR LF first, so
    // that a paragraph separator after a CR stays a break of its own.
    qsizetype from = text.indexOf(u'\r');
    if (from >= 0) {
        QChar *const data = text.data();
        const qsizetype length = text.size();
        qsizetype out = from;
        while (from < length) {
            // data[from] is a CR: it becomes the break, and an LF after it goes with it.
            data[out++] = u'\n';
            ++from;
            if (from < length && data[from] == u'\n')
                ++from;
            qsizetype next = text.indexOf(u'\r', from);
            if (next < 0)
                next = length;
            std::copy(data + from, data + next, data + out);
            out += next - from;
            from = next;
        }
        text.truncate(out);
    }
    for (qsizetype at = text.indexOf(QChar::ParagraphSeparator); at >= 0;
         at = text.indexOf(QChar::ParagraphSeparator, at + 1))
        text[at] = u'\n';
    return text;
}
