#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

// The application object: one per program. Its notify() is the last catch of every
// exception that leaves an event handler: the silent abort is dropped, anything else goes
// to OnException, or to a message box when no handler is set.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    static Application *instance();

    QString Title;
    QString HelpFile;
    std::function<void(const std::exception &)> OnException;

    // Lets the message loop run once: pending events are handled, then control returns.
    static void ProcessMessages();

    // The window the user is working in: a modal dialog while one is open, else the
    // active window (or the window a test made active with setActiveFormForTesting).
    QWidget *ActiveForm() const;
    // The program's one main window, once it exists (in tests, the window a test sets up).
    // Reports go to its status bar while no window of the program is active.
    QWidget *MainForm() const { return m_mainForm; }
    void setMainForm(QWidget *form) { m_mainForm = form; }

    // Offscreen tests cannot always give a window the focus; this stands in for it.
    void setActiveFormForTesting(QWidget *form) { m_activeForTesting = form; }

    // What notify() does with an exception that reached it.
    void HandleException(const std::exception &error);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QPointer<QWidget> m_mainForm;
    QPointer<QWidget> m_activeForTesting;
};

// Runs a command and hands any exception that leaves it to the application's handler, as
// notify() would. Command entry points call it, since Qt does not promise to carry an
// exception through its own frames back to notify().
void RunCommand(const std::function<void()> &command);
