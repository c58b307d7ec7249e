#include "FileHistoryManagerUnit.h"

#include "IniFile.h"
#include "QzExceptionUnit.h"
#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QVariant>

namespace {

QString SettingName(int n)
{
    return QStringLiteral("LastFile") + QString::number(n);
}

// A menu takes "&" as the mark of a mnemonic; a file name shows every character as it is.
QString MenuCaption(const QString &fileName)
{
    // For example, R&D.sql becomes R&&D.sql, which the menu shows as R&D.sql.
    QString caption = fileName;
    return caption.replace(u'&', QStringLiteral("&&"));
}

void RequireMenu(const QMenu *menu)
{
    Precondition(menu != nullptr, QStringLiteral("No menu for the file history"));
}

} // namespace

QString FileHistoryManager::FileNameOf(const QAction *Entry)
{
    return Entry ? Entry->data().toString() : QString();
}

void FileHistoryManager::LoadHistory()
{
    RequireMenu(Menu);
    // Oldest first: each file goes on top, so LastFile0 ends on top.
    for (int n = MaxEntries - 1; n >= 0; --n) {
        const QString name = SettingName(n);
        QString value;
        try {
            value = AppSettings->Get(name)->GetValue();
        } catch (const QzSettingsError &) {
            // The value stays empty here, so the AddFile below adds no entry for it.
            AppSettings->Define(name, QString());
        }
        AddFile(value);
    }
    // Set only after the whole loop, so a load ended by another exception leaves SaveHistory
    // disabled.
    FLoaded = true;
}

void FileHistoryManager::AddFile(const QString &FileName)
{
    RequireMenu(Menu);
    // A name the settings file cannot hold (a line break in it) would make the save of every
    // setting at the end fail: it stays out of the history.
    if (IsBlank(FileName) || !IniFile::CanHoldValue(FileName))
        return;
    const QString wanted = TrimBlanks(FileName);
    const QList<QAction *> entries = Menu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        if (TrimBlanks(FileNameOf(entries[i])) != wanted)
            continue;
        if (i > 0) {
            Menu->removeAction(entries[i]);
            Menu->insertAction(entries.front(), entries[i]);
        }
        return;
    }
    for (int i = MaxEntries - 1; i < entries.size(); ++i) {
        Menu->removeAction(entries[i]);
        delete entries[i];
    }
    // The entries belong to the submenu: they go with it.
    auto *entry = new QAction(MenuCaption(FileName), Menu);
    entry->setData(FileName);
    QObject::connect(entry, &QAction::triggered, entry, [this, entry] { ItemClick(entry); });
    Menu->insertAction(entries.isEmpty() ? nullptr : entries.front(), entry);
}

void FileHistoryManager::SaveHistory()
{
    if (!FLoaded)
        return;
    RequireMenu(Menu);
    const QList<QAction *> entries = Menu->actions();
    for (int n = 0; n < entries.size() && n < MaxEntries; ++n)
        AppSettings->Get(SettingName(n))->SetValue(FileNameOf(entries[n]));
}

void FileHistoryManager::ItemClick(QAction *Sender)
{
    if (OnOpen)
        OnOpen(Sender);
}
