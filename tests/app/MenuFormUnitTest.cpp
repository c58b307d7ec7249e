#include "MenuFormUnit.h"

#include "MenuTableUnit.h"
#include "WorkbenchFixture.h"

#include "QzTabbedListUnit.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(MenuTablesTest, EveryRowBecomesOneNamedCommandOfTheWindow)
{
    Workbench bench;
    bench.start();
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
                EXPECT_TRUE(bench.main->actions().contains(action));
                if (*row.shortcut) {
                    const QString key = action->shortcut().toString(QKeySequence::PortableText);
                    EXPECT_EQ(key, row.shortcut);
                    EXPECT_FALSE(keys.contains(key)) << "key used twice";
                    keys.insert(key);
                }
            } else if (row.kind == MenuItemRow::Menu) {
                EXPECT_NE(action->menu(), nullptr);
            }
        }
    }

    QStringList bar;
    for (const QAction *top : bench.menus->MainMenu->actions())
        bar << top->text();
    EXPECT_EQ(bar, QStringList({"&File", "&Edit", "&Database", "&Help"}));
    EXPECT_EQ(bench.main->layout()->menuBar(), bench.menus->MainMenu);
    EXPECT_EQ(bench.menus->ReopenMenu, bench.menus->findChild<QMenu *>("ReopenMenu"));
    const QMenu *file = bench.menus->findChild<QMenu *>("File1");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(bench.menus->ReopenMenu->menuAction()));
    const QMenu *execute = bench.menus->findChild<QMenu *>("Execute1");
    ASSERT_NE(execute, nullptr);
    EXPECT_TRUE(execute->actions().contains(bench.action("ExecTextMI")));
}

TEST(MenuTablesTest, MacroKeysComeFromTheListLines)
{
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
        const bool before = AppSettings->Get(toggle.setting)->GetBool();
        emit toggle.popup->aboutToShow();
        // The sort switch shows only what its own click set.
        if (QString(toggle.item) != "DetailsSortedMI") {
            EXPECT_EQ(action->isChecked(), before);
        }
        action->trigger();
        EXPECT_EQ(AppSettings->Get(toggle.setting)->GetBool(), !before);
        EXPECT_EQ(action->isChecked(), !before);
    }
    EXPECT_TRUE(bench.main->DetailList->isSortingEnabled());
}

TEST(MenuCommandsTest, SQLHelpWithoutAHelpFileSaysSo)
{
    Workbench bench;
    bench.start();
    bench.edit()->setPlainText("select");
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
    bench.edit()->setFocus();
    bench.edit()->setPlainText("x");
    bench.edit()->selectAll();
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+G"));
    EXPECT_EQ(bench.edit()->toPlainText(), "/* x */");
    bench.edit()->selectAll();
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(bench.edit()->toPlainText(), "( /* x */ )");

    bench.dialogs->fileNames = {bench.path("keyed.sql")};
    QTest::keySequence(bench.edit(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(bench.tabCaptions(), QStringList({"keyed.sql"}));
    EXPECT_EQ(readAll(bench.path("keyed.sql")), "( /* x */ )");
}

// ---- A second start hands its request to this running instance ----------------------------

QProcess *secondStart(const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProgram(QStringLiteral(QBK_INSTANCE_HELPER));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardOutput().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bench.tabCaptions().size() == 2; }, 5000));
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
    QTest::qWait(100);
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
}

} // namespace
