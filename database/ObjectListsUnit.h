#pragma once

#include <QString>
#include <QStringList>

class IniFile;
class QListWidget;
class QObject;
class QTabWidget;
class QzListBox;
class QzSQLQuery;
class QzTabbedList;

// The routines between the main window and the interactive connection: the object and field
// lists of the object browser, connecting through the login dialog, and the add-on tabs that
// QBK.INI defines per driver in a section named after it with ".ADDONS" appended. Each key of
// that section is one tab, in file order: the key is the caption, the value a query whose
// rows the tab lists. All of them work through the global DatabaseInterface.

// Empties List and fills it with the connection's tables for Kind "Tables", its views for
// "Views" (trimmed, any letter case), system tables as the setting ShowSystemTables asks;
// any other kind leaves it empty.
void FillObjectList(const QString &Kind, QStringList &List);
void FillObjectList(const QString &Kind, QListWidget *List);
// Empties List and fills it with the fields of the object named by word 0 of ObjectText:
// names only, or with the setting ShowFieldTypes each name, a blank and its SQL type.
void FillFieldList(const QString &ObjectText, QStringList &List);
void FillFieldList(const QString &ObjectText, QListWidget *List);

// Connects to the database of a database list item "<alias>: <driver>" after the login
// dialog. False, silently, for a blank alias or a cancelled login; a failed connect has been
// reported by the connection module and ends the command.
bool ConnectToDatabase(const QString &Item);
// The alias of a database list item: the text before its colon.
QString DatabaseItemAlias(const QString &Item);

// "AddOn_" and Caption with each blank turned into "_".
QString AddOnTabName(const QString &Caption);
// The component's name begins with "AddOn_", letter case counting.
bool IsAddOnTab(const QObject *Component);
// Frees every add-on page of PageControl with its tab and list.
void RemoveAddOnTabs(QTabWidget *PageControl);
// Appends the add-on tab of Caption and returns its list. A caption that makes no valid
// component name, or the name of another component of the window, raises EComponentError.
QzListBox *AddAddOnTab(const QString &Caption, QzTabbedList *TabbedList);
// For each key in order: adds its tab, then runs the key's value from Section of Ini and
// lists the rows. A failing query leaves its tab empty, passes its error on and stops the
// later keys. A key whose tab cannot be named raises EComponentError naming the key.
void FillAddOnTabs(QzSQLQuery *Query, const IniFile &Ini, const QString &Section,
                   QzTabbedList *TabbedList, const QStringList &Keys);
// Replaces the add-on tabs of TabbedList with those of Section of the settings file
// IniFileName (as LocateIniFile finds it), run over the interactive connection.
void LoadAddOnTabs(const QString &IniFileName, const QString &Section, QzTabbedList *TabbedList);
void ClearAddOnTabs(QzTabbedList *TabbedList);
