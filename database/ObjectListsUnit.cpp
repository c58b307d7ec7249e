#include "ObjectListsUnit.h"

#include "ComponentNames.h"
#include "DatabaseInterfaceUnit.h"
#include "IniFile.h"
#include "LoginFormUnit.h"
#include "QzExceptionUnit.h"
#include "QzSQLQueryUnit.h"
#include "QzSettingsUnit.h"
#include "QzTabbedListUnit.h"
#include "QzUtilsUnit.h"

#include <QListWidget>
#include <QTabWidget>

namespace {

const QString AddOnPrefix = QStringLiteral("AddOn_");

TDatabaseInterface &connection()
{
    Precondition(DatabaseInterface != nullptr, QStringLiteral("No database interface"));
    return *DatabaseInterface;
}

// Fills a list box through the routine for string lists. The box is emptied first, so that
// a list that cannot be read shows nothing stale.
template<class Fill>
void fillListBox(QListWidget *list, Fill fill)
{
    Precondition(list != nullptr, QStringLiteral("Nil list"));
    list->clear();
    QStringList lines;
    fill(lines);
    list->addItems(lines);
}

} // namespace

void FillObjectList(const QString &Kind, QStringList &List)
{
    List.clear();
    if (SameTrimmedText(Kind, QStringLiteral("Tables")))
        connection().GetTables(List, SettingKeys::ShowSystemTables.read());
    else if (SameTrimmedText(Kind, QStringLiteral("Views")))
        connection().GetViews(List, SettingKeys::ShowSystemTables.read());
    else
        connection().GetOtherObjects();
}

void FillObjectList(const QString &Kind, QListWidget *List)
{
    fillListBox(List, [&](QStringList &lines) { FillObjectList(Kind, lines); });
}

void FillFieldList(const QString &ObjectText, QStringList &List)
{
    List.clear();
    connection().GetFields(ObjectText, List, SettingKeys::ShowFieldTypes.read());
}

void FillFieldList(const QString &ObjectText, QListWidget *List)
{
    fillListBox(List, [&](QStringList &lines) { FillFieldList(ObjectText, lines); });
}

QString DatabaseItemAlias(const QString &Item)
{
    return TextBefore(Item, QStringLiteral(":"));
}

bool ConnectToDatabase(const QString &Item)
{
    QString alias = DatabaseItemAlias(Item);
    const QString driver = GetWord(Item, 1);
    if (IsBlank(alias))
        return false;
    QString user;
    QString password;
    if (!DatabaseLoginDialog(alias, user, password, false))
        return false;
    ReportInfo(QStringLiteral("Connecting to %s..."), {alias});
    return connection().Connect(alias, driver, user, password);
}

QString AddOnTabName(const QString &Caption)
{
    QString name = Caption;
    name.replace(u' ', u'_');
    return AddOnPrefix + name;
}

bool IsAddOnTab(const QObject *Component)
{
    return Component && Component->objectName().startsWith(AddOnPrefix, Qt::CaseSensitive);
}

void RemoveAddOnTabs(QTabWidget *PageControl)
{
    Precondition(PageControl != nullptr, QStringLiteral("Nil page control"));
    // Every page is looked at: a browser with many tabs must not keep stale add-on tabs
    // beside the new ones. Freed at once, so their names are free for the tabs that follow.
    for (int i = PageControl->count() - 1; i >= 0; --i) {
        QWidget *page = PageControl->widget(i);
        if (IsAddOnTab(page))
            delete page;
    }
}

QzListBox *AddAddOnTab(const QString &Caption, QzTabbedList *TabbedList)
{
    Precondition(TabbedList != nullptr, QStringLiteral("Nil tabbed list"));
    const QString name = AddOnTabName(Caption);
    TabbedList->AddList(Caption, name);
    return TabbedList->ListByName(name);
}

void FillAddOnTabs(QzSQLQuery *Query, const IniFile &Ini, const QString &Section,
                   QzTabbedList *TabbedList, const QStringList &Keys)
{
    Precondition(Query != nullptr, QStringLiteral("Nil query"));
    for (const QString &key : Keys) {
        QzListBox *list = nullptr;
        try {
            list = AddAddOnTab(key, TabbedList);
        } catch (const EComponentError &error) {
            // The user mends the settings file, so the message leads to the key in it.
            throw EComponentError(
                Format(QStringLiteral("The key \"%s\" of section [%s] in %s cannot be an add-on "
                                      "tab: %s"),
                       {key, Section, Ini.fileName(), error.Message}));
        }
        // The rows reach the list only once the query has run to its end, so a query that
        // fails leaves its tab empty rather than half filled.
        QStringList lines;
        Query->RunToStrings(Ini.readString(Section, key), &lines);
        list->addItems(lines);
    }
}

void LoadAddOnTabs(const QString &IniFileName, const QString &Section, QzTabbedList *TabbedList)
{
    QzSQLQuery *query = connection().GetAddOnQuery();
    const IniFile ini(LocateIniFile(IniFileName));
    RemoveAddOnTabs(TabbedList);
    FillAddOnTabs(query, ini, Section, TabbedList, ini.readSectionKeys(Section));
}

void ClearAddOnTabs(QzTabbedList *TabbedList)
{
    RemoveAddOnTabs(TabbedList);
}
