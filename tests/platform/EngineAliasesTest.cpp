/*
 * Checks how the alias file, an INI file with one section per alias, is found, created and read,
 * and how EngineConnection::open turns an alias into an SQLite connection or an EDBEngineError
 * with a status code. The fixture points the environment variables into a temporary folder before
 * each test and puts them back afterwards. Loading aliases when there is no file writes one with a
 * LOCAL alias, so tests that want other aliases write their sections first.
 */
#include "EngineAliases.h"

#include "EngineConnection.h"
#include "EngineStatus.h"
#include "Exception.h"
#include "IniFile.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Points the alias file and the user's folders into a temporary folder for one test.
class EngineAliasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When this fails, nothing has been saved or changed yet, so TearDown has nothing to
        // restore.
        ASSERT_TRUE(folder.isValid());
        // The old values must be saved before the qputenv calls below replace them.
        keep("QBK_ALIASES");
        keep("XDG_CONFIG_HOME");
        keep("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());
        qputenv("QBK_ALIASES", aliasFile().toUtf8());
    }

    void TearDown() override
    {
        for (const auto &[name, value] : saved) {
            // A variable that was unset has to be removed again, since an empty value is not the
            // same as no variable. The optional keeps the two cases apart.
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    void keep(const char *name)
    {
        // Only the pointer to the name is stored, so the name must live until TearDown; the
        // callers pass string literals.
        saved.emplace_back(name,
                           qEnvironmentVariableIsSet(name)
                               ? std::optional<QByteArray>(qgetenv(name))
                               : std::nullopt);
    }

    // The "aliases" subfolder does not exist at first. Tests that write the file themselves create
    // it beforehand, while the missing-file test leaves that to load().
    QString aliasFile() const { return folder.filePath("aliases/QBKALIAS.INI"); }

    // Opens the alias and drops the connection at once, giving the error's code or Ok. An
    // exception of another type passes through and fails the test.
    static quint16 openStatus(const QString &alias)
    {
        try {
            EngineConnection::open(alias, QString(), "u", "p", EngineConnection::Access::ReadWrite);
        } catch (const EDBEngineError &error) {
            return error.errorCode();
        }
        return EngineStatus::Ok;
    }

    QTemporaryDir folder;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> saved;
};

TEST_F(EngineAliasesTest, TheEnvironmentNamesTheFile)
{
    EXPECT_EQ(EngineAliases::aliasFileName(), aliasFile());
    // Without the variable the name falls back to the user's configuration folder, which follows
    // the XDG_CONFIG_HOME set by the fixture.
    qunsetenv("QBK_ALIASES");
    EXPECT_EQ(EngineAliases::aliasFileName(),
              QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                  + "/QBKALIAS.INI");
    EXPECT_TRUE(EngineAliases::aliasFileName().startsWith(folder.filePath("config")));
}

TEST_F(EngineAliasesTest, AMissingFileIsWrittenWithTheLocalAlias)
{
    const QList<EngineAlias> aliases = EngineAliases::load();
    ASSERT_EQ(aliases.size(), 1);
    EXPECT_EQ(aliases[0].name, "LOCAL");
    EXPECT_EQ(aliases[0].driverType(), EngineDriverType::SQLite);
    EXPECT_TRUE(aliases[0].flag("CREATE"));
    const IniFile file(aliasFile());
    EXPECT_EQ(file.readSections(), QStringList({"LOCAL"}));
    EXPECT_EQ(file.readString("LOCAL", "TYPE"), "SQLITE");
    const QString path = file.readString("LOCAL", "PATH");
    EXPECT_TRUE(path.startsWith(folder.filePath("data"))) << path.toStdString();
    // Loading only writes the path into the alias file.
    EXPECT_FALSE(QFileInfo::exists(path)) << "the database waits for its first open";
}

TEST_F(EngineAliasesTest, TheLocalDatabaseIsCreatedOnFirstOpenAndKept)
{
    // Called for its side effect, which is to write the alias file with LOCAL in it.
    EngineAliases::load();
    const QString path = IniFile(aliasFile()).readString("LOCAL", "PATH");
    {
        auto connection
            = EngineConnection::open("LOCAL", "SQLITE", "", "", EngineConnection::Access::ReadOnly);
        // CREATE in the alias makes even a read-only open create the file, although its statements
        // may not write.
        EXPECT_TRUE(QFileInfo::exists(path));
        QSqlQuery query(connection->database());
        EXPECT_FALSE(query.exec("CREATE TABLE t (a INTEGER)")) << "a read-only open wrote";
    }
    {
        // The alias is found in lower case, and an empty driver type is accepted. The blocks end
        // one connection before the next is opened.
        auto connection
            = EngineConnection::open("local", "", "", "", EngineConnection::Access::ReadWrite);
        QSqlQuery query(connection->database());
        ASSERT_TRUE(query.exec("CREATE TABLE t (a INTEGER)"));
        ASSERT_TRUE(query.exec("PRAGMA journal_mode"));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), "wal");
    }
    auto again = EngineConnection::open("LOCAL", "", "", "", EngineConnection::Access::ReadWrite);
    QSqlQuery query(again->database());
    // Succeeds only if the later open kept the existing file and its table t.
    EXPECT_TRUE(query.exec("SELECT * FROM t"));
}

TEST_F(EngineAliasesTest, SectionsAreAliasesInFileOrder)
{
    IniFile file(aliasFile());
    QDir().mkpath(QFileInfo(aliasFile()).absolutePath());
    // The names are deliberately out of alphabetical order, so a sorted result would be noticed.
    // The types and keys vary in case: the type name comes back in upper case, and parameter names
    // match in either case.
    file.replaceSection("ZETA", {{"TYPE", "postgresql"}, {"SERVER NAME", "db.example"}});
    file.replaceSection("ALPHA", {{"TYPE", "Standard"}});
    file.replaceSection("MID", {{"type", "nonsense"}});
    const QList<EngineAlias> aliases = EngineAliases::load();
    ASSERT_EQ(aliases.size(), 3);
    EXPECT_EQ(aliases[0].name, "ZETA");
    EXPECT_EQ(aliases[0].typeName, "POSTGRESQL");
    EXPECT_EQ(aliases[0].parameter("server name"), "db.example");
    EXPECT_EQ(aliases[1].driverType(), EngineDriverType::Standard);
    EXPECT_EQ(aliases[2].driverType(), EngineDriverType::Unknown);
    // The lookup ignores case and surrounding blanks, so " mid " finds MID.
    EXPECT_EQ(EngineAliases::find(" mid ")->typeName, "NONSENSE");
    EXPECT_FALSE(EngineAliases::find("nosuch"));
}

// The name serves both as the alias's section name and as the label in a failure's trace.
struct SqliteOpenCase
{
    const char *name;
    IniEntries alias;
    quint16 status;
};

TEST_F(EngineAliasesTest, SqliteFilesMustExistUnlessTheAliasMayCreateThem)
{
    QDir().mkpath(folder.filePath("aliases"));
    QFile existing(folder.filePath("aliases/there.sqlite"));
    {
        // The connection object and its query must be gone before removeDatabase, or Qt warns that
        // the connection is still in use; the block sees to that.
        auto connection = QSqlDatabase::addDatabase("QSQLITE", "maker");
        connection.setDatabaseName(existing.fileName());
        ASSERT_TRUE(connection.open());
        QSqlQuery(connection).exec("CREATE TABLE x (a)");
        connection.close();
    }
    QSqlDatabase::removeDatabase("maker");
    QFile junk(folder.filePath("aliases/junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists but is no SQLite database, so its failure must be told apart from a missing
    // file.
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    // A relative path counts from the alias file's folder, not from the working directory. With
    // CREATE the missing "sub" folder is made as well. STANDARD is a recognised type, yet opening
    // it gives the same status as an unknown or absent one.
    const SqliteOpenCase cases[] = {
        {"Existing", {{"TYPE", "SQLITE"}, {"PATH", existing.fileName()}}, EngineStatus::Ok},
        {"RelativeToTheAliasFile",
         {{"TYPE", "SQLITE"}, {"PATH", "there.sqlite"}},
         EngineStatus::Ok},
        {"Missing",
         {{"TYPE", "SQLITE"}, {"PATH", "missing.sqlite"}},
         EngineStatus::DatabaseFileMissing},
        {"MissingMayBeCreated",
         {{"TYPE", "SQLITE"}, {"PATH", "sub/new.sqlite"}, {"CREATE", "TRUE"}},
         EngineStatus::Ok},
        {"NoPath", {{"TYPE", "SQLITE"}}, EngineStatus::InvalidAlias},
        {"NotADatabase",
         {{"TYPE", "SQLITE"}, {"PATH", "junk.sqlite"}},
         EngineStatus::ConnectionFailed},
        {"Standard", {{"TYPE", "STANDARD"}}, EngineStatus::UnknownDriverType},
        {"UnknownType", {{"TYPE", "ORACLE"}}, EngineStatus::UnknownDriverType},
        {"NoType", {{"PATH", "there.sqlite"}}, EngineStatus::UnknownDriverType},
    };
    for (const SqliteOpenCase &c : cases)
        IniFile(aliasFile()).replaceSection(c.name, c.alias);
    for (const SqliteOpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openStatus(c.name), c.status);
    }
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("aliases/sub/new.sqlite")));
    // A refused open must not leave an empty database file behind.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("aliases/missing.sqlite")));
}

TEST_F(EngineAliasesTest, OpenFailuresSayWhichAliasAndWhy)
{
    QDir().mkpath(folder.filePath("aliases"));
    IniFile(aliasFile())
        .replaceSection("GONE", {{"TYPE", "SQLITE"}, {"PATH", "/nonexistent/x.sqlite"}});
    // This is a second IniFile object, so it has to keep the GONE section that the first one
    // wrote.
    IniFile(aliasFile()).replaceSection("ODD", {{"TYPE", "FOOBAR"}});
    try {
        EngineConnection::open("GONE", "", "", "", EngineConnection::Access::ReadWrite);
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.message(),
                  "Database file \"/nonexistent/x.sqlite\" of alias \"GONE\" does not exist");
    }
    try {
        EngineConnection::open("ODD", "", "", "", EngineConnection::Access::ReadWrite);
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.message(), "Alias \"ODD\" has the unknown driver type FOOBAR");
    }
}

TEST_F(EngineAliasesTest, AnInvalidPortOrOptionsFailBeforeAnyConnection)
{
    QDir().mkpath(folder.filePath("aliases"));
    // A port can't be above 65535, and the options text below lacks its equals sign. The status
    // InvalidAlias instead of ConnectionFailed shows that the values were refused before a server
    // was tried.
    IniFile(aliasFile()).replaceSection("BADPORT", {{"TYPE", "POSTGRESQL"}, {"PORT", "99999"}});
    IniFile(aliasFile())
        .replaceSection("BADOPTIONS", {{"TYPE", "POSTGRESQL"}, {"OPTIONS", "sslmode require"}});
    EXPECT_EQ(openStatus("BADPORT"), EngineStatus::InvalidAlias);
    EXPECT_EQ(openStatus("BADOPTIONS"), EngineStatus::InvalidAlias);
}

} // namespace
