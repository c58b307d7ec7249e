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
