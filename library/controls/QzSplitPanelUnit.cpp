#include "QzSplitPanelUnit.h"

#include "QzUtilsUnit.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The line shown while the bar is dragged. It inverts whatever lies beneath it, the panes
// included, so it shows on any background; it takes no mouse input, so the drag's events
// keep going to the bar.
class InvertedLine : public QWidget
{
public:
    explicit InvertedLine(QWidget *panel)
        : QWidget(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(rect(), Qt::black);
    }
};

} // namespace

QzSplitPanel::QzSplitPanel(QWidget *parent)
    : QWidget(parent)
    , m_splitter(new QFrame(this))
    , m_dragLine(new InvertedLine(this))
{
    m_splitter->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_splitter->setAutoFillBackground(true);
    m_splitter->installEventFilter(this);
    ShowBothPanes();
}

QzSplitPanel::~QzSplitPanel() = default;

void QzSplitPanel::setControlA(QWidget *control)
{
    CheckAttach(control);
    m_controlA = control;
    ArrangePanes();
}

void QzSplitPanel::setControlB(QWidget *control)
{
    CheckAttach(control);
    m_controlB = control;
    ArrangePanes();
}

void QzSplitPanel::setSplitterWidth(int width)
{
    // Measured against the width for both splitter types, as forms have always relied on.
    if (width <= 0 || width >= this->width())
        return;
    m_splitterWidth = width;
    PlaceSplitter();
    ArrangePanes();
}

int QzSplitPanel::SplitterPosition() const
{
    m_position = m_splitterType == stVertical ? m_splitter->x() : m_splitter->y();
    return m_position;
}

void QzSplitPanel::setSplitterPosition(int position)
{
    // The lower bound first: a panel narrower than the bar gets a negative position.
    const int extent = m_splitterType == stVertical ? width() : height();
    m_position = std::min(std::max(position, 0), extent - m_splitterWidth - 1);
    PlaceSplitter();
    ArrangePanes();
    if (OnSplitterMove)
        OnSplitterMove(this);
}

void QzSplitPanel::setSplitterType(QzSplitterType type)
{
    if (type == m_splitterType)
        return;
    m_splitterType = type;
    PlaceSplitter();
    ArrangePanes();
}

void QzSplitPanel::setDisplayPanes(QzShowCtrlType panes)
{
    if (panes == m_displayPanes)
        return;
    m_displayPanes = panes;
    switch (panes) {
    case ptBoth:
        ShowBothPanes();
        break;
    case ptCtrlBOnly:
        m_splitter->hide();
        setSplitterPosition(1);
        break;
    case ptCtrlAOnly:
        m_splitter->hide();
        setSplitterPosition((m_splitterType == stVertical ? width() : height()) - 1);
        break;
    }
}

void QzSplitPanel::Loaded()
{
    setSplitterPosition(m_position);
}

void QzSplitPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Not clamped again: ControlA keeps its size and ControlB takes the whole change.
    PlaceSplitter();
    ArrangePanes();
}

bool QzSplitPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitter) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            SplitterMouseDown(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseMove:
            SplitterMouseMove(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            SplitterMouseUp(static_cast<QMouseEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QzSplitPanel::CheckAttach(QWidget *control) const
{
    if (!control)
        return;
    if (control == m_controlA || control == m_controlB)
        ComponentError(this, control->objectName() + QStringLiteral(" already attached"));
    if (control == this)
        ComponentError(this, QStringLiteral("Cannot add to self"));
    // The bar and the drag line are children too, but laying them out as a pane would
    // wreck the panel.
    if (control->parentWidget() == this && control != m_splitter && control != m_dragLine)
        return;
    ComponentError(this, control->objectName() + QStringLiteral(" not owned by ") + objectName());
}

void QzSplitPanel::PlaceSplitter()
{
    if (m_splitterType == stVertical) {
        m_splitter->setGeometry(m_position, 0, m_splitterWidth, height());
        m_splitter->setCursor(Qt::SplitHCursor);
    } else {
        m_splitter->setGeometry(0, m_position, width(), m_splitterWidth);
        m_splitter->setCursor(Qt::SplitVCursor);
    }
}

void QzSplitPanel::ArrangePanes()
{
    // The gap of SplitterWidth pixels stays reserved also while the bar is hidden. A pane
    // with no room left is shown with no extent rather than a negative one.
    const auto extent = [](int size) {
        return std::max(size, 0);
    };
    if (m_splitterType == stVertical) {
        const int b = m_splitter->x();
        if (m_controlA)
            m_controlA->setGeometry(0, 0, extent(b), height());
        if (m_controlB)
            m_controlB->setGeometry(b + m_splitterWidth, 0, extent(width() - b - m_splitterWidth),
                                    height());
    } else {
        const int b = m_splitter->y();
        if (m_controlA)
            m_controlA->setGeometry(0, 0, width(), extent(b));
        if (m_controlB)
            m_controlB->setGeometry(0, b + m_splitterWidth, width(),
                                    extent(height() - b - m_splitterWidth));
    }
}

void QzSplitPanel::ShowBothPanes()
{
    m_splitter->show();
    m_displayPanes = ptBoth;
    setSplitterPosition((m_splitterType == stVertical ? width() : height()) / 2);
}

void QzSplitPanel::SplitterMouseDown(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The press grabs the mouse for the bar, so every move and the release come here
    // wherever the mouse goes.
    m_dragging = true;
    m_dragLine->raise();
}

void QzSplitPanel::SplitterMouseMove(QMouseEvent *event)
{
    if (m_dragging)
        drawLine(panelPoint(event));
}

void QzSplitPanel::SplitterMouseUp(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_dragLine->hide();
    // The mouse's own coordinate, not corrected for where on the bar the press was. A
    // release without a press on the bar moves it as well.
    const QPoint point = panelPoint(event);
    setSplitterPosition(m_splitterType == stVertical ? point.x() : point.y());
}

QPoint QzSplitPanel::panelPoint(const QMouseEvent *event) const
{
    return m_splitter->mapToParent(event->position().toPoint());
}

void QzSplitPanel::drawLine(QPoint point)
{
    // Not clamped to the panel: the line goes where the mouse is.
    if (m_splitterType == stVertical)
        m_dragLine->setGeometry(point.x(), 0, 1, height());
    else
        m_dragLine->setGeometry(0, point.y(), width(), 1);
    m_dragLine->show();
}
