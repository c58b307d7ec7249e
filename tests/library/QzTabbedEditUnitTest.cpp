#include "QzTabbedEditUnit.h"

#include "Application.h"
#include "Exception.h"
#include "QzCodeEditorUnit.h"
#include "QzStatusBarUnit.h"
#include "QzUtilsUnit.h"
#include "UserDialogs.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "TestErrors.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

using Button = UserDialogs::Button;

// Gives each test a shown window with an editor, a status bar and both file dialogs. The widgets
// are children of the window, which deletes them, so the raw pointers here own nothing.
class TabbedEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window.resize(640, 480);
        auto *layout = new QVBoxLayout(&window);
        editor = new QzTabbedEditor(&window);
        layout->addWidget(editor);
        statusBar = new QzStatusBar(&window);
        layout->addWidget(statusBar);
        openDialog = new QzFileDialog(QzFileDialog::Kind::Open, &window);
        saveDialog = new QzFileDialog(QzFileDialog::Kind::Save, &window);
        editor->setOpenDialog(openDialog);
        editor->setSaveDialog(saveDialog);
        // The status bar messages are found through the active form, so this window must be
        // registered before a test reads shownMessage().
        Application::instance()->setActiveFormForTesting(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Runs before the members are destroyed, so the application does not keep a pointer to a
    // window that is gone.
    void TearDown() override { Application::instance()->setActiveFormForTesting(nullptr); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function with a
    // result. The bytes are written unchanged, and the full path comes back ready for OpenFile.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // Gives null for an index out of range or a page that is not a QzEditTab. captions() and most
    // tests use the result unchecked, so they rely on the editor holding script tabs alone.
    QzEditTab *tab(int index) const { return qobject_cast<QzEditTab *>(editor->widget(index)); }

    QStringList captions() const
    {
        QStringList result;
        for (int i = 0; i < editor->count(); ++i)
            result << tab(i)->Caption();
        return result;
    }

    // Typing into the active memo, as the user does.
    void type(const QString &text) const { QTest::keyClicks(editor->ActiveEdit(), text); }
    // Typing characters that no key of the test's keyboard has, as an input method types them.
    void typeCharacters(const QString &text) const
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, editor->ActiveEdit(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }

    QString shownMessage() const { return statusBar->text().trimmed(); }

    // A closed tab is deleted later, through a posted event. No event loop runs between the lines
    // of a test, so this delivers the pending deletions at once.
    void freeClosedTabs() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Keyboard focus and shortcuts work in an active window. Tests that check them call this first
    // and stop if the window does not become active.
    bool activateWindow()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Members are destroyed in reverse order: the window and its editor go first, then the
    // scripted dialogs, and the folder with its files last.
    QTemporaryDir dir;
    // Answers and file names are taken from the front, in the order the dialogs appear. An empty
    // file name stands for a cancelled dialog, and each dialog shown is recorded.
    ScopedScriptedDialogs dialogs;
    QWidget window;
    QzTabbedEditor *editor = nullptr;
    QzStatusBar *statusBar = nullptr;
    QzFileDialog *openDialog = nullptr;
    QzFileDialog *saveDialog = nullptr;
};

// ---- Creating tabs and numbering them ---------------------------------------------------

TEST_F(TabbedEditorTest, StartsEmptyWithTheDocumentedDefaults)
{
    EXPECT_EQ(editor->count(), 0);
    EXPECT_EQ(editor->OpenFiles(), 0);
    EXPECT_EQ(editor->MaxFiles(), -1);
    EXPECT_EQ(editor->Untitled(), "[Untitled%d]");
    EXPECT_TRUE(editor->SaveChangePrompt());
    EXPECT_EQ(editor->TabSize(), 4);
    EXPECT_FALSE(editor->HasActiveEdit());
    EXPECT_EQ(editor->ActiveEdit(), nullptr);
    EXPECT_EQ(editor->ActiveFileName(), "");
}

TEST_F(TabbedEditorTest, UntitledNumbersRunOnThroughOpenedFilesUntilReset)
{
    const QString a = writeFile("a.sql", "select 1;\n");
    const QString b = writeFile("b.sql", "select 2;\n");
    // Each tab takes the next number, opened files included: the first untitled tab gets 1, the
    // two files use up 2 and 3, and the last gets 4. A caption of blanks counts as none given.
    editor->NewEdit(QString());
    editor->OpenFile(a);
    editor->OpenFile(b);
    editor->NewEdit(QStringLiteral("   "));
    EXPECT_EQ(captions(), QStringList({"[Untitled1]", "a.sql", "b.sql", "[Untitled4]"}));

    editor->NewEdit(QStringLiteral("Scratch"));
    EXPECT_EQ(tab(4)->Caption(), "Scratch");
    EXPECT_TRUE(tab(4)->IsUntitled());
    editor->NewEdit(QString());
    EXPECT_EQ(tab(5)->Caption(), "[Untitled5]") << "a given caption takes no number";

    // The reset affects the counter alone. The first tab still bears "[Untitled1]", so two tabs
    // may share a caption.
    editor->ResetUntitledCount();
    editor->NewEdit(QString());
    EXPECT_EQ(tab(6)->Caption(), "[Untitled1]");
    EXPECT_EQ(editor->OpenFiles(), 7);
}

TEST_F(TabbedEditorTest, PagesMadeActiveFromCodeFireNoChangeEvent)
{
    int changes = 0;
    editor->OnChange = [&](QObject *) {
        ++changes;
    };
    // The signal of the tab widget itself must stay silent too, so code connected to it directly
    // sees as little of these switches as OnChange does.
    QSignalSpy currentChanged(editor, &QTabWidget::currentChanged);
    editor->NewEdit(QString());
    editor->NewEdit(QString());
    EXPECT_EQ(editor->currentIndex(), 1);
    EXPECT_EQ(editor->ActiveEdit(), tab(1)->Edit());
    editor->SetActivePage(0);
    EXPECT_EQ(editor->ActiveEdit(), tab(0)->Edit());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(currentChanged.count(), 0);
}

TEST_F(TabbedEditorTest, EditCreateSeesTheSetUpMemoBeforeItsTabIsAPage)
{
    QObject *created = nullptr;
    int pagesAtCreation = -1;
    editor->OnEditCreate = [&](QObject *sender) {
        created = sender;
        pagesAtCreation = editor->count();
    };
    editor->NewEdit(QString());
    EXPECT_EQ(created, editor->ActiveEdit());
    EXPECT_EQ(pagesAtCreation, 0);

    QzTabbedEditorEdit *edit = editor->ActiveEdit();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(edit->tabChangesFocus());
    EXPECT_TRUE(HasGlyphsOfOneWidth(edit->font()));
    EXPECT_EQ(edit->font().pointSize(), 10);
    EXPECT_FALSE(edit->FChanged);
    EXPECT_TRUE(edit->objectName().isEmpty());
    EXPECT_TRUE(tab(0)->objectName().isEmpty());
}

TEST_F(TabbedEditorTest, MaxFilesLimitsTheOpenTabs)
{
    struct Case
    {
        const char *name;
        int maxFiles;
        int tabsAllowed;
    };
    const Case cases[] = {
        {"two", 2, 2},
        {"no limit as the main window sets it", -1, 5},
        {"zero is no limit", 0, 5},
    };
    for (const Case &c : cases) {
        QzTabbedEditor limited;
        limited.setMaxFiles(c.maxFiles);
        for (int i = 0; i < c.tabsAllowed; ++i)
            limited.NewEdit(QString());
        // Without a limit there is no refusal to provoke. These cases pass if the five tabs above
        // open without an exception.
        if (c.maxFiles <= 0)
            continue;
        EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { limited.NewEdit(QString()); }),
                  "Maximum number of open files exceeded")
            << c.name;
        EXPECT_EQ(limited.count(), c.tabsAllowed) << c.name;
    }
}

TEST_F(TabbedEditorTest, AClosedTabMakesRoomUnderMaxFiles)
{
    editor->setMaxFiles(2);
    editor->NewEdit(QString());
    editor->NewEdit(QString());
    EXPECT_THROW(editor->NewEdit(QString()), QzTabbedEditorError);
    EXPECT_EQ(editor->OpenFiles(), 2);
    EXPECT_EQ(captions(), QStringList({"[Untitled1]", "[Untitled2]"}))
        << "a refused tab takes no number";
    // Closing frees a place but gives no number back: 1 and 2 are used up, so the next tab is 3.
    // The refused attempt in between did not count, or this would be 4.
    editor->CloseActive();
    editor->NewEdit(QString());
    EXPECT_EQ(editor->OpenFiles(), 2);
    EXPECT_EQ(tab(1)->Caption(), "[Untitled3]");
}

TEST_F(TabbedEditorTest, AnAmpersandInACaptionIsShownAsItself)
{
    // Qt takes a single ampersand in a tab's text as the mark of a shortcut letter. The tab text
    // therefore doubles it, while Caption() keeps the plain name.
    const QString name = writeFile("fish&chips.sql", "x");
    editor->OpenFile(name);
    EXPECT_EQ(tab(0)->Caption(), "fish&chips.sql");
    EXPECT_EQ(editor->tabText(0), "fish&&chips.sql");
}

// ---- Opening files ----------------------------------------------------------------------

TEST_F(TabbedEditorTest, OpeningAFileLoadsAndNamesItsTab)
{
    const QString name = writeFile("orders.sql", "select *\r\nfrom orders;\r\n");
    QStringList opened;
    editor->OnFileOpen = [&](QObject *sender, const QString &fname) {
        EXPECT_EQ(sender, editor);
        opened << fname;
    };
    editor->OpenFile(name);

    QzEditTab *orders = editor->ActiveTab();
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->FileName(), "orders.sql");
    // Dir() ends with a slash, so Dir() + FileName() gives the full path without a separator.
    EXPECT_EQ(orders->Dir(), QDir(dir.path()).absolutePath() + "/");
    EXPECT_EQ(orders->Caption(), "orders.sql");
    EXPECT_EQ(editor->ActiveFileName(), orders->Dir() + "orders.sql");
    EXPECT_EQ(orders->Edit()->Control().text(), "select *\r\nfrom orders;\r\n");
    EXPECT_FALSE(orders->Edit()->FChanged) << "the load changed the text, yet nothing is modified";
    EXPECT_EQ(opened, QStringList({editor->ActiveFileName()}));
    EXPECT_EQ(shownMessage(), "Loaded " + name);
}

TEST_F(TabbedEditorTest, TheLoadedMessageNamesTheFileAsTheCallerGaveIt)
{
    writeFile("a.sql", "x");
    // The current folder belongs to the whole process. It is set back before the checks so that
    // later tests, and the removal of the temporary folder, do not depend on it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    editor->OpenFile(QStringLiteral("a.sql"));
    QDir::setCurrent(QDir::rootPath());
    EXPECT_EQ(shownMessage(), "Loaded a.sql");
    EXPECT_EQ(editor->ActiveFileName(), path("a.sql"))
        << "a relative name is kept absolute, so a later change of folder cannot move it";
}

TEST_F(TabbedEditorTest, TheSameFileUnderAnotherNameActivatesItsTab)
{
    const QString name = writeFile("a.sql", "select 1;");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    editor->OpenFile(name);
    editor->NewEdit(QString());
    ASSERT_TRUE(activateWindow());

    struct Case
    {
        const char *name;
        QString fileName;
    };
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The four spellings lead to one file on disk, so the editor has to compare normalised
    // absolute names and not the strings as given.
    const Case cases[] = {
        {"as first given", name},
        {"relative", QStringLiteral("a.sql")},
        {"with a step up", dir.path() + "/sub/../a.sql"},
        {"with a dot and doubled slashes", dir.path() + "//./a.sql"},
    };
    int events = 0;
    editor->OnFileOpen = [&](QObject *, const QString &) {
        ++events;
    };
    for (const Case &c : cases) {
        // Each case starts from the untitled tab with the status bar cleared. Otherwise the first
        // case would leave tab 0 active and the later ones would pass without doing anything.
        editor->setCurrentIndex(1);
        statusBar->ShowDefault();
        editor->OpenFile(c.fileName);
        EXPECT_EQ(editor->count(), 2) << c.name;
        EXPECT_EQ(editor->currentIndex(), 0) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), tab(0)->Edit()) << c.name;
        EXPECT_EQ(shownMessage(), "") << c.name;
    }
    QDir::setCurrent(QDir::rootPath());
    // Going to a tab that is already open is not an opening: OnFileOpen stays silent and no
    // "Loaded" message appears.
    EXPECT_EQ(events, 0);
}

TEST_F(TabbedEditorTest, NamesThatDifferInLetterCaseAreTwoFiles)
{
    // This needs a file system that tells letter case apart. On another the second write would
    // replace the first file, and the two names would mean the same one.
    const QString lower = writeFile("a.sql", "lower");
    const QString upper = writeFile("A.sql", "upper");
    editor->OpenFile(lower);
    editor->OpenFile(upper);
    ASSERT_EQ(editor->count(), 2);
    EXPECT_EQ(tab(1)->Edit()->Control().text(), "upper");
    EXPECT_EQ(editor->FindTabByFile(lower), tab(0));
    EXPECT_EQ(editor->FindTabByFile(upper), tab(1));
    EXPECT_EQ(editor->FindTabByFile(path("a.SQL")), nullptr);
}

TEST_F(TabbedEditorTest, ABlankNameFindsTheFirstUntitledTab)
{
    // The titled tab at index 0 must be passed over, and of the two untitled ones the first, at
    // index 1, is returned.
    editor->OpenFile(writeFile("a.sql", "x"));
    editor->NewEdit(QString());
    editor->NewEdit(QString());
    EXPECT_EQ(editor->FindTabByFile(QString()), tab(1));
    EXPECT_EQ(editor->FindTabByFile(QStringLiteral("  ")), tab(1));
}

TEST_F(TabbedEditorTest, AFileThatCannotBeOpenedLeavesNoTabBehind)
{
    struct Case
    {
        const char *name;
        QString fileName;
        QString message;
    };
    // A folder exists but cannot be read as a file, so checking that the name exists would not be
    // enough.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const Case cases[] = {
        {"missing", path("missing.sql"), "Cannot open file " + path("missing.sql")},
        {"a folder", path("folder"), "Cannot open file " + path("folder")},
    };
    for (const Case &c : cases) {
        QzTabbedEditor fresh;
        EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { fresh.OpenFile(c.fileName); }), c.message)
            << c.name;
        EXPECT_EQ(fresh.count(), 0) << c.name;
        EXPECT_FALSE(fresh.HasActiveEdit()) << c.name;
        // The tab made for the failed open had already taken number 1, hence 2 here. This differs
        // from a refusal under MaxFiles, which comes before a number is taken.
        fresh.NewEdit(QString());
        EXPECT_EQ(fresh.ActiveTab()->Caption(), "[Untitled2]") << "the failed open used a number";
    }
}

TEST_F(TabbedEditorTest, OnlyARegularFileOfAScriptsSizeIsOpenedAndNothingWaitsOnOne)
{
    const NamedPipe pipe(path("pipe.sql"));
    // Sparse: refused by its size before a byte of it is read.
    const QString huge = writeFile("huge.sql", "select 1;\n");
    ASSERT_TRUE(QFile::resize(huge, MaxTextFileBytes + 1));
    struct Case
    {
        const char *name;
        QString fileName;
        QString message;
    };
    const Case cases[] = {
        {"a named pipe", pipe.path(),
         "Cannot open file " + pipe.path() + ": it is not a regular file"},
        {"a device that never ends", "/dev/zero",
         "Cannot open file /dev/zero: it is not a regular file"},
        {"larger than 1 GiB", huge,
         "Cannot open file " + huge + ": it is larger than 1 GiB, more than a script may hold"},
    };
    for (const Case &c : cases) {
        QElapsedTimer timer;
        timer.start();
        QzTabbedEditor fresh;
        EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { fresh.OpenFile(c.fileName); }), c.message)
            << c.name;
        EXPECT_LT(timer.elapsed(), NamedPipe::UnblockAfter.count() / 2) << c.name;
        EXPECT_EQ(fresh.count(), 0) << c.name;
    }

    // The same through the Open dialog.
    dialogs->fileNames = {pipe.path()};
    EXPECT_THROW(editor->OpenWithDialog(), QzTabbedEditorError);
    EXPECT_EQ(editor->count(), 0);
}

TEST_F(TabbedEditorTest, AFailedOpenGivesThePreviousTabBackSilently)
{
    editor->NewEdit(QString());
    editor->NewEdit(QString());
    // The first tab is made active so that going back to it differs from merely landing on the
    // last tab. The handler is attached afterwards, so this switch is not counted.
    editor->setCurrentIndex(0);
    int changes = 0;
    editor->OnChange = [&](QObject *) {
        ++changes;
    };
    EXPECT_THROW(editor->OpenFile(path("missing.sql")), QzTabbedEditorError);
    EXPECT_EQ(editor->OpenFiles(), 2);
    EXPECT_EQ(editor->currentIndex(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(TabbedEditorTest, OpenWithDialog)
{
    const QString name = writeFile("a.sql", "x");
    dialogs->fileNames = {QString(), name};
    editor->OpenWithDialog();
    EXPECT_EQ(editor->count(), 0) << "a cancelled dialog does nothing";
    editor->OpenWithDialog();
    EXPECT_EQ(editor->ActiveFileName(), name);

    editor->setOpenDialog(nullptr);
    EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { editor->OpenWithDialog(); }),
              "Open File dialog not set");
}

TEST_F(TabbedEditorTest, ADestroyedDialogCountsAsNotSet)
{
    // The editor refers to the dialog without owning it and must notice its end. Deleting a child
    // also takes it out of its parent's list, so the window will not delete it again.
    delete openDialog;
    EXPECT_EQ(editor->OpenDialog(), nullptr);
    EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { editor->OpenWithDialog(); }),
              "Open File dialog not set");
}

// ---- Files on disk: encoding and line ends -----------------------------------------------

// Every byte but CR, whose lone occurrence a changed text writes back as the file's LF, in a
// file that is no UTF-8: each reads as its Windows-1252 character and writes back as itself.
TEST_F(TabbedEditorTest, AnEightBitFileIsReadAndWrittenAsWindows1252)
{
    QByteArray bytes;
    for (int code = 0; code < 256; ++code) {
        if (code != '\r')
            bytes += char(code);
    }
    const QString name = writeFile("windows.sql", bytes);
    editor->OpenFile(name);
    EXPECT_EQ(shownMessage(), "Loaded " + name + " as Windows-1252 text");
    const QString text = editor->ActiveEdit()->Control().text();
    // Turns a byte code into its position in the text, for codes from 10 up. Codes above 13 move
    // down by one because CR was left out, and everything after LF moves up by one because LF
    // became CR LF in the memo. For 0x80 that gives 128 - 1 + 1 = 128.
    const auto at = [&](int code) {
        return text.at(code - (code > '\r' ? 1 : 0) + 1);
    };
    EXPECT_EQ(at(0x41), u'A');
    EXPECT_EQ(at(0x80), QChar(0x20AC)) << "euro sign";
    EXPECT_EQ(at(0x81), QChar(0x0081)) << "an unassigned code reads as its control character";
    EXPECT_EQ(at(0x8C), QChar(0x0152)) << "OE ligature";
    EXPECT_EQ(at(0x93), QChar(0x201C)) << "left double quotation mark";
    EXPECT_EQ(at(0x9F), QChar(0x0178)) << "Y with diaeresis";
    EXPECT_EQ(at(0xA0), QChar(0x00A0));
    EXPECT_EQ(at(0xE9), QChar(0x00E9));
    EXPECT_EQ(at(0xFF), QChar(0x00FF));

    // The text was not changed, so the file must come back byte for byte, control characters and
    // unassigned codes included.
    editor->Save();
    EXPECT_EQ(readBytes(name), bytes);
    EXPECT_EQ(shownMessage(), "Saved " + name + " as Windows-1252 text");

    editor->ActiveEdit()->moveCursor(QTextCursor::End);
    // Both characters exist in Windows-1252, as the single bytes 80 and E9, so there is no reason
    // to leave that encoding.
    typeCharacters(QString::fromUtf8("€é"));
    editor->Save();
    EXPECT_EQ(readBytes(name), bytes + "\x80\xe9") << "the tab keeps the file's encoding";
    EXPECT_EQ(shownMessage(), "Saved " + name + " as Windows-1252 text");

    const QString copy = path("copy.sql");
    editor->SaveAsFile(copy);
    EXPECT_EQ(readBytes(copy), bytes + "\x80\xe9") << "and keeps it under another name";
}

// Nothing typed is lost to an encoding that cannot hold it: the file becomes UTF-8, and the
// user is told.
TEST_F(TabbedEditorTest, TextThatWindows1252CannotHoldIsSavedAsUtf8)
{
    const QString name = writeFile("windows.sql", "select 'caf\xe9';\r\n");
    editor->OpenFile(name);
    editor->ActiveEdit()->moveCursor(QTextCursor::End);
    // The Polish letters and the snowman have no code in Windows-1252. The whole file changes
    // encoding, not just the new part: the é that was the one byte E9 is written as two.
    typeCharacters(QString::fromUtf8("-- Łódź ☃"));
    editor->Save();
    EXPECT_EQ(readBytes(name), QString::fromUtf8("select 'café';\r\n-- Łódź ☃").toUtf8());
    EXPECT_EQ(shownMessage(),
              "Saved " + name + " as UTF-8 text: Windows-1252 cannot hold all of its characters");

    // A second save shows that the switch lasts: the message no longer speaks of an encoding, and
    // text is added to the UTF-8 file without a further conversion.
    editor->ActiveEdit()->moveCursor(QTextCursor::End);
    type(QStringLiteral("!"));
    editor->Save();
    EXPECT_EQ(shownMessage(), "Saved " + name) << "the tab is UTF-8 from then on";
    EXPECT_EQ(readBytes(name), QString::fromUtf8("select 'café';\r\n-- Łódź ☃!").toUtf8());

    QzTabbedEditor fresh;
    fresh.OpenFile(name);
    EXPECT_EQ(fresh.ActiveEdit()->Control().text(),
              QString::fromUtf8("select 'café';\r\n-- Łódź ☃!"));
}

TEST_F(TabbedEditorTest, AFileKeepsItsLineEndsAndEncoding)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray afterTypingABreakAtTheEnd;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb", "a\r\nb\r\n"},
        {"LF", "a\nb", "a\nb\n"},
        {"CR", "a\rb", "a\rb\r"},
        {"no break gets LF", "ab", "ab\n"},
        {"byte-order mark", "\xEF\xBB\xBF\xC3\xA9\r\n", "\xEF\xBB\xBF\xC3\xA9\r\n\r\n"},
        {"UTF-8 beyond Latin-1", "\xE2\x82\xAC \xF0\x9F\x90\x98\n",
         "\xE2\x82\xAC \xF0\x9F\x90\x98\n\n"},
        {"empty", "", "\n"},
        {"mixed line ends", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
        {"Windows-1252", "caf\xe9\r\n", "caf\xe9\r\n\r\n"},
        {"Windows-1252 with mixed line ends", "\x93q\x94\n\xe9\r\n", "\x93q\x94\n\xe9\n\n"},
        {"Windows-1252 at both ends of its high range, unassigned bytes too",
         "\x80 \x9f\r\n\x81\x9d", "\x80 \x9f\r\n\x81\x9d\r\n"},
        {"byte-order mark before text that is not UTF-8", "\xEF\xBB\xBF\xe9\r\n",
         "\xEF\xBB\xBF\xe9\r\n\r\n"},
        {"a zero byte", QByteArray("a\0b\n", 4), QByteArray("a\0b\n\n", 5)},
    };
    for (const Case &c : cases) {
        const QString name = writeFile("kept.sql", c.bytes);
        QzTabbedEditor fresh;
        fresh.OpenFile(name);
        fresh.Save();
        EXPECT_EQ(readBytes(name), c.bytes) << c.name << ": an unchanged save gives the same bytes";

        QzTabbedEditorEdit *edit = fresh.ActiveEdit();
        EXPECT_FALSE(edit->Control().text().contains(QChar(0xFEFF))) << c.name;
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        fresh.Save();
        EXPECT_EQ(readBytes(name), c.afterTypingABreakAtTheEnd) << c.name;
    }
}

TEST_F(TabbedEditorTest, AnUnchangedSaveKeepsBreaksThatTheFirstOneDoesNotTell)
{
    // Each file's first break sets how a changed text is written; only the bytes read can
    // tell how the others were.
    const QByteArray cases[] = {
        "a\r\nb\rc\r\n",
        "a\r\nb\nc",
        "a\r\r\nb",
        "a\rb\nc\r",
        "a\nb\r",
        "a\r\nb\r",
        "a\nb \xE2\x80\xA9 c\n",
        "\xEF\xBB\xBF"
        "a\r\nb\n",
        "caf\xe9\r\nb\n",
    };
    for (const QByteArray &bytes : cases) {
        const QString name = writeFile("kept.sql", bytes);
        QzTabbedEditor fresh;
        fresh.OpenFile(name);
        fresh.Save();
        EXPECT_EQ(readBytes(name), bytes);
        fresh.Save();
        EXPECT_EQ(readBytes(name), bytes) << "and at the next save";
    }
}

TEST_F(TabbedEditorTest, TheMemoHoldsCrLfWhateverTheFile)
{
    editor->OpenFile(writeFile("lf.sql", "a\nb\n"));
    EXPECT_EQ(editor->ActiveEdit()->Control().text(), "a\r\nb\r\n");
}

TEST_F(TabbedEditorTest, ANewScriptIsWrittenWithLf)
{
    editor->NewEdit(QString());
    type(QStringLiteral("select 1;"));
    QTest::keyClick(editor->ActiveEdit(), Qt::Key_Return);
    QTest::keyClick(editor->ActiveEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(editor->ActiveEdit(), Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    type(QStringLiteral("caf"));
    // The key event carries the character as its text, as a keyboard with that key would send it.
    // Saved as UTF-8, it becomes the bytes C3 A9.
    QTest::sendKeyEvent(QTest::Click, editor->ActiveEdit(), Qt::Key_Eacute,
                        QStringLiteral("\u00e9"), Qt::NoModifier);
    editor->SaveAsFile(path("new.sql"));
    EXPECT_EQ(readBytes(path("new.sql")), "select 1;\n\ncaf\xC3\xA9")
        << "Shift+Enter is a line break like Enter, and with Ctrl it adds nothing: no line "
           "separator reaches the file";
}

// ---- Saving -----------------------------------------------------------------------------

TEST_F(TabbedEditorTest, SavingWritesTheFileAndClearsChanged)
{
    const QString name = writeFile("a.sql", "old");
    editor->OpenFile(name);
    // With everything selected, the typed text replaces "old", so the file is expected to hold
    // "new" and nothing else.
    editor->ActiveEdit()->selectAll();
    type(QStringLiteral("new"));
    EXPECT_TRUE(editor->ActiveEdit()->FChanged);
    QStringList saved;
    editor->OnFileSave = [&](QObject *sender, const QString &fname) {
        EXPECT_EQ(sender, editor);
        saved << fname;
    };
    editor->Save();
    EXPECT_EQ(readBytes(name), "new");
    EXPECT_FALSE(editor->ActiveEdit()->FChanged);
    EXPECT_EQ(saved, QStringList({name}));
    EXPECT_EQ(shownMessage(), "Saved " + name);
}

TEST_F(TabbedEditorTest, SaveOfAnUntitledTab)
{
    struct Case
    {
        const char *name;
        bool prompt;
        bool dialogSet;
        bool saved;
    };
    // An untitled tab needs both the prompt setting and a dialog to be saved. If either is
    // missing, Save returns without an error and the tab stays untitled and changed.
    const Case cases[] = {
        {"prompt on, dialog set: through the dialog", true, true, true},
        {"prompt off: not at all", false, true, false},
        {"no dialog: not at all", true, false, false},
    };
    for (const Case &c : cases) {
        ScopedScriptedDialogs scripted;
        QzTabbedEditor fresh;
        QzFileDialog dialog(QzFileDialog::Kind::Save);
        fresh.setSaveChangePrompt(c.prompt);
        if (c.dialogSet)
            fresh.setSaveDialog(&dialog);
        fresh.NewEdit(QString());
        fresh.ActiveEdit()->Control().setText(QStringLiteral("x"));
        // The index of the case goes into the file name, so a file written by one case cannot
        // satisfy the check of another.
        const QString target = path(QString("untitled%1.sql").arg(&c - cases));
        if (c.saved)
            scripted->fileNames = {target};
        fresh.Save();
        EXPECT_EQ(QFile::exists(target), c.saved) << c.name;
        EXPECT_EQ(fresh.ActiveTab()->IsUntitled(), !c.saved) << c.name;
        EXPECT_EQ(fresh.ActiveEdit()->FChanged, !c.saved) << c.name;
        EXPECT_EQ(scripted->shown.size(), c.saved ? 1u : 0u) << c.name;
    }
}

TEST_F(TabbedEditorTest, SaveAsNamesTheTabAfterTheChosenFile)
{
    editor->NewEdit(QString());
    type(QStringLiteral("select 2;"));
    dialogs->fileNames = {path("chosen.sql")};
    editor->SaveAs();
    EXPECT_EQ(readBytes(path("chosen.sql")), "select 2;");
    EXPECT_EQ(editor->ActiveTab()->Caption(), "chosen.sql");
    // The tab shows the bare file name, and the tool tip gives the full path.
    EXPECT_EQ(editor->tabToolTip(0), path("chosen.sql"));
    EXPECT_EQ(editor->ActiveFileName(), path("chosen.sql"));
}

TEST_F(TabbedEditorTest, SaveAsGivesANameWithoutSuffixTheDialogsDefaultExtension)
{
    // A typed name with a suffix of its own keeps it; one without gets ".SQL".
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {
        {"plain", "plain.SQL"},
        {"kept.txt", "kept.txt"},
        {"kept.sql", "kept.sql"},
    };
    // The extension is given without its dot. "plain" becomes "plain.SQL", while "kept.txt"
    // already has a suffix and stays as it is.
    saveDialog->DefaultExt = QStringLiteral("SQL");
    for (const auto &c : cases) {
        editor->NewEdit(QString());
        type(QStringLiteral("select 3;"));
        dialogs->fileNames = {path(QString::fromUtf8(c.typed))};
        editor->SaveAs();
        EXPECT_EQ(readBytes(path(QString::fromUtf8(c.written))), "select 3;") << c.typed;
        EXPECT_EQ(editor->ActiveFileName(), path(QString::fromUtf8(c.written))) << c.typed;
        EXPECT_EQ(dialogs->shown.back().defaultSuffix, "SQL") << c.typed;
    }
    // The extension must be added before the file is written, or a file under the bare name would
    // be left as well.
    EXPECT_FALSE(QFile::exists(path("plain")));
}

TEST_F(TabbedEditorTest, SaveAsRefusals)
{
    // Three different endings: no tab is an error, a cancelled dialog is a silent EAbort, and a
    // missing dialog is an error again. After the cancel the tab keeps its untitled state and its
    // changes.
    EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { editor->SaveAs(); }), "Edit not active");
    editor->NewEdit(QString());
    type(QStringLiteral("x"));
    dialogs->fileNames = {QString()};
    EXPECT_THROW(editor->SaveAs(), EAbort) << "a cancelled dialog ends the command";
    EXPECT_TRUE(editor->ActiveTab()->IsUntitled());
    EXPECT_TRUE(editor->ActiveEdit()->FChanged);
    editor->setSaveDialog(nullptr);
    EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { editor->SaveAs(); }), "Save As dialog not set");
}

TEST_F(TabbedEditorTest, SaveAsFileWithABlankNameDoesNothing)
{
    editor->NewEdit(QString());
    type(QStringLiteral("x"));
    editor->SaveAsFile(QStringLiteral("  "));
    EXPECT_TRUE(editor->ActiveTab()->IsUntitled());
    EXPECT_TRUE(editor->ActiveEdit()->FChanged);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(TabbedEditorTest, AFailedSaveChangesNothing)
{
    const QString name = writeFile("keep.sql", "original");
    editor->OpenFile(name);
    // 64 * 1024 characters are far more than the limit of 1024 set below, so the write breaks off
    // part of the way through.
    editor->ActiveEdit()->Control().setText(QString(64 * 1024, u'x'));
    // Listed before the failure, so that a temporary file left in the folder afterwards would show
    // up as a difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    {
        const FileSizeLimit limit(1024);
        EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { editor->Save(); }),
                  "Cannot create file " + name);
    }
    EXPECT_EQ(readBytes(name), "original") << "the old file stays whole";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no temporary file is left";
    EXPECT_TRUE(editor->ActiveEdit()->FChanged);

    // A text small enough to sit in the file's buffer fails only as the buffer goes out.
    editor->ActiveEdit()->Control().setText(QString(100, u'y'));
    {
        const FileSizeLimit limit(50);
        EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { editor->Save(); }),
                  "Cannot create file " + name);
    }
    EXPECT_EQ(readBytes(name), "original") << "the old file stays whole";

    // The tab may take its new name only after the write has succeeded. Following this failure it
    // must still be "keep.sql", with its changes marked.
    const QString nowhere = path("no/such/folder/x.sql");
    EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { editor->SaveAsFile(nowhere); }),
              "Cannot create file " + nowhere);
    EXPECT_EQ(editor->ActiveTab()->Caption(), "keep.sql");
    EXPECT_EQ(editor->ActiveFileName(), name);
    EXPECT_TRUE(editor->ActiveEdit()->FChanged);
    EXPECT_EQ(shownMessage(), "Loaded " + name) << "no Saved message for a failed save";
}

TEST_F(TabbedEditorTest, SaveAllVisitsEveryTabBeyondTheFirst129)
{
    // An editor of its own, off the screen and with no status bar to repaint after every
    // message: they would only slow the test down.
    Application::instance()->setActiveFormForTesting(nullptr);
    QzTabbedEditor many;
    // With the prompt off, SaveAll passes over the untitled tab at the end without opening a
    // dialog.
    many.setSaveChangePrompt(false);
    const int tabs = 130;
    for (int i = 0; i < tabs; ++i) {
        many.OpenFile(writeFile(QString("s%1.sql").arg(i), "old"));
        many.ActiveEdit()->Control().setText(QString("new %1").arg(i));
    }
    many.NewEdit(QString());
    many.ActiveEdit()->Control().setText(QStringLiteral("untitled, left alone"));
    // Starting from the first tab makes the final position meaningful: the titled tabs have the
    // indexes 0 to 129, so index 130 is the untitled tab, the last one visited.
    many.setCurrentIndex(0);
    many.SaveAll();
    for (int i = 0; i < tabs; ++i)
        ASSERT_EQ(readBytes(path(QString("s%1.sql").arg(i))), QString("new %1").arg(i).toUtf8());
    EXPECT_EQ(many.currentIndex(), tabs) << "the last tab visited stays active";
    EXPECT_TRUE(many.ActiveEdit()->FChanged);
}

TEST_F(TabbedEditorTest, SaveAllStopsWhereASaveDialogIsCancelled)
{
    const QString a = writeFile("a.sql", "old");
    editor->NewEdit(QString());
    editor->ActiveEdit()->Control().setText(QStringLiteral("untitled"));
    editor->OpenFile(a);
    editor->ActiveEdit()->Control().setText(QStringLiteral("new"));
    // The untitled tab comes first and its dialog is cancelled. EAbort leaves the loop there, so
    // "a.sql" is not reached and keeps its old content, and the untitled tab stays active.
    dialogs->fileNames = {QString()};
    EXPECT_THROW(editor->SaveAll(), EAbort);
    EXPECT_EQ(readBytes(a), "old");
    EXPECT_EQ(editor->currentIndex(), 0);
}

// ---- Closing ----------------------------------------------------------------------------

TEST_F(TabbedEditorTest, CloseActiveAsksAboutAModifiedTab)
{
    // The three ways a close can end: the tab is gone, EAbort leaves it open with its changes, or
    // an error is raised and the tab stays.
    enum class Ends { Closed, Abort, Error };
    struct Case
    {
        const char *name;
        bool titled;
        bool modified;
        bool prompt;
        bool saveDialog;
        std::vector<Button> answers;
        QStringList fileNames;
        Ends ends;
        QByteArray fileAfter;
    };
    // For an untitled tab, a non-empty file name means that the dialog picks chosen.sql, and an
    // empty one means that it is cancelled. "<missing>" is the content expected for a file that
    // does not exist.
    const Case cases[] = {
        {"unchanged: no question", true, false, true, true, {}, {}, Ends::Closed, "old"},
        {"prompt off: changes are dropped", true, true, false, true, {}, {}, Ends::Closed, "old"},
        {"Yes saves", true, true, true, true, {Button::Yes}, {}, Ends::Closed, "new"},
        {"No drops the changes", true, true, true, true, {Button::No}, {}, Ends::Closed, "old"},
        {"Cancel keeps the tab", true, true, true, true, {Button::Cancel}, {}, Ends::Abort, "old"},
        {"Yes untitled saves through the dialog",
         false,
         true,
         true,
         true,
         {Button::Yes},
         {"chosen"},
         Ends::Closed,
         "new"},
        {"Yes untitled, dialog cancelled",
         false,
         true,
         true,
         true,
         {Button::Yes},
         {""},
         Ends::Abort,
         "<missing>"},
        {"Yes untitled without a dialog",
         false,
         true,
         true,
         false,
         {Button::Yes},
         {},
         Ends::Error,
         "<missing>"},
    };
    for (const Case &c : cases) {
        ScopedScriptedDialogs scripted;
        QzTabbedEditor fresh;
        QzFileDialog dialog(QzFileDialog::Kind::Save);
        fresh.setSaveChangePrompt(c.prompt);
        if (c.saveDialog)
            fresh.setSaveDialog(&dialog);
        const QString target = writeFile("target.sql", "old");
        const QString chosen = path("chosen.sql");
        // An earlier case may have saved to chosen.sql. Without the removal, the cases that expect
        // "<missing>" would find that file.
        QFile::remove(chosen);
        if (c.titled)
            fresh.OpenFile(target);
        else
            fresh.NewEdit(QString());
        if (c.modified)
            fresh.ActiveEdit()->Control().setText(QStringLiteral("new"));
        scripted->answers.assign(c.answers.begin(), c.answers.end());
        for (const QString &fileName : c.fileNames)
            scripted->fileNames.push_back(fileName.isEmpty() ? QString() : chosen);

        switch (c.ends) {
        case Ends::Closed:
            EXPECT_TRUE(fresh.CloseActive()) << c.name;
            EXPECT_EQ(fresh.count(), 0) << c.name;
            break;
        case Ends::Abort:
            EXPECT_THROW(fresh.CloseActive(), EAbort) << c.name;
            EXPECT_EQ(fresh.count(), 1) << c.name;
            EXPECT_TRUE(fresh.ActiveEdit()->FChanged) << c.name;
            break;
        case Ends::Error:
            EXPECT_EQ(errorOf<QzTabbedEditorError>([&] { fresh.CloseActive(); }),
                      "No Save As dialog")
                << c.name;
            EXPECT_EQ(fresh.count(), 1) << c.name;
            break;
        }
        EXPECT_EQ(readBytes(c.titled ? target : chosen), c.fileAfter) << c.name;
        // An answer left in the queue would mean that a question the case expects was not asked.
        // The branch below covers the opposite, a question where none belongs.
        EXPECT_TRUE(scripted->answers.empty()) << c.name;
        if (!c.answers.empty()) {
            const ScriptedUserDialogs::Shown &asked = scripted->shown.front();
            EXPECT_EQ(asked.caption, "Confirm") << c.name;
            EXPECT_EQ(asked.text,
                      c.titled ? "Save changes to target.sql?" : "Save changes to [Untitled1]?")
                << c.name;
            EXPECT_EQ(asked.icon, UserDialogs::Icon::Question) << c.name;
            EXPECT_EQ(asked.buttons, UserDialogs::Buttons::YesNoCancel) << c.name;
        } else {
            EXPECT_TRUE(scripted->shown.empty()) << c.name;
        }
    }
}

TEST_F(TabbedEditorTest, AFailedSaveOnCloseKeepsTheTab)
{
    editor->NewEdit(QString());
    type(QStringLiteral("x"));
    dialogs->answers = {Button::Yes};
    // The answer is Yes, but the folder does not exist. The error from the save must end the close
    // before the tab is removed, because the text exists nowhere else.
    dialogs->fileNames = {path("no/such/folder/x.sql")};
    EXPECT_THROW(editor->CloseActive(), QzTabbedEditorError);
    EXPECT_EQ(editor->count(), 1);
    EXPECT_TRUE(editor->ActiveEdit()->FChanged);
}

TEST_F(TabbedEditorTest, CloseActiveWithoutATabReturnsTrue)
{
    EXPECT_TRUE(editor->CloseActive());
    // A page that holds no script is not counted by OpenFiles() and not closed by CloseActive(),
    // which still returns true. True therefore does not prove that a tab was closed.
    editor->addTab(new QWidget, QStringLiteral("not a script"));
    EXPECT_FALSE(editor->HasActiveEdit());
    EXPECT_TRUE(editor->CloseActive());
    EXPECT_EQ(editor->count(), 1);
    EXPECT_EQ(editor->OpenFiles(), 0);
}

TEST_F(TabbedEditorTest, AfterACloseTheFirstTabIsActiveAndTheChangeFires)
{
    for (int i = 0; i < 5; ++i)
        editor->NewEdit(QString());
    ASSERT_TRUE(activateWindow());
    // A tab in the middle is closed so that the jump to the first tab can be told from a move to a
    // neighbour. The handler is attached after this call, and a count of 1 means that steps in
    // between are not reported.
    editor->setCurrentIndex(2);
    int changes = 0;
    editor->OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, editor);
        EXPECT_EQ(editor->currentIndex(), 0) << "the change fires once the first tab is active";
        ++changes;
    };
    // The pointer turns null when the memo is destroyed. Deletion is deferred, so freeClosedTabs()
    // has to run before the check.
    const QPointer<QzTabbedEditorEdit> closed = editor->ActiveEdit();
    editor->CloseActive();
    EXPECT_EQ(captions(),
              QStringList({"[Untitled1]", "[Untitled2]", "[Untitled4]", "[Untitled5]"}));
    EXPECT_EQ(editor->currentIndex(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(QApplication::focusWidget(), tab(0)->Edit());
    freeClosedTabs();
    EXPECT_TRUE(closed.isNull()) << "the memo goes with its tab";
}

TEST_F(TabbedEditorTest, ClosingTheLastTabLeavesNoActiveTab)
{
    editor->NewEdit(QString());
    int changes = 0;
    editor->OnChange = [&](QObject *) {
        ++changes;
    };
    editor->CloseActive();
    EXPECT_FALSE(editor->HasActiveEdit());
    EXPECT_EQ(editor->OpenFiles(), 0);
    // OnChange reports a newly active tab. With none left there is nothing to report, unlike a
    // close that leaves other tabs.
    EXPECT_EQ(changes, 0);
}

TEST_F(TabbedEditorTest, CloseAllClosesEveryTabBeyondTheFirst129)
{
    QzTabbedEditor many;
    // All 130 tabs are modified and untitled. With the prompt off they are dropped without a
    // question, so no answers are queued.
    many.setSaveChangePrompt(false);
    for (int i = 0; i < 130; ++i) {
        many.NewEdit(QString());
        many.ActiveEdit()->Control().setText(QStringLiteral("dropped"));
    }
    many.CloseAll();
    EXPECT_EQ(many.count(), 0);
    EXPECT_EQ(many.OpenFiles(), 0);
}

TEST_F(TabbedEditorTest, CloseAllStopsAtACancel)
{
    const QString a = writeFile("a.sql", "a");
    const QString b = writeFile("b.sql", "b");
    const QString c = writeFile("c.sql", "c");
    editor->OpenFile(a);
    editor->ActiveEdit()->Control().setText(QStringLiteral("a2"));
    editor->OpenFile(b);
    editor->ActiveEdit()->Control().setText(QStringLiteral("b2"));
    editor->OpenFile(c);
    // Yes saves and closes "a.sql", and Cancel stops at "b.sql". What was already done is not
    // undone: "a.sql" stays closed with its new content, "b.sql" becomes the active tab, and
    // "c.sql" is not reached.
    dialogs->answers = {Button::Yes, Button::Cancel};
    EXPECT_THROW(editor->CloseAll(), EAbort);
    EXPECT_EQ(captions(), QStringList({"b.sql", "c.sql"}));
    EXPECT_EQ(readBytes(a), "a2");
    EXPECT_EQ(readBytes(b), "b");
    EXPECT_EQ(editor->ActiveTab()->Caption(), "b.sql");
}

TEST_F(TabbedEditorTest, DiscardActiveDropsAModifiedTabWithoutAsking)
{
    const QString name = writeFile("a.sql", "old");
    editor->OpenFile(name);
    editor->ActiveEdit()->Control().setText(QStringLiteral("new"));
    // The save prompt is on by default, so it is DiscardActive itself that skips the question and
    // leaves the old file alone.
    editor->DiscardActive();
    EXPECT_EQ(editor->OpenFiles(), 0);
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(readBytes(name), "old");
    editor->DiscardActive(); // nothing left: nothing happens
}

TEST_F(TabbedEditorTest, AVetoKeepsABusyEditOpen)
{
    editor->NewEdit(QString());
    editor->NewEdit(QString());
    type(QStringLiteral("running"));
    editor->NewEdit(QString());
    QzTabbedEditorEdit *busy = tab(1)->Edit();
    std::vector<QzTabbedEditorEdit *> asked;
    // Returning false vetoes the close. The veto holds for DiscardActive too, which otherwise asks
    // nothing.
    editor->CanCloseEdit = [&](QzTabbedEditorEdit *edit) {
        asked.push_back(edit);
        return edit != busy;
    };

    editor->setCurrentIndex(1);
    EXPECT_THROW(editor->CloseActive(), EAbort);
    EXPECT_THROW(editor->DiscardActive(), EAbort);
    EXPECT_EQ(editor->count(), 3);
    EXPECT_TRUE(dialogs->shown.empty()) << "no save question for an edit that cannot close";

    // CloseAll starts from the first tab whichever is active: it closes "[Untitled1]", then meets
    // the busy tab and raises EAbort there.
    editor->setCurrentIndex(2);
    EXPECT_THROW(editor->CloseAll(), EAbort);
    EXPECT_EQ(captions(), QStringList({"[Untitled2]", "[Untitled3]"}))
        << "the tabs before the busy one are closed, the busy one and those after stay";
    EXPECT_EQ(editor->ActiveEdit(), busy);

    editor->CanCloseEdit = nullptr;
    // One answer is enough, because of the two tabs left only the busy one has been typed in.
    dialogs->answers = {Button::No};
    editor->CloseAll();
    EXPECT_EQ(editor->count(), 0);
}

// ---- Changes, tab size and focus ----------------------------------------------------------

TEST_F(TabbedEditorTest, AnyChangeOfTheTextSetsChanged)
{
    editor->OpenFile(writeFile("a.sql", "abc"));
    QzTabbedEditorEdit *edit = editor->ActiveEdit();
    EXPECT_FALSE(edit->FChanged);
    type(QStringLiteral("x"));
    EXPECT_TRUE(edit->FChanged);

    editor->Save();
    EXPECT_FALSE(edit->FChanged);
    // Changes made by code count like typing. The flag must be clear beforehand, which is why the
    // tab is saved first.
    edit->Control().replaceSelection(QStringLiteral("from code"));
    EXPECT_TRUE(edit->FChanged);
}

TEST_F(TabbedEditorTest, ChangedIsSetBeforeOtherReceiversOfTheChange)
{
    editor->NewEdit(QString());
    QzTabbedEditorEdit *edit = editor->ActiveEdit();
    bool seen = false;
    // This slot stands for any outside receiver of the signal. It must find FChanged already set,
    // so the memo has to mark itself before passing the change on.
    QObject::connect(edit, &QPlainTextEdit::textChanged, [&] { seen = edit->FChanged; });
    type(QStringLiteral("x"));
    EXPECT_TRUE(seen);
}

TEST_F(TabbedEditorTest, SetTabSize)
{
    editor->NewEdit(QString());
    QzTabbedEditorEdit *first = editor->ActiveEdit();
    const qreal average = QFontMetricsF(first->font()).averageCharWidth();
    EXPECT_DOUBLE_EQ(first->tabStopDistance(), 4 * average);

    struct Case
    {
        const char *name;
        int n;
        int wantWidths;
    };
    // Sizes from 1 to 15 are taken; 0, 16 and negative ones leave the size as it was. The tab stop
    // is the size times the average character width, so 15 gives 15 widths.
    const Case cases[] = {
        {"zero is ignored", 0, 4},  {"sixteen is ignored", 16, 4}, {"negative is ignored", -2, 4},
        {"the current size", 4, 4}, {"fifteen", 15, 15},           {"one", 1, 1},
    };
    for (const Case &c : cases) {
        // Puts the size back to 4 so that an ignored value is measured against a known one and not
        // against the result of the case before.
        editor->SetTabSize(4);
        editor->SetTabSize(c.n);
        EXPECT_DOUBLE_EQ(first->tabStopDistance(), c.wantWidths * average) << c.name;
        EXPECT_EQ(editor->TabSize(), c.wantWidths) << c.name;
    }
    editor->SetTabSize(8);
    editor->NewEdit(QString());
    EXPECT_DOUBLE_EQ(editor->ActiveEdit()->tabStopDistance(), 8 * average)
        << "a new memo takes the current size";
}

TEST_F(TabbedEditorTest, SetFocusGoesToTheActiveMemoOrTheEditor)
{
    ASSERT_TRUE(activateWindow());
    // With no tab open there is no memo to take the focus, so the editor itself gets it.
    editor->SetFocus();
    EXPECT_TRUE(editor->hasFocus());
    editor->NewEdit(QString());
    editor->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), editor->ActiveEdit());
}

TEST_F(TabbedEditorTest, AClickOnATabFiresTheChange)
{
    editor->NewEdit(QString());
    editor->NewEdit(QString());
    int changes = 0;
    editor->OnChange = [&](QObject *) {
        ++changes;
    };
    QTabBar *bar = editor->tabBar();
    // The click goes to the tab bar as a user's would. It fires OnChange, while SetActivePage and
    // NewEdit switch pages without it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(editor->currentIndex(), 0);
    EXPECT_EQ(changes, 1);
}

// ---- Keys -------------------------------------------------------------------------------

class TabbedEditorKeyTest : public TabbedEditorTest
{
protected:
    void SetUp() override
    {
        TabbedEditorTest::SetUp();
        editor->NewEdit(QString());
        edit = editor->ActiveEdit();
        // The key comes by reference, so a handler can replace it. It is recorded before
        // changeKeyDown runs, which means that keysDown shows what arrived and not what the test
        // turned it into.
        editor->OnEditKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
            EXPECT_EQ(sender, edit);
            keysDown.push_back(key);
            modifiers = shift;
            if (changeKeyDown)
                changeKeyDown(key);
        };
        // Works like the key down handler, for the character a key types. It is a separate step,
        // so a test can change one and leave the other alone.
        editor->OnEditKeyPress = [this](QObject *sender, QChar &key) {
            EXPECT_EQ(sender, edit);
            chars.push_back(key.unicode());
            if (changeKeyPress)
                changeKeyPress(key);
        };
    }

    QzTabbedEditorEdit *edit = nullptr;
    std::vector<int> keysDown;
    std::vector<int> chars;
    Qt::KeyboardModifiers modifiers;
    // Both hooks are empty unless a test sets them, and then the handlers merely record.
    std::function<void(int &)> changeKeyDown;
    std::function<void(QChar &)> changeKeyPress;
};

TEST_F(TabbedEditorKeyTest, EveryKeyReachesTheHandlers)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int virtualKey;
        int character; // -1: the key types none
    };
    // Letters report their capital's code whatever the case typed, so A gives 65. With Ctrl a
    // letter types its place in the alphabet: A gives 1, Q 17 and Z 26. Enter types 13, but
    // Ctrl+Enter types 10. Arrow and function keys, Alt with a letter and Ctrl with a digit reach
    // the key down handler without typing a character.
    const Case cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, 65, 'a'},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 65, 1},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, 81, 17},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 90, 26},
        {"Enter", Qt::Key_Return, Qt::NoModifier, 13, 13},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 13, 13},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 13, 10},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, 9, 9},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 8, 8},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 27, 27},
        {"blank", Qt::Key_Space, Qt::NoModifier, 32, ' '},
        {"digit", Qt::Key_7, Qt::NoModifier, 55, '7'},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 33, -1},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 34, -1},
        {"End", Qt::Key_End, Qt::NoModifier, 35, -1},
        {"Home", Qt::Key_Home, Qt::NoModifier, 36, -1},
        {"Left", Qt::Key_Left, Qt::NoModifier, 37, -1},
        {"Up", Qt::Key_Up, Qt::NoModifier, 38, -1},
        {"Right", Qt::Key_Right, Qt::NoModifier, 39, -1},
        {"Down", Qt::Key_Down, Qt::NoModifier, 40, -1},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 46, -1},
        {"F1", Qt::Key_F1, Qt::NoModifier, 112, -1},
        {"Alt+letter", Qt::Key_X, Qt::AltModifier, 88, -1},
        {"Ctrl+digit", Qt::Key_5, Qt::ControlModifier, 53, -1},
    };
    for (const Case &c : cases) {
        keysDown.clear();
        chars.clear();
        QTest::keyClick(edit, c.key, c.modifiers);
        // The modifier keys go down first and are seen too, as Shift 16, Ctrl 17 and Alt 18.
        ASSERT_FALSE(keysDown.empty()) << c.name;
        // Only the last entry belongs to the key itself. Ctrl+Shift+Z, for example, puts the codes
        // of the modifiers before its 90.
        EXPECT_EQ(keysDown.back(), c.virtualKey) << c.name;
        EXPECT_EQ(modifiers, c.modifiers) << c.name;
        EXPECT_EQ(chars, c.character < 0 ? std::vector<int>() : std::vector<int>({c.character}))
            << c.name;
    }
}

TEST_F(TabbedEditorKeyTest, TheVirtualKeyCodesMapBothWays)
{
    // Each code goes to a Qt key and back and must come out the same, so a pair that is missing or
    // differs in one direction shows up.
    for (int code : {8,  9,  13, 27, 32, 33, 34, 35,  36,  37,  38, 39,
                     40, 45, 46, 48, 57, 65, 90, 112, 135, 186, 222})
        EXPECT_EQ(QzEdit::VirtualKey(QzEdit::QtKey(code)), code) << code;
    // A keypad digit has a code of its own: 5 gives 101 with the keypad modifier, against 53 on
    // the main row. Unknown keys give 0, and 0 maps back to the unknown key.
    EXPECT_EQ(QzEdit::VirtualKey(Qt::Key_5, Qt::KeypadModifier), 101);
    EXPECT_EQ(QzEdit::VirtualKey(Qt::Key_unknown), 0);
    EXPECT_EQ(QzEdit::QtKey(0), Qt::Key_unknown);
}

TEST_F(TabbedEditorKeyTest, HandlersThatLeaveTheKeyAloneLeaveTheMemoAsUsual)
{
    edit->Control().setText(QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->Control().selLength(), 3) << "Ctrl+A still selects all";
    // Typing replaces the selected "abc" with "xy". Enter starts a second line, and Backspace
    // takes away the tab just typed. Left then goes back to the end of the first line, where
    // Delete removes the break, which leaves "xy".
    QTest::keyClicks(edit, QStringLiteral("xy"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->Control().text(), "xy");
}

TEST_F(TabbedEditorKeyTest, HandlersMayChangeOrSwallowTheKey)
{
    struct Case
    {
        const char *name;
        std::function<void(int &)> keyDown;
        std::function<void(QChar &)> keyPress;
        Qt::Key key;
        QString wantText;
        int wantCaret;
    };
    // The memo holds "ab|cd" with the caret after "ab" before each key.
    const Case cases[] = {
        {"a character changed", nullptr, [](QChar &c) { c = c.toUpper(); }, Qt::Key_X, "abXcd", 3},
        {"a character swallowed", nullptr, [](QChar &c) { c = QChar(); }, Qt::Key_X, "abcd", 2},
        {"Enter swallowed", nullptr, [](QChar &c) { c = QChar(); }, Qt::Key_Return, "abcd", 2},
        {"a character turned into Enter", nullptr, [](QChar &c) { c = QChar(13); }, Qt::Key_X,
         "ab\r\ncd", 4},
        {"a character turned into Tab", nullptr, [](QChar &c) { c = QChar(9); }, Qt::Key_X,
         "ab\tcd", 3},
        {"a key down swallowed", [](int &k) { k = 0; }, nullptr, Qt::Key_Delete, "abcd", 2},
        {"a key down changed", [](int &k) { k = QzEdit::VkRight; }, nullptr, Qt::Key_Left, "abcd",
         3},
        {"a swallowed key down still types its character", [](int &k) { k = 0; }, nullptr,
         Qt::Key_X, "abxcd", 3},
    };
    for (const Case &c : cases) {
        changeKeyDown = c.keyDown;
        changeKeyPress = c.keyPress;
        // Text and caret are set afresh for each case, so the expected positions all count from 2.
        edit->Control().setText(QStringLiteral("abcd"));
        edit->Control().setSelection(2, 0);
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(edit->Control().text(), c.wantText) << c.name;
        EXPECT_EQ(edit->Control().selStart(), c.wantCaret) << c.name;
    }
}

TEST_F(TabbedEditorKeyTest, TheWindowsShortcutsComeBeforeTheMemo)
{
    QAction selectAll(QStringLiteral("Keyword completion"), &window);
    // The action takes Ctrl+A, a key the memo itself uses to select all, so the test shows which
    // of the two wins.
    selectAll.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    window.addAction(&selectAll);
    int triggered = 0;
    QObject::connect(&selectAll, &QAction::triggered, [&] { ++triggered; });
    edit->Control().setText(QStringLiteral("abc"));
    // Shortcuts are matched in the active window, so without this the key would go to the memo.
    ASSERT_TRUE(activateWindow());
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(edit->Control().selLength(), 0) << "the memo did not select all";
    EXPECT_TRUE(chars.empty());
}

} // namespace

// Checks that the veto is asked again after the save question has been answered, and not just
// before it.
TEST_F(TabbedEditorTest, ARunStartedDuringTheSaveQuestionKeepsTheTab)
{
    // The question runs the message loop: a script may start on this very tab meanwhile.
    struct StartingDialogs : ScriptedUserDialogs
    {
        std::function<void()> whileAsking;
        // Runs the hook before giving the scripted answer, which places the change of state in the
        // middle of the question. The hook is called without a check, so it must be set before a
        // question can appear.
        Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) override
        {
            whileAsking();
            return ScriptedUserDialogs::ask(caption, text, icon, buttons);
        }
    };
    auto starting = std::make_unique<StartingDialogs>();
    // Ownership moves to setUserDialogs on the next line. This plain pointer still reaches the
    // object and stays usable until the previous dialogs are put back at the end.
    StartingDialogs *asking = starting.get();
    std::unique_ptr<UserDialogs> previous = setUserDialogs(std::move(starting));

    editor->NewEdit(QString());
    type(QStringLiteral("edited"));
    bool running = false;
    editor->CanCloseEdit = [&](QzTabbedEditorEdit *) {
        // False at first, so the early check lets the close proceed as far as the question. The
        // hook below then turns it on.
        return !running;
    };
    asking->whileAsking = [&] {
        running = true;
    };
    // No would normally drop the changes and close the tab. The EAbort expected below can
    // therefore come only from the veto.
    asking->answers = {Button::No};

    EXPECT_THROW(editor->CloseActive(), EAbort);
    EXPECT_EQ(editor->count(), 1);

    editor->CanCloseEdit = nullptr;
    // The fixture's own scripted dialogs were set aside for this test. They go back before the
    // fixture is destroyed, and the test uses no ASSERT that could leave before this line.
    setUserDialogs(std::move(previous));
}
