#include "QzUserCopyUnit.h"

#include "Exception.h"
#include "OrdinaryUser.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Relative = QStringLiteral("MACROS/MACROS.INI");
const QByteArray Shipped = "[Default]\nshipped=\"x\"\n";

// A program folder of the test's own (QBK_PROGRAM_DIR) and a configuration folder of the
// user's (XDG_CONFIG_HOME), both empty at first.
class UserCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && home.isValid());
        previousProgramDir = qgetenv("QBK_PROGRAM_DIR");
        qputenv("QBK_PROGRAM_DIR", program.path().toUtf8());
        configHome = std::make_unique<ScopedConfigHome>(home.filePath("config"));
    }
    void TearDown() override
    {
        configHome.reset();
        if (previousProgramDir.isNull())
            qunsetenv("QBK_PROGRAM_DIR");
        else
            qputenv("QBK_PROGRAM_DIR", previousProgramDir);
    }

    QString programFile() const { return program.filePath(Relative); }
    QString userFile() const { return UserCopy::userFileName(Relative); }
    void ship()
    {
        ASSERT_TRUE(QDir(program.path()).mkpath("MACROS"));
        writeAll(programFile(), Shipped);
    }

    QTemporaryDir program;
    QTemporaryDir home;
    QByteArray previousProgramDir;
    std::unique_ptr<ScopedConfigHome> configHome;
};

TEST_F(UserCopyTest, TheUsersCopyLiesInTheirConfigurationFolder)
{
    EXPECT_TRUE(userFile().startsWith(home.filePath("config") + u'/')) << userFile().toStdString();
    EXPECT_TRUE(userFile().endsWith(u'/' + Relative));
}

TEST_F(UserCopyTest, AProgramFolderTheUserMayWriteKeepsItsFile)
{
    ship();
    EXPECT_EQ(UserCopy::readFileName(Relative), programFile());
    EXPECT_EQ(UserCopy::writeFileName(Relative), programFile());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(userFile()).path())) << "no copy is made";
}

TEST_F(UserCopyTest, AUsersCopyIsReadAndWrittenBesideAnyProgramFolder)
{
    ship();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile()).path()));
    writeAll(userFile(), "[Default]\nmine=\"y\"\n");
    EXPECT_EQ(UserCopy::readFileName(Relative), userFile());
    EXPECT_EQ(UserCopy::writeFileName(Relative), userFile());
    EXPECT_EQ(readBytes(userFile()), "[Default]\nmine=\"y\"\n");
}

TEST_F(UserCopyTest, AReadOnlyProgramFolderIsCopiedAtTheFirstWriteOnly)
{
    if (!RunsAsOrdinaryUser())
        return;
    ship();
    const ReadOnlyFolders installed({program.filePath("MACROS"), program.path()});
    EXPECT_EQ(UserCopy::readFileName(Relative), programFile());

    EXPECT_EQ(UserCopy::writeFileName(Relative), userFile());
    EXPECT_EQ(readBytes(userFile()), Shipped);
    EXPECT_EQ(UserCopy::readFileName(Relative), userFile());

    // The user's changes stay: the next write does not copy the program's file again.
    writeAll(userFile(), "[Default]\nchanged=\"z\"\n");
    EXPECT_EQ(UserCopy::writeFileName(Relative), userFile());
    EXPECT_EQ(readBytes(userFile()), "[Default]\nchanged=\"z\"\n");
    EXPECT_EQ(readBytes(programFile()), Shipped);
}

TEST_F(UserCopyTest, AReadOnlyProgramFolderWithoutTheFileGivesTheUsersFolderOnly)
{
    if (!RunsAsOrdinaryUser())
        return;
    const ReadOnlyFolders installed({program.path()});
    EXPECT_EQ(UserCopy::writeFileName(Relative), userFile());
    EXPECT_TRUE(QFileInfo(QFileInfo(userFile()).path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(userFile()));
}

TEST_F(UserCopyTest, ACopyThatCannotBeMadeIsReportedAndLeavesNothing)
{
    if (!RunsAsOrdinaryUser())
        return;
    ship();
    // Neither the program's folder nor the configuration folder is the user's to write.
    ASSERT_TRUE(QDir().mkpath(home.filePath("config")));
    const ReadOnlyFolders installed(
        {program.filePath("MACROS"), program.path(), home.filePath("config")});
    QString error;
    try {
        UserCopy::writeFileName(Relative);
    } catch (const Exception &e) {
        error = e.Message;
    }
    EXPECT_EQ(error, "Unable to copy " + programFile() + " to " + userFile());
    EXPECT_FALSE(QFileInfo::exists(userFile()));
    EXPECT_EQ(UserCopy::readFileName(Relative), programFile());
}

} // namespace
