#pragma once

#include "EditControl.h"
#include "QzCodeEditorUnit.h"
#include "QzExceptionUnit.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <functional>

class QKeyEvent;
class QzTabbedEditor;

QZ_DECLARE_ERROR(QzTabbedEditorError);

// Sender is the tabbed editor; fname is the tab's Dir followed by its FileName.
using QzTabbedEditorFileEvent = std::function<void(QObject *sender, const QString &fname)>;

// An open or save dialog as a window sets it up. The window owns it and the editor only runs
// it; it shows through userDialogs(), so tests answer it from a script.
class QzFileDialog : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Open, Save };

    explicit QzFileDialog(Kind kind, QObject *parent = nullptr);
    ~QzFileDialog() override;

    Kind kind() const { return m_kind; }

    QString Title;
    // In Qt's form: "SQL scripts (*.sql *.SQL);;All files (*)".
    QString Filter;
    QString InitialDir;
    // Without its dot, e.g. "SQL": a save dialog adds it to a chosen name that has no
    // suffix. Empty adds nothing; an open dialog does not use it.
    QString DefaultExt;
    // The name the user chose the last time the dialog was confirmed.
    QString FileName;

    // Shows the dialog; True when the user chose a file, whose name is then in FileName.
    bool Execute();

private:
    Kind m_kind;
};

// A plain-text memo whose key events reach two handlers before the memo acts on them.
//
// OnKeyDown sees every key as a virtual key code (VirtualKey) with the modifiers; a handler
// may change the code, and 0 swallows the key's own action (moving the caret, deleting).
// OnKeyPress then sees the character the key types; a handler may change it, and a null
// character swallows it. Control characters come from the key and the modifiers, never from
// the event's text: Ctrl+A is character 1, Ctrl+Q 17, Enter 13, Tab 9, Backspace 8. A key
// that types a character acts through its character alone, as an edit control does; keys
// that type nothing (arrows, Delete, function keys) fire OnKeyDown only.
//
// Shortcuts of the window always come before the memo: it does not claim Ctrl+A, Ctrl+Z and
// the like for itself, so the window's menu commands on those keys work while it has focus.
class QzEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    using KeyDownHandler
        = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;
    using KeyPressHandler = std::function<void(QObject *sender, QChar &key)>;

    // Virtual key codes of the keys that code looks at by number.
    enum VirtualKeyCode : int {
        VkBack = 8,
        VkTab = 9,
        VkReturn = 13,
        VkEscape = 27,
        VkSpace = 32,
        VkPageUp = 33,
        VkPageDown = 34,
        VkEnd = 35,
        VkHome = 36,
        VkLeft = 37,
        VkUp = 38,
        VkRight = 39,
        VkDown = 40,
        VkInsert = 45,
        VkDelete = 46,
        VkF1 = 112,
    };

    explicit QzEdit(QWidget *parent = nullptr);
    ~QzEdit() override;

    KeyDownHandler OnKeyDown;
    KeyPressHandler OnKeyPress;

    // The text as the edit-control routines see it (CR LF line breaks).
    EditControl &Control() { return m_control; }

    // The virtual key code of a Qt key (letters and digits are their capital ASCII codes,
    // F1 is 112, keypad digits 96 to 105); 0 for a key without one.
    static int VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The Qt key of a virtual key code; Qt::Key_unknown for a code without one.
    static int QtKey(int virtualKey);
    // The character a key event types, derived from its key and modifiers; null for none.
    static QChar KeyChar(const QKeyEvent &event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    PlainTextEditAdapter m_control;
};

// The memo of one script tab. FChanged is set by every change of its text, typed or not,
// and cleared only when its tab loads or saves a file; the document's own modified flag is
// not used for it.
class QzTabbedEditorEdit : public QzEdit
{
    Q_OBJECT

public:
    explicit QzTabbedEditorEdit(QWidget *parent = nullptr);
    ~QzTabbedEditorEdit() override;

    // One tab stop every n average character widths (n x 4 dialog units); n of 0 or less
    // changes nothing.
    virtual void SetTabSize(int n);

    bool FChanged = false;

protected:
    // Runs for every change of the text, before any other receiver of textChanged.
    virtual void Change();
};

// One script tab: a memo and the file it belongs to. Dir and FileName are empty while the
// tab is untitled; once a file is loaded or saved Dir holds its absolute, normalised folder
// with a trailing "/" and the caption becomes FileName.
class QzEditTab : public QWidget
{
    Q_OBJECT

public:
    // The editor receives the tab's file events and shows its caption; the tab creates its
    // memo as its only child.
    QzEditTab(QzTabbedEditor *editor, const QString &caption, QWidget *parent = nullptr);
    ~QzEditTab() override;

    const QString &Dir() const { return FDir; }
    const QString &FileName() const { return FFileName; }
    QzTabbedEditorEdit *Edit() const { return FEdit; }
    const QString &Caption() const { return m_caption; }
    // Dir followed by FileName; empty for an untitled tab.
    QString FullName() const { return FDir + FFileName; }
    bool IsUntitled() const;

    // Replaces the memo's text with the file's (UTF-8, else Windows-1252, which the status
    // bar then names) and names the tab after it. Raises QzTabbedEditorError "Cannot open
    // file %s"; the tab is then left as it was.
    void LoadFromFile(const QString &name);
    // Writes the memo's text in the encoding and with the line ends the tab's file was read
    // with (UTF-8 and LF for text that never came from a file; unchanged text as the very
    // bytes read), through a temporary file that replaces the old one only when complete.
    // Text that Windows-1252 cannot hold is saved as UTF-8, and the status bar says so.
    // Raises QzTabbedEditorError "Cannot create file %s"; the old file, the tab's names and
    // FChanged are then left as they were.
    void SaveToFile(const QString &name);

private:
    void Named(const QString &name);

    QPointer<QzTabbedEditor> m_editor;
    QString FDir;
    QString FFileName;
    QzTabbedEditorEdit *FEdit;
    QString m_caption;
    TextFileFormat m_format;
};

// The page control of the open scripts: one QzEditTab per script, with untitled numbering,
// open, save and close operations behind a save prompt, and the key events of every memo
// forwarded to one pair of handlers.
//
// Pages made active by the editor's own operations and by SetActivePage fire no change event;
// OnChange (and currentChanged) fire when the user picks a tab, and when a close makes the
// first tab active. QTabWidget::setCurrentIndex still fires them, as a user's choice does.
class QzTabbedEditor : public QTabWidget
{
    Q_OBJECT
    Q_PROPERTY(int MaxFiles READ MaxFiles WRITE setMaxFiles)
    Q_PROPERTY(QString Untitled READ Untitled WRITE setUntitled)
    Q_PROPERTY(int OpenFiles READ OpenFiles)
    Q_PROPERTY(bool SaveChangePrompt READ SaveChangePrompt WRITE setSaveChangePrompt)

public:
    explicit QzTabbedEditor(QWidget *parent = nullptr);
    ~QzTabbedEditor() override;

    // Most script tabs open at once; 0 or less means no limit.
    int MaxFiles() const { return FMaxFiles; }
    void setMaxFiles(int count) { FMaxFiles = count; }
    // Format of an untitled caption, given the untitled number as its one integer argument.
    const QString &Untitled() const { return FUntitled; }
    void setUntitled(const QString &format) { FUntitled = format; }
    int OpenFiles() const;
    // On: closing a modified tab asks first, and Save of an untitled tab runs SaveAs.
    bool SaveChangePrompt() const { return FSaveChangePrompt; }
    void setSaveChangePrompt(bool on) { FSaveChangePrompt = on; }
    // The dialogs belong to the window; one that is destroyed counts as not set.
    QzFileDialog *OpenDialog() const { return FOpenDialog; }
    void setOpenDialog(QzFileDialog *dialog) { FOpenDialog = dialog; }
    QzFileDialog *SaveDialog() const { return FSaveDialog; }
    void setSaveDialog(QzFileDialog *dialog) { FSaveDialog = dialog; }
    int TabSize() const { return FTabSize; }

    // Key events of any memo; Sender is the memo.
    QzEdit::KeyDownHandler OnEditKeyDown;
    QzEdit::KeyPressHandler OnEditKeyPress;
    // Once for each new memo, before its tab is among the pages; Sender is the memo.
    std::function<void(QObject *sender)> OnEditCreate;
    QzTabbedEditorFileEvent OnFileOpen;
    QzTabbedEditorFileEvent OnFileSave;
    // The active page changed by the user, or by a close; Sender is the editor.
    std::function<void(QObject *sender)> OnChange;
    // Asked before any tab is closed or discarded (CloseActive, CloseAll, DiscardActive),
    // before the save prompt. False refuses: the close ends with the silent abort, so
    // CloseAll stops at that tab and a window close that runs it is refused. A higher layer
    // that refuses tells the user why itself (say, a script still running in that memo).
    std::function<bool(QzTabbedEditorEdit *edit)> CanCloseEdit;

    // Focuses the memo of the active script tab, or the editor when there is none.
    virtual void SetFocus();
    // Raises QzTabbedEditorError "Open File dialog not set"; a cancelled dialog does nothing.
    virtual void OpenWithDialog();
    // Raises QzTabbedEditorError "Save As dialog not set" or "Edit not active"; a cancelled
    // dialog ends with the silent abort.
    virtual void SaveAs();
    // Activates and focuses the tab that holds the file, or opens it in a new tab, which
    // takes an untitled number first. A file that cannot be opened leaves no tab behind;
    // the page that was active before is active again.
    virtual void OpenFile(const QString &name);
    // A new tab, made active; a blank caption takes the next untitled caption. Raises
    // QzTabbedEditorError "Maximum number of open files exceeded" at MaxFiles tabs.
    virtual void NewEdit(const QString &caption);
    // Saves the active script tab under its own name; an untitled one through SaveAs when
    // SaveChangePrompt is on and a save dialog is set, else not at all.
    virtual void Save();
    // Saves the active script tab under name; nothing without one or with a blank name.
    virtual void SaveAsFile(const QString &name);
    virtual bool HasActiveEdit() const;
    virtual QzTabbedEditorEdit *ActiveEdit() const;
    // Closes the active script tab, asking "Save changes to <caption>?" (Yes, No, Cancel)
    // when it is modified and SaveChangePrompt is on. Cancel, a cancelled save dialog or a
    // refusal by CanCloseEdit ends with the silent abort and keeps the tab; a failed save
    // passes its error on and keeps the tab. Afterwards the first tab is active.
    virtual bool CloseActive();
    // Frees the active script tab without asking or saving; the page shown next becomes
    // active silently.
    virtual void DiscardActive();
    // Visit every script tab in page order, making each active: SaveAll saves each modified
    // one, CloseAll closes each through CloseActive. A silent abort stops them at that tab.
    virtual void SaveAll();
    virtual void CloseAll();

    void ResetUntitledCount();
    // Dir followed by FileName of the active script tab; empty for an untitled one or none.
    QString ActiveFileName() const;
    QzEditTab *ActiveTab() const;
    // The first tab whose file is name, both compared as absolute, normalised paths, exactly
    // (file names on Linux differ by letter case). A blank name finds the first untitled tab.
    QzEditTab *FindTabByFile(const QString &name) const;
    // Makes the page at index active from code: no change event fires.
    void SetActivePage(int index);
    // Tab size for every memo, now and later; values outside 1 to 15 are ignored.
    void SetTabSize(int n);

    void EditKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void EditKeyPress(QObject *sender, QChar &key);

protected:
    // Fires OnChange.
    virtual void Change();

private:
    friend class QzEditTab;

    void ShowCaption(QzEditTab *tab);
    void RemoveTab(QzEditTab *tab);
    QList<QPointer<QzEditTab>> ScriptTabs() const;

    int FMaxFiles = -1;
    QString FUntitled = QStringLiteral("[Untitled%d]");
    int FUntitledCount = 1;
    QPointer<QzFileDialog> FOpenDialog;
    QPointer<QzFileDialog> FSaveDialog;
    bool FSaveChangePrompt = true;
    int FTabSize = 4;
};
