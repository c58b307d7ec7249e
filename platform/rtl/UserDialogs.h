#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class QWidget;

// Every message box, question and file dialog of the program goes through this seam, so
// that tests script the user's answers and never meet a modal dialog nobody answers.
class UserDialogs
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Button { Ok, Yes, No, Cancel };
    enum class Buttons { Ok, YesNo, YesNoCancel };

    virtual ~UserDialogs();

    // A message box with an OK button; returns when the user closes it.
    virtual void showMessage(const QString &caption, const QString &text, Icon icon) = 0;
    // A question; closing the box without a choice answers No (YesNo) or Cancel.
    virtual Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) = 0;
    // File dialogs; an empty result means the user cancelled. A save dialog given a default
    // suffix (without its dot) adds it to a chosen name that has none, before it asks about
    // overwriting, so the question is about the file that will be written.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter)
        = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter,
                                 const QString &defaultSuffix = QString())
        = 0;
};

// The name a save dialog returns for a chosen name: with "." and the default suffix added
// when the file's own name (not its folder's) has no dot at all.
QString WithDefaultSuffix(const QString &fileName, const QString &defaultSuffix);

// The dialogs in use; the real Qt ones until a test installs scripted ones.
UserDialogs &userDialogs();
// Installs a new implementation and returns the one it replaces.
std::unique_ptr<UserDialogs> setUserDialogs(std::unique_ptr<UserDialogs> dialogs);

// The real dialogs, parented to the active window.
class QtUserDialogs : public UserDialogs
{
public:
    void showMessage(const QString &caption, const QString &text, Icon icon) override;
    Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) override;
    QString openFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter,
                         const QString &defaultSuffix = QString()) override;
};

// Answers from a script, and a record of everything shown. A dialog for which no answer
// was queued fails the test with std::logic_error instead of waiting for a user. A save
// dialog treats a queued name as typed by the user: it gets the default suffix as the real
// dialog would add it.
class ScriptedUserDialogs : public UserDialogs
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
        // The default suffix a save dialog was given; empty for everything else.
        QString defaultSuffix;
    };

    std::deque<Button> answers;
    std::deque<QString> fileNames;
    std::vector<Shown> shown;

    void showMessage(const QString &caption, const QString &text, Icon icon) override;
    Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) override;
    QString openFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter,
                         const QString &defaultSuffix = QString()) override;

private:
    QString nextFileName(const QString &caption, const QString &defaultSuffix);
};

// Installs scripted dialogs for the lifetime of the guard and puts the previous ones back.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs &) = delete;
    ScopedScriptedDialogs &operator=(const ScopedScriptedDialogs &) = delete;

    ScriptedUserDialogs *operator->() const { return m_scripted; }
    ScriptedUserDialogs &operator*() const { return *m_scripted; }

private:
    ScriptedUserDialogs *m_scripted;
    std::unique_ptr<UserDialogs> m_previous;
};
