#pragma once

// Drives a modal dialog the way a user would: once the code under test has the dialog on the
// screen (its global form variable is set), a step types and clicks. A dialog that the step
// leaves open is rejected by a watchdog and fails the test, so no dialog waits for nobody.

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

template<class Form>
class DialogDriver
{
public:
    using Step = std::function<void(Form &)>;

    // Arms the step for the next dialog behind the global form variable; call the code that
    // opens it right after.
    DialogDriver(Form *const &global, Step step)
        : m_global(global)
        , m_step(std::move(step))
    {
        m_actor.setSingleShot(true);
        QObject::connect(&m_actor, &QTimer::timeout, [this] {
            if (!m_global) {
                if (++m_waits < 1000)
                    m_actor.start(1);
                return;
            }
            m_shown = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_global));
            if (m_global)
                m_step(*m_global);
        });
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (m_global) {
                m_leftOpen = true;
                m_global->reject();
            }
        });
        m_actor.start(0);
        m_watchdog.start(20000);
    }

    ~DialogDriver() { EXPECT_FALSE(m_leftOpen) << "the dialog was left open"; }

    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;

    bool dialogShown() const { return m_shown; }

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
    Form *const &m_global;
    Step m_step;
    QTimer m_actor;
    QTimer m_watchdog;
    int m_waits = 0;
    bool m_shown = false;
    bool m_leftOpen = false;
};
