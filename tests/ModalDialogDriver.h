#pragma once

// Drives the next modal dialog of a form class the way a user would: once the code under
// test has it on the screen, a step types and clicks and closes it. A dialog the step leaves
// open is rejected by a watchdog and fails the test, so no dialog ever waits for nobody.
//
// The driver finds the dialog through a finder: by default the active modal widget of that
// class; for forms the code under test keeps in a global variable, that variable.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

template<class Form>
class ModalDialogDriver
{
public:
    using Step = std::function<void(Form &)>;
    // The dialog when it is up, else null.
    using Finder = std::function<Form *()>;

    // Arms the step for the next dialog of the class; call the code that opens it right after.
    explicit ModalDialogDriver(Step step)
        : ModalDialogDriver(activeModal(), std::move(step))
    { }

    // Arms the step for the next dialog behind the global form variable.
    ModalDialogDriver(Form *const &global, Step step, QString what = QStringLiteral("the dialog"))
        : ModalDialogDriver([&global] { return global; }, std::move(step), std::move(what))
    { }

    // `what` names the dialog in the failure message.
    ModalDialogDriver(Finder find, Step step, QString what = QStringLiteral("the dialog"))
        : m_find(std::move(find))
        , m_step(std::move(step))
        , m_what(std::move(what))
    {
        m_actor.setSingleShot(true);
        QObject::connect(&m_actor, &QTimer::timeout, [this] {
            QPointer<Form> form = m_find();
            if (!form) {
                // Not up yet: the code under test may still be on its way to the dialog.
                if (++m_waits < 1000)
                    m_actor.start(1);
                return;
            }
            m_shown = true;
            // Clicks land where the user sees the controls only once the dialog is laid out.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            if (form)
                m_step(*form);
        });
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (Form *form = m_find()) {
                m_leftOpen = true;
                form->reject();
            }
        });
        m_actor.start(0);
        m_watchdog.start(20000);
    }

    ~ModalDialogDriver() { EXPECT_FALSE(m_leftOpen) << qPrintable(m_what) << " was left open"; }

    ModalDialogDriver(const ModalDialogDriver &) = delete;
    ModalDialogDriver &operator=(const ModalDialogDriver &) = delete;

    bool dialogShown() const { return m_shown; }

    static Finder activeModal()
    {
        return [] {
            return qobject_cast<Form *>(QApplication::activeModalWidget());
        };
    }

    // What a user does: select what a field holds and type over it.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

private:
    Finder m_find;
    Step m_step;
    QString m_what;
    QTimer m_actor;
    QTimer m_watchdog;
    int m_waits = 0;
    bool m_shown = false;
    bool m_leftOpen = false;
};
