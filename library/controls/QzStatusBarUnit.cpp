#include "QzStatusBarUnit.h"

#include "Application.h"
#include "Format.h"
#include "QzMessageTranslatorUnit.h"
#include "QzUtilsUnit.h"
#include "SystemBeep.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace {

// Colour values as the rest of the system writes them: red in the low byte, then green,
// then blue.
QColor colorFromValue(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

const QString NoErrorMessages = QStringLiteral("No error messages");

// The space kept between the frame and the text.
constexpr int TextMargin = 2;

bool isLeftJustified(Qt::Alignment alignment)
{
    return !(alignment & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
}

} // namespace

std::function<void(const QString &fileName)> QzStatusBar::SoundFilePlayer = &PlaySoundFile;

QzStatusBar::QzStatusBar(QWidget *parent)
    : QFrame(parent)
    , FTimer(new QTimer(this))
    , FErrorColor(colorFromValue(0x0000FF))
    , FInfoColor(colorFromValue(0xFF0000))
    , FDefaultColor(colorFromValue(0x000000))
    , FLastMessage(NoErrorMessages)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(FTimer, &QTimer::timeout, this, &QzStatusBar::TimerExpired);
    // No message loop here: the window around the bar is still being built, and running
    // other commands against half a window is worse than a repaint that comes with the
    // first show anyway.
    SetShown(FDefaultMessage, FDefaultColor);
    resize(width(), sizeHint().height());
    FollowParent();
}

QzStatusBar::~QzStatusBar() = default;

void QzStatusBar::ShowError(const QString &fmt, const ArgList &args)
{
    ShowMessage(FErrorColor, fmt, args, FErrorDelay, ErrorKind);
}

void QzStatusBar::ShowInfo(const QString &fmt, const ArgList &args)
{
    ShowMessage(FInfoColor, fmt, args, FInfoDelay, InfoKind);
}

void QzStatusBar::ShowMessage(const QColor &color, const QString &fmt, const ArgList &args,
                              int delay, MessageKind kind)
{
    m_shownSinceCreate = true;
    // The colour goes first: a format that does not fit raises below and leaves the rest of
    // the bar as it was.
    m_textColor = color;
    update();
    const QString message = FormatMessage(fmt, args);
    // A countdown left by the message before could fall due inside the message loop below
    // and replace this message with the default one before anyone saw it; the new delay
    // restarts the countdown anyway.
    if (delay > 0)
        FTimer->stop();
    SetShown(message, color);

    // The loop may run a command that closes the bar's window.
    const QPointer<QzStatusBar> alive(this);
    Application::ProcessMessages();
    if (!alive)
        return;
    if (kind == ErrorKind)
        PlayErrorSound();
    else
        PlayInfoSound();
    if (!alive)
        return;
    if (delay > 0)
        StartCountdown(delay);
    // The message as formatted, not the bar's text now: a command run by the loop may have
    // shown something else meanwhile, and a click must bring back this message.
    FLastMessage = message;
    FLastKind = kind;
}

void QzStatusBar::ShowDefault()
{
    m_shownSinceCreate = true;
    SetShown(FDefaultMessage, FDefaultColor);
    Application::ProcessMessages();
}

QString QzStatusBar::FormatMessage(const QString &fmt, const ArgList &args) const
{
    QString text;
    if (FTranslator) {
        text = FTranslator->TranslateFmt(fmt, args);
    } else {
        const ArgList texts
            = {ArgToText(args, 0), ArgToText(args, 1), ArgToText(args, 2), ArgToText(args, 3)};
        text = Format(fmt, texts);
    }
    if (isLeftJustified(m_alignment))
        text.prepend(QStringLiteral("  "));
    return text;
}

void QzStatusBar::Click()
{
    m_shownSinceCreate = true;
    const QPointer<QzStatusBar> alive(this);
    emit clicked();
    if (!alive)
        return;
    SetShown(FLastMessage, FLastKind == ErrorKind ? FErrorColor : FInfoColor);
    if (FInfoDelay > 0)
        StartCountdown(FInfoDelay);
}

void QzStatusBar::Loaded()
{
    m_shownSinceCreate = true;
    SetShown(FDefaultMessage, FDefaultColor);
}

QzMessageTranslator *QzStatusBar::Translator() const
{
    return FTranslator;
}

void QzStatusBar::setTranslator(QzMessageTranslator *translator)
{
    FTranslator = translator;
}

void QzStatusBar::TimerExpired()
{
    FTimer->stop();
    ShowDefault();
}

void QzStatusBar::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize QzStatusBar::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(fontMetrics().horizontalAdvance(m_text) + 2 * TextMargin + frame,
                 fontMetrics().height() + 2 * TextMargin + frame);
}

QSize QzStatusBar::minimumSizeHint() const
{
    return QSize(2 * TextMargin + 2 * frameWidth(), sizeHint().height());
}

bool QzStatusBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // A form sets the bar's properties after making it; its stored default message
        // and colour show unless the form has already put a message up.
        if (!m_shownSinceCreate)
            Loaded();
        break;
    case QEvent::ParentChange:
        FollowParent();
        break;
    case QEvent::Resize:
        DockAtParentBottom();
        break;
    case QEvent::ToolTip: {
        const QString tip = fullTextTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        return true;
    }
    default:
        break;
    }
    return QFrame::event(event);
}

bool QzStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dockParent && event->type() == QEvent::Resize)
        DockAtParentBottom();
    return QFrame::eventFilter(watched, event);
}

QRect QzStatusBar::textRect() const
{
    return contentsRect().adjusted(TextMargin, 0, -TextMargin, 0);
}

QString QzStatusBar::fullTextTip() const
{
    const bool severalLines = m_text.trimmed().contains(QLatin1Char('\n'))
        || m_text.trimmed().contains(QLatin1Char('\r'));
    const bool cut = fontMetrics().horizontalAdvance(m_text) > textRect().width();
    return severalLines || cut ? m_text.trimmed() : QString();
}

void QzStatusBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_textColor);
    // One line whatever the message holds: line breaks in a message show as blanks, and a
    // message wider than the bar ends in an ellipsis (its tool tip has all of it).
    const QRect rect = textRect();
    QString line = m_text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(rect, int(m_alignment) | Qt::TextSingleLine,
                     fontMetrics().elidedText(line, Qt::ElideRight, rect.width()));
}

void QzStatusBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void QzStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click)
        Click();
}

void QzStatusBar::PlayErrorSound()
{
    if (FBeepOnError) {
        MessageBeep();
    } else if (!IsBlank(FErrorSoundFile) && SoundFilePlayer) {
        SoundFilePlayer(FErrorSoundFile);
    }
}

void QzStatusBar::PlayInfoSound()
{
    if (!IsBlank(FInfoSoundFile) && SoundFilePlayer)
        SoundFilePlayer(FInfoSoundFile);
}

void QzStatusBar::StartCountdown(int seconds)
{
    // Counted in 64 bits: a delay of years in seconds would overflow as milliseconds.
    const qint64 milliseconds
        = std::min<qint64>(qint64(seconds) * 1000, std::numeric_limits<int>::max());
    FTimer->start(int(milliseconds));
}

void QzStatusBar::SetShown(const QString &text, const QColor &color)
{
    m_text = text;
    m_textColor = color;
    update();
}

void QzStatusBar::FollowParent()
{
    if (m_dockParent)
        m_dockParent->removeEventFilter(this);
    m_dockParent = parentWidget();
    if (m_dockParent)
        m_dockParent->installEventFilter(this);
    DockAtParentBottom();
}

void QzStatusBar::DockAtParentBottom()
{
    // Inside a layout the layout decides; a top-level bar has no edge to keep to.
    if (!m_dockParent || m_dockParent->layout() || isWindow())
        return;
    const int h = height();
    setGeometry(0, m_dockParent->height() - h, m_dockParent->width(), h);
}
