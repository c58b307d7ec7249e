#include "QzStringMapUnit.h"

#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <algorithm>
#include <utility>

namespace {

// The entry stored under the key, with the key spelled as the map holds it.
bool FindEntry(const QzStringMap &map, const QString &key, QString &storedKey, QString &value)
{
    const QString wanted = TrimBlanks(key);
    for (int i = 0; i < map.Count(); ++i) {
        map.GetEntry(i, storedKey, value);
        if (CompareTextIgnoringCase(storedKey, wanted) == 0)
            return true;
    }
    return false;
}

} // namespace

SMRec::SMRec(const QString &value)
    : Value(value)
{ }

// ---- QzStringMap -----------------------------------------------------------------------

QzStringMap::QzStringMap() = default;

QzStringMap::~QzStringMap() = default;

void QzStringMap::Add(const QString &key, const QString &value)
{
    const QString trimmed = TrimBlanks(key);
    const auto at = lowerBound(trimmed);
    if (at != m_list.end() && CompareTextIgnoringCase(at->key, trimmed) == 0)
        RaiseErrorFmt<QzStringMapError>(QStringLiteral("Failed to add key %s"), {key});
    m_list.insert(at, Entry {trimmed, std::make_unique<SMRec>(value)});
}

bool QzStringMap::Remove(const QString &key)
{
    const auto at = find(key);
    if (at == m_list.end())
        return false;
    m_list.erase(at);
    return true;
}

bool QzStringMap::Lookup(const QString &key, QString &value) const
{
    const auto at = find(key);
    if (at == m_list.end())
        return false;
    value = at->record->Value;
    return true;
}

bool QzStringMap::SetValue(const QString &key, const QString &value)
{
    const auto at = find(key);
    if (at == m_list.end())
        return false;
    at->record->Value = value;
    return true;
}

void QzStringMap::Clear()
{
    m_list.clear();
}

int QzStringMap::Count() const
{
    return int(m_list.size());
}

void QzStringMap::GetEntry(int index, QString &key, QString &value) const
{
    Precondition(index >= 0 && index < Count(), QStringLiteral("Bad index"));
    const Entry &entry = m_list[std::size_t(index)];
    key = entry.key;
    value = entry.record->Value;
}

std::vector<QzStringMap::Entry>::const_iterator
QzStringMap::lowerBound(const QString &trimmedKey) const
{
    return std::lower_bound(m_list.begin(), m_list.end(), trimmedKey,
                            [](const Entry &entry, const QString &wanted) {
                                return CompareTextIgnoringCase(entry.key, wanted) < 0;
                            });
}

std::vector<QzStringMap::Entry>::const_iterator QzStringMap::find(const QString &key) const
{
    const QString trimmed = TrimBlanks(key);
    const auto at = lowerBound(trimmed);
    if (at != m_list.end() && CompareTextIgnoringCase(at->key, trimmed) == 0)
        return at;
    return m_list.end();
}

std::vector<QzStringMap::Entry>::iterator QzStringMap::find(const QString &key)
{
    const auto at = std::as_const(*this).find(key);
    return m_list.begin() + (at - m_list.cbegin());
}

// ---- QzIniFileSection ------------------------------------------------------------------

QzIniFileSection::QzIniFileSection() = default;

QzIniFileSection::~QzIniFileSection() = default;

void QzIniFileSection::OpenIniFile(const QString &fileName)
{
    m_iniFile = std::make_unique<::IniFile>(fileName);
    m_fileName = fileName;
}

void QzIniFileSection::Load(const QString &fileName, const QString &section)
{
    OpenIniFile(fileName);
    m_sectionName = section;

    // A file that cannot be read loads nothing and is not reported; the entries read whole,
    // so a later rewrite of the section gives every value back as long as it was.
    IniEntries entries;
    try {
        entries = m_iniFile->readSectionEntries(section);
    } catch (const EIniFileException &) {
        return;
    }

    for (const IniEntry &entry : entries) {
        // A key the section holds twice (in any letter case) keeps its first value, which is
        // also the one the file gives when read by key; the keys after it still load, so a
        // rewrite of the section from the map does not drop them from the file.
        try {
            m_map.Add(entry.first, entry.second);
        } catch (const QzStringMapError &) { }
    }
}

void QzIniFileSection::Save(const QString &fileName, const QString &section)
{
    OpenIniFile(fileName);

    IniEntries entries;
    entries.reserve(m_map.Count());
    for (int i = 0; i < m_map.Count(); ++i) {
        QString key;
        QString value;
        m_map.GetEntry(i, key, value);
        entries.append(IniEntry(key, value));
    }
    // One write replaces the section, so a failure leaves the file as it was rather than
    // with the section erased and only part of it written back.
    m_iniFile->replaceSection(section, entries);
}

void QzIniFileSection::Add(const QString &key, const QString &value)
{
    Precondition(m_iniFile != nullptr, QStringLiteral("No inifile specified"));
    QString previous;
    const bool existed = m_map.Lookup(key, previous);
    try {
        m_map.Add(key, value);
    } catch (const QzStringMapError &) {
        if (!m_map.SetValue(key, value))
            RaiseErrorFmt<QzIniFileSectionError>(QStringLiteral("Could not add %s to section %s"),
                                                 {key, m_sectionName});
    }
    try {
        m_iniFile->writeString(m_sectionName, key, value);
    } catch (const EIniFileException &) {
        // An entry the file refused (a name or value it cannot hold, a file it cannot write)
        // must not stay in the map: it would be lost at the end of the run while looking
        // saved, and every later rewrite of the section would fail on it.
        if (existed)
            m_map.SetValue(key, previous);
        else
            m_map.Remove(key);
        throw;
    }
}

void QzIniFileSection::Remove(const QString &key)
{
    Precondition(m_iniFile != nullptr, QStringLiteral("No inifile specified"));
    QString storedKey;
    QString value;
    if (!FindEntry(m_map, key, storedKey, value))
        return;
    m_map.Remove(key);
    try {
        Save(m_fileName, m_sectionName);
    } catch (const EIniFileException &) {
        // The file still holds the entry, so the map keeps it too.
        m_map.Add(storedKey, value);
        throw;
    }
}

bool QzIniFileSection::Lookup(const QString &key, QString &value) const
{
    return m_map.Lookup(key, value);
}

void QzIniFileSection::GetEntry(int index, QString &key, QString &value) const
{
    m_map.GetEntry(index, key, value);
}

int QzIniFileSection::Count() const
{
    return m_map.Count();
}
