#pragma once

// Drives the modal login dialog the way a user would: once DatabaseLoginDialog has it on
// the screen, a step types and clicks and closes it. A dialog that the step leaves open is
// cancelled by a watchdog and fails the test, so no dialog ever waits for nobody.

#include "LoginFormUnit.h"
#include "ModalDialogDriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class LoginDialogDriver : public ModalDialogDriver<TLoginForm>
{
public:
    // Arms the step for the next dialog; call the code that opens it right after.
    explicit LoginDialogDriver(Step step)
        : ModalDialogDriver(LoginForm, std::move(step), QStringLiteral("the login dialog"))
    { }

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
};
