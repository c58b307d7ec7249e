#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// The at most five script files most recently opened or saved, newest first, as the
// entries of the File menu's "&Reopen" submenu, kept between runs in the settings LastFile0
// (the newest) to LastFile4. File names are compared as the tabbed editor finds a tab by
// its file: trimmed, letter case counting (X.sql and x.sql are two files on Linux).
class FileHistoryManager
{
public:
    FileHistoryManager() = default;

    FileHistoryManager(const FileHistoryManager &) = delete;
    FileHistoryManager &operator=(const FileHistoryManager &) = delete;

    // The submenu whose items are the entries; the owner sets it before LoadHistory,
    // AddFile or SaveHistory, which raise a precondition failure without it.
    QPointer<QMenu> Menu;
    // Called with the clicked entry; none after creation.
    std::function<void(QAction *Sender)> OnOpen;

    // Fills the submenu from the settings, defining each LastFile setting the settings file
    // lacks as an empty stored one.
    void LoadHistory();
    // Puts a file name on top of the submenu: an entry of the same trimmed name moves to the
    // top keeping its caption; a new one pushes out the fifth. A blank name, and one the
    // settings file cannot hold (IniFile::CanHoldValue), change nothing.
    void AddFile(const QString &FileName);
    // Writes the entries to LastFile0 onwards; the settings past the last entry keep their
    // values. Before LoadHistory has run it does nothing, so closing the program before the
    // history was ever loaded neither fails nor empties the stored history.
    void SaveHistory();
    // The OnClick of every entry.
    void ItemClick(QAction *Sender);

    // The file name an entry stands for (its caption as the user reads it, which the menu
    // writes with "&" doubled).
    static QString FileNameOf(const QAction *Entry);

    static constexpr int MaxEntries = 5;

private:
    bool FLoaded = false;
};
