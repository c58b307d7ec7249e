#pragma once

#include "ArgList.h"
#include "QzMessageTranslatorUnit.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;

// The one-line status control at the bottom of a window. It shows error and information
// messages, each in a colour of its own, sounds them as set, goes back to its default
// message after a delay counted in seconds, and shows the last message again when clicked.
//
// Without a layout in its parent the bar keeps itself along the parent's bottom edge at
// its full width; inside a layout the layout places it.
class QzStatusBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString InfoSoundFile READ InfoSoundFile WRITE setInfoSoundFile)
    Q_PROPERTY(QString ErrorSoundFile READ ErrorSoundFile WRITE setErrorSoundFile)
    Q_PROPERTY(QColor InfoColor READ InfoColor WRITE setInfoColor)
    Q_PROPERTY(QColor ErrorColor READ ErrorColor WRITE setErrorColor)
    Q_PROPERTY(QColor DefaultColor READ DefaultColor WRITE setDefaultColor)
    Q_PROPERTY(bool BeepOnError READ BeepOnError WRITE setBeepOnError)
    Q_PROPERTY(QString DefaultMessage READ DefaultMessage WRITE setDefaultMessage)
    Q_PROPERTY(int InfoDelay READ InfoDelay WRITE setInfoDelay)
    Q_PROPERTY(int ErrorDelay READ ErrorDelay WRITE setErrorDelay)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

public:
    // Shows the default message (empty) in the default colour, left-justified.
    explicit QzStatusBar(QWidget *parent = nullptr);
    ~QzStatusBar() override;

    // The message in the error colour, sounded (the beep when BeepOnError is set, else the
    // error sound file when one is named), then held for ErrorDelay seconds when that is
    // greater than 0. The message loop runs once so that the bar repaints at once even in
    // the middle of a long command: other commands may run inside this call.
    void ShowError(const QString &fmt, const ArgList &args = {});
    // The same with the information colour, sound file and delay; it never beeps.
    void ShowInfo(const QString &fmt, const ArgList &args = {});
    // The default message exactly, in the default colour; runs the message loop once.
    void ShowDefault();
    // The text ShowError and ShowInfo show: translated when a translator is set, else Fmt
    // formatted with the first four arguments, each turned into text first (so formats place
    // numbers with "%s" too, and a missing argument is empty text). A left-justified bar puts
    // two blanks in front. A format that does not fit raises EConvertError.
    QString FormatMessage(const QString &fmt, const ArgList &args) const;
    // What a click does after emitting clicked(): the last error or information message
    // again, in its colour, held for InfoDelay seconds whatever its kind. No sound, and the
    // message loop does not run.
    void Click();
    // Shows the default message in the default colour without running the message loop. A
    // bar whose properties a form sets runs it by itself when first polished, unless a
    // message was shown before that.
    void Loaded();

    // The translator is not owned; one that is destroyed is forgotten by the bar.
    QzMessageTranslator *Translator() const;
    void setTranslator(QzMessageTranslator *translator);

    // Colours, the default message and the delays take effect at the next message or
    // ShowDefault; assigning them does not repaint the bar.
    const QString &InfoSoundFile() const { return FInfoSoundFile; }
    void setInfoSoundFile(const QString &fileName) { FInfoSoundFile = fileName; }
    const QString &ErrorSoundFile() const { return FErrorSoundFile; }
    void setErrorSoundFile(const QString &fileName) { FErrorSoundFile = fileName; }
    QColor InfoColor() const { return FInfoColor; }
    void setInfoColor(const QColor &color) { FInfoColor = color; }
    QColor ErrorColor() const { return FErrorColor; }
    void setErrorColor(const QColor &color) { FErrorColor = color; }
    QColor DefaultColor() const { return FDefaultColor; }
    void setDefaultColor(const QColor &color) { FDefaultColor = color; }
    bool BeepOnError() const { return FBeepOnError; }
    void setBeepOnError(bool on) { FBeepOnError = on; }
    const QString &DefaultMessage() const { return FDefaultMessage; }
    void setDefaultMessage(const QString &message) { FDefaultMessage = message; }
    // Seconds. With 0 or less a message starts no countdown of its own: it stays until the
    // next one, or until a countdown still running from an earlier message ends.
    int InfoDelay() const { return FInfoDelay; }
    void setInfoDelay(int seconds) { FInfoDelay = seconds; }
    int ErrorDelay() const { return FErrorDelay; }
    void setErrorDelay(int seconds) { FErrorDelay = seconds; }

    // The text as shown (drawn on one line) and the colour it is drawn in.
    const QString &text() const { return m_text; }
    QColor textColor() const { return m_textColor; }
    // The whole message as its lines, for a tool tip over the bar, when the one line drawn
    // does not show all of it (it is cut at the bar's edge, or its lines are run together);
    // empty when the bar shows it all.
    QString fullTextTip() const;
    // Left-justified text gets the two leading blanks; the default is left, centred vertically.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The countdown back to the default message.
    const QTimer *Timer() const { return FTimer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The player of a sound file, which returns when the sound has ended and raises when it
    // cannot play; tests replace it to count. The beep goes through the system beep seam.
    static std::function<void(const QString &fileName)> SoundFilePlayer;

public slots:
    // The countdown ended: the timer stops and the default message returns.
    void TimerExpired();

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QRect textRect() const;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum MessageKind : quint8 { InfoKind = 0, ErrorKind = 1 };

    void ShowMessage(const QColor &color, const QString &fmt, const ArgList &args, int delay,
                     MessageKind kind);
    void PlayErrorSound();
    void PlayInfoSound();
    void StartCountdown(int seconds);
    void SetShown(const QString &text, const QColor &color);
    void FollowParent();
    void DockAtParentBottom();

    QPointer<QzMessageTranslator> FTranslator;
    QString FErrorSoundFile;
    QString FInfoSoundFile;
    QString FDefaultMessage;
    bool FBeepOnError = false;
    QTimer *FTimer;
    QColor FErrorColor;
    QColor FInfoColor;
    QColor FDefaultColor;
    int FInfoDelay = 0;
    int FErrorDelay = 0;
    QString FLastMessage;
    MessageKind FLastKind = InfoKind;

    QString m_text;
    QColor m_textColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QPointer<QWidget> m_dockParent;
    bool m_shownSinceCreate = false;
    bool m_pressed = false;
};
