/*
 * Checks how a default suffix is added to a chosen file name, first through WithDefaultSuffix
 * alone and then through saveFileName on scripted dialogs. The second test queues answers, makes
 * calls that use them up in order, and then reads back what was recorded for each call.
 */
#include "UserDialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(UserDialogs, DefaultSuffixIsAddedOnlyToANameWithoutOne)
{
    // Suffixes are given without a dot, so "SQL" turns script into script.SQL. Only the part after
    // the last slash decides: in /tmp/a.b/script the dot comes earlier, so the suffix is still
    // added.
    const struct
    {
        const char *name;
        const char *chosen;
        const char *suffix;
        const char *result;
    } cases[] = {
        {"no suffix", "/tmp/a/script", "SQL", "/tmp/a/script.SQL"},
        {"own suffix kept", "/tmp/a/script.txt", "SQL", "/tmp/a/script.txt"},
        {"a dot in the folder does not count", "/tmp/a.b/script", "SQL", "/tmp/a.b/script.SQL"},
        {"a trailing dot counts as a suffix", "/tmp/a/script.", "SQL", "/tmp/a/script."},
        {"hidden file has a dot", "/tmp/a/.profile", "SQL", "/tmp/a/.profile"},
        {"no default suffix", "/tmp/a/script", "", "/tmp/a/script"},
        {"cancelled stays cancelled", "", "SQL", ""},
        {"a folder gets nothing", "/tmp/a/", "SQL", "/tmp/a/"},
    };
    for (const auto &c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // name tells which row failed.
        EXPECT_EQ(WithDefaultSuffix(QString::fromUtf8(c.chosen), QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.result))
            << c.name;
    }
}

TEST(ScriptedUserDialogs, SaveDialogAddsTheDefaultSuffixAsTheRealOneDoes)
{
    ScopedScriptedDialogs dialogs;
    // One entry answers one call, so the order must match the calls below; the null string plays a
    // cancelled dialog.
    dialogs->fileNames = {QStringLiteral("/tmp/x/new"), QStringLiteral("/tmp/x/old.txt"), QString(),
                          QStringLiteral("/tmp/x/bare")};
    EXPECT_EQ(userDialogs().saveFileName("Save Script", QString(), QString(), "SQL"),
              "/tmp/x/new.SQL");
    EXPECT_EQ(userDialogs().saveFileName("Save Script", QString(), QString(), "SQL"),
              "/tmp/x/old.txt");
    // QString equality treats null and empty as equal, so this accepts either.
    EXPECT_EQ(userDialogs().saveFileName("Save Script", QString(), QString(), "SQL"), QString())
        << "a cancelled dialog";
    EXPECT_EQ(userDialogs().saveFileName("Save Script", QString(), QString()), "/tmp/x/bare")
        << "callers that name no suffix get the name as chosen";
    // ASSERT stops the test here on a wrong count, before the indexing below could run past the
    // end.
    ASSERT_EQ(dialogs->shown.size(), 4u);
    EXPECT_EQ(dialogs->shown[0].defaultSuffix, "SQL");
    EXPECT_EQ(dialogs->shown[3].defaultSuffix, QString());
    // The four queued names are used up, so a fifth call must throw instead of looking like a
    // cancel.
    EXPECT_THROW(userDialogs().saveFileName("Save Script", QString(), QString(), "SQL"),
                 std::logic_error);
}

} // namespace
