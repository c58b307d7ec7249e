#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TLoginForm;
}

// The modal "Database Login" dialog: the database to confirm, the user name and the password.
class TLoginForm : public QDialog
{
    Q_OBJECT

public:
    explicit TLoginForm(QWidget *parent = nullptr);
    ~TLoginForm() override;

    void Button1Click();
    void Button2Click();

    QFrame *Panel1;
    QLabel *Label3;
    QLineEdit *DatabaseName;
    QLabel *Label1;
    QLineEdit *UserName;
    QLabel *Label2;
    QLineEdit *Password;
    QCheckBox *DefaultCheck;
    QFrame *Panel2;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    std::unique_ptr<Ui::TLoginForm> ui;
};

// The dialog while DatabaseLoginDialog runs it, else null.
extern TLoginForm *LoginForm;

// Asks for the login to the database Alias, with the user name and password fields preset
// from the settings DefaultDBUID and DefaultDBPassword. True when the user pressed OK: Alias,
// User and Password then hold the three fields, trimmed, and with "Use As Defaults" ticked the
// user name and the protected password become the new defaults. On False nothing changes.
// Without AllowDbEdit the database field is read-only.
bool DatabaseLoginDialog(QString &Alias, QString &User, QString &Password, bool AllowDbEdit);
