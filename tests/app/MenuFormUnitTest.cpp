/*
 * Tests the menus and their keys on a whole running main window. Most tests build a Workbench,
 * start it, and then trigger an action, send a key to a focused control or call a dialog's
 * handler. The outcome is read from the status bar, the editor, the settings, the scripted dialogs
 * and the files on disk. A macro file has to be written before start(), and the key tests activate
 * the window before they send anything. The last tests start a helper process that hands its
 * command line to this instance.
 */
#include "MenuFormUnit.h"

#include "MenuTableUnit.h"
#include "WorkbenchFixture.h"

#include "CompletionFormUnit.h"
#include "ExecHistoryFormUnit.h"
#include "FindReplaceDialogUnit.h"
#include "MacroManagerUnit.h"
#include "MemoViewUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzSplitPanelUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedListUnit.h"
#include "QzUtilsUnit.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(MenuTablesTest, EveryRowBecomesOneNamedCommandOfTheWindow)
{
    Workbench bench;
    bench.start();
    // Both sets span all the tables, so a name or key repeated in two different menus is caught as
    // well as one repeated within a menu.
    QSet<QString> names;
    QSet<QString> keys;
    for (const MenuTable &table : MenuTables()) {
        SCOPED_TRACE(table.menuName);
        // The menu bar sits in the main window's layout; the pop-ups stay with the holder.
        EXPECT_TRUE(bench.menus->findChild<QMenu *>(table.menuName)
                    || bench.main->findChild<QMenuBar *>(table.menuName));
        for (const MenuItemRow &row : table.rows) {
            SCOPED_TRACE(row.objectName);
            EXPECT_FALSE(names.contains(row.objectName)) << "declared twice";
            names.insert(row.objectName);
            QAction *action = bench.menus->Action(row.objectName);
            ASSERT_NE(action, nullptr);
            if (row.kind == MenuItemRow::Item) {
                EXPECT_EQ(action->text(), QString::fromUtf8(row.caption));
                EXPECT_EQ(action->parent(), bench.menus);
                // Qt finds a shortcut through the widgets that hold its action. Being held by the
                // main window as well keeps a key working when its menu is hidden or is a pop-up.
                EXPECT_TRUE(bench.main->actions().contains(action));
                // Rows without a shortcut are left out, or their empty strings would count as one
                // key used many times. Portable text, such as "Ctrl+S", does not change with the
                // user's language.
                if (*row.shortcut) {
                    const QString key = action->shortcut().toString(QKeySequence::PortableText);
                    EXPECT_EQ(key, row.shortcut);
                    EXPECT_FALSE(keys.contains(key)) << "key used twice";
                    keys.insert(key);
                }
            } else if (row.kind == MenuItemRow::Menu) {
                // A submenu's row yields the action that opens it. Rows of any other kind get only
                // the name and existence checks above.
                EXPECT_NE(action->menu(), nullptr);
            }
        }
    }

    QStringList bar;
    for (const QAction *top : bench.menus->MainMenu->actions())
        bar << top->text();
    EXPECT_EQ(bar,
              QStringList({"&File", "&Edit", "&Search", "&View", "&Macros", "&Database", "&Options",
                           "&Help", "HotKeys"}));
    // The bar contains this entry, as the list above shows, but keeps it out of sight; its items
    // are there for their keys.
    EXPECT_FALSE(bench.action("HotKeys1")->isVisible());
    EXPECT_EQ(bench.main->layout()->menuBar(), bench.menus->MainMenu);
    EXPECT_EQ(bench.menus->ReopenMenu, bench.menus->findChild<QMenu *>("ReopenMenu"));
    const QMenu *file = bench.menus->findChild<QMenu *>("File1");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(bench.menus->ReopenMenu->menuAction()));
    const QMenu *execute = bench.menus->findChild<QMenu *>("Execute1");
    ASSERT_NE(execute, nullptr);
    EXPECT_TRUE(execute->actions().contains(bench.action("ExecTextMI")));
}

// Every item of the menus with its caption and shortcut, as the user sees them: written out
// here rather than read from the declaration table, so that a changed row shows.
TEST(MenuTablesTest, EveryItemHasItsCaptionAndShortcut)
{
    Workbench bench;
    bench.start();
    // An empty shortcut is an expectation too: an action without a key gives an empty string, so a
    // key added by mistake fails the comparison.
    const struct
    {
        const char *name;
        const char *caption;
        const char *shortcut;
    } items[] = {
        {"File1", "&File", ""},
        {"NewMI", "&New...", ""},
        {"OpenMI", "&Open...", ""},
        {"ReopenMenu", "&Reopen", ""},
        {"SaveFileMI", "&Save...", "Ctrl+S"},
        {"SaveAsMI", "Save &As...", ""},
        {"SaveAllMI", "Sa&ve All", ""},
        {"CloseMI", "&Close", ""},
        {"CloseAllMI", "C&lose All", ""},
        {"PrintMI", "&Print...", ""},
        {"PrinterSetupMI", "Printer S&etup...", ""},
        {"ExitMI", "E&xit", ""},
        {"Edit1", "&Edit", ""},
        {"UndoMI", "&Undo", "Ctrl+Z"},
        {"CutMI", "Cu&t", "Ctrl+X"},
        {"CopyMI", "&Copy", "Ctrl+C"},
        {"PasteMI", "&Paste", "Ctrl+V"},
        {"SelectAllMI", "&Select All", ""},
        {"CommentOutMI", "Comment &Out", "Ctrl+G"},
        {"ParenthesiseMI", "Pa&renthesise", "Ctrl+B"},
        {"Find1", "&Search", ""},
        {"SearchMI", "&Find...", "Ctrl+F"},
        {"ReplaceMI", "&Replace...", "Ctrl+R"},
        {"View1", "&View", ""},
        {"DataViewMI", "&Data", ""},
        {"HistoryMI", "&History", ""},
        {"KeywordViewMI", "&Keyword", ""},
        {"MemoViewMI", "&Memo", ""},
        {"Macros1", "&Macros", ""},
        {"NewMacroMI", "&New...", ""},
        {"EditMacroMI", "&Edit...", ""},
        {"RenamemacroMI", "&Rename...", ""},
        {"DeleteMacroMI", "&Delete", ""},
        {"SQL1", "&Database", ""},
        {"Execute1", "&Execute", ""},
        {"ExecTextMI", "&Text", "Ctrl+E"},
        {"ExecScriptMI", "&Script", ""},
        {"RefreshMI", "&Refresh", ""},
        {"DisconnectMI", "&Disconnect", ""},
        {"Options1", "&Options", ""},
        {"ConfirmationsMI", "&Confirmations", ""},
        {"BeepOnErrorMI", "&Beep On Error", ""},
        {"EditorSettingsMI", "&Editor Settings...", ""},
        {"SQLTextMI", "&SQL Text...", ""},
        {"Help1", "&Help", ""},
        {"HelpContentsMI", "&Contents", ""},
        {"SQL2", "&SQL", ""},
        {"AboutMI", "&About...", ""},
        {"HotKeys1", "HotKeys", ""},
        {"ObjectsHK", "Objects", "Ctrl+O"},
        {"DetailHK", "Details", "Ctrl+D"},
        {"Completion1", "Completion", "Ctrl+Q"},
        {"CompletionToggleMI", "CompletionToggle", "Ctrl+A"},
        {"DeleteWordHK", "Delete Word", "Ctrl+T"},
        {"DeleteLineHK", "Delete Line", "Ctrl+Y"},
        {"SystemTablesMI", "System Tables", ""},
        {"ObjectCommasMI", "Commas", ""},
        {"FieldmenuCommasMI", "&Commas", ""},
        {"FieldDetailsMI", "Field &Details", ""},
        {"DetailsSortedMI", "Sor&ted", ""},
        {"FullQualMI", "Fully &Qualified", ""},
        {"SavEditMI", "Save", ""},
        {"EditSaveAsMI", "Save As...", ""},
        {"CloseEditMI", "Close", ""},
    };
    for (const auto &item : items) {
        SCOPED_TRACE(item.name);
        const QAction *action = bench.menus->Action(QLatin1String(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText),
                  QLatin1String(item.shortcut));
    }
    // At start every item is enabled and unchecked but Confirmations, which starts checked.
    EXPECT_TRUE(bench.action("ConfirmationsMI")->isChecked());
}

TEST(MenuTablesTest, MacroKeysComeFromTheListLines)
{
    // A list line holds the name, two spaces and the abbreviation in parentheses; the key joins
    // the two parts with one space, as the INI file writes them. The space stays when a part is
    // missing: "header  ()" gives "header " and the empty line gives " ".
    const struct
    {
        const char *line;
        const char *key;
    } cases[] = {
        {"select  (sf)", "select sf"},
        {"header  ()", "header "},
        {"lonely", "lonely "},
        {"", " "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MacroKeyFromListItem(c.line), c.key);
    }
}

TEST(MenuCommandsTest, ThePopupTogglesFlipTheirSettingsAndShowThem)
{
    Workbench bench;
    bench.start();
    struct Toggle
    {
        const char *item;
        const char *setting;
        QMenu *popup;
    };
    const Toggle toggles[] = {
        {"ObjectCommasMI", "AddCommaToObject", bench.menus->ObjectsPopup},
        {"SystemTablesMI", "ShowSystemTables", bench.menus->ObjectsPopup},
        {"FieldmenuCommasMI", "AddCommaToDetail", bench.menus->FieldListPopup},
        {"FieldDetailsMI", "ShowFieldTypes", bench.menus->FieldListPopup},
        {"FullQualMI", "FullyQualifiedFieldNames", bench.menus->FieldListPopup},
        {"DetailsSortedMI", "DetailsSorted", bench.menus->FieldListPopup},
    };
    for (const Toggle &toggle : toggles) {
        SCOPED_TRACE(toggle.item);
        QAction *action = bench.action(toggle.item);
        // The starting value is read rather than assumed, so the test does not depend on the
        // defaults of the settings.
        const bool before = AppSettings->Get(toggle.setting)->GetBool();
        // The pop-ups bring their check marks up to date on this signal. Emitting it by hand tests
        // that without opening a menu.
        emit toggle.popup->aboutToShow();
        // The sort switch shows only what its own click set.
        if (QString(toggle.item) != "DetailsSortedMI") {
            EXPECT_EQ(action->isChecked(), before);
        }
        action->trigger();
        EXPECT_EQ(AppSettings->Get(toggle.setting)->GetBool(), !before);
        EXPECT_EQ(action->isChecked(), !before);
    }
    // The sort switch, last in the table, must also act on the list itself and not just on its
    // setting.
    EXPECT_TRUE(bench.main->DetailList->isSortingEnabled());
}

TEST(MenuCommandsTest, SQLHelpWithoutAHelpFileSaysSo)
{
    Workbench bench;
    bench.start();
    bench.edit()->setPlainText("select");
    // Text is selected here, so the message is due to the missing file alone and not to a missing
    // keyword.
    bench.edit()->selectAll();
    QTest::mouseClick(bench.main->SQLHelpButton, Qt::LeftButton);
    ASSERT_EQ(bench.dialogs->shown.size(), 1u);
    EXPECT_EQ(bench.dialogs->shown.front().text, "No external help file specified.");
}

TEST(MenuKeysTest, TheCommandKeysWorkFromTheScript)
{
    Workbench bench;
    bench.start();
    bench.main->activateWindow();
    // Shortcuts are matched against the active window. Stopping here avoids a row of misleading
    // failures when the window never became active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
    bench.edit()->setFocus();
    bench.edit()->setPlainText("x");
    bench.edit()->selectAll();
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+G"));
    EXPECT_EQ(bench.edit()->toPlainText(), "/* x */");
    bench.edit()->selectAll();
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(bench.edit()->toPlainText(), "( /* x */ )");

    // The file dialog takes its answer from this list while the key is being handled, so the name
    // has to be there before Ctrl+S is sent.
    bench.dialogs->fileNames = {bench.path("keyed.sql")};
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(bench.tabCaptions(), QStringList({"keyed.sql"}));
    EXPECT_EQ(readAll(bench.path("keyed.sql")), "( /* x */ )");
}

TEST(MenuCommandsTest, TheViewItemsShowAndHideTheirWindowsAndPanes)
{
    Workbench bench;
    bench.start();
    bench.action("HistoryMI")->trigger();
    EXPECT_TRUE(ExecHistoryForm->isVisible());
    EXPECT_TRUE(bench.action("HistoryMI")->isChecked());
    EXPECT_TRUE(AppSettings->Get("ExecHistoryDisplay")->GetBool());
    bench.action("HistoryMI")->trigger();
    EXPECT_FALSE(ExecHistoryForm->isVisible());
    EXPECT_FALSE(AppSettings->Get("ExecHistoryDisplay")->GetBool());

    // This window is open from the start, unlike the history window, so the first trigger hides
    // it.
    ASSERT_TRUE(CompletionForm->isVisible());
    bench.action("KeywordViewMI")->trigger();
    EXPECT_FALSE(CompletionForm->isVisible());
    EXPECT_FALSE(bench.action("KeywordViewMI")->isChecked());
    EXPECT_FALSE(AppSettings->Get("KeywordCompletionDisplay")->GetBool());

    bench.action("DataViewMI")->trigger();
    // The data view is a pane of the split panel rather than a window: switched off, only the
    // panel's first control is left.
    EXPECT_EQ(bench.main->RHSPanel->DisplayPanes(), ptCtrlAOnly);
    EXPECT_FALSE(AppSettings->Get("ShowDataView")->GetBool());
    bench.action("DataViewMI")->trigger();
    EXPECT_EQ(bench.main->RHSPanel->DisplayPanes(), ptBoth);

    bench.action("MemoViewMI")->trigger();
    EXPECT_TRUE(MemoViewForm->isVisible());
    // No field is bound here, so the caption stays without a field name.
    EXPECT_EQ(MemoViewForm->windowTitle(), "Memo View");
    bench.action("MemoViewMI")->trigger();
    EXPECT_FALSE(MemoViewForm->isVisible());
}

TEST(MenuCommandsTest, TheOptionSwitchesSayWhatTheyDid)
{
    Workbench bench;
    bench.start();
    QAction *confirmations = bench.action("ConfirmationsMI");
    EXPECT_TRUE(confirmations->isChecked());
    confirmations->trigger();
    EXPECT_FALSE(confirmations->isChecked());
    // The flag has the opposite sense to the menu item: a checked item means that ConfirmationsOff
    // is false.
    EXPECT_TRUE(ConfirmationsOff);
    EXPECT_EQ(bench.status(), "Confirmations are OFF");
    confirmations->trigger();
    EXPECT_FALSE(ConfirmationsOff);
    EXPECT_EQ(bench.status(), "Confirmations are ON");

    ASSERT_TRUE(bench.main->StatusBar->BeepOnError());
    bench.action("BeepOnErrorMI")->trigger();
    EXPECT_FALSE(bench.main->StatusBar->BeepOnError());
    EXPECT_FALSE(bench.action("BeepOnErrorMI")->isChecked());
    // The setting is compared as stored text, which pins the spelling "False" as well as the
    // value.
    EXPECT_EQ(AppSettings->Get("BeepOnError")->GetValue(), "False");
}

TEST(MenuCommandsTest, FindAndReplaceRunFromTheirDialogs)
{
    Workbench bench;
    bench.start();
    bench.edit()->Control().setText("one two one");
    // With the caret at offset 0 and nothing selected, the search meets the first "one", at offset
    // 0 with length 3.
    bench.edit()->Control().setSelection(0, 0);
    bench.action("SearchMI")->trigger();
    ASSERT_TRUE(bench.main->SearchDialog->isVisible());
    bench.main->SearchDialog->SetFindText("one");
    // The handler is called directly in place of a click on the dialog's button; it takes the
    // dialog itself as its argument.
    bench.main->SearchDialog->OnFind(*bench.main->SearchDialog);
    EXPECT_EQ(bench.edit()->Control().selStart(), 0);
    EXPECT_EQ(bench.edit()->Control().selLength(), 3);

    bench.action("ReplaceMI")->trigger();
    ASSERT_TRUE(bench.main->ReplaceDialog->isVisible());
    bench.main->ReplaceDialog->SetFindText("one");
    bench.main->ReplaceDialog->SetReplaceText("1");
    bench.main->ReplaceDialog->OnReplaceAll(*bench.main->ReplaceDialog);
    // The first "one" was still selected from the search and is left alone. Only the one at offset
    // 8 changes, hence a count of 1.
    EXPECT_EQ(bench.edit()->Control().text(), "one two 1");
    EXPECT_EQ(bench.status(), "1 replacements");
}

TEST(MenuCommandsTest, DeletingAMacroAsksFirst)
{
    Workbench bench;
    // Written before start(), so that the window has these macros when it opens. The key "select
    // sf" is shown in the list as "select  (sf)".
    bench.file("MACROS/MACROS.INI",
               "[Macro.Tabs]\r\nDefault=Default\r\n"
               "[Default]\r\nselect sf=\"SELECT 1\"\r\ncount cf=\"SELECT 2\"\r\n");
    bench.start();
    QzListBox *list = bench.main->Macrotabs->ActiveList();
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem *> found = list->findItems("select  (sf)", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.first());

    // The refusal comes first: both macros must still be listed, and the question must name the
    // macro by its key, not by its list line.
    bench.dialogs->answers = {UserDialogs::Button::No};
    bench.action("DeleteMacroMI")->trigger();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(bench.dialogs->shown.back().text, "Delete macro select sf");

    bench.dialogs->answers = {UserDialogs::Button::Yes};
    // The command works on the current line, so the line is looked up and made current again
    // instead of relying on what the refused attempt left.
    list->setCurrentItem(list->findItems("select  (sf)", Qt::MatchExactly).first());
    bench.action("DeleteMacroMI")->trigger();
    EXPECT_EQ(bench.status(), "Macro select sf deleted");
    QStringList left;
    // The active list is asked for again, so the check holds even if deleting rebuilds the list
    // that the earlier pointer refers to.
    for (int i = 0; i < bench.main->Macrotabs->ActiveList()->count(); ++i)
        left << bench.main->Macrotabs->ActiveList()->item(i)->text();
    EXPECT_EQ(left, QStringList({"count  (cf)"}));
    // The macro must be gone from the file as soon as the command ends, not only from the list.
    EXPECT_FALSE(readAll(bench.path("MACROS/MACROS.INI")).contains("select sf"));
}

TEST(MenuStatesTest, TheRefreshFollowsTheWorkbench)
{
    Workbench bench;
    bench.start();
    // The item states depend on which control has the focus, so it is set before the refresh.
    bench.edit()->setFocus();
    bench.menus->UpdateMenuItems();
    const auto enabled = [&](const char *name) {
        return bench.action(name)->isEnabled();
    };
    // Without a connection there is nothing to disconnect or refresh.
    EXPECT_FALSE(enabled("DisconnectMI"));
    EXPECT_FALSE(enabled("RefreshMI"));
    EXPECT_TRUE(enabled("SaveFileMI"));
    EXPECT_TRUE(enabled("ExecScriptMI"));
    // Undo is enabled although nothing was typed: at this point it goes by the focus being in the
    // editor, and the end of the test shows it disabled once a list has the focus.
    EXPECT_TRUE(enabled("UndoMI"));
    EXPECT_FALSE(enabled("CutMI"));
    // Executing text needs a selection, while executing the script, checked above, does not.
    EXPECT_FALSE(enabled("ExecTextMI"));
    EXPECT_FALSE(enabled("EditMacroMI"));
    EXPECT_FALSE(bench.menus->ReopenMenu->menuAction()->isEnabled());
    EXPECT_TRUE(bench.action("KeywordViewMI")->isChecked());
    EXPECT_FALSE(bench.action("HistoryMI")->isChecked());
    EXPECT_TRUE(bench.action("BeepOnErrorMI")->isChecked());

    bench.edit()->setPlainText("select 1");
    bench.edit()->selectAll();
    // Until a file has a name, Reopen has nothing to offer and is disabled; after this save it
    // must be enabled.
    bench.main->EditTabs->SaveAsFile(bench.path("a.sql"));
    bench.menus->UpdateMenuItems();
    EXPECT_TRUE(enabled("CutMI"));
    EXPECT_TRUE(enabled("ExecTextMI"));
    EXPECT_TRUE(bench.menus->ReopenMenu->menuAction()->isEnabled());

    bench.main->DetailList->setFocus();
    bench.menus->UpdateMenuItems();
    EXPECT_FALSE(enabled("UndoMI"));
    EXPECT_FALSE(enabled("CopyMI"));
}

TEST(MenuKeysTest, AKeyActsOnlyWhenItsItemIsEnabledAtThatMoment)
{
    Workbench bench;
    bench.file("MACROS/MACROS.INI", "");
    bench.start();
    bench.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
    bench.edit()->setFocus();
    bench.edit()->setPlainText("select 1");
    // The last drop-down saw no selection.
    bench.menus->UpdateMenuItems();
    ASSERT_FALSE(bench.action("ExecTextMI")->isEnabled());
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+E"));
    EXPECT_NE(bench.status(), "Executing statement...");

    // UpdateMenuItems is deliberately not called after the selection. The item is still disabled
    // from the last refresh, so the statement can run only if the key itself refreshes the states
    // first.
    bench.edit()->selectAll();
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+E"));
    // Not connected: the statement fails, but it ran.
    EXPECT_EQ(bench.status(), "Not connected to a database");
}

TEST(MenuKeysTest, TheHotKeysWorkThoughTheirMenuIsNeverShown)
{
    Workbench bench;
    bench.start();
    bench.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
    bench.edit()->setFocus();

    // Completion is on at the start, so the first press switches it off and the second on again.
    // The editor's own select-all must not run.
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(bench.status(), "Keyword completion is OFF");
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(bench.status(), "Keyword completion is ON");
    EXPECT_TRUE(bench.main->FMacroManager->FCompletionOn);

    bench.edit()->Control().setText("one two\r\nthree");
    bench.edit()->Control().setSelection(0, 0);
    // Deleting a word takes the space after it too: "one two" becomes "two" with the caret still
    // at 0. Ctrl+Y then removes that line together with its line break, leaving "three".
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(bench.edit()->Control().text(), "two\r\nthree");
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+Y"));
    EXPECT_EQ(bench.edit()->Control().text(), "three");

    // The field list is empty: the focus stays where it was.
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(bench.main->focusWidget(), bench.edit());

    // Into the object browser, then through its tabs, round to the first.
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(bench.main->ObjectTabs->currentIndex(), 0);
    QWidget *focused = bench.main->focusWidget();
    // The focus may land on the tab widget or on a control inside it, so both are accepted, and
    // the next key goes to whichever has it.
    ASSERT_TRUE(focused == bench.main->ObjectTabs || bench.main->ObjectTabs->isAncestorOf(focused));
    QTest::keySequence(focused, QKeySequence("Ctrl+O"));
    EXPECT_EQ(bench.main->ObjectTabs->currentIndex(), 1);
    QTest::keySequence(bench.main->focusWidget(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(bench.main->ObjectTabs->currentIndex(), 0);
}

// Counts the key presses that reach the control it watches, the modifier keys' own left out.
class KeyPressCounter : public QObject
{
public:
    // Qt drops the filter when either object is destroyed, so nothing has to be removed by hand.
    explicit KeyPressCounter(QObject *watched) { watched->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A key that an item has used up does not arrive here as a KeyPress. The ShortcutOverride
        // event that Qt sends beforehand has a type of its own and is not counted.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The press of Ctrl itself can arrive ahead of the combination and would make the
            // count nonzero even when an item took the key.
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt
                && key != Qt::Key_Meta)
                ++presses;
        }
        // Returning false passes the event on, so counting does not change what the control does.
        return false;
    }
};

TEST(MenuKeysTest, AMenuKeyGoesToItsItemWhetherOrNotTheItemIsEnabled)
{
    struct Case
    {
        const char *name;
        const char *key;
        // The script's text, with its selection from start to end.
        const char *text;
        // Equal start and end place the caret without selecting anything, which is what disables
        // the cut and execute items in the cases below.
        int selStart;
        int selEnd;
        const char *clipboard;
        const char *textAfter;
        const char *statusAfter; // empty: the status bar keeps its default message
        // False for a disabled item as well: its key is used up without effect and must not fall
        // through to the editor's own handling.
        bool reachesEditor;
    };
    const Case cases[] = {
        {"an enabled item runs", "Ctrl+G", "x", 0, 1, "", "/* x */", "", false},
        {"cut runs through its item", "Ctrl+X", "ab", 0, 1, "", "b", "", false},
        {"a hot key, not the editor's select-all", "Ctrl+A", "ab", 0, 0, "", "ab",
         "Keyword completion is OFF", false},
        {"a hot key, not the editor's redo", "Ctrl+Y", "one\ntwo", 0, 0, "", "two", "", false},
        {"execute without a selection is disabled", "Ctrl+E", "select 1", 0, 0, "", "select 1", "",
         false},
        {"cut without a selection is disabled", "Ctrl+X", "ab", 1, 1, "", "ab", "", false},
        {"paste with nothing to paste is disabled", "Ctrl+V", "ab", 1, 1, "", "ab", "", false},
        {"a key of no item reaches the editor", "Ctrl+End", "ab", 0, 0, "", "ab", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a window of its own, or the completion switched off by the Ctrl+A case
        // would carry over into the next ones.
        Workbench bench;
        bench.start();
        bench.main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
        QzTabbedEditorEdit *edit = bench.edit();
        edit->setFocus();
        edit->setPlainText(QString::fromUtf8(c.text));
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(c.selStart);
        // The first call moved anchor and caret together; this one moves the caret alone and so
        // makes the selection. With 0 and 1 on "ab" it covers "a", and Ctrl+X leaves "b".
        cursor.setPosition(c.selEnd, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        // The clipboard is shared by the whole process. Without this, the "a" cut in the second
        // case would still be there when the paste case expects nothing to paste.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        // The last refresh saw every item enabled: the key must refresh before it acts.
        for (QAction *item : bench.menus->findChildren<QAction *>())
            item->setEnabled(true);
        // Installed only after the set-up, so that just the key sent below can be counted.
        KeyPressCounter reached(edit);

        QTest::keySequence(edit, QKeySequence(QString::fromLatin1(c.key)));
        EXPECT_EQ(edit->toPlainText(), QString::fromUtf8(c.textAfter));
        if (*c.statusAfter)
            EXPECT_EQ(bench.status(), c.statusAfter);
        else
            EXPECT_EQ(bench.status(), "Quillbrook Version 1.2");
        // Ctrl+E without a selection, for instance, finds its item enabled, refreshes it to
        // disabled and ends with no press in the editor.
        EXPECT_EQ(reached.presses > 0, c.reachesEditor);
    }
}

TEST(MenuKeysTest, OtherControlsOfTheWindowLeaveTheMenuKeysToTheItemsButTheStatusPaneCopies)
{
    Workbench bench;
    bench.start();
    bench.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
    QClipboard *clipboard = QGuiApplication::clipboard();

    // A list copies its current line on Ctrl+C by itself; the disabled copy item uses the key up.
    bench.main->DetailList->addItem(QStringLiteral("ID"));
    bench.main->DetailList->setCurrentRow(0);
    bench.main->DetailList->setFocus();
    // A known text shows whether anything was copied: the list's own handling would have replaced
    // it with "ID".
    clipboard->setText(QStringLiteral("before"));
    QTest::keySequence(bench.main->DetailList, QKeySequence("Ctrl+C"));
    EXPECT_EQ(clipboard->text(), "before");
    EXPECT_FALSE(bench.action("CopyMI")->isEnabled());

    // The pane has to be on view before it can take the focus and receive the key.
    bench.main->ShowStatusPane();
    bench.main->SQLExecStatus->ShowInfo(QStringLiteral("Script done"));
    bench.main->SQLExecStatus->Flush();
    bench.main->SQLExecStatus->setFocus();
    QTest::keySequence(bench.main->SQLExecStatus, QKeySequence("Ctrl+C"));
    // The check is for containing the line, as the pane may copy more than this one message.
    EXPECT_TRUE(clipboard->text().contains("Script done")) << clipboard->text().toStdString();

    // Its other keys are the items' still: Ctrl+S saves the script.
    bench.dialogs->fileNames = {bench.path("pane.sql")};
    QTest::keySequence(bench.main->SQLExecStatus, QKeySequence("Ctrl+S"));
    EXPECT_EQ(bench.tabCaptions(), QStringList({"pane.sql"}));
}

TEST(MenuKeysTest, ADialogKeepsItsOwnKeys)
{
    Workbench bench;
    bench.start();
    // The dialog is on the stack but has the main window as its parent. Declared after the bench,
    // it is destroyed first, so the parent never tries to delete it.
    QDialog dialog(bench.main);
    // The dialog owns the editor as its child and deletes it.
    auto *text = new QPlainTextEdit(&dialog);
    text->setPlainText(QStringLiteral("typed in the dialog"));
    dialog.setModal(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    text->setFocus();
    // The main window's hot key Ctrl+A would switch the completion; the dialog's editor
    // selects its text.
    QTest::keySequence(text, QKeySequence("Ctrl+A"));
    EXPECT_EQ(text->textCursor().selectedText(), "typed in the dialog");
    // The unchanged default message and the completion still being on are two separate signs that
    // the key did not get through to the main window.
    EXPECT_EQ(bench.status(), "Quillbrook Version 1.2");
    EXPECT_TRUE(bench.main->FMacroManager->FCompletionOn);
    dialog.reject();
}

// ---- A second start hands its request to this running instance ----------------------------

QProcess *secondStart(const QStringList &arguments)
{
    // The process has no parent, so the caller owns it; both callers put it in a unique_ptr.
    // start() does not wait for the program to end.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral(QBK_INSTANCE_HELPER));
    // The helper's own command word comes first and the arguments to hand over follow, as in: send
    // -E, then the file name.
    process->setArguments(QStringList({"send"}) + arguments);
    process->start();
    return process;
}

TEST(SecondStartTest, AnEditRequestOfAnotherProcessOpensTheFileHere)
{
    Workbench bench;
    bench.start();
    const QString name = bench.file("handed.sql", "select 1;\n");
    std::unique_ptr<QProcess> process(secondStart({"-E", name}));
    // qWaitFor keeps this process's event loop running, so the request can be answered while the
    // other process waits. A blocking wait would hold up the very instance that has to reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardOutput().toStdString();
    // The helper may have ended before the file is open here, so the second tab is waited for
    // separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bench.tabCaptions().size() == 2; }, 5000));
    // The tab from the start stays as it was; the file is added after it and becomes the active
    // one.
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]", "handed.sql"}));
    EXPECT_EQ(bench.main->EditTabs->ActiveFileName(), name);
}

TEST(SecondStartTest, ASwitchWithoutAFileEndsTheSecondStartWithAnError)
{
    Workbench bench;
    bench.start();
    std::unique_ptr<QProcess> process(secondStart({"-X"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(process->exitCode(), 1);
    EXPECT_TRUE(process->readAllStandardOutput().contains(
        "box: -X command line parameter with no file specified"));
    // Looking at once could pass before a request had arrived. This short wait gives one the time
    // to open a tab, so that finding only the first tab means something.
    QTest::qWait(100);
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
}

} // namespace
