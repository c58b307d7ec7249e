/*
 * Checks where reports end up and how sound files are handed to a player. ReportError and
 * ReportInfo write to the bar that FindStatusBar picks; with no bar an error opens a box and
 * information is dropped, and in both cases ReportError raises EAbort afterwards. Two fixtures set
 * up the window state that this choice depends on: one with an active window, one with none, where
 * the main form counts. Scripted dialogs and a recording player take the place of the real ones
 * and keep what they were given.
 */
#include "QzStatusBarUnit.h"
#include "QzUtilsUnit.h"

#include "Application.h"
#include "SoundPlayer.h"
#include "UserDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "TestErrors.h"

#include <gtest/gtest.h>

namespace {

// A window made the active one, as the user's window would be.
class ActiveWindowFixture : public ::testing::Test
{
protected:
    // Waits until the window really is active, since activation is asynchronous and the choice of
    // the bar depends on it.
    void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Records boxes in its shown list instead of opening them; a real box would wait for a user.
    ScopedScriptedDialogs dialogs;
};

} // namespace

TEST_F(ActiveWindowFixture, ErrorGoesToTheLastBarTheActiveWindowOwns)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QzStatusBar(&window);
    // Created second, so it is the later child of the window, and that decides between the two
    // bars.
    auto *last = new QzStatusBar(&window);
    layout->addWidget(first);
    layout->addWidget(last);
    activate(&window);

    EXPECT_EQ(FindStatusBar(), last);
    // The text must reach the bar before the exception leaves the call, as the next check reads it
    // there.
    EXPECT_THROW(ReportError("Table %s is missing", {QStringLiteral("Orders")}), EAbort);
    EXPECT_TRUE(last->text().contains("Table Orders is missing"));
    EXPECT_FALSE(first->text().contains("Orders"));
    EXPECT_TRUE(dialogs->shown.empty());

    ReportInfo("Connected", {});
    EXPECT_TRUE(last->text().contains("Connected"));
}

TEST_F(ActiveWindowFixture, AModalDialogWithItsOwnBarGetsTheMessages)
{
    QWidget main;
    auto *mainBar = new QzStatusBar(&main);
    activate(&main);

    // Declared after its parent, so it is destroyed first and the parent never tries to delete a
    // widget on the stack.
    QDialog dialog(&main);
    auto *layout = new QVBoxLayout(&dialog);
    auto *dialogBar = new QzStatusBar(&dialog);
    layout->addWidget(dialogBar);
    // Qt applies a change of modality when a window is shown, so this has to come before show.
    dialog.setModal(true);
    dialog.show();

    EXPECT_EQ(FindStatusBar(), dialogBar);
    EXPECT_THROW(ReportError("Bad name", {}), EAbort);
    EXPECT_TRUE(dialogBar->text().contains("Bad name"));
    EXPECT_FALSE(mainBar->text().contains("Bad name"));
    // The exception must not close the dialog: the user stays in it and can correct the input.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ActiveWindowFixture, WithoutABarErrorsComeInABoxAndInformationIsDropped)
{
    QWidget window;
    activate(&window);
    // Fatal, because with a bar found the checks on boxes below would mean nothing.
    ASSERT_EQ(FindStatusBar(), nullptr);

    ReportInfo("Nobody sees this", {});
    EXPECT_TRUE(dialogs->shown.empty());

    EXPECT_THROW(ReportError("Could not connect to %s", {QStringLiteral("LOCAL")}), EAbort);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, "Could not connect to LOCAL");
    // Only the fixed start is compared; what follows it is left open here.
    EXPECT_TRUE(dialogs->shown[0].caption.startsWith("Error in "));
    EXPECT_EQ(dialogs->shown[0].icon, UserDialogs::Icon::None);
}

// The user has switched to another program during a long run: no window of this one is
// active, and the reports of the run must still reach the main window's bar.
class NoActiveWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main.resize(400, 100);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // Another program takes the focus.
        QApplication::setActiveWindow(nullptr);
        // Delivers the pending focus events, so that no window counts as active when the test
        // begins.
        QCoreApplication::processEvents();
        ASSERT_EQ(Application::instance()->ActiveForm(), nullptr);
    }

    // The application object outlives the fixture, so it must let go of the main form before that
    // widget is destroyed. TearDown runs before the members are destructed.
    void TearDown() override { Application::instance()->setMainForm(nullptr); }

    ScopedScriptedDialogs dialogs;
    QWidget main;
};

TEST_F(NoActiveWindowFixture, ReportsGoToTheMainWindowsBar)
{
    auto *layout = new QVBoxLayout(&main);
    auto *bar = new QzStatusBar(&main);
    layout->addWidget(bar);
    // With no active window, this setting is the only way to the bar.
    Application::instance()->setMainForm(&main);

    EXPECT_EQ(FindStatusBar(), bar);
    EXPECT_THROW(ReportError("Script failed", {}), EAbort);
    EXPECT_TRUE(bar->text().contains("Script failed"));
    EXPECT_TRUE(dialogs->shown.empty()) << "no box while a window has a bar";

    ReportInfo("Script completed successfully", {});
    EXPECT_TRUE(bar->text().contains("Script completed successfully"));
}

TEST_F(NoActiveWindowFixture, WithoutABarOnTheMainWindowErrorsComeInABox)
{
    // Covers no main form at all and a main form without a bar. The cast gives both elements one
    // type, which the braced list needs.
    for (QWidget *mainForm : {static_cast<QWidget *>(nullptr), &main}) {
        Application::instance()->setMainForm(mainForm);
        // Empties the record of the round before, so that exactly one box per round can be
        // checked.
        dialogs->shown.clear();
        EXPECT_EQ(FindStatusBar(), nullptr);
        ReportInfo("Nobody sees this", {});
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_THROW(ReportError("Script failed", {}), EAbort);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].text, "Script failed");
    }
}

// ---- PlaySoundFile, through the player seam ---------------------------------------------

namespace {

class PlaySoundFileTest : public ::testing::Test
{
protected:
    // The file is closed when the function returns, so the bytes are written before a caller uses
    // the path. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PlaySoundFileTest, ASoundThatPlaysRaisesNothing)
{
    ScopedRecordingSoundPlayer player;
    const QString path = writeFile("beep.wav", "RIFF");
    EXPECT_NO_THROW(PlaySoundFile(path));
    EXPECT_EQ(player->played, QStringList {path});

    // The player is given the whole path, whatever the current folder is when it starts.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // A bare file name is resolved against the temporary folder, and the player receives the same
    // full path as in the first call.
    EXPECT_NO_THROW(PlaySoundFile(QStringLiteral("beep.wav")));
    // Leaves the temporary folder, which is deleted at the end of the test and should not be the
    // current one then.
    QDir::setCurrent(QDir::rootPath());
    EXPECT_EQ(player->played, (QStringList {path, path}));
}

TEST_F(PlaySoundFileTest, ASoundThatFailsRaisesWithTheFileAndThePlayersReason)
{
    ScopedRecordingSoundPlayer player;
    // A player reports failure through its text, which must appear after the path in the message.
    player->failure = QStringLiteral("no sound device or media backend");
    const QString path = writeFile("beep.wav", "RIFF");
    EXPECT_EQ(errorOf<QzException>([&] { PlaySoundFile(path); }),
              "Cannot play sound file " + path + ": no sound device or media backend");
    // The player was asked once; there is no second try after a failure.
    EXPECT_EQ(player->played, QStringList {path});
}

TEST_F(PlaySoundFileTest, AMissingFileNeverReachesThePlayer)
{
    ScopedRecordingSoundPlayer player;
    const QString missing = dir.filePath("nosuch.wav");
    const QString folder = dir.path();
    EXPECT_EQ(errorOf<QzException>([&] { PlaySoundFile(missing); }),
              "Cannot play sound file " + missing + ": no such file");
    // A folder exists, yet it is refused in the same words as a missing file.
    EXPECT_EQ(errorOf<QzException>([&] { PlaySoundFile(folder); }),
              "Cannot play sound file " + folder + ": no such file");
    EXPECT_TRUE(player->played.isEmpty());
}

// Whatever the machine has (a sound device or none, a media backend or none), a file that
// holds no sound never plays: the real player says why rather than hang or pass.
TEST_F(PlaySoundFileTest, TheRealPlayerFailsOnAFileThatIsNoSound)
{
    // 64 equal bytes carry no sound header, whatever the .wav ending says.
    const QString path = writeFile("noise.wav", QByteArray(64, '\x5a'));
    QtSoundPlayer player;
    // An empty result stands for success, so any text here is the reason for the failure.
    EXPECT_FALSE(player.play(path).isEmpty());
}
