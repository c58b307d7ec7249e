/*
 * Seals passwords under a key file, opens them again, and checks what happens when the stored text
 * or the key file is unusable. The two directions fail differently: ProtectPassword throws
 * PasswordProtectionError with the reason, while UnprotectPassword returns an empty string. Text
 * without the mark passes through as a plain password. Sealing creates the key file when it is
 * missing, so tests need no setup beyond the fixture's temporary folder.
 */
#include "PasswordProtectionUnit.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestErrors.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <thread>
#include <vector>

namespace {

class PasswordProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString keyFile() const { return path(QStringLiteral("QBK.KEY")); }

    // The mask keeps the permission bits, including the set-id and sticky ones, and drops the file
    // type, so the result compares directly with a value such as 0600.
    static mode_t modeOf(const QString &file)
    {
        // The word struct is required because a function of the same name exists. Zeroing makes
        // the mode read as 0 if the call fails.
        struct stat info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        return info.st_mode & 07777;
    }

    QTemporaryDir dir;
};

QString systemError(int error)
{
    // Takes the system's own wording, so the expected text matches whatever the platform and
    // locale say.
    return QString::fromLocal8Bit(std::strerror(error));
}

// The sealed text with one character of its Base64 part replaced by another Base64 character.
QString altered(const QString &sealed, qsizetype offsetFromEnd)
{
    QString changed = sealed;
    // Offset 1 is the last character. Base64 ends in at most two padding signs, so offset 3 always
    // hits real data.
    const qsizetype at = changed.size() - offsetFromEnd;
    // An A becomes B and anything else becomes A, so the text always changes and stays in the
    // Base64 alphabet.
    changed[at] = changed.at(at) == u'A' ? u'B' : u'A';
    return changed;
}

} // namespace

TEST_F(PasswordProtectionTest, PasswordsComeBackUnchanged)
{
    // The empty password is a case of its own: its sealed form still carries the mark, although it
    // opens to nothing.
    const struct
    {
        const char *name;
        QString password;
    } cases[] = {
        {"empty", QString()},
        {"plain", QStringLiteral("tiger")},
        {"blanks inside and around", QStringLiteral("  two words  ")},
        {"characters the settings file treats specially", QStringLiteral("a=b;c[d]#\\\"'%s")},
        {"beyond ASCII", QStringLiteral("pässwörd ☃ 密码")},
        {"long", QString(300, u'x')},
    };
    for (const auto &c : cases) {
        const QString sealed = ProtectPassword(c.password, keyFile());
        EXPECT_TRUE(IsProtectedPassword(sealed)) << c.name;
        EXPECT_EQ(UnprotectPassword(sealed, keyFile()), c.password) << c.name;
        // Every string contains the empty string, so the check for visible plain text makes sense
        // only for the other passwords.
        if (!c.password.trimmed().isEmpty()) {
            EXPECT_FALSE(sealed.contains(c.password.trimmed())) << c.name;
        }
    }
}

TEST_F(PasswordProtectionTest, SealedTextRevealsNeitherThePasswordNorItsLength)
{
    const QString first = ProtectPassword(QStringLiteral("tiger"), keyFile());
    const QString second = ProtectPassword(QStringLiteral("tiger"), keyFile());
    EXPECT_NE(first, second) << "each sealing takes a fresh nonce";
    // One character and seventeen give the same length, so short passwords are padded before
    // sealing.
    EXPECT_EQ(ProtectPassword(QStringLiteral("a"), keyFile()).size(),
              ProtectPassword(QStringLiteral("a much longer one"), keyFile()).size());
    EXPECT_TRUE(first.startsWith(QStringView(ProtectedPasswordMark)));
    // Only Base64 follows the mark: nothing that a settings file line could trip over.
    const QString body = first.mid(QStringView(ProtectedPasswordMark).size());
    for (QChar c : body)
        EXPECT_TRUE(c.isLetterOrNumber() || c == u'+' || c == u'/' || c == u'=')
            << int(c.unicode());
}

TEST_F(PasswordProtectionTest, TheKeyFileIsMadeOnFirstUseForItsOwnerOnly)
{
    const QString nested = path(QStringLiteral("config/quillbrook/QBK.KEY"));
    EXPECT_FALSE(QFile::exists(nested));
    // The text carries the mark, so opening it needs the key; with no key file the result is
    // empty.
    EXPECT_EQ(UnprotectPassword(QString::fromUtf16(ProtectedPasswordMark) + "AAAA", nested),
              QString());
    EXPECT_FALSE(QFile::exists(nested)) << "reading never makes a key";

    // Sealing also has to create the two missing folders on the way to the file.
    const QString sealed = ProtectPassword(QStringLiteral("tiger"), nested);
    ASSERT_TRUE(QFile::exists(nested));
    EXPECT_EQ(modeOf(nested), mode_t(0600));
    EXPECT_EQ(QFileInfo(nested).size(), 32);
    EXPECT_EQ(QDir(QFileInfo(nested).path()).entryList(QDir::Files), QStringList({"QBK.KEY"}))
        << "no temporary file is left behind";

    // The key's bytes are kept for comparison, because a later sealing must reuse the file and not
    // write a new key.
    QFile file(nested);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    file.close();
    ProtectPassword(QStringLiteral("another"), nested);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), key) << "the key is kept, not made anew";
    EXPECT_EQ(UnprotectPassword(sealed, nested), "tiger");
}

TEST_F(PasswordProtectionTest, AnotherKeyCannotOpenTheValue)
{
    const QString sealed = ProtectPassword(QStringLiteral("tiger"), keyFile());
    const QString otherKey = path(QStringLiteral("other.key"));
    // Called only to create a second, valid key file; the sealed result is not needed.
    ProtectPassword(QStringLiteral("whatever"), otherKey);
    EXPECT_EQ(UnprotectPassword(sealed, otherKey), QString());
    EXPECT_EQ(UnprotectPassword(sealed, keyFile()), "tiger");
}

TEST_F(PasswordProtectionTest, ValuesThatCannotBeOpenedReadAsEmpty)
{
    const QString sealed = ProtectPassword(QStringLiteral("tiger"), keyFile());
    const QString mark = QString::fromUtf16(ProtectedPasswordMark);
    // Both alterations keep valid Base64, so it is the opening that has to notice them. For the
    // nonce, the offset works out as the mark's length plus one from the start, the second
    // character after the mark.
    const struct
    {
        const char *name;
        QString stored;
    } cases[] = {
        {"ciphertext altered", altered(sealed, 3)},
        {"nonce altered", altered(sealed, sealed.size() - mark.size() - 1)},
        {"cut short", sealed.left(sealed.size() - 8)},
        {"only the mark", mark},
        {"not Base64", mark + QStringLiteral("**not base64**")},
        {"not Latin-1", mark + QStringLiteral("密码")},
        {"too short for a nonce", mark + QStringLiteral("AAAA")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnprotectPassword(c.stored, keyFile()), QString()) << c.name;

    // Intact sealed text is of no use without its key, and the missing file must lead to an empty
    // result, not to an error.
    QFile::remove(keyFile());
    EXPECT_EQ(UnprotectPassword(sealed, keyFile()), QString()) << "key file gone";
}

TEST_F(PasswordProtectionTest, AValueWithoutTheMarkIsAPlainPassword)
{
    // The mark counts only in its exact letter case and at the very start: capitals or a leading
    // blank make the value a plain password, returned unchanged.
    for (const QString &plain :
         {QString(), QStringLiteral("tiger"), QStringLiteral("QBK-SECRETBOX-1:AAAA"),
          QStringLiteral(" qbk-secretbox-1:AAAA")}) {
        EXPECT_FALSE(IsProtectedPassword(plain)) << plain.toStdString();
        EXPECT_EQ(UnprotectPassword(plain, keyFile()), plain);
    }
    // Plain values are handled without the key, so none is created for them.
    EXPECT_FALSE(QFile::exists(keyFile()));
}

// Each way a key file can be unsafe or no key at all: sealing refuses it with the reason, and
// a value sealed with the good key reads as empty through it.
TEST_F(PasswordProtectionTest, AnUnsafeKeyFileIsRefused)
{
    const QString sealed = ProtectPassword(QStringLiteral("tiger"), keyFile());
    // The candidates with a wrong mode hold these same good bytes, so only the permissions can be
    // the reason for refusal.
    const QByteArray good = readAll(keyFile());
    const QString candidate = path(QStringLiteral("candidate.key"));
    // The mode is set with chmod after writing because the umask would alter a mode given at
    // creation. The assertion leaves only this lambda.
    const auto copyWithMode = [&](mode_t mode) {
        writeAll(candidate, good);
        ASSERT_EQ(::chmod(QFile::encodeName(candidate).constData(), mode), 0);
    };
    const QString others = QStringLiteral("other users can read or change it");
    const struct
    {
        const char *name;
        std::function<void()> make;
        QString why;
    } cases[] = {
        {"readable by all", [&] { copyWithMode(0644); }, others},
        {"readable by its group", [&] { copyWithMode(0640); }, others},
        {"writable by its group", [&] { copyWithMode(0620); }, others},
        {"readable by others only", [&] { copyWithMode(0604); }, others},
        // A link could hand us a key that someone else placed.
        {"a symbolic link", [&] { ASSERT_TRUE(QFile::link(keyFile(), candidate)); },
         systemError(ELOOP)},
        {"not a key's size",
         [&] {
             writeAll(candidate, "not a key");
             ASSERT_EQ(::chmod(QFile::encodeName(candidate).constData(), 0600), 0);
         },
         QStringLiteral("it is not a key of this program")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(candidate)); },
         QStringLiteral("it is not a regular file")},
        // Opening a named pipe for reading waits for a writer that never comes, unless the
        // open does not block.
        {"a named pipe",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(candidate).constData(), 0600), 0); },
         QStringLiteral("it is not a regular file")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case creates the candidate anew at the same path, which must be free: mkdir, link
        // and mkfifo all fail on an existing name.
        c.make();
        // A hang would otherwise stop the whole test program without a word.
        ::alarm(20);
        EXPECT_EQ(UnprotectPassword(sealed, candidate), QString());
        EXPECT_EQ(errorOf<PasswordProtectionError>(
                      [&] { ProtectPassword(QStringLiteral("tiger"), candidate); }),
                  QStringLiteral("Cannot protect the password with the key file %1: %2")
                      .arg(candidate, c.why));
        ::alarm(0);
        // QFile::remove does not delete folders. For the symbolic link it removes the link itself
        // and leaves the good key it points to.
        if (QFileInfo(candidate).isDir())
            QDir().rmdir(candidate);
        else
            QFile::remove(candidate);
    }
    // The good key still opens the value, so neither the refusals nor the cleanup touched it.
    EXPECT_EQ(UnprotectPassword(sealed, keyFile()), "tiger");
}

TEST_F(PasswordProtectionTest, WhatIsStoredSurvivesTheSettingsFileOrIsRefused)
{
    IniFile ini(path(QStringLiteral("QBK.INI")));
    // 700 characters must come back whole through a settings file line. The 2000 below are refused
    // at sealing, so an overlong value is reported and not stored cut off.
    const QString longest(700, u'p');
    ini.writeString("Settings", "DefaultDBPassword", ProtectPassword(longest, keyFile()));
    EXPECT_EQ(UnprotectPassword(ini.readString("Settings", "DefaultDBPassword"), keyFile()),
              longest);
    EXPECT_THROW(ProtectPassword(QString(2000, u'p'), keyFile()), PasswordProtectionError);
}

TEST_F(PasswordProtectionTest, FirstUsesAtOnceAgreeOnOneKey)
{
    // Several instances sealing on a fresh key file must not end with values that only
    // one of them can open.
    for (int round = 0; round < 10; ++round) {
        // A new name each round means the key file does not exist yet, so the threads compete to
        // create it.
        const QString file = path(QStringLiteral("race%1.key").arg(round));
        // Sized in advance: each thread writes only its own element, so no lock is needed, and the
        // vector must not grow while they run.
        std::vector<QString> sealed(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < sealed.size(); ++i)
            threads.emplace_back(
                [&, i] { sealed[i] = ProtectPassword(QStringLiteral("pw%1").arg(i), file); });
        // All threads must have finished before the results are read.
        for (std::thread &thread : threads)
            thread.join();
        // A value sealed with a key that lost the race would read as empty here.
        for (std::size_t i = 0; i < sealed.size(); ++i)
            EXPECT_EQ(UnprotectPassword(sealed[i], file), QStringLiteral("pw%1").arg(i));
    }
}

TEST_F(PasswordProtectionTest, TheEnvironmentNamesTheKeyFile)
{
    // Kept because the variable belongs to the whole process and later tests may depend on it.
    const QByteArray saved = qgetenv("QBK_KEYFILE");
    qputenv("QBK_KEYFILE", keyFile().toUtf8());
    EXPECT_EQ(DefaultPasswordKeyFile(), keyFile());
    // Without a file argument the key comes from the place named by the variable, as the next two
    // checks confirm.
    const QString sealed = ProtectPassword(QStringLiteral("tiger"));
    EXPECT_TRUE(QFile::exists(keyFile()));
    EXPECT_EQ(UnprotectPassword(sealed, keyFile()), "tiger");
    // With the variable gone, the default place is still a file called QBK.KEY, but no longer the
    // one in this folder.
    qunsetenv("QBK_KEYFILE");
    EXPECT_TRUE(DefaultPasswordKeyFile().endsWith("/QBK.KEY"));
    EXPECT_NE(DefaultPasswordKeyFile(), keyFile());
    // A null value means that the variable was not set at the start, and it is already unset by
    // now.
    if (!saved.isNull())
        qputenv("QBK_KEYFILE", saved);
}
