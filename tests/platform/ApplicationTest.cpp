/*
 * Checks what becomes of an exception that escapes a command, whether it leaves a button's click
 * handler or a function given to RunCommand. A silent abort shows nothing, another error goes to
 * OnException, and without a handler its text appears in a message box. The tests share the one
 * Application instance, so a handler or title set by a test is cleared again before it ends.
 * Scripted dialogs record what would have been shown and supply the answers.
 */
#include "Application.h"
#include "Exception.h"
#include "UserDialogs.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A button whose click throws the given exception, as a failing command would.
template<class E>
void clickThrowing(E error)
{
    QPushButton button;
    // The click is delivered before mouseClick returns, so the handler can hold error by
    // reference.
    QObject::connect(&button, &QPushButton::clicked, [&] { throw error; });
    QTest::mouseClick(&button, Qt::LeftButton);
}

} // namespace

TEST(Application, NotifyDropsTheSilentAbort)
{
    ScopedScriptedDialogs dialogs;
    Application *app = Application::instance();
    ASSERT_NE(app, nullptr);
    int handled = 0;
    app->OnException = [&](const std::exception &) {
        ++handled;
    };
    clickThrowing(EAbort());
    // The handler refers to a local of this test, and the Application outlives it.
    app->OnException = nullptr;
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST(Application, NotifyHandsOtherErrorsToTheHandler)
{
    Application *app = Application::instance();
    QString seen;
    app->OnException = [&](const std::exception &error) {
        seen = QString::fromUtf8(error.what());
    };
    clickThrowing(Exception(QStringLiteral("Disk full")));
    // This text overwrites the first, so the check below shows that a plain std::exception arrives
    // too.
    clickThrowing(std::runtime_error("plain failure"));
    app->OnException = nullptr;
    EXPECT_EQ(seen, "plain failure");
}

TEST(Application, WithoutAHandlerAnErrorComesInAMessageBox)
{
    ScopedScriptedDialogs dialogs;
    Application::instance()->Title = QStringLiteral("QBK");
    clickThrowing(Exception(QStringLiteral("Something broke")));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, "Something broke");
    EXPECT_EQ(dialogs->shown[0].caption, "QBK");
    Application::instance()->Title.clear();
}

TEST(Application, RunCommandReportsLikeTheMessageLoop)
{
    ScopedScriptedDialogs dialogs;
    RunCommand([] { Abort(); });
    EXPECT_TRUE(dialogs->shown.empty());
    RunCommand([] { throw Exception(QStringLiteral("Bad thing")); });
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, "Bad thing");
}

TEST(ScriptedUserDialogs, UnansweredQuestionFailsInsteadOfWaiting)
{
    ScopedScriptedDialogs dialogs;
    dialogs->answers.push_back(UserDialogs::Button::No);
    EXPECT_EQ(userDialogs().ask("Confirm", "Sure?", UserDialogs::Icon::Question,
                                UserDialogs::Buttons::YesNo),
              UserDialogs::Button::No);
    // The first question used up the single scripted answer.
    EXPECT_THROW(userDialogs().ask("Confirm", "Again?", UserDialogs::Icon::Question,
                                   UserDialogs::Buttons::YesNo),
                 std::logic_error);
}
