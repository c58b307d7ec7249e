/*
 * Gathers exceptions that escape event handlers and commands into HandleException(), which drops,
 * forwards or shows them. notify() and RunCommand() are the two ways in, and both carry on after
 * the error has been dealt with.
 */
#include "Application.h"

#include "Exception.h"
#include "UserDialogs.h"

#include <QCoreApplication>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

Application::~Application() = default;

Application *Application::instance()
{
    // Null when no application object exists or when it is of another class, so callers must test
    // the result.
    return qobject_cast<Application *>(QCoreApplication::instance());
}

void Application::ProcessMessages()
{
    QCoreApplication::processEvents();
}

QWidget *Application::ActiveForm() const
{
    if (QWidget *modal = activeModalWidget())
        return modal;
    if (QWidget *active = activeWindow())
        return active;
    return m_activeForTesting;
}

void Application::HandleException(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    if (OnException) {
        try {
            OnException(error);
            return;
        } catch (const std::exception &) {
            // A handler that fails itself must not take the program down: the original
            // error still reaches the user in a box.
        }
    }
    // The program's own exceptions carry their text as a QString; others only offer what(), read
    // here as UTF-8.
    const auto *known = dynamic_cast<const Exception *>(&error);
    const QString text = known ? known->Message : QString::fromUtf8(error.what());
    userDialogs().showMessage(Title.isEmpty() ? applicationName() : Title, text,
                              UserDialogs::Icon::Error);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        HandleException(error);
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void RunCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &error) {
        // With no Application to report to, an abort is still dropped, but other exceptions go on
        // to the caller.
        if (Application *app = Application::instance())
            app->HandleException(error);
        else if (!dynamic_cast<const EAbort *>(&error))
            throw;
    }
}
