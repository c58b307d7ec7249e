#include "UserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <stdexcept>

UserDialogs::~UserDialogs() = default;

namespace {

std::unique_ptr<UserDialogs> &installedDialogs()
{
    static std::unique_ptr<UserDialogs> dialogs = std::make_unique<QtUserDialogs>();
    return dialogs;
}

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

UserDialogs &userDialogs()
{
    return *installedDialogs();
}

std::unique_ptr<UserDialogs> setUserDialogs(std::unique_ptr<UserDialogs> dialogs)
{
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
    return buttons == Buttons::YesNoCancel ? Button::Cancel : Button::No;
}

QString QtUserDialogs::openFileName(const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, dir, filter);
}

QString QtUserDialogs::saveFileName(const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(dialogParent(), caption, dir, filter);
}

void ScriptedUserDialogs::showMessage(const QString &caption, const QString &text, Icon icon)
{
    shown.push_back({caption, text, icon, Buttons::Ok});
}

UserDialogs::Button ScriptedUserDialogs::ask(const QString &caption, const QString &text,
                                             Icon icon, Buttons buttons)
{
    shown.push_back({caption, text, icon, buttons});
    if (answers.empty())
        throw std::logic_error("unexpected question: " + text.toStdString());
    const Button answer = answers.front();
    answers.pop_front();
    return answer;
}

QString ScriptedUserDialogs::openFileName(const QString &caption, const QString &, const QString &)
{
    return nextFileName(caption);
}

QString ScriptedUserDialogs::saveFileName(const QString &caption, const QString &, const QString &)
{
    return nextFileName(caption);
}

QString ScriptedUserDialogs::nextFileName(const QString &caption)
{
    shown.push_back({caption, QString(), Icon::None, Buttons::Ok});
    if (fileNames.empty())
        throw std::logic_error("unexpected file dialog: " + caption.toStdString());
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto scripted = std::make_unique<ScriptedUserDialogs>();
    m_scripted = scripted.get();
    m_previous = setUserDialogs(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    setUserDialogs(std::move(m_previous));
}
