#include "QzCodeEditorUnit.h"

#include "Exception.h"
#include "QzUtilsUnit.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

#include "TestErrors.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CodeEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The name turns up in the caption of the error dialog, which the tab size test compares.
        editor.setObjectName(QStringLiteral("MacroText"));
    }

    // Writes the bytes without text translation, so the line ends on disk are exactly those given.
    // The file is closed when the function returns, before the caller loads it. EXPECT is used
    // because ASSERT cannot be used in a function that returns a value.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    }

    qreal averageWidth() const { return QFontMetricsF(editor.font()).averageCharWidth(); }

    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
    QzCodeEditor editor;
};

TEST_F(CodeEditorTest, IsSetUpForCode)
{
    EXPECT_TRUE(HasGlyphsOfOneWidth(editor.font()));
    EXPECT_EQ(editor.font().pointSize(), 10);
    EXPECT_EQ(editor.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(editor.Filename(), "");
    QTest::keyClick(&editor, Qt::Key_Tab);
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.Control().text(), "\t\r\n") << "tabs and line breaks go into the text";
}

// An assigned size gives a stop distance of a quarter of that many average character widths: 12
// gives 3, 8 gives 2 and 4 gives 1. A new editor already reports 12 but has stops at 8 widths, so
// assigning 12 must take effect although the value is unchanged.
TEST_F(CodeEditorTest, ANewEditorKeepsTheDefaultStopsUntilTabSizeIsAssigned)
{
    EXPECT_EQ(editor.TabSize(), 12);
    EXPECT_DOUBLE_EQ(editor.tabStopDistance(), 8 * averageWidth());
    editor.setTabSize(12);
    EXPECT_DOUBLE_EQ(editor.tabStopDistance(), 3 * averageWidth());
    editor.setTabSize(4);
    EXPECT_DOUBLE_EQ(editor.tabStopDistance(), averageWidth());
    EXPECT_EQ(editor.TabSize(), 4);
}

TEST_F(CodeEditorTest, ABadTabSizeIsReportedAndChangesNothing)
{
    editor.setTabSize(8);
    for (int bad : {0, -3}) {
        // Emptied for each value, so the count of one below covers this round alone.
        dialogs->shown.clear();
        EXPECT_THROW(editor.setTabSize(bad), EAbort) << bad;
        ASSERT_EQ(dialogs->shown.size(), 1u) << bad;
        EXPECT_EQ(dialogs->shown[0].caption, "Qz Component: MacroText");
        EXPECT_EQ(dialogs->shown[0].text, "Bad tab size");
        EXPECT_EQ(editor.TabSize(), 8);
        EXPECT_DOUBLE_EQ(editor.tabStopDistance(), 2 * averageWidth());
    }
}

TEST_F(CodeEditorTest, SettingAFilenameLoadsIt)
{
    const QString name = writeFile("macro.txt", "select\r\n\t*\r\n");
    editor.setFilename(name);
    EXPECT_EQ(editor.Filename(), name);
    EXPECT_EQ(editor.Control().text(), "select\r\n\t*\r\n");
    EXPECT_FALSE(editor.Modified());
}

TEST_F(CodeEditorTest, ABlankFilenameEmptiesNameAndText)
{
    editor.setFilename(writeFile("a.txt", "text"));
    // A name of blanks counts as no name: it unbinds the editor and clears the text instead of
    // trying to open a file.
    editor.setFilename(QStringLiteral("   "));
    EXPECT_EQ(editor.Filename(), "");
    EXPECT_EQ(editor.Control().text(), "");
}

TEST_F(CodeEditorTest, AFileThatCannotBeReadChangesNothing)
{
    const QString first = writeFile("a.txt", "kept");
    editor.setFilename(first);
    // Inserted at the start of the loaded text, this gives "typed kept" and sets the modified
    // state, so a failed load that touched either would show.
    editor.Control().replaceSelection(QStringLiteral("typed "));
    struct Case
    {
        const char *name;
        QString fileName;
        QString message;
    };
    const QString missing = dir.filePath("missing.txt");
    const Case cases[] = {
        {"missing", missing, "Cannot open file " + missing},
        {"a folder", dir.path(), "Cannot open file " + dir.path()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(errorOf<QzCodeEditorError>([&] { editor.setFilename(c.fileName); }), c.message)
            << c.name;
        EXPECT_EQ(editor.Filename(), first) << c.name;
        EXPECT_EQ(editor.Control().text(), "typed kept") << c.name;
        EXPECT_TRUE(editor.Modified()) << c.name;
    }
}

TEST_F(CodeEditorTest, SaveWithoutAFilename)
{
    EXPECT_EQ(errorOf<QzCodeEditorError>([&] { editor.Save(); }), "No filename specified");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The file read here uses LF alone, and saving keeps that, even for the line added by the Return
// key. In an editor that loaded nothing, the same key gives CR LF.
TEST_F(CodeEditorTest, SaveAsMovesTheBindingToTheNewFile)
{
    const QString before = writeFile("before.txt", "one\ntwo\n");
    editor.setFilename(before);
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, QStringLiteral("three"));
    EXPECT_TRUE(editor.Modified());

    const QString after = dir.filePath("after.txt");
    editor.SaveAs(after);
    EXPECT_EQ(readBytes(after), "one\ntwo\nthree") << "written with the line ends read";
    EXPECT_EQ(readBytes(before), "one\ntwo\n");
    EXPECT_EQ(editor.Filename(), after);
    EXPECT_FALSE(editor.Modified());

    QTest::keyClick(&editor, Qt::Key_Return);
    // Save takes no name, so the text landing in after.txt proves that SaveAs moved the binding.
    editor.Save();
    EXPECT_EQ(readBytes(after), "one\ntwo\nthree\n");
    EXPECT_EQ(readBytes(before), "one\ntwo\n");
}

TEST_F(CodeEditorTest, AFailedSaveKeepsNameAndModifiedState)
{
    const QString name = writeFile("a.txt", "old");
    editor.setFilename(name);
    QTest::keyClicks(&editor, QStringLiteral("new "));
    // The folders do not exist, so the file cannot be created and the old binding must survive.
    const QString nowhere = dir.filePath("no/such/folder/b.txt");
    EXPECT_EQ(errorOf<QzCodeEditorError>([&] { editor.SaveAs(nowhere); }),
              "Cannot create file " + nowhere);
    EXPECT_EQ(editor.Filename(), name);
    EXPECT_TRUE(editor.Modified());
    EXPECT_EQ(readBytes(name), "old");
}

} // namespace
