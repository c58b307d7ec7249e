#include "QzStatusBarUnit.h"
#include "QzUtilsUnit.h"

#include "Application.h"
#include "UserDialogs.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window made the active one, as the user's window would be.
class ActiveWindowFixture : public ::testing::Test
{
protected:
    void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    ScopedScriptedDialogs dialogs;
};

} // namespace

TEST_F(ActiveWindowFixture, ErrorGoesToTheLastBarTheActiveWindowOwns)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QzStatusBar(&window);
    auto *last = new QzStatusBar(&window);
    layout->addWidget(first);
    layout->addWidget(last);
    activate(&window);

    EXPECT_EQ(FindStatusBar(), last);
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

    QDialog dialog(&main);
    auto *layout = new QVBoxLayout(&dialog);
    auto *dialogBar = new QzStatusBar(&dialog);
    layout->addWidget(dialogBar);
    dialog.setModal(true);
    dialog.show();

    EXPECT_EQ(FindStatusBar(), dialogBar);
    EXPECT_THROW(ReportError("Bad name", {}), EAbort);
    EXPECT_TRUE(dialogBar->text().contains("Bad name"));
    EXPECT_FALSE(mainBar->text().contains("Bad name"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ActiveWindowFixture, WithoutABarErrorsComeInABoxAndInformationIsDropped)
{
    QWidget window;
    activate(&window);
    ASSERT_EQ(FindStatusBar(), nullptr);

    ReportInfo("Nobody sees this", {});
    EXPECT_TRUE(dialogs->shown.empty());

    EXPECT_THROW(ReportError("Could not connect to %s", {QStringLiteral("LOCAL")}), EAbort);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, "Could not connect to LOCAL");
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
        QCoreApplication::processEvents();
        ASSERT_EQ(Application::instance()->ActiveForm(), nullptr);
    }

    void TearDown() override { Application::instance()->setMainForm(nullptr); }

    ScopedScriptedDialogs dialogs;
    QWidget main;
};

TEST_F(NoActiveWindowFixture, ReportsGoToTheMainWindowsBar)
{
    auto *layout = new QVBoxLayout(&main);
    auto *bar = new QzStatusBar(&main);
    layout->addWidget(bar);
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
    for (QWidget *mainForm : {static_cast<QWidget *>(nullptr), &main}) {
        Application::instance()->setMainForm(mainForm);
        dialogs->shown.clear();
        EXPECT_EQ(FindStatusBar(), nullptr);
        ReportInfo("Nobody sees this", {});
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_THROW(ReportError("Script failed", {}), EAbort);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].text, "Script failed");
    }
}

TEST(PlaySoundFile, AMissingFileReachesTheCaller)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("nosuch.wav");
    try {
        PlaySoundFile(missing);
        FAIL() << "no error raised";
    } catch (const QzException &error) {
        EXPECT_TRUE(error.Message.contains(missing)) << error.Message.toStdString();
    }
}

TEST(PlaySoundFile, ARealSoundEitherPlaysToItsEndOrFailsWithItsName)
{
    // A tenth of a second of silence: on a machine without a sound device or media backend
    // the failure must reach the caller rather than hang or pass for success.
    QTemporaryDir dir;
    const QString path = dir.filePath("beep.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const quint32 samples = 800, rate = 8000;
    auto le32 = [&](quint32 v) { file.write(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [&](quint16 v) { file.write(reinterpret_cast<const char *>(&v), 2); };
    file.write("RIFF");
    le32(36 + samples);
    file.write("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(rate);
    le32(rate);
    le16(1);
    le16(8);
    file.write("data");
    le32(samples);
    file.write(QByteArray(int(samples), char(0x80)));
    file.close();
    try {
        PlaySoundFile(path);
    } catch (const QzException &error) {
        EXPECT_TRUE(error.Message.startsWith("Cannot play sound file " + path))
            << error.Message.toStdString();
    }
}
