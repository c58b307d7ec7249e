#include "QzScrollingStatusDisplayUnit.h"

#include "Format.h"

#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Colour values as the rest of the system writes them: red in the low byte, then green,
// then blue.
QColor colorFromValue(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Each append's line ends become single LFs on their own, so a CR at the end of one append
// and an LF at the start of the next make two line breaks however the appends are gathered.
QString withLineFeeds(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace

QzScrollingStatusDisplay::QzScrollingStatusDisplay(QWidget *parent)
    : QPlainTextEdit(parent)
    , FErrorColor(colorFromValue(0x0000FF))
    , FInfoColor(colorFromValue(0xFF0000))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A script's whole echo would otherwise be kept a second time as undo steps nobody can use.
    setUndoRedoEnabled(false);

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this,
            &QzScrollingStatusDisplay::RefreshTimerExpired);
    m_sinceInsert.start();
}

QzScrollingStatusDisplay::~QzScrollingStatusDisplay() = default;

void QzScrollingStatusDisplay::Clear()
{
    m_pending.clear();
    m_refreshTimer.stop();
    QPlainTextEdit::clear();
}

void QzScrollingStatusDisplay::ShowError(const QString &fmt, const ArgList &args)
{
    AppendText(Format(fmt, args), FErrorColor);
}

void QzScrollingStatusDisplay::ShowInfo(const QString &fmt, const ArgList &args)
{
    AppendText(Format(fmt, args), FInfoColor);
}

void QzScrollingStatusDisplay::AppendText(const QString &text, const QColor &color)
{
    if (text.isEmpty())
        return;
    if (!m_pending.empty() && m_pending.back().color == color)
        m_pending.back().text += withLineFeeds(text);
    else
        m_pending.push_back(PendingText {withLineFeeds(text), color});

    // A caller that keeps the message loop from running for a whole refresh still sees the
    // pane move, once a refresh.
    if (m_sinceInsert.hasExpired(RefreshInterval))
        Flush();
    else if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void QzScrollingStatusDisplay::Flush()
{
    if (InsertPending())
        repaint();
}

void QzScrollingStatusDisplay::Repaint()
{
    if (m_sinceInsert.hasExpired(RefreshInterval))
        Flush();
}

QString QzScrollingStatusDisplay::Text()
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString QzScrollingStatusDisplay::toPlainText()
{
    InsertPending();
    return QPlainTextEdit::toPlainText();
}

QTextDocument *QzScrollingStatusDisplay::document()
{
    InsertPending();
    return QPlainTextEdit::document();
}

bool QzScrollingStatusDisplay::InsertPending()
{
    m_refreshTimer.stop();
    if (m_pending.empty())
        return false;

    // A cursor of our own, so that a selection the user is making stays where it is.
    QTextCursor cursor(QPlainTextEdit::document());
    cursor.movePosition(QTextCursor::End);
    // One edit block: the document is laid out once for the whole batch.
    cursor.beginEditBlock();
    for (const PendingText &pending : m_pending) {
        QTextCharFormat format;
        format.setForeground(pending.color);
        cursor.insertText(pending.text, format);
    }
    cursor.endEditBlock();
    m_pending.clear();
    m_sinceInsert.restart();

    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    return true;
}

void QzScrollingStatusDisplay::RefreshTimerExpired()
{
    // The message loop is running: it paints what changed without being told.
    InsertPending();
}
