#pragma once

// Tests of what an ordinary user meets in a folder that is not theirs to write. Root may write
// any folder, read-only or not, so a test that runs as root runs itself once more as the user
// nobody and takes that run's outcome.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

// True when the test is to go on in this process, which is not root's. As root, the test has
// run as nobody (setpriv) when this returns false, and has failed here if it failed there.
inline bool RunsAsOrdinaryUser()
{
    if (geteuid() != 0)
        return true;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
         QStringLiteral("--clear-groups"), QStringLiteral("--"),
         QCoreApplication::applicationFilePath(),
         QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool finished = run.waitForFinished(120000);
    const std::string output = run.readAll().toStdString();
    EXPECT_TRUE(finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        << output;
    // A filter that matched no test would pass without having run it.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return false;
}

// The folders are read-only (as an installed program's are to its users) until destroyed.
class ReadOnlyFolders
{
public:
    explicit ReadOnlyFolders(const QStringList &Folders)
        : m_folders(Folders)
    {
        for (const QString &folder : m_folders)
            QFile::setPermissions(folder,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyFolders()
    {
        for (const QString &folder : m_folders)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ReadOnlyFolders(const ReadOnlyFolders &) = delete;
    ReadOnlyFolders &operator=(const ReadOnlyFolders &) = delete;

private:
    QStringList m_folders;
};

// XDG_CONFIG_HOME names the folder until destroyed: the user's configuration folder of the
// test's own.
class ScopedConfigHome
{
public:
    explicit ScopedConfigHome(const QString &Folder)
        : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", Folder.toUtf8());
    }
    ~ScopedConfigHome()
    {
        if (m_previous.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_previous);
    }

    ScopedConfigHome(const ScopedConfigHome &) = delete;
    ScopedConfigHome &operator=(const ScopedConfigHome &) = delete;

private:
    QByteArray m_previous;
};
