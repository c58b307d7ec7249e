#include "QzScrollingStatusDisplayUnit.h"

#include "Format.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Colour values as the rest of the system writes them: red in the low byte, then green,
// then blue.
QColor colorFromValue(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Room between the viewport's edge and the text, as a text edit leaves.
constexpr int Margin = 4;

// A scroll bar that is drawn again only when what it shows changes, and, while appends move
// it, at most twenty times a second. The pane sets the range and the value at every refresh
// while a script runs; over a long script the slider stays on the same pixels for thousands
// of lines, and a style's scroll bar is costly to draw (Fusion fills its gradients on
// several threads): drawing it at each refresh made up a third of the pane's.
class PaneScrollBar : public QScrollBar
{
public:
    // How long the slider may lag behind the appends: twenty steps a second still read as a
    // glide, and the text itself moves at every refresh.
    static constexpr int PlaceInterval = 50; // milliseconds

    PaneScrollBar(Qt::Orientation orientation, QWidget *parent)
        : QScrollBar(orientation, parent)
    {
        m_redraw.setSingleShot(true);
        connect(&m_redraw, &QTimer::timeout, this, &PaneScrollBar::Redraw);
    }

    // Sets the range and the page, and the value to the new maximum when FollowEnd; the bar
    // is drawn again only when the slider ends up elsewhere than where it was last asked to
    // be drawn, at once when that was longer than PlaceInterval ago, else from a timer.
    void Place(int maximum, int pageStep, bool followEnd)
    {
        m_placing = true;
        setPageStep(pageStep);
        setRange(0, maximum);
        if (followEnd)
            setValue(maximum);
        m_placing = false;
        if (CurrentLook() == m_drawn) {
            m_redraw.stop();
        } else if (!m_sinceDrawn.isValid() || m_sinceDrawn.hasExpired(PlaceInterval)) {
            Redraw();
        } else if (!m_redraw.isActive()) {
            m_redraw.start(int(std::max<qint64>(0, PlaceInterval - m_sinceDrawn.elapsed())));
        }
    }

protected:
    // What the user does to the bar shows at once.
    void sliderChange(SliderChange change) override
    {
        if (m_placing)
            return;
        if ((change != SliderValueChange && change != SliderRangeChange)
            || CurrentLook() != m_drawn) {
            QScrollBar::sliderChange(change);
            Drawn();
        }
    }

private:
    // What was asked last is what the screen shows once the message loop has painted: a
    // paint draws the bar as it then is, and any change after the ask is compared with it.
    void Drawn()
    {
        m_drawn = CurrentLook();
        m_sinceDrawn.start();
        m_redraw.stop();
    }

    void Redraw()
    {
        update();
        Drawn();
    }

    // What the value and the range decide of the picture: where the slider is, and whether
    // either end has been reached (a style may draw an arrow there as disabled).
    struct Look
    {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        friend bool operator==(const Look &, const Look &) = default;
    };

    Look CurrentLook() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return Look {style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                             QStyle::SC_ScrollBarSlider, this),
                     value() == minimum(), value() == maximum()};
    }

    Look m_drawn;
    QElapsedTimer m_sinceDrawn;
    QTimer m_redraw;
    bool m_placing = false;
};

} // namespace

QzScrollingStatusDisplay::QzScrollingStatusDisplay(QWidget *parent)
    : QAbstractScrollArea(parent)
    , FErrorColor(colorFromValue(0x0000FF))
    , FInfoColor(colorFromValue(0xFF0000))
{
    setFocusPolicy(Qt::ClickFocus);
    setVerticalScrollBar(new PaneScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    StartLine();

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this,
            &QzScrollingStatusDisplay::RefreshTimerExpired);
    m_sinceCatchUp.start();
}

QzScrollingStatusDisplay::~QzScrollingStatusDisplay() = default;

void QzScrollingStatusDisplay::Clear()
{
    m_text.clear();
    m_lines.clear();
    m_runs.clear();
    StartLine();
    m_anchor = m_cursor = Position();
    m_selecting = false;
    m_pending = false;
    m_refreshTimer.stop();
    UpdateScrollBar();
    viewport()->update();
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
    // Each append's line ends count on their own, so a CR at the end of one append and an
    // LF at the start of the next make two line breaks.
    const QChar *const begin = text.constData();
    const qsizetype length = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = begin[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        AppendSegment(begin + start, i - start, color);
        if (c == u'\r' && i + 1 < length && begin[i + 1] == u'\n')
            ++i;
        StartLine();
        start = i + 1;
    }
    AppendSegment(begin + start, length - start, color);
    m_pending = true;

    // A caller that keeps the message loop from running for a whole refresh still sees the
    // pane move, once a refresh.
    if (m_sinceCatchUp.hasExpired(RefreshInterval))
        Flush();
    else if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void QzScrollingStatusDisplay::AppendSegment(const QChar *text, qsizetype length,
                                             const QColor &color)
{
    if (length == 0)
        return;
    const Line &line = m_lines.back();
    if (qsizetype(m_runs.size()) == line.firstRun || m_runs.back().color != color)
        m_runs.push_back(RunStart {m_text.size() - line.start, color});
    m_text.append(text, length);
}

void QzScrollingStatusDisplay::StartLine()
{
    m_lines.push_back(Line {m_text.size(), qsizetype(m_runs.size())});
}

QStringView QzScrollingStatusDisplay::LineView(qsizetype line) const
{
    return QStringView(m_text).mid(m_lines[size_t(line)].start, LineLength(line));
}

qsizetype QzScrollingStatusDisplay::LineLength(qsizetype line) const
{
    const qsizetype end = line + 1 < LineCount() ? m_lines[size_t(line + 1)].start : m_text.size();
    return end - m_lines[size_t(line)].start;
}

qsizetype QzScrollingStatusDisplay::RunEnd(qsizetype line) const
{
    return line + 1 < LineCount() ? m_lines[size_t(line + 1)].firstRun : qsizetype(m_runs.size());
}

void QzScrollingStatusDisplay::Flush()
{
    if (CatchUp())
        viewport()->repaint();
}

void QzScrollingStatusDisplay::Repaint()
{
    if (m_sinceCatchUp.hasExpired(RefreshInterval))
        Flush();
}

bool QzScrollingStatusDisplay::CatchUp()
{
    m_refreshTimer.stop();
    if (!m_pending)
        return false;
    m_pending = false;
    m_sinceCatchUp.restart();
    UpdateScrollBar();
    return true;
}

void QzScrollingStatusDisplay::UpdateScrollBar()
{
    auto *bar = static_cast<PaneScrollBar *>(verticalScrollBar());
    const bool atNewest = bar->value() >= bar->maximum();
    const int visible = std::max(1, (viewport()->height() - Margin) / LineHeight());
    const qsizetype last = std::max<qsizetype>(0, LineCount() - visible);
    bar->Place(int(std::min<qsizetype>(last, std::numeric_limits<int>::max())), visible, atNewest);
}

void QzScrollingStatusDisplay::RefreshTimerExpired()
{
    // The message loop is running: it paints what changed once told.
    if (CatchUp())
        viewport()->update();
}

int QzScrollingStatusDisplay::LineHeight() const
{
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

qsizetype QzScrollingStatusDisplay::FirstVisibleLine() const
{
    return verticalScrollBar()->value();
}

qsizetype QzScrollingStatusDisplay::VisibleLineCount() const
{
    const int height = LineHeight();
    const qsizetype inView = (viewport()->height() - Margin + height - 1) / height;
    return std::clamp<qsizetype>(inView, 0,
                                 std::max<qsizetype>(0, LineCount() - FirstVisibleLine()));
}

QString QzScrollingStatusDisplay::Text() const
{
    QString text;
    text.reserve(m_text.size() + 2 * LineCount());
    for (qsizetype line = 0; line < LineCount(); ++line) {
        if (line > 0)
            text += QLatin1String("\r\n");
        text += LineView(line);
    }
    return text;
}

QString QzScrollingStatusDisplay::toPlainText() const
{
    QString text;
    text.reserve(m_text.size() + LineCount());
    for (qsizetype line = 0; line < LineCount(); ++line) {
        if (line > 0)
            text += QLatin1Char('\n');
        text += LineView(line);
    }
    return text;
}

QString QzScrollingStatusDisplay::LineText(qsizetype line) const
{
    if (line < 0 || line >= LineCount())
        return QString();
    return LineView(line).toString();
}

std::vector<QzScrollingStatusDisplay::Run> QzScrollingStatusDisplay::Runs(qsizetype line) const
{
    std::vector<Run> runs;
    if (line < 0 || line >= LineCount())
        return runs;
    const QStringView text = LineView(line);
    const qsizetype end = RunEnd(line);
    for (qsizetype r = m_lines[size_t(line)].firstRun; r < end; ++r) {
        const qsizetype from = m_runs[size_t(r)].column;
        const qsizetype to = r + 1 < end ? m_runs[size_t(r + 1)].column : text.size();
        runs.push_back(Run {text.mid(from, to - from).toString(), m_runs[size_t(r)].color});
    }
    return runs;
}

QColor QzScrollingStatusDisplay::ColorAt(qsizetype line, qsizetype column) const
{
    if (line < 0 || line >= LineCount() || column < 0 || column >= LineLength(line))
        return QColor();
    const qsizetype first = m_lines[size_t(line)].firstRun;
    const auto begin = m_runs.begin() + first;
    const auto end = m_runs.begin() + RunEnd(line);
    // The last run that starts at or before the column.
    const auto after = std::upper_bound(
        begin, end, column, [](qsizetype c, const RunStart &run) { return c < run.column; });
    return std::prev(after)->color;
}

// ---- selection --------------------------------------------------------------------------

QString QzScrollingStatusDisplay::SelectedText() const
{
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    QString text;
    for (qsizetype line = from.line; line <= to.line && line < LineCount(); ++line) {
        const QStringView kept = LineView(line);
        const qsizetype start = line == from.line ? from.column : 0;
        const qsizetype end = line == to.line ? to.column : kept.size();
        if (line != from.line)
            text += QLatin1Char('\n');
        text += kept.mid(start, end - start);
    }
    return text;
}

void QzScrollingStatusDisplay::SelectAll()
{
    m_anchor = Position();
    m_cursor = Position {LineCount() - 1, LineLength(LineCount() - 1)};
    viewport()->update();
    SelectionToClipboard();
}

void QzScrollingStatusDisplay::ClearSelection()
{
    m_anchor = m_cursor;
    viewport()->update();
}

void QzScrollingStatusDisplay::Copy() const
{
    const QString text = HasSelection() ? SelectedText() : toPlainText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void QzScrollingStatusDisplay::SelectionToClipboard() const
{
    // Where the system has a selection clipboard (X11), a selection goes there as users
    // expect of any text they can select.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && HasSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

QzScrollingStatusDisplay::Position QzScrollingStatusDisplay::PositionAt(const QPoint &point) const
{
    const int height = LineHeight();
    const int y = point.y() - Margin;
    const qsizetype offset = y < 0 ? -1 - (-1 - y) / height : y / height;
    const qsizetype line = std::clamp<qsizetype>(FirstVisibleLine() + offset, 0, LineCount() - 1);
    const QStringView text = LineView(line);
    // Whole characters: the column nearest the point, each character's middle the divide.
    const QFontMetrics metrics(font());
    const int x = point.x() - Margin;
    int left = 0;
    qsizetype column = 0;
    for (; column < text.size(); ++column) {
        const int width = metrics.horizontalAdvance(text.at(column));
        if (x < left + width / 2)
            break;
        left += width;
    }
    return Position {line, column};
}

// ---- painting ---------------------------------------------------------------------------

void QzScrollingStatusDisplay::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int height = LineHeight();
    const int width = viewport()->width();
    const qsizetype first = FirstVisibleLine();
    const qsizetype end = std::min(LineCount(), first + VisibleLineCount() + 1);
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    const QPalette &colours = palette();

    for (qsizetype line = first; line < end; ++line) {
        const QStringView kept = LineView(line);
        const int top = Margin + int(line - first) * height;
        const int baseline = top + metrics.ascent();
        // The selected columns of this line; a selection that goes on past the line's end
        // shows a little of its width there, as the line break is selected too.
        qsizetype selectedFrom = 0;
        qsizetype selectedTo = 0;
        bool breakSelected = false;
        if (from != to && line >= from.line && line <= to.line) {
            selectedFrom = line == from.line ? from.column : 0;
            selectedTo = line == to.line ? to.column : kept.size();
            breakSelected = line < to.line;
        }

        const qsizetype runEnd = RunEnd(line);
        int x = Margin;
        for (qsizetype r = m_lines[size_t(line)].firstRun; r < runEnd && x < width; ++r) {
            const qsizetype runFrom = m_runs[size_t(r)].column;
            const qsizetype runTo = r + 1 < runEnd ? m_runs[size_t(r + 1)].column : kept.size();
            // Up to three stretches: before, inside and after the selection.
            const qsizetype cuts[] = {runFrom, std::clamp(selectedFrom, runFrom, runTo),
                                      std::clamp(selectedTo, runFrom, runTo), runTo};
            for (int cut = 0; cut < 3 && x < width; ++cut) {
                const qsizetype a = cuts[cut];
                const qsizetype b = cuts[cut + 1];
                if (a >= b)
                    continue;
                const QString stretch = kept.mid(a, b - a).toString();
                // Laying text out is most of a paint's cost: the width is asked for only
                // where something is drawn after the stretch or behind it.
                const bool last = b == kept.size() && !breakSelected;
                if (cut == 1) {
                    const int stretchWidth = metrics.horizontalAdvance(stretch);
                    painter.fillRect(x, top, stretchWidth, height, colours.highlight());
                    painter.setPen(colours.color(QPalette::HighlightedText));
                    painter.drawText(x, baseline, stretch);
                    x += stretchWidth;
                } else {
                    painter.setPen(m_runs[size_t(r)].color);
                    painter.drawText(x, baseline, stretch);
                    if (!last)
                        x += metrics.horizontalAdvance(stretch);
                }
            }
        }
        if (breakSelected && x < width)
            painter.fillRect(x, top, metrics.averageCharWidth(), height, colours.highlight());
    }
}

void QzScrollingStatusDisplay::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void QzScrollingStatusDisplay::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBar();
        viewport()->update();
    }
}

// ---- keyboard and mouse -----------------------------------------------------------------

void QzScrollingStatusDisplay::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        bar->setValue(bar->minimum());
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        bar->setValue(bar->maximum());
    } else {
        // Scrolling keys move the view; everything else, typing included, does nothing.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void QzScrollingStatusDisplay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_cursor = PositionAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_cursor;
    m_selecting = true;
    viewport()->update();
    event->accept();
}

void QzScrollingStatusDisplay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging past the top or the bottom scrolls that way, a line a move.
    const QPoint point = event->position().toPoint();
    QScrollBar *bar = verticalScrollBar();
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() >= viewport()->height())
        bar->setValue(bar->value() + 1);
    m_cursor = PositionAt(point);
    viewport()->update();
    event->accept();
}

void QzScrollingStatusDisplay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selecting) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    SelectionToClipboard();
    event->accept();
}

void QzScrollingStatusDisplay::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // A double click takes the whole line: statements and messages are read a line at a time.
    const Position at = PositionAt(event->position().toPoint());
    m_anchor = Position {at.line, 0};
    m_cursor = Position {at.line, LineLength(at.line)};
    m_selecting = false;
    viewport()->update();
    SelectionToClipboard();
    event->accept();
}

void QzScrollingStatusDisplay::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("&Copy"), this, &QzScrollingStatusDisplay::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection() || LineCount() > 1 || LineLength(0) > 0);
    QAction *all = menu.addAction(tr("Select &All"), this, &QzScrollingStatusDisplay::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}
