/*
 * Checks how messages are looked up and how the list of lines is kept in step with a file. Text
 * goes in as key=value lines through SetMessages or SetMessageFile, and comes out through
 * TranslateText, which looks up one text, or TranslateFmt, which looks up the format and its
 * arguments before it fills them in. The file cases work in a temporary folder and compare bytes,
 * so line ends and encoding count. A file name has to be set before a change of lines reaches the
 * disk.
 */
#include "QzMessageTranslatorUnit.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(QzMessageTranslator, LinesAreMatchedByTrimmedKeyWithoutLetterCaseFirstLineWinning)
{
    // Two characters over the limit of 128, so the cut shows at the end of the value.
    const QString longValue = QString(130, QLatin1Char('v'));
    // Both Open File lines have the same key once trimmed and compared without case, so their
    // order here decides which one answers. In the padded line the cut comes before the trim: 10
    // blanks and 118 letters make up the 128, and the blanks then go.
    const QStringList lines = {
        QStringLiteral("no equals sign here"),
        QStringLiteral("  Open File  =  Datei öffnen  "),
        QStringLiteral("open file=second"),
        QStringLiteral("=empty key"),
        QStringLiteral("a=b=c"),
        QStringLiteral("blank value=   "),
        QStringLiteral("long=") + longValue,
        QStringLiteral("padded=") + QString(10, QLatin1Char(' ')) + longValue,
    };
    struct Case
    {
        const char *name;
        QString message;
        QString expected;
    };
    const Case cases[] = {
        {"blanks around key and value do not count", "Open File", "Datei öffnen"},
        {"letter case does not count", "OPEN FILE", "Datei öffnen"},
        {"the message itself is not trimmed", " Open File", " Open File"},
        {"a line without = never matches", "no equals sign here", "no equals sign here"},
        {"the empty key matches the empty message", "", "empty key"},
        {"the first = splits", "a", "b=c"},
        {"a blank value translates to empty text", "blank value", ""},
        {"a value is cut at 128 characters", "long", QString(128, QLatin1Char('v'))},
        {"leading blanks count against the 128", "padded", QString(118, QLatin1Char('v'))},
        {"no match leaves the message", "unknown", "unknown"},
    };
    QzMessageTranslator translator;
    translator.SetMessages(lines);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translator.TranslateText(c.message), c.expected);
    }

    // With translation off, the same table must give back each message untouched, even those that
    // match a line.
    translator.SetTranslate(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translator.TranslateText(c.message), c.message);
    }
}

TEST(QzMessageTranslator, FormatAndEachArgumentTextAreTranslatedBeforeFormatting)
{
    QzMessageTranslator translator;
    EXPECT_TRUE(translator.Translate());
    // The format is looked up with its placeholder still in it, so the key has to contain %s, and
    // the translation needs its own %s to receive the argument.
    translator.SetMessages({QStringLiteral("Saved %s=Stored %s"), QStringLiteral("a.sql=b.sql"),
                            QStringLiteral("12=twelve")});
    EXPECT_EQ(translator.TranslateFmt(QStringLiteral("Saved %s"), {QStringLiteral("a.sql")}),
              QStringLiteral("Stored b.sql"));
    // Four texts reach the format, whatever the caller passed.
    EXPECT_EQ(translator.TranslateFmt(QStringLiteral("%s/%s/%s/%s"), {1, 12, "a.sql", 'x', 5}),
              QStringLiteral("1/twelve/b.sql/x"));
    // A missing argument counts as an empty text, so the second %s gives nothing instead of
    // raising.
    EXPECT_EQ(translator.TranslateFmt(QStringLiteral("[%s|%s]"), {"a.sql"}),
              QStringLiteral("[b.sql|]"));
    // The fifth value is dropped, so the fifth %s finds no text to take.
    EXPECT_THROW(translator.TranslateFmt(QStringLiteral("%s%s%s%s%s"), {1, 2, 3, 4, 5}),
                 EConvertError);
    // Arguments arrive at the format as text, even the number 1, so %d does not fit.
    EXPECT_THROW(translator.TranslateFmt(QStringLiteral("%d"), {1}), EConvertError);

    translator.SetTranslate(false);
    EXPECT_EQ(translator.TranslateFmt(QStringLiteral("Saved %s"), {QStringLiteral("a.sql")}),
              QStringLiteral("Saved a.sql"));
}

TEST(QzMessageTranslator, NamingANewFileWritesTheLinesAndLaterChangesFollow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("messages.txt"));

    QzMessageTranslator translator;
    EXPECT_TRUE(translator.IsMessagesStored());
    translator.SetMessages({QStringLiteral("a=b"), QStringLiteral("é=è")});
    EXPECT_FALSE(QFile::exists(path));
    translator.SetMessageFile(path);
    EXPECT_EQ(translator.MessageFile(), path);
    EXPECT_FALSE(translator.IsMessagesStored());
    // UTF-8 without a byte order mark, with CR LF after each line, the last one included.
    EXPECT_EQ(readAll(path), QByteArray("a=b\r\n\xC3\xA9=\xC3\xA8\r\n"));

    translator.SetMessages({QStringLiteral("c=d")});
    EXPECT_EQ(readAll(path), QByteArray("c=d\r\n"));
    translator.SetMessages({});
    // No lines give empty content, not a lone line end.
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST(QzMessageTranslator, NamingAnExistingFileReplacesTheLinesWithItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("messages.txt"));
    // Mixed line ends, and none after the last line: CR LF, LF and CR each close a line.
    writeAll(path, "one=1\r\ntwo=2\nthree=3\rfour=4");

    QzMessageTranslator translator;
    translator.SetMessages({QStringLiteral("old=x")});
    translator.SetMessageFile(path);
    const QStringList expected = {"one=1", "two=2", "three=3", "four=4"};
    EXPECT_EQ(translator.Messages(), expected);
    EXPECT_EQ(readAll(path), QByteArray("one=1\r\ntwo=2\nthree=3\rfour=4")) << "only read";
    EXPECT_EQ(translator.TranslateText(QStringLiteral("THREE")), QStringLiteral("3"));

    // Loaded reads the file again, as after a window has set the properties.
    writeAll(path, "five=5\r\n\r\n");
    translator.Loaded();
    // The blank line stays as an empty entry, while the CR LF that closes it does not open a
    // third.
    const QStringList reloaded = {"five=5", ""};
    EXPECT_EQ(translator.Messages(), reloaded);
}

TEST(QzMessageTranslator, ABlankFileNameTouchesNoFile)
{
    QzMessageTranslator translator;
    translator.SetMessages({QStringLiteral("a=b")});
    // A name made of blanks counts as no name, so the lines still count as stored and Loaded
    // leaves them alone.
    translator.SetMessageFile(QStringLiteral("   "));
    EXPECT_TRUE(translator.IsMessagesStored());
    translator.Loaded();
    EXPECT_EQ(translator.Messages(), QStringList {QStringLiteral("a=b")});
}

TEST(QzMessageTranslator, AFileThatCannotBeWrittenRaisesAndKeepsTheLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent folders do not exist, so the file can be neither read nor created.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/messages.txt"));
    QzMessageTranslator translator;
    translator.SetMessages({QStringLiteral("a=b")});
    try {
        translator.SetMessageFile(path);
        ADD_FAILURE() << "nothing raised";
    } catch (const QzMessageTranslatorError &error) {
        EXPECT_EQ(error.Message, QStringLiteral("Cannot create file ") + path);
    }
    // The failed name is not kept, so the translator ends up as it was before the call.
    EXPECT_TRUE(translator.MessageFile().isEmpty());
    EXPECT_EQ(translator.Messages(), QStringList {QStringLiteral("a=b")});
}

} // namespace
