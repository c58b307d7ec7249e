#pragma once

// Drives the next modal dialog of a form class the way a user would: once the code under
// test has it on the screen, a step clicks and types and closes it. A dialog the step
// leaves open is rejected by a watchdog and fails the test, so no dialog waits for nobody.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

template<class Form>
class ModalDialogDriver
{
public:
    using Step = std::function<void(Form &)>;

    // Arms the step for the next dialog; call the code that opens it right after.
    explicit ModalDialogDriver(Step step)
        : m_step(std::move(step))
    {
        m_actor.setSingleShot(true);
        QObject::connect(&m_actor, &QTimer::timeout, [this] {
            QPointer<Form> form = qobject_cast<Form *>(QApplication::activeModalWidget());
            if (!form) {
                if (++m_waits < 1000)
                    m_actor.start(1);
                return;
            }
            m_shown = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            if (form)
                m_step(*form);
        });
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (auto *form = qobject_cast<Form *>(QApplication::activeModalWidget())) {
                m_leftOpen = true;
                form->reject();
            }
        });
        m_actor.start(0);
        m_watchdog.start(20000);
    }

    ~ModalDialogDriver() { EXPECT_FALSE(m_leftOpen) << "the dialog was left open"; }

    ModalDialogDriver(const ModalDialogDriver &) = delete;
    ModalDialogDriver &operator=(const ModalDialogDriver &) = delete;

    bool dialogShown() const { return m_shown; }

private:
    Step m_step;
    QTimer m_actor;
    QTimer m_watchdog;
    int m_waits = 0;
    bool m_shown = false;
    bool m_leftOpen = false;
};
