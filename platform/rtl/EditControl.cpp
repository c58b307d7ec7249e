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

// The block that holds a model offset, a line break counting to the line it ends. Model
// starts grow with the block number, so a binary search over block numbers finds it
// without reading any text.
QTextBlock blockAtModelOffset(const QTextDocument *document, int target)
{
    int low = 0;
    int high = document->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (modelStartOf(document->findBlockByNumber(middle)) <= target)
            low = middle;
        else
            high = middle - 1;
    }
    return document->findBlockByNumber(low);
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
    m_edit->setPlainText(toEditorText(text));
}

int PlainTextEditAdapter::selStart() const
{
    return modelOffset(m_edit->textCursor().selectionStart());
}

int PlainTextEditAdapter::selLength() const
{
    const QTextCursor cursor = m_edit->textCursor();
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

int PlainTextEditAdapter::textLength() const
{
    return modelLength(m_edit->document());
}

QChar PlainTextEditAdapter::charAt(int offset) const
{
    const QTextDocument *document = m_edit->document();
    if (offset < 0 || offset >= modelLength(document))
        return QChar();
    const QTextBlock block = blockAtModelOffset(document, offset);
    const int column = offset - modelStartOf(block);
    const int lineLength = block.length() - 1;
    if (column < lineLength)
        return document->characterAt(block.position() + column);
    return column == lineLength ? QChar(u'\r') : QChar(u'\n');
}

QString PlainTextEditAdapter::textRange(int start, int length) const
{
    const QTextDocument *document = m_edit->document();
    const int total = modelLength(document);
    const int first = std::clamp(start, 0, total);
    int remaining = std::clamp(length, 0, total - first);
    QString result;
    result.reserve(remaining);
    QTextBlock block = blockAtModelOffset(document, first);
    int column = first - modelStartOf(block);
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
    return modelStartOf(blockAtModelOffset(document, std::clamp(offset, 0, modelLength(document))));
}

int PlainTextEditAdapter::lineEnd(int offset) const
{
    const QTextDocument *document = m_edit->document();
    const QTextBlock block
        = blockAtModelOffset(document, std::clamp(offset, 0, modelLength(document)));
    return modelStartOf(block) + block.length() - 1;
}

int PlainTextEditAdapter::documentPosition(int offset) const
{
    const QTextDocument *document = m_edit->document();
    const int target = std::clamp(offset, 0, modelLength(document));
    const QTextBlock block = blockAtModelOffset(document, target);
    const int lineLength = block.length() - 1;
    const int column = std::min(target - modelStartOf(block), lineLength);
    return block.position() + column;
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

QString PlainTextEditAdapter::toEditorText(const QString &modelText)
{
    QString result;
    result.reserve(modelText.size());
    const QChar *const data = modelText.constData();
    const qsizetype length = modelText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = data[i];
        if (c != u'\r' && c != QChar::ParagraphSeparator)
            continue;
        result.append(data + start, i - start);
        result.append(u'\n');
        if (c == u'\r' && i + 1 < length && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(data + start, length - start);
    return result;
}
