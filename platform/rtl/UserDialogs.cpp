/*
 * Puts messages, questions and file choices behind one replaceable object, so that callers reach
 * Qt's dialogs or scripted replies in the same way. userDialogs() hands out the installed object;
 * setUserDialogs() installs another and gives back the former one. The Qt version blocks until the
 * user responds, while the scripted one opens no window, records each request in shown and takes
 * its replies in order from answers and fileNames. ScopedScriptedDialogs installs the scripted one
 * for its own lifetime.
 */
#include "UserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <stdexcept>

UserDialogs::~UserDialogs() = default;

namespace {

// Built on first use with the Qt dialogs as the default; the reference lets setUserDialogs()
// exchange the owner in place.
std::unique_ptr<UserDialogs> &installedDialogs()
{
    static std::unique_ptr<UserDialogs> dialogs = std::make_unique<QtUserDialogs>();
    return dialogs;
}

// The modal window comes first, so that a box opened from a dialog belongs to that dialog; null
// when no window is active.
QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon messageBoxIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::Information:
        return QMessageBox::Information;
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::Error:
        return QMessageBox::Critical;
    case UserDialogs::Icon::Question:
        return QMessageBox::Question;
    case UserDialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QString WithDefaultSuffix(const QString &fileName, const QString &defaultSuffix)
{
    // An empty name, as a cancelled dialog gives, must stay empty rather than become ".SQL".
    if (fileName.isEmpty() || defaultSuffix.isEmpty() || fileName.endsWith(u'/'))
        return fileName;
    // Only the last path component counts: with the suffix "SQL", "v1.2/a" becomes "v1.2/a.SQL",
    // while "a.txt" and "a." stay as they are.
    if (QFileInfo(fileName).fileName().contains(u'.'))
        return fileName;
    return fileName + u'.' + defaultSuffix;
}

UserDialogs &userDialogs()
{
    return *installedDialogs();
}

std::unique_ptr<UserDialogs> setUserDialogs(std::unique_ptr<UserDialogs> dialogs)
{
    // After the swap the parameter holds the former object, so a caller that drops the result
    // destroys it.
    std::swap(installedDialogs(), dialogs);
    return dialogs;
}

void QtUserDialogs::showMessage(const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(messageBoxIcon(icon), caption, text, QMessageBox::Ok, dialogParent());
    box.exec();
}

UserDialogs::Button QtUserDialogs::ask(const QString &caption, const QString &text, Icon icon,
                                       Buttons buttons)
{
    if (buttons == Buttons::Ok) {
        showMessage(caption, text, icon);
        return Button::Ok;
    }
    QMessageBox box(messageBoxIcon(icon), caption, text, QMessageBox::NoButton, dialogParent());
    QPushButton *yes = box.addButton(QObject::tr("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QObject::tr("&No"), QMessageBox::NoRole);
    if (buttons == Buttons::YesNoCancel)
        box.setEscapeButton(box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole));
    box.exec();
    if (box.clickedButton() == yes)
        return Button::Yes;
    if (box.clickedButton() == no)
        return Button::No;
    // Reached when neither Yes nor No was clicked: counts as Cancel where that was offered,
    // otherwise as No, so that closing the box never agrees to anything.
    return buttons == Buttons::YesNoCancel ? Button::Cancel : Button::No;
}

QString QtUserDialogs::openFileName(const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, dir, filter);
}

QString QtUserDialogs::saveFileName(const QString &caption, const QString &dir,
                                    const QString &filter, const QString &defaultSuffix)
{
    // The dialog itself adds the suffix, before it asks whether to overwrite: added
    // afterwards, a typed "a" would replace an existing "a.SQL" without a question.
    QFileDialog dialog(dialogParent(), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void ScriptedUserDialogs::showMessage(const QString &caption, const QString &text, Icon icon)
{
    shown.push_back({caption, text, icon, Buttons::Ok, QString()});
}

UserDialogs::Button ScriptedUserDialogs::ask(const QString &caption, const QString &text, Icon icon,
                                             Buttons buttons)
{
    // Recorded before the check, so that shown also holds a question that throws. Unlike in
    // QtUserDialogs, a question with only Ok takes an answer too.
    shown.push_back({caption, text, icon, buttons, QString()});
    if (answers.empty())
        throw std::logic_error("unexpected question: " + text.toStdString());
    const Button answer = answers.front();
    answers.pop_front();
    return answer;
}

QString ScriptedUserDialogs::openFileName(const QString &caption, const QString &, const QString &)
{
    return nextFileName(caption, QString());
}

QString ScriptedUserDialogs::saveFileName(const QString &caption, const QString &, const QString &,
                                          const QString &defaultSuffix)
{
    return WithDefaultSuffix(nextFileName(caption, defaultSuffix), defaultSuffix);
}

QString ScriptedUserDialogs::nextFileName(const QString &caption, const QString &defaultSuffix)
{
    shown.push_back({caption, QString(), Icon::None, Buttons::Ok, defaultSuffix});
    if (fileNames.empty())
        throw std::logic_error("unexpected file dialog: " + caption.toStdString());
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto scripted = std::make_unique<ScriptedUserDialogs>();
    // Taken before the move, which leaves scripted null; the installed owner keeps the object
    // alive.
    m_scripted = scripted.get();
    m_previous = setUserDialogs(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    // The scripted object comes back as the unused result and is destroyed here, so m_scripted
    // must not be used afterwards and nested scopes must end in reverse order.
    setUserDialogs(std::move(m_previous));
}
