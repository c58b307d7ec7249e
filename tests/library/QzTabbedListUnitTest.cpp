/*
 * Drives QzTabbedList on a shown form, so that layout, mouse and key events pass through Qt's own
 * handling. All tests but the first begin with addObjectTabs, which adds two tabs and keeps
 * pointers to their lists. The tests then change a setting on the tabbed list or send input to a
 * list or the tab row, and check the lists, the tab count or what the event handlers recorded.
 * Refused names run as a parameterised suite over a table of names and exact messages.
 */
#include "QzTabbedListUnit.h"

#include "ComponentNames.h"
#include "QzUtilsUnit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// Texts are read in row order, so a comparison checks the order on screen as well as the content.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A shown form "Form1" with a tabbed list "ObjectTabs" and a widget "Other" on it.
class TabbedListFixture : public ::testing::Test
{
protected:
    // Both child widgets get the form as parent and are deleted with it. A fatal assertion in here
    // makes gtest skip the test body.
    void SetUp() override
    {
        form.setObjectName(QStringLiteral("Form1"));
        form.resize(400, 300);
        tabs = new QzTabbedList(&form);
        tabs->setObjectName(QStringLiteral("ObjectTabs"));
        // The form has no layout, so the control needs a size by hand; the clicks below need its
        // rows and tabs to have room on screen.
        tabs->setGeometry(0, 0, 300, 250);
        other = new QWidget(&form);
        other->setObjectName(QStringLiteral("Other"));
        // Shown only after the children exist, because a child added to a visible parent stays
        // hidden until it is shown itself.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Two tabs, "Tables" and "Views", with a few entries each.
    void addObjectTabs()
    {
        // The first argument is the caption on the tab, the second the name that ListByName looks
        // for.
        tabs->AddList(QStringLiteral("Tables"), QStringLiteral("TableTab"));
        tabs->AddList(QStringLiteral("Views"), QStringLiteral("ViewTab"));
        tables = tabs->ListByName(QStringLiteral("TableTab"));
        views = tabs->ListByName(QStringLiteral("ViewTab"));
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_NE(tables, nullptr);
        ASSERT_NE(views, nullptr);
        // Mixed case and an underscore make a sort by character code differ from one without
        // letter case; by code the order would be Alpha, Zed, _x, alpha2, beta.
        tables->addItems({"beta", "Alpha", "Zed", "_x", "alpha2"});
        views->addItems({"v2", "V1"});
    }

    // Owns the widgets below, directly or through a tab page; the raw pointers only refer to them
    // and must not be used once a test deletes a page.
    QWidget form;
    QzTabbedList *tabs = nullptr;
    QWidget *other = nullptr;
    QzListBox *tables = nullptr;
    QzListBox *views = nullptr;
};

} // namespace

TEST_F(TabbedListFixture, WithoutTabsThereIsNoActiveListOrName)
{
    EXPECT_EQ(tabs->ActiveTab(), nullptr);
    EXPECT_EQ(tabs->ActiveList(), nullptr);
    EXPECT_EQ(tabs->ActiveTabName(), QString());
    EXPECT_EQ(tabs->ListByName(QStringLiteral("TableTab")), nullptr);
    EXPECT_FALSE(tabs->Sorted());
    EXPECT_FALSE(tabs->Multiselect());
    // With no colour assigned, the answer comes from the control's own palette.
    EXPECT_EQ(tabs->Color(), tabs->palette().color(QPalette::Base));
}

TEST_F(TabbedListFixture, AddListAppendsANamedTabWithAListFillingIt)
{
    addObjectTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Tables");
    EXPECT_EQ(tabs->tabText(1), "Views");
    EXPECT_EQ(tabs->widget(1)->objectName(), "ViewTab");
    // QTabWidget makes the first page added the current one, and adding a second does not change
    // that.
    EXPECT_EQ(tabs->ActiveTab(), tabs->widget(0));
    EXPECT_EQ(tabs->ActiveList(), tables);
    EXPECT_EQ(tabs->ActiveTabName(), "TableTab");
    // The name belongs to the page, not to the list on it, so a search by name has to go through
    // the pages.
    EXPECT_TRUE(tables->objectName().isEmpty());
    EXPECT_EQ(tables->parentWidget(), tabs->widget(0));
    QCoreApplication::sendPostedEvents(); // lets the page's layout place the list
    // Equal rectangles also mean that the page's layout has no margins.
    EXPECT_EQ(tables->geometry(), tabs->widget(0)->rect());

    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->ActiveList(), views);
    EXPECT_EQ(tabs->ActiveTabName(), "ViewTab");
}

TEST_F(TabbedListFixture, ListByNameIgnoresLetterCaseAndBlanks)
{
    addObjectTabs();
    EXPECT_EQ(tabs->ListByName(QStringLiteral("  viewtab ")), views);
    EXPECT_EQ(tabs->ListByName(QStringLiteral("TABLETAB")), tables);
    EXPECT_EQ(tabs->ListByName(QStringLiteral("Tables")), nullptr); // the caption is no name
    EXPECT_EQ(tabs->ListByName(QStringLiteral("NoSuchTab")), nullptr);
}

namespace {

// One refused name. The field name becomes part of the gtest name, so it must be unique and hold
// only letters and digits.
struct NameCase
{
    const char *name;
    const char *tabName;
    const char *message;
};

// gtest finds this overload through the namespace of NameCase; without it a failure would print
// the raw bytes of the struct.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

// The first four names break the identifier rule, the last four collide with a component already
// on the form. A message repeats the name as it was passed: "tabletab" is reported in that
// spelling although the tab is called TableTab.
const NameCase refusedNames[] = {
    {"Empty", "", "'' is not a valid component name"},
    {"LeadingDigit", "1Tab", "'1Tab' is not a valid component name"},
    {"Blank", "Table Tab", "'Table Tab' is not a valid component name"},
    {"Punctuation", "Tab.1", "'Tab.1' is not a valid component name"},
    {"TabAlreadyThere", "TableTab", "A component named TableTab already exists"},
    {"TabInOtherCase", "tabletab", "A component named tabletab already exists"},
    {"OtherComponentOfTheForm", "Other", "A component named Other already exists"},
    {"TheTabbedListItself", "ObjectTabs", "A component named ObjectTabs already exists"},
};

class TabbedListNames : public TabbedListFixture, public ::testing::WithParamInterface<NameCase>
{
};

} // namespace

TEST_P(TabbedListNames, RefusedNameRaisesAndAddsNoTab)
{
    const NameCase &c = GetParam();
    addObjectTabs();
    try {
        tabs->AddList(QStringLiteral("Caption"), QString::fromLatin1(c.tabName));
        // Reached only when AddList returns normally. An exception of another type is not caught
        // here and fails the test through gtest.
        ADD_FAILURE() << "no error";
    } catch (const EComponentError &error) {
        EXPECT_EQ(error.message(), QString::fromLatin1(c.message));
    }
    // Still the two tabs of addObjectTabs, so a refusal leaves no half-made page behind.
    EXPECT_EQ(tabs->count(), 2);
}

// The lambda turns the field name into the test's suffix, so a failure shows as "/Blank" rather
// than as an index.
INSTANTIATE_TEST_SUITE_P(Cases, TabbedListNames, ::testing::ValuesIn(refusedNames),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TabbedListFixture, SortedSortsEveryListWithoutLetterCase)
{
    addObjectTabs();
    EXPECT_EQ(entries(tables), QStringList({"beta", "Alpha", "Zed", "_x", "alpha2"}));

    tabs->setSorted(true);
    // "_x" comes first because an underscore (95) sorts before a lower-case "a" (97). Folding to
    // upper case instead would put it last, after "Z" (90).
    EXPECT_EQ(entries(tables), QStringList({"_x", "Alpha", "alpha2", "beta", "Zed"}));
    EXPECT_EQ(entries(views), QStringList({"V1", "v2"}));

    // Entries added later take their place in the same order.
    tables->addItem(QStringLiteral("ALPHA3"));
    // Row 0 is asked for, but a sorting list picks the place itself: "zebra" lands between "beta"
    // and "Zed", since "b" precedes "d" in the third letter.
    tables->insertItem(0, QStringLiteral("zebra"));
    EXPECT_EQ(entries(tables),
              QStringList({"_x", "Alpha", "alpha2", "ALPHA3", "beta", "zebra", "Zed"}));

    // A tab created while sorting is on must take the setting over without another call to
    // setSorted.
    tabs->AddList(QStringLiteral("Procedures"), QStringLiteral("ProcTab"));
    QzListBox *procedures = tabs->ListByName(QStringLiteral("ProcTab"));
    procedures->addItems({"b", "C", "a"});
    EXPECT_EQ(entries(procedures), QStringList({"a", "b", "C"}));

    // Turning sorting off keeps the order the entries have.
    tabs->setSorted(false);
    tables->addItem(QStringLiteral("Last"));
    // With sorting still on, "Last" would stand between "beta" and "zebra".
    EXPECT_EQ(entries(tables).last(), "Last");
}

TEST_F(TabbedListFixture, ASettingAssignedItsCurrentValueTouchesNoList)
{
    addObjectTabs();
    tabs->setSorted(true);
    // NoSelection serves as a marker: applying the settings again would overwrite it with a mode
    // that belongs to Multiselect.
    tables->setSelectionMode(QAbstractItemView::NoSelection); // changed behind the list's back
    tabs->setSorted(true);
    EXPECT_EQ(tables->selectionMode(), QAbstractItemView::NoSelection);
    // Multiselect is already false from the start, so this too is an assignment without a change.
    tabs->setMultiselect(false);
    EXPECT_EQ(tables->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(TabbedListFixture, MultiselectAndColorReachEveryListAndLaterTabs)
{
    addObjectTabs();
    tabs->setMultiselect(true);
    tabs->setColor(QColor(Qt::yellow));
    for (QzListBox *list : {tables, views}) {
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(list->palette().color(QPalette::Base), QColor(Qt::yellow));
    }
    // Added after both settings were made, so the new list can only get them from values the
    // control remembers.
    tabs->AddList(QStringLiteral("Later"), QStringLiteral("LaterTab"));
    QzListBox *later = tabs->ListByName(QStringLiteral("LaterTab"));
    EXPECT_EQ(later->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(later->palette().color(QPalette::Base), QColor(Qt::yellow));

    tabs->setMultiselect(false);
    EXPECT_EQ(views->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(TabbedListFixture, ATabWithoutAListIsPassedOver)
{
    addObjectTabs();
    // Adds a bare page at index 2, with a name but no QzListBox on it.
    AddTabSheet(QStringLiteral("Plain"), QStringLiteral("PlainTab"), tabs);
    tabs->setCurrentIndex(2);
    EXPECT_EQ(tabs->ActiveTabName(), "PlainTab");
    EXPECT_EQ(tabs->ActiveList(), nullptr);
    EXPECT_EQ(tabs->ListByName(QStringLiteral("PlainTab")), nullptr);
    // Applying the setting must cope with the page that has no list and still sort the others.
    tabs->setSorted(true);
    EXPECT_EQ(entries(views), QStringList({"V1", "v2"}));
}

TEST_F(TabbedListFixture, FreeingATabFreesItsList)
{
    addObjectTabs();
    // A QPointer turns null when its object is destroyed, whereas the fixture's views pointer
    // dangles after the delete.
    const QPointer<QzListBox> list = views;
    delete tabs->widget(1);
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->ListByName(QStringLiteral("ViewTab")), nullptr);
    // The name is free again.
    tabs->AddList(QStringLiteral("Views"), QStringLiteral("ViewTab"));
    EXPECT_NE(tabs->ListByName(QStringLiteral("ViewTab")), nullptr);
}

TEST_F(TabbedListFixture, ClicksInAnyListComeFromTheTabbedList)
{
    addObjectTabs();
    QObject *clickedBy = nullptr;
    QObject *doubleClickedBy = nullptr;
    int clicks = 0;
    int doubleClicks = 0;
    // Both handlers refer to locals of this test, so nothing may fire them after it returns.
    tabs->OnListClick = [&](QObject *sender) {
        clickedBy = sender;
        ++clicks;
    };
    tabs->OnListDblClk = [&](QObject *sender) {
        doubleClickedBy = sender;
        ++doubleClicks;
    };

    // visualItemRect gives viewport coordinates, which is why the mouse events go to the viewport
    // and not to the list.
    const QPoint second = tables->visualItemRect(tables->item(1)).center();
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedBy, tabs);
    EXPECT_EQ(tables->currentRow(), 1);

    QTest::mouseDClick(tables->viewport(), Qt::LeftButton, {}, second);
    // Makes sure the button is up before the key steps. The clicks counted so far do not matter,
    // as the counter is set to 0 before them.
    QTest::mouseRelease(tables->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(doubleClickedBy, tabs);

    // Moving the current entry by keyboard counts as a click; a key that moves nothing not.
    clicks = 0;
    QTest::keyClick(tables, Qt::Key_Down);
    EXPECT_EQ(tables->currentRow(), 2);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(tables, Qt::Key_Shift);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TabbedListFixture, KeyPressComesFromTheListAndCanBeSwallowedOrChanged)
{
    addObjectTabs();
    // Sorted, the rows are _x, Alpha, alpha2, beta, Zed, so row 0 is "_x" and each letter typed
    // below has a known target.
    tabs->setSorted(true);
    tables->setCurrentRow(0);
    QObject *pressedIn = nullptr;
    QList<int> keys;
    // Empty means leave the key alone; a null QChar inside means swallow it. The optional keeps
    // these two apart.
    std::optional<QChar> replacement;
    tabs->OnKeyPress = [&](QObject *sender, QChar &key) {
        pressedIn = sender;
        keys << key.unicode();
        if (replacement)
            key = *replacement;
    };

    QTest::keyClick(tables, Qt::Key_Return);
    EXPECT_EQ(pressedIn, tables);
    // Return arrives as the carriage return character, code 13.
    EXPECT_EQ(keys, QList<int>({13}));

    // A swallowed key does not reach the list: typing "b" would move to "beta".
    replacement = QChar();
    QTest::keyClick(tables, Qt::Key_B);
    // The handler notes the key before it replaces it, so the original character is seen here.
    EXPECT_EQ(keys.last(), int(u'b'));
    EXPECT_EQ(tables->currentItem()->text(), "_x");

    // A changed key is handled as the new character.
    replacement = QChar(u'z');
    QTest::keyClick(tables, Qt::Key_A);
    // Left unchanged, "a" would have moved to "Alpha"; "Zed" is the only entry that starts with a
    // z.
    EXPECT_EQ(tables->currentItem()->text(), "Zed");

    // Keys on the tab row do not fire it.
    keys.clear();
    QTest::keyClick(tabs->tabBar(), Qt::Key_A);
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(TabbedListFixture, OnlyTheUserChangingTheTabFiresOnTabChange)
{
    addObjectTabs();
    tabs->AddList(QStringLiteral("Procedures"), QStringLiteral("ProcTab"));
    int changes = 0;
    QObject *changedBy = nullptr;
    tabs->OnTabChange = [&](QObject *sender) {
        changedBy = sender;
        ++changes;
    };

    // Both setters change the tab from code, ending at index 2, and must stay silent.
    tabs->setCurrentIndex(1);
    tabs->setCurrentWidget(tabs->widget(2));
    EXPECT_EQ(changes, 0);

    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changedBy, tabs);

    // A click on the tab already active changes nothing.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(changes, 1);

    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(changes, 2);

    // Ctrl+Tab goes to the tab widget itself, not to the tab row, and moves from 1 to 2.
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(changes, 3);

    // Removing the current page forces another one to become current, which is no act of the user.
    delete tabs->widget(2);
    EXPECT_EQ(changes, 3);
}
