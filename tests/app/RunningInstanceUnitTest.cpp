// The running program's side of the hand-off, on the real main window: a later start is
// acknowledged at once and served once the deferred start-up is over.
#include "RunningInstanceUnit.h"

#include "TestFiles.h"
#include "WorkbenchFixture.h"

#include <QElapsedTimer>

#include <QFileInfo>
#include <QProcess>

namespace {

class RunningInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = "running-" + QFileInfo(bench.folder.path()).fileName().remove(u'.');
        qputenv("QBK_INSTANCE", instance.toUtf8());
    }
    void TearDown() override
    {
        QDir(InstanceFolder()).removeRecursively();
        qunsetenv("QBK_INSTANCE");
    }

    // A later start, in a process of its own; this one serves it meanwhile.
    int laterStart(const QStringList &arguments)
    {
        QProcess later;
        later.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        later.start(QStringLiteral(QBK_INSTANCE_HELPER), QStringList {"send"} + arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 20000));
        return later.exitCode();
    }

    // The main window as the program makes it, not yet shown; its start-up follows showing.
    TQBKMainForm *createWindow()
    {
        bench.objects.Create({});
        bench.main = bench.objects.MainForm.get();
        return bench.main;
    }

    void showAndStartUp(TQBKMainForm *main)
    {
        Application::instance()->setActiveFormForTesting(main);
        main->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->StartupDone(); }, 5000));
    }

    bool showsTab(const QString &caption) const
    {
        return bench.objects.MainForm && bench.tabCaptions().contains(caption);
    }

    Workbench bench;
    QString instance;
};

TEST_F(RunningInstanceTest, ALaterStartIsServedOnceTheStartUpIsOver)
{
    const QString script = bench.file("handed.sql", "SELECT 1;\n");
    TQBKMainForm *main = createWindow();
    RunningInstance running(*main);
    ASSERT_TRUE(running.IsListening());

    EXPECT_EQ(laterStart({"-E", script}), 0) << "acknowledged before the start-up";
    QTest::qWait(100);
    EXPECT_FALSE(showsTab("handed.sql")) << "served before the start-up";

    showAndStartUp(main);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsTab("handed.sql"); }, 5000))
        << bench.tabCaptions().join(", ").toStdString();

    EXPECT_EQ(laterStart({"-e", bench.path("nosuch.sql")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bench.status() != "Quillbrook Version 1.2"; }, 5000))
        << "a file that cannot be loaded is reported on the status bar";
}

TEST_F(RunningInstanceTest, AHandedOverFileThatIsNoRegularFileIsRefusedAndTheWindowGoesOn)
{
    const NamedPipe pipe(bench.path("pipe.sql"));
    const QString script = bench.file("after.sql", "SELECT 1;\n");
    TQBKMainForm *main = createWindow();
    RunningInstance running(*main);
    ASSERT_TRUE(running.IsListening());
    showAndStartUp(main);

    struct Case
    {
        const char *name;
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        {"a named pipe to edit",
         {"-E", pipe.path()},
         "Cannot open file " + pipe.path() + ": it is not a regular file"},
        {"a device to run",
         {"-X", "/dev/zero"},
         "Cannot open file /dev/zero: it is not a regular file"},
    };
    for (const Case &c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(laterStart(c.arguments), 0) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return bench.status() == c.message; }, 5000))
            << c.name << ": " << bench.status().toStdString();
        EXPECT_LT(timer.elapsed(), NamedPipe::UnblockAfter.count()) << c.name;
    }
    EXPECT_EQ(laterStart({"-E", script}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsTab("after.sql"); }, 5000))
        << "the window still serves later starts: " << bench.tabCaptions().join(", ").toStdString();
    EXPECT_FALSE(showsTab("pipe.sql"));
}

} // namespace
