#pragma once

#include "Object.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

class EditControl;
class IniFile;
class QzIniFileSection;
class QzListBox;
class QzMacroExpander;
class QzTabbedList;
class SQLKeywordLookup;

// ---- Macro text -------------------------------------------------------------------------

// The stored form of a text macro, enclosing double quotes included: every line break (CR LF,
// a lone CR or a lone LF) becomes "\n" and every TAB "\t", so that the value stays on one
// line of MACROS.INI. Backslashes are not doubled: in macro text they already are the
// expander's escapes. A backslash right before a line break or TAB escapes nothing: it is
// stored doubled and followed by "\N" or "\T", so that it is inserted and read back as typed.
QString EscapeMacroText(const QString &Text);
// The text to edit of a stored value whose enclosing quotes the reader has removed: "\n"
// gives CR LF and "\t" a TAB, "\\\N" and "\\\T" a backslash followed by CR LF or a TAB;
// every other backslash pair stays as it stands, so that saving the text unchanged stores the
// same bytes again.
QString UnescapeMacroText(const QString &Value);

// ---- Macro symbols ----------------------------------------------------------------------

// The value routines registered with the expander. Each compares the name trimmed and
// without letter case and gives empty text for a name it does not know.
// "database", "dbtype", "user", "password": the interactive connection's values.
void DatabaseMacroValue(const QString &Name, QString &Value);
// "filename", "object", "fields", "parameters", "setclause", "valuelist", "field": computed
// by the main window through ObjectMacroTextHook; empty while no hook is set.
void ObjectMacroValue(const QString &Name, QString &Value);
// "date", "time": now in the system's short formats; "^": the caret marker "{^}" itself.
void DateTimeMacroValue(const QString &Name, QString &Value);

// The main window's ObjectMacroText. The macro manager sits below the main window, so the
// window hands its routine over when it is created.
extern std::function<void(const QString &Name, QString &Value)> ObjectMacroTextHook;

// ---- Macro lists --------------------------------------------------------------------------

// Fills the list box with one line per key of the section, in file order: the key's first
// word, and when it has a second word two blanks and that word in parentheses.
void LoadMacroList(const IniFile &Ini, const QString &Section, QzListBox *ListBox);
// The key names a driver tab: its first six characters are "Driver" (trimmed, any case).
bool IsDriverSection(const QString &Key);

// The word that ends at the caret (the selection's start) and the offset of its first
// character. Line breaks right before the caret are passed over, so at the start of a line
// it is the last word of the line above. Reads only the characters it looks at.
bool WordBeforeCaret(EditControl &Edit, QString &Word, int &Start);

// ---- The macro manager --------------------------------------------------------------------

// Text that an insertion put into an edit: where it begins and what it is, in the edit's
// CR LF model.
struct InsertedMacroText
{
    int Start = 0;
    QString Text;
};

// The macros of MACROS.INI for the main window: the macro tabs and the driver tab, the
// symbols and their values, the abbreviation table, saving, deleting and renaming, and
// putting macros into a script.
class MacroManager : public Object
{
public:
    explicit MacroManager(QzTabbedList *TabList);
    ~MacroManager() override;

    MacroManager(const MacroManager &) = delete;
    MacroManager &operator=(const MacroManager &) = delete;

    void RegisterMacros();
    // The macro file read: MACROS/MACROS.INI of the user's configuration folder when the user
    // has a copy there, else of the program's folder (UserCopy).
    QString MacroFileName() const;

    void LoadMacroTabs();
    void SetDriver(const QString &DriverName);
    void RemoveDriverTab();

    // The text to edit; a file macro's value as it stands; empty for a missing key.
    void ReadMacroText(const QString &Section, const QString &Key, QString &Text);
    void FindAbbreviation(const QString &Section, const QString &Key, QString &Abbreviation);
    void SaveMacro(const QString &Section, const QString &Key, const QString &Abbreviation,
                   const QString &Text);
    void DeleteMacro(const QString &Section, const QString &Key);
    void RenameMacro(const QString &Section, const QString &Key);
    bool MacroExists(const QString &Section, const QString &Key);

    // Putting macros into a script.
    void InsertMacro(const QString &Section, const QString &Key, EditControl &Edit,
                     bool TrailingBlank);
    InsertedMacroText InsertExpanded(const QString &Text, EditControl &Edit, bool TrailingBlank);
    InsertedMacroText InsertMacroFile(const QString &Value, EditControl &Edit);
    // Removes the first "{^}" of the inserted text, which leaves the caret there.
    void PlaceCaretAtMarker(EditControl &Edit, const InsertedMacroText &Inserted);
    // Tab, Enter and blank: the keyword candidate, else an abbreviation. The character itself
    // is never consumed.
    void HandleEditKey(EditControl &Edit, QChar Key);

    // What is typed stays an abbreviation or a completion only while its switch is on.
    bool FAbbreviationsOn = true;
    bool FCompletionOn = true;

    // The lookup whose candidate Tab, Enter and blank take; not owned. Without one only
    // abbreviations expand.
    void SetKeywordLookup(SQLKeywordLookup *Lookup) { FKeywordLookup = Lookup; }

    const QString &DriverName() const { return FDriverName; }
    const QzIniFileSection &Abbreviations() const { return *FAbbreviations; }

private:
    // The stored value of the key, enclosing quotes removed; empty for a missing key.
    QString ReadValue(const QString &Section, const QString &Key) const;
    // The text a macro puts into a script, expanded, with its line breaks as CR LF.
    QString ExpandMacro(const QString &Section, const QString &Key, bool TrailingBlank);
    QString ExpandText(const QString &Text, bool TrailingBlank);
    QString ReadMacroFile(const QString &Value);
    InsertedMacroText PutText(EditControl &Edit, const QString &Text);
    // The macro file a change is written to, made by copying the program's file into the
    // user's configuration folder when the program's folder is not the user's to write.
    QString WritableMacroFileName();
    // Writes the stored value and points the abbreviation at it.
    void StoreMacro(const QString &Section, const QString &Key, const QString &Abbreviation,
                    const QString &StoredValue);
    void RefillList(const QString &Section);
    // Adds the tab of a Macro.Tabs key; false, with the reason in Problem, when the key makes
    // no component name.
    bool AddMacroTab(const QString &Caption, const QString &Key, QString &Problem);

    QzTabbedList *FTabList;
    QString FDriverName;
    std::unique_ptr<QzMacroExpander> FExpander;
    std::unique_ptr<QzIniFileSection> FAbbreviations;
    SQLKeywordLookup *FKeywordLookup = nullptr;
};
