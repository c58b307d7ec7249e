#include "QzSettingsUnit.h"

#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <algorithm>

QzSettings *AppSettings = nullptr;
QString SettingsFilePath;

namespace {

// Owns the object that AppSettings points to. The two must change together, as InitSettings and
// SaveSettingsAtExit do, or the plain pointer would outlive its object.
std::unique_ptr<QzSettings> &ownedAppSettings()
{
    static std::unique_ptr<QzSettings> settings;
    return settings;
}

// One row of the defaults table. A null value stands for the current directory, looked up by
// DefineDefaults, while "" is an ordinary empty value.
struct Default
{
    const char *name;
    const char *value;
    bool transient;
};

// The built-in defaults, in the order they are defined. WorkDir is filled in at run time.
constexpr Default Defaults[] = {
    {SettingKeys::ShowSystemTables.name, "False", true},
    {SettingKeys::ShowFieldTypes.name, "False", true},
    {SettingKeys::AddCommaToObject.name, "False", false},
    {SettingKeys::AddCommaToDetail.name, "True", false},
    {SettingKeys::SQLKeywordCase.name, "Uppercase", false},
    {SettingKeys::SQLObjectCase.name, "Lowercase", false},
    {SettingKeys::DetailsSorted.name, "False", true},
    {SettingKeys::ShowDataView.name, "True", true},
    {SettingKeys::CRInSQLList.name, "True", false},
    {SettingKeys::TabSize.name, "8", false},
    {SettingKeys::AutoIndent.name, "True", false},
    {SettingKeys::KeywordCompletion.name, "True", false},
    {SettingKeys::KeywordCompletionDisplay.name, "True", false},
    {SettingKeys::BeepOnError.name, "True", false},
    {SettingKeys::Abbreviations.name, "True", false},
    {SettingKeys::PrintHeader.name, "", false},
    {SettingKeys::PrintFooter.name, "@F  Printed: @D Page @P", false},
    {SettingKeys::PrintSyntax.name, "True", false},
    {SettingKeys::PrintLineNumbers.name, "False", false},
    {SettingKeys::DefaultDBUID.name, "", false},
    {SettingKeys::DefaultDBPassword.name, "", false},
    {SettingKeys::SPKeywords.name, "B", false},
    {SettingKeys::SPNames.name, "", false},
    {SettingKeys::SPHeaderFooter.name, "BI", false},
    {SettingKeys::SPComments.name, "I", false},
    {SettingKeys::SPStrings.name, "", false},
    {SettingKeys::SPNumbers.name, "", false},
    {SettingKeys::ExternalHelpfile.name, "", false},
    {SettingKeys::WorkDir.name, nullptr, true},
    {SettingKeys::FullyQualifiedFieldNames.name, "False", false},
    {SettingKeys::ExecHistoryDisplay.name, "False", true},
};

// The value of a digit in the given base, or -1.
int digitValue(QChar c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c.unicode() - u'A' + 10;
    // The base is checked last: "F" gives 15, which passes for base 16 and becomes -1 for base 10.
    return value < base ? value : -1;
}

} // namespace

QzSetting::QzSetting(const QString &name, const QString &value, bool transient)
    : Name(name)
    , Value(value)
    , Modified(true)
    , Stored(!transient)
{ }

std::unique_ptr<QzSetting> QzSetting::CreateFromIni(const QString &name, const ::IniFile &iniFile,
                                                    const QString &section)
{
    return CreateFromIni(name, iniFile.read(), section);
}

std::unique_ptr<QzSetting>
QzSetting::CreateFromIni(const QString &name, const IniDocument &document, const QString &section)
{
    // The constructor marks every setting as modified, so the flag is cleared afterwards: the
    // value already equals the file's. Passing false for transient means a key found in the file
    // is stored from then on, even where its default was transient.
    auto setting
        = std::make_unique<QzSetting>(name, document.readString(section, name, QString()), false);
    setting->Modified = false;
    return setting;
}

void QzSetting::Save(::IniFile &iniFile, const QString &section)
{
    if (!Stored)
        return;
    // Modified is cleared only after the write returns, so a write that raises leaves the setting
    // marked for the next save.
    iniFile.writeString(section, Name, Value);
    Modified = false;
}

void QzSetting::SetValue(const QString &value)
{
    // The old value is not compared, so setting the same text again still marks the setting as
    // modified.
    Value = value;
    Modified = true;
}

void QzSetting::SetBool(bool value)
{
    SetValue(IfThenStr(value, QStringLiteral("True"), QStringLiteral("False")));
}

bool QzSetting::GetBool() const
{
    return SameTrimmedText(Value, QStringLiteral("True"));
}

qint32 QzSetting::GetInt() const
{
    // Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits,
    // and nothing after them. Hexadecimal is a 32-bit pattern, so "$FFFFFFFF" is -1.
    qsizetype i = 0;
    const qsizetype n = Value.size();
    while (i < n && Value.at(i).unicode() <= 32)
        ++i;
    bool negative = false;
    if (i < n && (Value.at(i) == u'+' || Value.at(i) == u'-')) {
        negative = Value.at(i) == u'-';
        ++i;
    }
    const bool hex = i < n && Value.at(i) == u'$';
    if (hex)
        ++i;
    // Nothing is left to read: an empty or blank value, a lone sign and a lone "$" all give 0.
    if (i == n)
        return 0;
    const int base = hex ? 16 : 10;
    // A negative decimal may go one further than a positive one, since -2147483648 fits in 32 bits
    // and 2147483648 does not.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = digitValue(Value.at(i), base);
        if (digit < 0)
            return 0;
        magnitude = magnitude * quint64(base) + quint64(digit);
        // Checked after every digit, so the 64-bit magnitude cannot overflow however long the text
        // is: it never exceeds the limit by more than one multiplication and digit.
        if (magnitude > limit)
            return 0;
    }
    const auto bits = static_cast<quint32>(magnitude);
    // The sign is applied in unsigned arithmetic, because negating 2147483648 as a signed 32-bit
    // number would overflow. For "-5", 0 - 5 wraps to 4294967291, which converts to -5.
    return negative ? static_cast<qint32>(0u - bits) : static_cast<qint32>(bits);
}

QzSettings::QzSettings() = default;

QzSettings::~QzSettings()
{
    Clear();
}

void QzSettings::Clear()
{
    List.clear();
}

void QzSettings::Open(const QString &fileName, const QString &section)
{
    // Binds the collection to a file and section but leaves the list alone; Load and Save need
    // this call first.
    IniFile = std::make_unique<::IniFile>(fileName);
    Section = section;
}

void QzSettings::Load()
{
    Precondition(IniFile != nullptr, QStringLiteral("No .INI file specified"));
    // The file is read once for all its keys, not once for each.
    const IniDocument document = IniFile->read();
    const QStringList keys = document.readSectionKeys(Section);
    for (const QString &key : keys) {
        if (IsBlank(key))
            continue;
        // The entry of that name is replaced, not updated, which keeps names unique but
        // invalidates a QzSetting pointer obtained earlier for it. Settings without a key in the
        // file stay as they were defined.
        remove(key);
        insert(QzSetting::CreateFromIni(key, document, Section));
    }
}

void QzSettings::Save()
{
    Precondition(IniFile != nullptr, QStringLiteral("No .INI file specified"));
    for (const auto &setting : List) {
        if (setting->Modified)
            setting->Save(*IniFile, Section);
    }
}

void QzSettings::Define(const QString &name, const QString &value, bool transient)
{
    // An existing setting takes the new value only; its Stored flag stays, and the transient
    // argument has no effect on it.
    if (QzSetting *existing = find(name))
        existing->SetValue(value);
    else
        insert(std::make_unique<QzSetting>(name, value, transient));
}

QzSetting *QzSettings::Get(const QString &name) const
{
    if (QzSetting *setting = find(name))
        return setting;
    RaiseErrorFmt<QzSettingsError>(QStringLiteral("No such setting as %s"), {name});
}

bool QzSettings::Toggle(const QString &name)
{
    QzSetting *setting = Get(name);
    // Any text other than "True" reads as false, so a value such as "yes" toggles to "True".
    const bool value = !setting->GetBool();
    setting->SetBool(value);
    return value;
}

std::vector<std::unique_ptr<QzSetting>>::const_iterator
QzSettings::lowerBound(const QString &name) const
{
    // The binary search relies on the list being sorted by this same comparison. Name is a public
    // field, so changing it on a setting already in the list would break the order and lookups
    // could miss.
    return std::lower_bound(List.begin(), List.end(), name,
                            [](const std::unique_ptr<QzSetting> &setting, const QString &key) {
                                return CompareTextIgnoringCase(setting->Name, key) < 0;
                            });
}

QzSetting *QzSettings::find(const QString &name) const
{
    const auto it = lowerBound(name);
    // The search yields the first name not less than the one wanted, which may be a different one:
    // "TabSiz" lands on "TabSize". Hence the test for equality.
    if (it != List.end() && SameTextIgnoringCase((*it)->Name, name))
        return it->get();
    return nullptr;
}

void QzSettings::insert(std::unique_ptr<QzSetting> setting)
{
    // The position is found before the setting is moved from. Duplicates are not checked here:
    // Define calls this only after find fails, and Load only after remove.
    const auto it = lowerBound(setting->Name);
    List.insert(it, std::move(setting));
}

void QzSettings::remove(const QString &name)
{
    const auto it = lowerBound(name);
    if (it != List.end() && SameTextIgnoringCase((*it)->Name, name))
        List.erase(it);
}

void DefineDefaults()
{
    for (const Default &entry : Defaults) {
        // Needs AppSettings to be set already, as the defaults go straight into it.
        const QString value = entry.value ? QString::fromLatin1(entry.value) : CurrentDir();
        AppSettings->Define(QString::fromLatin1(entry.name), value, entry.transient);
    }
}

void LocateSettingsFile()
{
    // A failed search is not an error at this point: the path then comes from CreateSettingsFile,
    // whose own exception does reach the caller.
    try {
        SettingsFilePath = LocateIniFile(QStringLiteral("QBK.INI"));
    } catch (const QzException &) {
        CreateSettingsFile();
    }
}

void CreateSettingsFile()
{
    const QString path = CurrentDir() + QStringLiteral("/QBK.INI");
    if (!CanCreateFile(path))
        RaiseErrorFmt<QzException>(QStringLiteral("Could not create %s in current directory"),
                                   {QStringLiteral("QBK.INI")});
    // Set only once the check has passed, so a failure leaves SettingsFilePath unchanged.
    SettingsFilePath = path;
}

void InitSettings()
{
    ownedAppSettings() = std::make_unique<QzSettings>();
    AppSettings = ownedAppSettings().get();
    // The defaults must come before Load. Defined afterwards, they would overwrite the values read
    // from the file and mark them as modified.
    DefineDefaults();
    LocateSettingsFile();
    AppSettings->Open(SettingsFilePath, QStringLiteral("Settings"));
    AppSettings->Load();
}

void SaveSettingsAtExit()
{
    // A null pointer means that InitSettings has not run or that the settings are already gone, so
    // a second call does nothing.
    if (!AppSettings)
        return;
    // The collection goes even when the save fails, so that a refused write is reported
    // once and nothing reads settings after the end.
    std::unique_ptr<QzSettings> settings = std::move(ownedAppSettings());
    AppSettings = nullptr;
    // The local owner frees the collection on leaving the function, whether Save returns or
    // raises.
    settings->Save();
}
