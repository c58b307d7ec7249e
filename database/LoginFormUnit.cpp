#include "LoginFormUnit.h"

#include "ui_LoginForm.h"

#include "PasswordProtectionUnit.h"
#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"

#include <QGuiApplication>
#include <QScreen>

TLoginForm *LoginForm = nullptr;

TLoginForm::TLoginForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::TLoginForm>())
{
    ui->setupUi(this);
    Panel1 = ui->Panel1;
    Label3 = ui->Label3;
    DatabaseName = ui->DatabaseName;
    Label1 = ui->Label1;
    UserName = ui->UserName;
    Label2 = ui->Label2;
    Password = ui->Password;
    DefaultCheck = ui->DefaultCheck;
    Panel2 = ui->Panel2;
    Button1 = ui->Button1;
    Button2 = ui->Button2;
    connect(Button1, &QPushButton::clicked, this, &TLoginForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TLoginForm::Button2Click);

    // Placed on the middle of the screen rather than over whichever window is active.
    if (const QScreen *display = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // On a free area of 1920 by 1040 at the origin, a 400 by 200 dialog goes to (759, 419):
        // the centre (959, 519) less half its size.
        const QRect area = display->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// Defined here because the unique_ptr needs the complete Ui::TLoginForm to delete it, and the
// header only declares that type.
TLoginForm::~TLoginForm() = default;

void TLoginForm::Button1Click()
{
    accept();
}

void TLoginForm::Button2Click()
{
    reject();
}

bool DatabaseLoginDialog(QString &Alias, QString &User, QString &Password, bool AllowDbEdit)
{
    TLoginForm form;
    LoginForm = &form;
    struct ClearGlobal
    {
        ~ClearGlobal() { LoginForm = nullptr; }
    } clearGlobal;

    if (!AllowDbEdit) {
        form.DatabaseName->setReadOnly(true);
        form.DatabaseName->setFocusPolicy(Qt::NoFocus);
        QPalette palette = form.DatabaseName->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        form.DatabaseName->setPalette(palette);
    }
    form.DatabaseName->setText(GetWord(Alias, 0));
    form.UserName->setText(SettingKeys::DefaultDBUID.read());
    form.Password->setText(UnprotectPassword(SettingKeys::DefaultDBPassword.read()));

    if (form.exec() != QDialog::Accepted)
        return false;

    const QString alias = TrimBlanks(form.DatabaseName->text());
    const QString user = TrimBlanks(form.UserName->text());
    const QString password = TrimBlanks(form.Password->text());
    if (form.DefaultCheck->isChecked()) {
        // Sealed before anything is assigned: a password that cannot be protected is never
        // stored at all, in clear least of all.
        const QString sealed = ProtectPassword(password);
        SettingKeys::DefaultDBUID.write(user);
        SettingKeys::DefaultDBPassword.write(sealed);
    }
    Alias = alias;
    User = user;
    Password = password;
    return true;
}
