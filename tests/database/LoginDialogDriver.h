#pragma once

// Drives the modal login dialog the way a user would: once DatabaseLoginDialog has it on
// the screen, a step types and clicks and closes it. A dialog that the step leaves open is
// cancelled by a watchdog and fails the test, so no dialog ever waits for nobody.

#include "LoginFormUnit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

class LoginDialogDriver
{
public:
    using Step = std::function<void(TLoginForm &)>;

    // Arms the step for the next dialog; call the code that opens it right after.
    explicit LoginDialogDriver(Step step)
        : m_step(std::move(step))
    {
        m_actor.setSingleShot(true);
        QObject::connect(&m_actor, &QTimer::timeout, [this] {
            if (!LoginForm) {
                // Not up yet: the code under test may still be on its way to the dialog.
                if (++m_waits < 1000)
                    m_actor.start(1);
                return;
            }
            m_shown = true;
            // Clicks land where the user sees the controls only once the dialog is laid out.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(LoginForm));
            if (LoginForm)
                m_step(*LoginForm);
        });
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (LoginForm) {
                m_leftOpen = true;
                LoginForm->reject();
            }
        });
        m_actor.start(0);
        m_watchdog.start(20000);
    }

    ~LoginDialogDriver() { EXPECT_FALSE(m_leftOpen) << "the login dialog was left open"; }

    LoginDialogDriver(const LoginDialogDriver &) = delete;
    LoginDialogDriver &operator=(const LoginDialogDriver &) = delete;

    bool dialogShown() const { return m_shown; }

    // What a user does: select what a field holds and type over it.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // Types the user name and password, ticks the box as asked and clicks OK.
    static Step login(const QString &user, const QString &password, bool asDefaults = false)
    {
        return [=](TLoginForm &form) {
            typeInto(form.UserName, user);
            typeInto(form.Password, password);
            if (asDefaults != form.DefaultCheck->isChecked())
                QTest::mouseClick(form.DefaultCheck, Qt::LeftButton);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        };
    }

    static Step cancel()
    {
        return [](TLoginForm &form) {
            QTest::mouseClick(form.Button2, Qt::LeftButton);
        };
    }

private:
    Step m_step;
    QTimer m_actor;
    QTimer m_watchdog;
    int m_waits = 0;
    bool m_shown = false;
    bool m_leftOpen = false;
};
