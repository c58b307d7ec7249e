#pragma once

#include "IniFile.h"
#include "Object.h"
#include "QzExceptionUnit.h"

#include <QString>

#include <memory>
#include <vector>

QZ_DECLARE_ERROR(QzSettingsError);

// One named setting. The value is always text; Modified marks it for the next save,
// Stored says whether it may reach the file at all.
class QzSetting : public Object
{
public:
    QzSetting(const QString &name, const QString &value, bool transient);
    // A setting read from the file: not modified, always stored.
    static std::unique_ptr<QzSetting> CreateFromIni(const QString &name, const ::IniFile &iniFile,
                                                    const QString &section);
    // The same from a file already read, for a load that reads many settings of it.
    static std::unique_ptr<QzSetting>
    CreateFromIni(const QString &name, const IniDocument &document, const QString &section);

    // Writes the setting when it is stored and clears Modified; a transient one is left alone.
    void Save(::IniFile &iniFile, const QString &section);
    void SetValue(const QString &value);
    void SetBool(bool value);
    QString GetValue() const { return Value; }
    // True when the trimmed value is "True" in any letter case.
    bool GetBool() const;
    // The value as a 32-bit integer (decimal, or "$" and hexadecimal digits), else 0.
    qint32 GetInt() const;
    void MarkModified() { Modified = true; }

    QString Name;
    QString Value;
    bool Modified = true;
    bool Stored = true;
};

// The settings collection, bound to one section of an INI file. Names compare without
// letter case; the list stays sorted by name so that a lookup is a binary search.
class QzSettings : public Object
{
public:
    QzSettings();
    ~QzSettings() override;

    void Clear();
    void Open(const QString &fileName, const QString &section);
    void Load();
    void Save();
    void Define(const QString &name, const QString &value, bool transient = false);
    // The setting of that name; QzSettingsError "No such setting as %s" when none.
    QzSetting *Get(const QString &name) const;
    bool Toggle(const QString &name);

    int Count() const { return int(List.size()); }
    QzSetting *At(int index) const { return List.at(std::size_t(index)).get(); }

    QString Section;
    std::unique_ptr<::IniFile> IniFile;

private:
    std::vector<std::unique_ptr<QzSetting>>::const_iterator lowerBound(const QString &name) const;
    QzSetting *find(const QString &name) const;
    void insert(std::unique_ptr<QzSetting> setting);
    void remove(const QString &name);

    std::vector<std::unique_ptr<QzSetting>> List;
};

// The program's one settings collection, from InitSettings to SaveSettingsAtExit.
extern QzSettings *AppSettings;

// A setting's name with the kind of value the program reads it as. Each setting the program
// reads or writes under a fixed name is declared once in SettingKeys below, so a misspelt
// name fails to build instead of raising "No such setting" at run time.
template<typename Value>
struct SettingKey
{
    const char *name;

    QzSetting *setting() const { return AppSettings->Get(QString::fromLatin1(name)); }
    Value read() const;
    void write(const Value &value) const;
    // Flips a Boolean setting and gives its new value.
    Value toggle() const;
};

using BoolSetting = SettingKey<bool>;
using IntSetting = SettingKey<qint32>;
using TextSetting = SettingKey<QString>;

template<>
inline bool BoolSetting::read() const
{
    return setting()->GetBool();
}
template<>
inline void BoolSetting::write(const bool &value) const
{
    setting()->SetBool(value);
}
template<>
inline qint32 IntSetting::read() const
{
    return setting()->GetInt();
}
template<>
inline void IntSetting::write(const qint32 &value) const
{
    setting()->SetValue(QString::number(value));
}
template<>
inline QString TextSetting::read() const
{
    return setting()->GetValue();
}
template<>
inline void TextSetting::write(const QString &value) const
{
    setting()->SetValue(value);
}

template<>
inline bool BoolSetting::toggle() const
{
    return AppSettings->Toggle(QString::fromLatin1(name));
}

// Every setting with a built-in default; the defaults themselves are in QzSettingsUnit.cpp.
// The print form also reaches the print styles by the names of its list's entries ("SP" and
// the entry's text), and the Reopen list ("LastFile0" to "LastFile4", no default) is named
// by position: those two go through AppSettings->Get.
namespace SettingKeys {
inline constexpr BoolSetting ShowSystemTables {"ShowSystemTables"};
inline constexpr BoolSetting ShowFieldTypes {"ShowFieldTypes"};
inline constexpr BoolSetting AddCommaToObject {"AddCommaToObject"};
inline constexpr BoolSetting AddCommaToDetail {"AddCommaToDetail"};
inline constexpr TextSetting SQLKeywordCase {"SQLKeywordCase"};
inline constexpr TextSetting SQLObjectCase {"SQLObjectCase"};
inline constexpr BoolSetting DetailsSorted {"DetailsSorted"};
inline constexpr BoolSetting ShowDataView {"ShowDataView"};
inline constexpr BoolSetting CRInSQLList {"CRInSQLList"};
inline constexpr IntSetting TabSize {"TabSize"};
inline constexpr BoolSetting AutoIndent {"AutoIndent"};
inline constexpr BoolSetting KeywordCompletion {"KeywordCompletion"};
inline constexpr BoolSetting KeywordCompletionDisplay {"KeywordCompletionDisplay"};
inline constexpr BoolSetting BeepOnError {"BeepOnError"};
inline constexpr BoolSetting Abbreviations {"Abbreviations"};
inline constexpr TextSetting PrintHeader {"PrintHeader"};
inline constexpr TextSetting PrintFooter {"PrintFooter"};
inline constexpr BoolSetting PrintSyntax {"PrintSyntax"};
inline constexpr BoolSetting PrintLineNumbers {"PrintLineNumbers"};
inline constexpr TextSetting DefaultDBUID {"DefaultDBUID"};
inline constexpr TextSetting DefaultDBPassword {"DefaultDBPassword"};
inline constexpr TextSetting SPKeywords {"SPKeywords"};
inline constexpr TextSetting SPNames {"SPNames"};
inline constexpr TextSetting SPHeaderFooter {"SPHeader/Footer"};
inline constexpr TextSetting SPComments {"SPComments"};
inline constexpr TextSetting SPStrings {"SPStrings"};
inline constexpr TextSetting SPNumbers {"SPNumbers"};
inline constexpr TextSetting ExternalHelpfile {"ExternalHelpfile"};
inline constexpr TextSetting WorkDir {"WorkDir"};
inline constexpr BoolSetting FullyQualifiedFieldNames {"FullyQualifiedFieldNames"};
inline constexpr BoolSetting ExecHistoryDisplay {"ExecHistoryDisplay"};
} // namespace SettingKeys
// The full path of QBK.INI, as found or created at start-up.
extern QString SettingsFilePath;

void DefineDefaults();
void LocateSettingsFile();
void CreateSettingsFile();
// Creates AppSettings, defines the defaults, finds (or creates) QBK.INI and loads its
// section "Settings" over them. The program entry calls SaveSettingsAtExit once the
// message loop has ended, before its windows and data modules go.
void InitSettings();
// Writes every setting that must reach the file, then frees AppSettings.
void SaveSettingsAtExit();
