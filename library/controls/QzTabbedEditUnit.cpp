#include "QzTabbedEditUnit.h"

#include "Application.h"
#include "QzUtilsUnit.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

// The table of these pairs is searched from the top in both directions, so where several Qt keys
// share a virtual key the first entry wins on the way back: 13 gives Key_Return, not Key_Enter.
// New entries must keep the preferred key first.
struct KeyCode
{
    int qtKey;
    int virtualKey;
};

// Keys with a virtual key code other than their own Qt code. Letters and digits need no
// entry: their Qt codes are their capital ASCII codes, as the virtual keys are. Punctuation
// follows the US layout, shifted and unshifted alike, since the code names the key.
constexpr KeyCode KeyCodes[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // Shifted digits name their digit key.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

constexpr int FirstFunctionKey = 112; // F1; F1 to F24 run on from it

// Keypad keys carry their own codes: digits 96 to 105, then * + (separator) - . /
int keypadVirtualKey(int qtKey)
{
    // Keypad 7 gives 96 + 7 = 103, while the 7 of the main row stays 55.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
        return 110;
    case Qt::Key_Slash:
        return 111;
    // Zero sends VirtualKey on to the common table: keypad Enter, for one, gets its 13 there.
    default:
        return 0;
    }
}

// The control character of Ctrl with a key; null for a key that types none with Ctrl.
QChar controlChar(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QChar(qtKey - Qt::Key_A + 1);
    switch (qtKey) {
    case Qt::Key_BracketLeft:
        return QChar(27);
    case Qt::Key_Backslash:
        return QChar(28);
    case Qt::Key_BracketRight:
        return QChar(29);
    case Qt::Key_AsciiCircum:
        return QChar(30);
    case Qt::Key_Underscore:
    case Qt::Key_Minus:
        return QChar(31);
    case Qt::Key_Space:
        return QChar(u' ');
    // Ctrl+Enter gives 10 where plain Enter gives 13; eventTyping turns either one into Return.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(10);
    case Qt::Key_Backspace:
        return QChar(127);
    default:
        return QChar();
    }
}

// A key event that makes the memo do what typing character c does.
std::unique_ptr<QKeyEvent> eventTyping(QChar c, const QKeyEvent &original)
{
    // The modifiers come from the new character, not from the key really pressed; of the original
    // event just the auto-repeat flag is kept.
    const auto make = [&](int key, Qt::KeyboardModifiers modifiers, const QString &text) {
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, modifiers, text,
                                           original.isAutoRepeat());
    };
    // These codes go before the Ctrl+letter range below: 8, 9, 10 and 13 lie within 1 to 26 and
    // would otherwise come out as Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M.
    switch (c.unicode()) {
    case 8:
        return make(Qt::Key_Backspace, Qt::NoModifier, QString(c));
    case 9:
        return make(Qt::Key_Tab, Qt::NoModifier, QString(c));
    case 10:
    case 13:
        return make(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    case 27:
        return make(Qt::Key_Escape, Qt::NoModifier, QString(c));
    case 127:
        return make(Qt::Key_Backspace, Qt::ControlModifier, QString(c));
    default:
        break;
    }
    // Character 3 becomes Key_A + 2, which is Key_C, with Ctrl: the memo copies instead of
    // inserting a control character.
    if (c.unicode() >= 1 && c.unicode() <= 26)
        return make(Qt::Key_A + c.unicode() - 1, Qt::ControlModifier, QString(c));
    // The memo inserts the event's text, so the key code matters less here: "q" goes out as Key_Q
    // with the text "q", and a character beyond ASCII as an unknown key with its own text.
    const int key = c.unicode() < 128 ? QChar::toUpper(c.unicode()) : int(Qt::Key_unknown);
    return make(key, Qt::NoModifier, QString(c));
}

// A key pressed with Alt, and not with Ctrl too (the third level of some layouts), whose
// text is a character that could be typed.
bool altTypesText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.front().unicode() >= 32 && text.front().unicode() != 127;
}

// An information message on the last status bar of the window the user works in, and
// nothing when that window has no bar: what the reporting routines' ReportInfo does.
QFont memoFont()
{
    // "Courier New" is not on a Linux desktop; the system's fixed-pitch font stands in.
    return FixedPitchFont(10);
}

// A tab caption is plain text; the tab bar would take "&" as a mnemonic marker.
QString escapedCaption(const QString &caption)
{
    // "A&B" becomes "A&&B", which the tab bar draws as "A&B". The tab's own caption stays
    // unescaped, for the save question shows it as it is.
    QString text = caption;
    return text.replace(u'&', QStringLiteral("&&"));
}

// Works on the text of the name, so the file need not exist yet. With /home/u as the current
// folder, "x/../b.txt" gives "/home/u/b.txt".
QString absoluteName(const QString &name)
{
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

// Removes a tab from its editor unless dismissed: a half-made tab must not stay behind.
class TabCleanup
{
public:
    explicit TabCleanup(std::function<void()> cleanup)
        : m_cleanup(std::move(cleanup))
    { }
    // Runs while an exception unwinds the stack, so the cleanup must not raise: a second exception
    // leaving a destructor ends the program.
    ~TabCleanup()
    {
        if (m_cleanup)
            m_cleanup();
    }
    // A copy would run the same cleanup a second time.
    TabCleanup(const TabCleanup &) = delete;
    TabCleanup &operator=(const TabCleanup &) = delete;
    void dismiss() { m_cleanup = nullptr; }

private:
    std::function<void()> m_cleanup;
};

} // namespace

// ---- QzFileDialog -----------------------------------------------------------------------

QzFileDialog::QzFileDialog(Kind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{ }

QzFileDialog::~QzFileDialog() = default;

// True when a name was chosen. An empty answer counts as cancelled and leaves FileName at its
// earlier value.
bool QzFileDialog::Execute()
{
    const QString chosen = m_kind == Kind::Open
        ? userDialogs().openFileName(Title, InitialDir, Filter)
        : userDialogs().saveFileName(Title, InitialDir, Filter, DefaultExt);
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

// ---- QzEdit -----------------------------------------------------------------------------

QzEdit::QzEdit(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_control(this)
{ }

QzEdit::~QzEdit() = default;

// The keypad is looked at first because Qt gives its keys the same codes as their twins elsewhere:
// 5 on the keypad must give 101, not 53. A result of 0 means no code is known, and keyPressEvent
// then skips OnKeyDown.
int QzEdit::VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        if (const int keypad = keypadVirtualKey(qtKey))
            return keypad;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return FirstFunctionKey + (qtKey - Qt::Key_F1);
    const auto found = std::find_if(std::begin(KeyCodes), std::end(KeyCodes),
                                    [qtKey](const KeyCode &code) { return code.qtKey == qtKey; });
    return found == std::end(KeyCodes) ? 0 : found->virtualKey;
}

// Needed when an OnKeyDown handler has put another code in place of the pressed one. It does not
// undo VirtualKey in full: 191 gives the slash even if the question mark was typed, and the keypad
// codes 96 to 111 come back as Key_unknown.
int QzEdit::QtKey(int virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= FirstFunctionKey && virtualKey < FirstFunctionKey + 24)
        return Qt::Key_F1 + (virtualKey - FirstFunctionKey);
    const auto found
        = std::find_if(std::begin(KeyCodes), std::end(KeyCodes),
                       [virtualKey](const KeyCode &code) { return code.virtualKey == virtualKey; });
    return found == std::end(KeyCodes) ? int(Qt::Key_unknown) : found->qtKey;
}

// The character a key press types, or null when it types none; keyPressEvent takes a different
// path for each.
QChar QzEdit::KeyChar(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int key = event.key();
    // Ctrl+Alt is how some layouts type their third-level characters; Alt alone types
    // nothing, it belongs to the menus.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return controlChar(key);
    if (modifiers & Qt::AltModifier && !(modifiers & Qt::ControlModifier))
        return QChar();
    // Answered by key, not by the event's text, so that handlers see one fixed character for each
    // of these keys, Shift+Tab included.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(9);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const QString text = event.text();
    // One QChar cannot hold several characters or a surrogate pair. Such a key skips OnKeyPress,
    // and its event still reaches the memo with the whole text.
    if (text.size() != 1)
        return QChar();
    const QChar c = text.at(0);
    return c.unicode() < 32 || c.unicode() == 127 ? QChar() : c;
}

bool QzEdit::event(QEvent *event)
{
    // Leaving the override unclaimed lets the window's shortcuts take the key first, as its
    // menus do on every platform the program knows; a key no shortcut wants still comes
    // back here as a key press.
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    return QPlainTextEdit::event(event);
}

void QzEdit::keyPressEvent(QKeyEvent *event)
{
    const int originalKey = VirtualKey(event->key(), event->modifiers());
    int key = originalKey;
    if (OnKeyDown && key != 0)
        OnKeyDown(this, key, event->modifiers());

    const QChar originalChar = KeyChar(*event);
    QChar typed = originalChar;
    if (OnKeyPress && !typed.isNull())
        OnKeyPress(this, typed);

    if (originalChar.isNull()) {
        if (altTypesText(*event)) {
            // A character key with Alt that no menu item claimed: Alt belongs to the menus,
            // so the key types nothing (the edit would take the character as text).
            event->ignore();
            return;
        }
        // A key that types nothing acts on its key code alone.
        if (key == 0 && originalKey != 0) {
            event->accept();
            return;
        }
        if (key != originalKey) {
            QKeyEvent changed(QEvent::KeyPress, QtKey(key), event->modifiers(), QString(),
                              event->isAutoRepeat());
            QPlainTextEdit::keyPressEvent(&changed);
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        return;
    }

    if (typed.isNull()) {
        event->accept();
        return;
    }
    if (typed == originalChar) {
        // With Shift, Enter would insert a line separator, which is no line break in a file.
        const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (isEnter && (event->modifiers() & Qt::ShiftModifier)) {
            QKeyEvent plain(QEvent::KeyPress, event->key(), event->modifiers() & ~Qt::ShiftModifier,
                            QStringLiteral("\r"), event->isAutoRepeat());
            QPlainTextEdit::keyPressEvent(&plain);
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const std::unique_ptr<QKeyEvent> changed = eventTyping(typed, *event);
    QPlainTextEdit::keyPressEvent(changed.get());
}

// ---- QzTabbedEditorEdit -----------------------------------------------------------------

QzTabbedEditorEdit::QzTabbedEditorEdit(QWidget *parent)
    : QzEdit(parent)
{
    setFont(memoFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The Tab key has to type into the text; otherwise it would move the focus out of the memo.
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Change(); });
}

QzTabbedEditorEdit::~QzTabbedEditorEdit() = default;

void QzTabbedEditorEdit::SetTabSize(int n)
{
    // Zero or less leaves the tab stops as they are.
    if (n > 0)
        Control().setTabStops(n * 4);
}

void QzTabbedEditorEdit::Change()
{
    // Undoing back to the saved text sets the flag too, since that is a change of text like any
    // other.
    FChanged = true;
}

// ---- QzEditTab --------------------------------------------------------------------------

QzEditTab::QzEditTab(QzTabbedEditor *editor, const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , FEdit(new QzTabbedEditorEdit(this))
    , m_caption(caption)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FEdit);
    setFocusProxy(FEdit);
}

QzEditTab::~QzEditTab() = default;

// The file name stays empty until the first successful load or save names the tab.
bool QzEditTab::IsUntitled() const
{
    return IsBlank(FFileName);
}

void QzEditTab::LoadFromFile(const QString &name)
{
    // Read into locals first: a file that cannot be read raises here, before the memo, the format
    // or the name has changed.
    TextFileFormat format;
    const QString text = ReadTextFileOrRaise<QzTabbedEditorError>(name, format);
    FEdit->Control().setText(text);
    m_format = format;
    // Must follow setText, whose textChanged signal has just set the flag.
    FEdit->FChanged = false;
    Named(name);
    if (m_editor && m_editor->OnFileOpen)
        m_editor->OnFileOpen(m_editor, FullName());
    if (m_format.encoding == TextEncoding::Windows1252)
        ReportInfo(QStringLiteral("Loaded %s as Windows-1252 text"), {name});
    else
        ReportInfo(QStringLiteral("Loaded %s"), {name});
}

void QzEditTab::SaveToFile(const QString &name)
{
    // Remembered because writing can switch m_format to another encoding, which the message at the
    // end has to tell.
    const TextEncoding before = m_format.encoding;
    // A failed write raises before the flag and the name change, so the text still counts as
    // unsaved under its old name.
    if (!WriteTextFile(name, FEdit->Control().text(), m_format))
        RaiseErrorFmt<QzTabbedEditorError>(QStringLiteral("Cannot create file %s"), {name});
    FEdit->FChanged = false;
    Named(name);
    if (m_editor && m_editor->OnFileSave)
        m_editor->OnFileSave(m_editor, FullName());
    // The user learns of a file that changed its encoding: other programs may read it as
    // Windows-1252 still.
    if (m_format.encoding != before)
        ReportInfo(QStringLiteral("Saved %s as UTF-8 text: Windows-1252 cannot hold all of its "
                                  "characters"),
                   {name});
    else if (m_format.encoding == TextEncoding::Windows1252)
        ReportInfo(QStringLiteral("Saved %s as Windows-1252 text"), {name});
    else
        ReportInfo(QStringLiteral("Saved %s"), {name});
}

void QzEditTab::Named(const QString &name)
{
    // Kept absolute so that a later change of the current folder cannot send a save
    // elsewhere, and so that one file is found under any of its names.
    const QString absolute = absoluteName(name);
    // For "/home/u/q.txt" the last slash is at 7: FDir becomes "/home/u/", slash kept, and
    // FFileName "q.txt".
    const qsizetype slash = absolute.lastIndexOf(u'/');
    FDir = absolute.left(slash + 1);
    FFileName = absolute.mid(slash + 1);
    m_caption = FFileName;
    if (m_editor)
        m_editor->ShowCaption(this);
}

// ---- QzTabbedEditor ---------------------------------------------------------------------

QzTabbedEditor::QzTabbedEditor(QWidget *parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this] { Change(); });
}

QzTabbedEditor::~QzTabbedEditor() = default;

// Pages of another kind do not count, so they use up nothing of FMaxFiles.
int QzTabbedEditor::OpenFiles() const
{
    int tabs = 0;
    for (int i = 0; i < count(); ++i) {
        if (qobject_cast<QzEditTab *>(widget(i)))
            ++tabs;
    }
    return tabs;
}

void QzTabbedEditor::SetFocus()
{
    if (QzTabbedEditorEdit *edit = ActiveEdit())
        edit->setFocus();
    else
        setFocus();
}

void QzTabbedEditor::OpenWithDialog()
{
    if (!FOpenDialog)
        RaiseError<QzTabbedEditorError>(QStringLiteral("Open File dialog not set"));
    // Cancelling ends quietly here, as no caller waits for a file to be open.
    if (FOpenDialog->Execute())
        OpenFile(FOpenDialog->FileName);
}

void QzTabbedEditor::SaveAs()
{
    if (!FSaveDialog)
        RaiseError<QzTabbedEditorError>(QStringLiteral("Save As dialog not set"));
    if (!HasActiveEdit())
        RaiseError<QzTabbedEditorError>(QStringLiteral("Edit not active"));
    // A cancelled save must stop the callers as well. CloseActive calls this just before it
    // removes the tab, and a plain return would let it throw the unsaved text away.
    if (!FSaveDialog->Execute())
        Abort();
    SaveAsFile(FSaveDialog->FileName);
}

// A file already open is brought to the front and not read again, so unsaved edits in its tab
// survive.
void QzTabbedEditor::OpenFile(const QString &name)
{
    if (QzEditTab *tab = FindTabByFile(name)) {
        SetActivePage(indexOf(tab));
        tab->Edit()->setFocus();
        return;
    }

    const QPointer<QWidget> previous = currentWidget();
    NewEdit(QString());
    const QPointer<QzEditTab> tab = ActiveTab();
    // Captures the two pointers by reference, so it has to be declared after them: locals die in
    // reverse order.
    TabCleanup cleanup([&] {
        RemoveTab(tab);
        if (previous)
            SetActivePage(indexOf(previous));
    });
    // A raising OnFileOpen handler also undoes the tab, though the file itself was read.
    tab->LoadFromFile(name);
    cleanup.dismiss();
}

void QzTabbedEditor::NewEdit(const QString &caption)
{
    // Zero or less means no limit; with 3, the fourth file raises before anything has been made.
    if (FMaxFiles > 0 && OpenFiles() >= FMaxFiles)
        RaiseError<QzTabbedEditorError>(QStringLiteral("Maximum number of open files exceeded"));

    // The caption is made first: a format that does not fit leaves nothing behind.
    const bool untitled = IsBlank(caption);
    const QString text = untitled ? Format(FUntitled, {FUntitledCount}) : caption;

    // Owned here until it is added, so a raising OnEditCreate handler frees the half-made page.
    auto tab = std::make_unique<QzEditTab>(this, text);
    QzTabbedEditorEdit *edit = tab->Edit();
    edit->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        EditKeyDown(sender, key, shift);
    };
    edit->OnKeyPress = [this](QObject *sender, QChar &key) {
        EditKeyPress(sender, key);
    };
    // The page is not in the editor yet: during this call ActiveEdit still gives the page that was
    // active before.
    if (OnEditCreate)
        OnEditCreate(edit);
    // After the handler, so the editor's tab size wins over one set there.
    edit->SetTabSize(FTabSize);
    if (untitled)
        ++FUntitledCount;

    const QSignalBlocker silent(this);
    QzEditTab *added = tab.release();
    setCurrentIndex(addTab(added, escapedCaption(added->Caption())));
}

void QzTabbedEditor::Save()
{
    QzEditTab *tab = ActiveTab();
    if (!tab)
        return;
    // An untitled tab reaches SaveAs only with the change prompt on and a save dialog set;
    // otherwise nothing is written and the changed flag stays.
    if (!tab->IsUntitled())
        tab->SaveToFile(ActiveFileName());
    else if (FSaveChangePrompt && FSaveDialog)
        SaveAs();
}

void QzTabbedEditor::SaveAsFile(const QString &name)
{
    QzEditTab *tab = ActiveTab();
    if (!tab || IsBlank(name))
        return;
    tab->SaveToFile(name);
}

bool QzTabbedEditor::HasActiveEdit() const
{
    return ActiveTab() != nullptr;
}

QzTabbedEditorEdit *QzTabbedEditor::ActiveEdit() const
{
    QzEditTab *tab = ActiveTab();
    return tab ? tab->Edit() : nullptr;
}

// True means the tab is gone or there was none. A refusal does not come back as false but leaves
// through Abort or an error, which also stops loops such as CloseAll.
bool QzTabbedEditor::CloseActive()
{
    // The prompt and a save dialog run the message loop, in which other commands may run.
    const QPointer<QzEditTab> tab = ActiveTab();
    if (!tab)
        return true;
    if (CanCloseEdit && !CanCloseEdit(tab->Edit()))
        Abort();

    // With the prompt off, unsaved changes are dropped without a question.
    if (tab->Edit()->FChanged && FSaveChangePrompt) {
        const UserDialogs::Button answer = userDialogs().ask(
            QStringLiteral("Confirm"), QStringLiteral("Save changes to ") + tab->Caption() + u'?',
            UserDialogs::Icon::Question, UserDialogs::Buttons::YesNoCancel);
        switch (answer) {
        case UserDialogs::Button::Yes:
            if (tab->IsUntitled()) {
                if (!FSaveDialog)
                    RaiseError<QzTabbedEditorError>(QStringLiteral("No Save As dialog"));
                SaveAs();
            } else {
                Save();
            }
            break;
        case UserDialogs::Button::No:
            break;
        case UserDialogs::Button::Cancel:
        // Not among the buttons offered; taken as Cancel so that the tab stays open.
        case UserDialogs::Button::Ok:
            Abort();
        }
        if (!tab)
            return true;
        // A script may have started on this tab while the question was open.
        if (CanCloseEdit && !CanCloseEdit(tab->Edit()))
            Abort();
    }

    RemoveTab(tab);
    if (count() > 0) {
        SetActivePage(0);
        // SetActivePage is silent, so the signal is sent by hand. OnChange thus hears of the new
        // page even if page 0 had become current already.
        emit currentChanged(0);
    }
    SetFocus();
    return true;
}

// Closes without asking about changes, but CanCloseEdit can still refuse. Neither OnChange nor the
// focus is touched here.
void QzTabbedEditor::DiscardActive()
{
    QzEditTab *tab = ActiveTab();
    if (!tab)
        return;
    if (CanCloseEdit && !CanCloseEdit(tab->Edit()))
        Abort();
    RemoveTab(tab);
}

void QzTabbedEditor::SaveAll()
{
    for (const QPointer<QzEditTab> &tab : ScriptTabs()) {
        // A save dialog or a handler may have closed tabs since the list was made. A removed tab
        // lives on until the event loop deletes it, so the pointer alone does not show it; its
        // index of -1 does.
        if (!tab || indexOf(tab) < 0)
            continue;
        SetActivePage(indexOf(tab));
        if (tab->Edit()->FChanged)
            Save();
    }
}

void QzTabbedEditor::CloseAll()
{
    for (const QPointer<QzEditTab> &tab : ScriptTabs()) {
        if (!tab || indexOf(tab) < 0)
            continue;
        SetActivePage(indexOf(tab));
        // Cancelling one question ends the loop; tabs closed before it stay closed.
        CloseActive();
    }
}

void QzTabbedEditor::ResetUntitledCount()
{
    FUntitledCount = 1;
}

QString QzTabbedEditor::ActiveFileName() const
{
    QzEditTab *tab = ActiveTab();
    return tab ? tab->FullName() : QString();
}

// Null when there is no page, or when the current page is of another kind.
QzEditTab *QzTabbedEditor::ActiveTab() const
{
    return qobject_cast<QzEditTab *>(currentWidget());
}

QzEditTab *QzTabbedEditor::FindTabByFile(const QString &name) const
{
    const QString wanted = IsBlank(name) ? QString() : absoluteName(name);
    for (int i = 0; i < count(); ++i) {
        auto *tab = qobject_cast<QzEditTab *>(widget(i));
        // Full names compare exactly, letter case included.
        if (tab && tab->FullName() == wanted)
            return tab;
    }
    return nullptr;
}

void QzTabbedEditor::SetTabSize(int n)
{
    // Sizes 1 to 15 are taken; anything else is ignored without an error.
    if (n <= 0 || n >= 16 || n == FTabSize)
        return;
    // Reaches the tabs already open; later ones get the size in NewEdit.
    for (const QPointer<QzEditTab> &tab : ScriptTabs())
        tab->Edit()->SetTabSize(n);
    FTabSize = n;
}

void QzTabbedEditor::EditKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    if (OnEditKeyDown)
        OnEditKeyDown(sender, key, shift);
}

void QzTabbedEditor::EditKeyPress(QObject *sender, QChar &key)
{
    if (OnEditKeyPress)
        OnEditKeyPress(sender, key);
}

void QzTabbedEditor::Change()
{
    if (OnChange)
        OnChange(this);
}

void QzTabbedEditor::ShowCaption(QzEditTab *tab)
{
    const int index = indexOf(tab);
    // A tab not yet added, or already removed, has no caption to show.
    if (index < 0)
        return;
    setTabText(index, escapedCaption(tab->Caption()));
    setTabToolTip(index, tab->FullName());
}

void QzTabbedEditor::SetActivePage(int index)
{
    // Blocks the signals of the editor itself, not of its inner tab bar, so the page still
    // switches while OnChange stays silent.
    const QSignalBlocker silent(this);
    setCurrentIndex(index);
}

void QzTabbedEditor::RemoveTab(QzEditTab *tab)
{
    if (!tab)
        return;
    {
        const QSignalBlocker silent(this);
        // QTabWidget takes the page out without deleting it, which is why it is hidden and freed
        // below.
        removeTab(indexOf(tab));
    }
    // Freed once control is back in the event loop: a close may come from a handler of
    // the memo's own key event, which is still running.
    tab->hide();
    tab->deleteLater();
}

// A snapshot, so that callers can close tabs while they walk it; guarded pointers turn null for
// pages deleted meanwhile.
QList<QPointer<QzEditTab>> QzTabbedEditor::ScriptTabs() const
{
    QList<QPointer<QzEditTab>> tabs;
    for (int i = 0; i < count(); ++i) {
        if (auto *tab = qobject_cast<QzEditTab *>(widget(i)))
            tabs.append(tab);
    }
    return tabs;
}
