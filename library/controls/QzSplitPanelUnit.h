#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QMouseEvent;

// stVertical: the bar is vertical, ControlA lies left of it and positions count along x;
// stHorizontal: the bar is horizontal, ControlA lies above it and positions count along y.
enum QzSplitterType { stVertical = 0, stHorizontal = 1 };

// Which panes the panel shows. Neither pane is ever hidden: the one-pane modes hide the
// bar and squeeze the other pane to a strip one pixel wide.
enum QzShowCtrlType { ptCtrlAOnly = 0, ptCtrlBOnly = 1, ptBoth = 2 };

// A panel that lays out two of its child widgets, ControlA and ControlB, on both sides of a
// bar the user drags with the left mouse button. While dragging, a thin inverted line
// follows the mouse across the panel and its children; on release the bar jumps to it.
//
// QSplitter does not serve here: the panes keep a gap of SplitterWidth pixels also while
// the bar is hidden, the position is clamped only when assigned (a resize keeps ControlA's
// size and gives the whole change to ControlB), and the one-pane modes keep a strip of the
// other pane.
class QzSplitPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int SplitterWidth READ SplitterWidth WRITE setSplitterWidth)
    Q_PROPERTY(int SplitterPosition READ SplitterPosition WRITE setSplitterPosition)

public:
    explicit QzSplitPanel(QWidget *parent = nullptr);
    ~QzSplitPanel() override;

    // A control must be a child widget of the panel and not already one of the two panes;
    // a refused control is reported through ComponentError ("<name> already attached",
    // "Cannot add to self", "<name> not owned by <panel>") and the property keeps its value.
    // Null empties the property. A pane that is destroyed is forgotten at once, but the
    // panel rearranges only at its next change.
    QWidget *ControlA() const { return m_controlA; }
    void setControlA(QWidget *control);
    QWidget *ControlB() const { return m_controlB; }
    void setControlB(QWidget *control);

    // The bar's thickness in pixels, 3 at first. A value not above 0 or not below the
    // panel's width (for either splitter type) is ignored.
    int SplitterWidth() const { return m_splitterWidth; }
    void setSplitterWidth(int width);

    // The bar's offset from the left (stVertical) or top (stHorizontal) edge. Assigning
    // clamps to 0 and then to the panel's extent minus SplitterWidth minus 1, places bar
    // and panes and fires OnSplitterMove, also when the value does not change.
    int SplitterPosition() const;
    void setSplitterPosition(int position);

    QzSplitterType SplitterType() const { return m_splitterType; }
    void setSplitterType(QzSplitterType type);

    // Fired with the panel as Sender after every assignment of SplitterPosition, the
    // panel's own ones included (a completed drag, a change of DisplayPanes); never on a
    // resize.
    std::function<void(QObject *Sender)> OnSplitterMove;

    QzShowCtrlType DisplayPanes() const { return m_displayPanes; }
    void setDisplayPanes(QzShowCtrlType panes);

    // A form calls this once its properties and children are all set: it applies the
    // stored position again under the final splitter type and size.
    void Loaded();

    // The bar, and the line that follows the mouse while the bar is dragged (hidden
    // otherwise). Both are the panel's own and can never be a pane.
    QFrame *Splitter() const { return m_splitter; }
    const QWidget *DragLine() const { return m_dragLine; }
    bool Dragging() const { return m_dragging; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CheckAttach(QWidget *control) const;
    void PlaceSplitter();
    void ArrangePanes();
    void ShowBothPanes();
    void SplitterMouseDown(QMouseEvent *event);
    void SplitterMouseMove(QMouseEvent *event);
    void SplitterMouseUp(QMouseEvent *event);
    QPoint panelPoint(const QMouseEvent *event) const;
    void drawLine(QPoint point);

    QFrame *m_splitter;
    QWidget *m_dragLine;
    QPointer<QWidget> m_controlA;
    QPointer<QWidget> m_controlB;
    int m_splitterWidth = 3;
    QzSplitterType m_splitterType = stVertical;
    bool m_dragging = false;
    mutable int m_position = 0;
    QzShowCtrlType m_displayPanes = ptBoth;
};
