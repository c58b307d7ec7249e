#pragma once

#include "ArgList.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

// The read-only pane a running script reports into: text is only ever appended, each text
// in a colour of its own, with no line break added (callers put CR LF where they want a new
// line; CR LF, CR and LF each make one line break). The user can scroll, select and copy but
// not type.
//
// A script echoes every statement here, so an append must cost next to nothing: the pane
// keeps its own lines, each a row of coloured runs, appends go straight into them with no
// layout, and painting draws only the lines in view. The scroll bar and the view catch up
// at most once a screen refresh: from a timer the message loop runs, or from the next
// append when the loop has not run for that long. When the view was at the newest line it
// stays there.
class QzScrollingStatusDisplay : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(QColor ErrorColor READ ErrorColor WRITE setErrorColor)
    Q_PROPERTY(QColor InfoColor READ InfoColor WRITE setInfoColor)

public:
    // How long appended text may wait for the view: one refresh of a 60 Hz screen.
    static constexpr int RefreshInterval = 16; // milliseconds

    // One stretch of a line drawn in one colour.
    struct Run
    {
        QString text;
        QColor color;
    };

    // A place between two characters: Column characters into line Line.
    struct Position
    {
        qsizetype line = 0;
        qsizetype column = 0;
        friend bool operator==(const Position &, const Position &) = default;
        friend auto operator<=>(const Position &, const Position &) = default;
    };

    explicit QzScrollingStatusDisplay(QWidget *parent = nullptr);
    ~QzScrollingStatusDisplay() override;

    // Empties the pane.
    virtual void Clear();
    // Fmt formatted with Args, appended in ErrorColor. A format that does not fit raises
    // EConvertError and appends nothing.
    virtual void ShowError(const QString &fmt, const ArgList &args = {});
    // The same in InfoColor.
    virtual void ShowInfo(const QString &fmt, const ArgList &args = {});
    // Appends Text at the end in Color; an empty text changes nothing.
    void AppendText(const QString &text, const QColor &color);

    // Brings the view up to date with every append now and repaints at once, message loop
    // or not.
    void Flush();
    // What a script runner calls before it lets the message loop run: the same as Flush when
    // a refresh has passed since the view last caught up, else nothing, since the refresh
    // timer (run by that loop) brings the view up to date within one refresh. A statement
    // that follows a quick burst may therefore not show until the loop runs again.
    void Repaint();
    // True while appended text waits for the view.
    bool HasPendingText() const { return m_pending; }

    // The whole text, lines joined by CR LF.
    QString Text() const;
    // The whole text, lines joined by LF.
    QString toPlainText() const;
    bool isReadOnly() const { return true; }

    // The lines as they are kept; a pane always has at least one, maybe empty.
    qsizetype LineCount() const { return qsizetype(m_lines.size()); }
    QString LineText(qsizetype line) const;
    std::vector<Run> Runs(qsizetype line) const;
    // The colour the character at Column of Line is drawn in; invalid past the text.
    QColor ColorAt(qsizetype line, qsizetype column) const;

    // The lines the view shows, the last one perhaps only its top.
    qsizetype FirstVisibleLine() const;
    qsizetype VisibleLineCount() const;

    bool HasSelection() const { return m_anchor != m_cursor; }
    // The selected text, lines joined by LF.
    QString SelectedText() const;
    void SelectAll();
    void ClearSelection();
    // Puts the selection, or the whole text when nothing is selected, on the clipboard.
    void Copy() const;

    QColor ErrorColor() const { return FErrorColor; }
    void setErrorColor(const QColor &color) { FErrorColor = color; }
    QColor InfoColor() const { return FInfoColor; }
    void setInfoColor(const QColor &color) { FInfoColor = color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A line as kept: its text in m_text from Start to where the next line's starts (or the
    // end), so that an append allocates nothing of its own.
    struct Line
    {
        qsizetype start;
        // Where this line's runs start in m_runs; they go on to where the next line's start.
        qsizetype firstRun;
    };
    // A run as kept: from Column to the next run's column (or the line's end).
    struct RunStart
    {
        qsizetype column;
        QColor color;
    };

    void AppendSegment(const QChar *text, qsizetype length, const QColor &color);
    void StartLine();
    qsizetype RunEnd(qsizetype line) const;
    // The text of Line as kept; valid until the next append.
    QStringView LineView(qsizetype line) const;
    qsizetype LineLength(qsizetype line) const;
    // Sets the scroll bar to the lines and the view's height, keeping the newest line in
    // view when it was; false when nothing had been appended since the last time.
    bool CatchUp();
    void UpdateScrollBar();
    void RefreshTimerExpired();
    int LineHeight() const;
    Position PositionAt(const QPoint &point) const;
    void SelectionToClipboard() const;

    QColor FErrorColor;
    QColor FInfoColor;
    QString m_text;
    std::vector<Line> m_lines;
    std::vector<RunStart> m_runs;
    bool m_pending = false;
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceCatchUp;

    Position m_anchor;
    Position m_cursor;
    bool m_selecting = false;
};
