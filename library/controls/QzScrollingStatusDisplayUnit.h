#pragma once

#include "ArgList.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

#include <vector>

class QTextDocument;

// The read-only pane a running script reports into: text is only ever appended, each text
// in a colour of its own, with no line break added (callers put CR LF where they want a new
// line; CR LF, CR and LF each make one line break). The user can scroll and select but not
// type.
//
// Laying out and painting every append would cost a script more than its statements, so
// appended text is gathered and goes into the view at most once a screen refresh: from a
// timer the message loop runs, or from the next append when the loop has not run for that
// long. Whenever text goes in, the view moves to the newest text. Every read of the pane's
// text through this class sees the gathered text too.
class QzScrollingStatusDisplay : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QColor ErrorColor READ ErrorColor WRITE setErrorColor)
    Q_PROPERTY(QColor InfoColor READ InfoColor WRITE setInfoColor)

public:
    // How long gathered text may wait for the view: one refresh of a 60 Hz screen.
    static constexpr int RefreshInterval = 16; // milliseconds

    explicit QzScrollingStatusDisplay(QWidget *parent = nullptr);
    ~QzScrollingStatusDisplay() override;

    // Empties the pane, gathered text included.
    virtual void Clear();
    // Fmt formatted with Args, appended in ErrorColor. A format that does not fit raises
    // EConvertError and appends nothing.
    virtual void ShowError(const QString &fmt, const ArgList &args = {});
    // The same in InfoColor.
    virtual void ShowInfo(const QString &fmt, const ArgList &args = {});
    // Appends Text at the end in Color; an empty text changes nothing.
    void AppendText(const QString &text, const QColor &color);

    // Puts every gathered text into the view now, shows the newest text and repaints at
    // once, message loop or not.
    void Flush();
    // What a script runner calls before it lets the message loop run: the same as Flush when
    // a refresh has passed since text last went in, else nothing, since the refresh timer
    // (run by that loop) brings the gathered text in within one refresh. A statement that
    // follows a quick burst may therefore not show until the loop runs again.
    void Repaint();
    // True while appended text waits for the view.
    bool HasPendingText() const { return !m_pending.empty(); }

    // The whole text, lines joined by CR LF.
    QString Text();
    // These read the document, so they take the gathered text in first.
    QString toPlainText();
    QTextDocument *document();

    QColor ErrorColor() const { return FErrorColor; }
    void setErrorColor(const QColor &color) { FErrorColor = color; }
    QColor InfoColor() const { return FInfoColor; }
    void setInfoColor(const QColor &color) { FInfoColor = color; }

private:
    struct PendingText
    {
        QString text;
        QColor color;
    };

    // Inserts the gathered text at the end and moves the view to it; false when there was
    // nothing to insert.
    bool InsertPending();
    void RefreshTimerExpired();

    QColor FErrorColor;
    QColor FInfoColor;
    std::vector<PendingText> m_pending;
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceInsert;
};
