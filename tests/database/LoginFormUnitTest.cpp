/*
 * Plays a user at the modal login dialog and checks what it shows, what it hands back and what it
 * leaves in the settings and QBK.INI. The fixture first moves the process into a temporary folder
 * with its own key file path, and puts both back afterwards. A dialog test starts the settings
 * over a QBK.INI it writes, then passes runDialog a step that types and clicks; the answer lands
 * in the fixture's alias, user and password. Checks on the file come after the settings have been
 * saved, since until then a change is only in memory.
 */
#include "LoginFormUnit.h"

#include "LoginDialogDriver.h"
#include "PasswordProtectionUnit.h"
#include "QzSettingsUnit.h"
#include "UserDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QFile closes on return, so the bytes are on disk before the caller goes on to read them. The
// function returns void because ASSERT_TRUE needs that.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A temporary folder that is the current directory, holding QBK.INI, with the settings
// started over it and a key file of the test's own.
class LoginDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // qgetenv gives a null array for a variable that is not set, which is how TearDown tells
        // unset from set but empty.
        previousKeyFile = qgetenv("QBK_KEYFILE");
        qputenv("QBK_KEYFILE", keyFile().toUtf8());
    }
    void TearDown() override
    {
        // Not every test starts the settings, so there may be nothing to save. The save runs while
        // the temporary folder is still the current directory.
        if (AppSettings)
            SaveSettingsAtExit();
        // The folder is removed when dir is destroyed, after TearDown, so the process has to be
        // out of it by then.
        QDir::setCurrent(previousDir);
        if (previousKeyFile.isNull())
            qunsetenv("QBK_KEYFILE");
        else
            qputenv("QBK_KEYFILE", previousKeyFile);
    }

    QString iniPath() const { return dir.filePath(QStringLiteral("QBK.INI")); }
    // The private subfolder is not made here; sealing a password has to bring it into being along
    // with the key.
    QString keyFile() const { return dir.filePath(QStringLiteral("private/QBK.KEY")); }

    void startSettings(const QByteArray &ini = "[Settings]\r\n")
    {
        writeAll(iniPath(), ini);
        InitSettings();
    }
    // The program ends and starts again: the settings go to the file and come back from it.
    void restartSettings()
    {
        SaveSettingsAtExit();
        InitSettings();
    }

    // Gives the value as it is stored, so a sealed password comes back sealed and needs
    // UnprotectPassword to be read.
    QString setting(const char *name) const { return AppSettings->Get(name)->GetValue(); }
    bool modified(const char *name) const { return AppSettings->Get(name)->Modified; }

    // Runs the dialog for Alias with a step that plays the user.
    bool runDialog(const LoginDialogDriver::Step &step, bool allowDbEdit = false)
    {
        // The driver is a named local so that it lives through the call below, which returns only
        // once the dialog has closed.
        const LoginDialogDriver driver(step);
        return DatabaseLoginDialog(alias, user, password, allowDbEdit);
    }

    // What the fields showed when the dialog came up.
    struct Presets
    {
        QString database;
        QString user;
        QString password;
        // Starts true, so a test that expects a clear box fails if the step never ran.
        bool checked = true;
    };
    // Records the fields before the user's part touches them. The step holds presets by reference,
    // so that object must outlive the dialog, while then is copied.
    LoginDialogDriver::Step recordPresetsThen(Presets &presets, const LoginDialogDriver::Step &then)
    {
        return [&presets, then](TLoginForm &form) {
            presets = {form.DatabaseName->text(), form.UserName->text(), form.Password->text(),
                       form.DefaultCheck->isChecked()};
            then(form);
        };
    }

    QTemporaryDir dir;
    QString previousDir;
    QByteArray previousKeyFile;
    ScopedScriptedDialogs dialogs;
    // These three go into the dialog and are overwritten by its answer. The texts for user and
    // password are ones no test types, so an untouched value is easy to tell.
    QString alias = QStringLiteral("SALES");
    QString user = QStringLiteral("caller's user");
    QString password = QStringLiteral("caller's password");
};

} // namespace

TEST_F(LoginDialogTest, TheFormAsItIsDescribed)
{
    // Built directly and not through DatabaseLoginDialog, so it is not modal and needs no
    // settings.
    TLoginForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.windowTitle(), "Database Login");
    EXPECT_EQ(form.size(), QSize(274, 196));
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The distance is the sum of both offsets: 2 pixels across and 2 down give 4 and pass, 3 and 2
    // give 5 and fail.
    EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 4);

    const struct
    {
        QLabel *label;
        const char *text;
        QWidget *buddy;
    } labels[] = {{form.Label3, "&Database", form.DatabaseName},
                  {form.Label1, "&User Name", form.UserName},
                  {form.Label2, "&Password", form.Password}};
    for (const auto &l : labels) {
        EXPECT_EQ(l.label->text(), l.text);
        EXPECT_EQ(l.label->buddy(), l.buddy) << l.text;
        EXPECT_EQ(l.label->font().pixelSize(), 13) << l.text;
        EXPECT_EQ(l.label->palette().color(QPalette::WindowText), QColor(Qt::black)) << l.text;
    }
    EXPECT_EQ(form.DefaultCheck->text(), "Use &As Defaults");
    EXPECT_EQ(form.DefaultCheck->layoutDirection(), Qt::RightToLeft) << "text left of the box";
    EXPECT_FALSE(form.DefaultCheck->isChecked());
    EXPECT_EQ(form.Button1->text(), "&OK");
    EXPECT_TRUE(form.Button1->isDefault());
    EXPECT_EQ(form.Button2->text(), "&Cancel");

    // The button panel runs along the bottom; the field panel fills the rest.
    EXPECT_EQ(form.Panel2->geometry(), QRect(0, 196 - 42, 274, 42));
    // 196 - 42 is 154, so this panel takes rows 0 to 153 and Panel2 starts at row 154, with no gap
    // or overlap.
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, 274, 196 - 42));
    EXPECT_TRUE(form.Panel1->isAncestorOf(form.Password));
    EXPECT_TRUE(form.Panel2->isAncestorOf(form.Button1));

    // Typed characters show as stars.
    QTest::keyClicks(form.Password, "secret");
    EXPECT_EQ(form.Password->text(), "secret");
    EXPECT_EQ(form.Password->displayText(), "******");

    // The Tab order after DatabaseName, where the walk begins. Each round goes on from the widget
    // the last one reached, so one misplaced field can fail several rounds.
    QWidget *expected[]
        = {form.UserName, form.Password, form.DefaultCheck, form.Button1, form.Button2};
    QWidget *w = form.DatabaseName;
    for (QWidget *next : expected) {
        // The focus chain also holds widgets that Tab does not stop at, such as labels and panels,
        // and these are skipped. The step comes before the test because w already stands on a stop
        // and would otherwise never move.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(w, next) << next->objectName().toStdString();
    }
}

TEST_F(LoginDialogTest, OkGivesTheTrimmedFieldsAndTheAliasFirstWord)
{
    startSettings();
    // An alias of two words: only the part before the blank, MY, is shown and handed back.
    alias = QStringLiteral("MY SALES");
    Presets shown;
    QString typedIntoDatabase;
    const bool ok = runDialog(recordPresetsThen(shown, [&](TLoginForm &form) {
        // The database is shown, not edited, and the keyboard passes it by.
        QTest::keyClicks(form.DatabaseName, "X");
        typedIntoDatabase = form.DatabaseName->text();
        EXPECT_TRUE(form.DatabaseName->isReadOnly());
        EXPECT_EQ(form.DatabaseName->palette().color(QPalette::Base),
                  form.palette().color(QPalette::Button));
        // QApplication::focusWidget() is null while no window of the program is active, so the key
        // clicks below need this wait.
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        // Button2 is the last Tab stop, so one Tab wraps to the start of the order, where
        // DatabaseName would get the focus if it still took Tab.
        form.Button2->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.UserName);
        // The labels' mnemonics lead to their fields.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.Password);
        // Blanks at both ends are dropped from the password as well as from the user name.
        LoginDialogDriver::login("  bob \t", " s3cret  ")(form);
    }));
    ASSERT_TRUE(ok);
    EXPECT_EQ(shown.database, "MY");
    EXPECT_EQ(typedIntoDatabase, "MY");
    EXPECT_EQ(alias, "MY");
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "s3cret");
    EXPECT_EQ(LoginForm, nullptr) << "the dialog is gone once it has answered";
    // The box was left clear, so OK alone does not turn the typed values into defaults.
    EXPECT_EQ(setting("DefaultDBUID"), "");
    EXPECT_EQ(setting("DefaultDBPassword"), "");
}

TEST_F(LoginDialogTest, WithDatabaseEditingTheDatabaseFieldIsAnOrdinaryEdit)
{
    startSettings();
    const bool ok = runDialog(
        [](TLoginForm &form) {
            EXPECT_FALSE(form.DatabaseName->isReadOnly());
            LoginDialogDriver::typeInto(form.DatabaseName, " OTHER ");
            LoginDialogDriver::login("u", "p")(form);
        },
        true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(alias, "OTHER");
}

TEST_F(LoginDialogTest, FieldsArePresetFromTheDefaultsNotFromTheCaller)
{
    startSettings();
    AppSettings->Get("DefaultDBUID")->SetValue("scott");
    // The default is sealed first, as the dialog itself stores it; the field must then show the
    // opened text.
    AppSettings->Get("DefaultDBPassword")->SetValue(ProtectPassword("tiger"));
    Presets shown;
    ASSERT_TRUE(runDialog(recordPresetsThen(
        shown, [](TLoginForm &form) { QTest::mouseClick(form.Button1, Qt::LeftButton); })));
    EXPECT_EQ(shown.user, "scott");
    EXPECT_EQ(shown.password, "tiger");
    EXPECT_FALSE(shown.checked);
    EXPECT_EQ(user, "scott");
    EXPECT_EQ(password, "tiger");
}

TEST_F(LoginDialogTest, EnterInAFieldPressesOk)
{
    startSettings();
    ASSERT_TRUE(runDialog([](TLoginForm &form) {
        LoginDialogDriver::typeInto(form.UserName, "bob");
        LoginDialogDriver::typeInto(form.Password, "pw");
        // The key goes to the field, not to a button; it reaches Button1 because that is the
        // form's default button.
        QTest::keyClick(form.Password, Qt::Key_Return);
    }));
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "pw");
}

TEST_F(LoginDialogTest, CancelChangesNothingEvenWithTheBoxTicked)
{
    const struct
    {
        const char *name;
        std::function<void(TLoginForm &)> close;
    } ways[] = {
        {"Cancel button",
         [](TLoginForm &form) {
             QTest::mouseClick(form.Button2, Qt::LeftButton);
         }},
        {"Escape key",
         [](TLoginForm &form) {
             QTest::keyClick(form.Password, Qt::Key_Escape);
         }},
    };
    startSettings("[Settings]\r\nDefaultDBUID=scott\r\nDefaultDBPassword=tiger\r\n");
    // Both ways run over the same settings without a restart, so the second pass also starts from
    // whatever the first one left.
    for (const auto &way : ways) {
        const bool ok = runDialog([&](TLoginForm &form) {
            LoginDialogDriver::typeInto(form.UserName, "bob");
            LoginDialogDriver::typeInto(form.Password, "new");
            // With the box ticked, defaults stored before the answer is known would show up in the
            // checks below.
            QTest::mouseClick(form.DefaultCheck, Qt::LeftButton);
            EXPECT_TRUE(form.DefaultCheck->isChecked());
            way.close(form);
        });
        EXPECT_FALSE(ok) << way.name;
        EXPECT_EQ(alias, "SALES") << way.name;
        EXPECT_EQ(user, "caller's user") << way.name;
        EXPECT_EQ(password, "caller's password") << way.name;
        EXPECT_EQ(setting("DefaultDBUID"), "scott") << way.name;
        EXPECT_EQ(setting("DefaultDBPassword"), "tiger") << way.name;
        // Showing a plain password must not seal it on the way: it is still the text from the file
        // and not marked as changed.
        EXPECT_FALSE(modified("DefaultDBPassword")) << way.name;
    }
    SaveSettingsAtExit();
    // Read afresh from the disk, so this checks the saved file and not the settings in memory.
    const IniFile ini(iniPath());
    EXPECT_EQ(ini.readString("Settings", "DefaultDBUID"), "scott");
    EXPECT_EQ(ini.readString("Settings", "DefaultDBPassword"), "tiger");
}

TEST_F(LoginDialogTest, TickedDefaultsReachTheFileWithThePasswordSealed)
{
    startSettings();
    ASSERT_TRUE(runDialog(LoginDialogDriver::login("bob", "s3cret-Pa55", true)));
    // The caller gets the password in plain text; only the stored default is sealed.
    EXPECT_EQ(password, "s3cret-Pa55");
    EXPECT_EQ(setting("DefaultDBUID"), "bob");
    EXPECT_TRUE(IsProtectedPassword(setting("DefaultDBPassword")));

    restartSettings();
    const QByteArray file = readAll(iniPath());
    // Looks for the first part only, so a piece of the password left in the file fails too.
    EXPECT_FALSE(file.contains("s3cret")) << file.constData();
    EXPECT_TRUE(file.contains("DefaultDBUID=bob"));
    EXPECT_TRUE(file.contains("DefaultDBPassword=qbk-secretbox-1:"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &info), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600, read and write for
    // the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next run shows the defaults, with the box clear again.
    Presets shown;
    ASSERT_TRUE(runDialog(recordPresetsThen(shown, LoginDialogDriver::cancel())) == false);
    EXPECT_EQ(shown.user, "bob");
    EXPECT_EQ(shown.password, "s3cret-Pa55");
    EXPECT_FALSE(shown.checked);
}

TEST_F(LoginDialogTest, APlainPasswordOfAnOlderFileIsShownAndThenSealed)
{
    startSettings("[Settings]\r\nDefaultDBUID=scott\r\nDefaultDBPassword=oldtiger\r\n");
    Presets shown;
    // Nothing is retyped: the preset text itself goes through OK and, with the box ticked, is
    // stored sealed.
    ASSERT_TRUE(runDialog(recordPresetsThen(shown, [](TLoginForm &form) {
        QTest::mouseClick(form.DefaultCheck, Qt::LeftButton);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    })));
    EXPECT_EQ(shown.password, "oldtiger");
    EXPECT_EQ(password, "oldtiger");
    restartSettings();
    EXPECT_FALSE(readAll(iniPath()).contains("oldtiger"));
    EXPECT_EQ(UnprotectPassword(setting("DefaultDBPassword")), "oldtiger");
}

TEST_F(LoginDialogTest, AnEmptyPasswordIsStoredSealedAndShownEmpty)
{
    startSettings("[Settings]\r\nDefaultDBPassword=old\r\n");
    ASSERT_TRUE(runDialog(LoginDialogDriver::login("bob", "", true)));
    EXPECT_EQ(password, "");
    restartSettings();
    // An empty password is sealed like any other and carries the mark, so it replaces the old one
    // in the file.
    EXPECT_TRUE(IsProtectedPassword(setting("DefaultDBPassword")));
    Presets shown;
    runDialog(recordPresetsThen(shown, LoginDialogDriver::cancel()));
    EXPECT_EQ(shown.password, "");
    EXPECT_EQ(shown.user, "bob");
}

TEST_F(LoginDialogTest, ASealedPasswordThatCannotBeOpenedShowsAnEmptyField)
{
    const QString otherKey = dir.filePath(QStringLiteral("other/QBK.KEY"));
    const struct
    {
        const char *name;
        QString stored;
    } cases[] = {
        {"sealed under another user's key", ProtectPassword("tiger", otherKey)},
        {"garbage after the mark", QString::fromUtf16(ProtectedPasswordMark) + "garbage"},
    };
    for (const auto &c : cases) {
        startSettings("[Settings]\r\nDefaultDBPassword=" + c.stored.toUtf8() + "\r\n");
        Presets shown;
        ASSERT_TRUE(runDialog(recordPresetsThen(shown, LoginDialogDriver::login("bob", "typed"))));
        EXPECT_EQ(shown.password, "") << c.name;
        EXPECT_EQ(password, "typed") << c.name;
        // Ends this case's settings before the next one writes its own QBK.INI.
        SaveSettingsAtExit();
    }
}

TEST_F(LoginDialogTest, APasswordThatCannotBeSealedIsNotStoredAtAll)
{
    startSettings("[Settings]\r\nDefaultDBUID=scott\r\nDefaultDBPassword=tiger\r\n");
    // A folder where the key file should be: no key can be read or made there.
    ASSERT_TRUE(QDir().mkpath(keyFile()));
    // The error from sealing passes through DatabaseLoginDialog to its caller.
    EXPECT_THROW(runDialog(LoginDialogDriver::login("bob", "s3cret", true)),
                 PasswordProtectionError);
    EXPECT_EQ(user, "caller's user");
    EXPECT_EQ(password, "caller's password");
    // The user name could have been stored without a key, yet it stays too: sealing has to succeed
    // before either default or any of the caller's values changes.
    EXPECT_EQ(setting("DefaultDBUID"), "scott");
    EXPECT_EQ(setting("DefaultDBPassword"), "tiger");
    // The form is gone even when the dialog ends by an exception.
    EXPECT_EQ(LoginForm, nullptr);
    SaveSettingsAtExit();
    EXPECT_FALSE(readAll(iniPath()).contains("s3cret"));
}
