#pragma once

#include "IniFile.h"
#include "Object.h"
#include "QzExceptionUnit.h"

#include <QString>

#include <memory>
#include <vector>

QZ_DECLARE_ERROR(QzStringMapError);
QZ_DECLARE_ERROR(QzIniFileSectionError);

// The value of one string map entry; the map makes and frees its records.
class SMRec : public Object
{
public:
    explicit SMRec(const QString &value = QString());

    QString Value;
};

// Text keys to text values. Keys are stored trimmed, unique without regard to letter case,
// and kept in the order of the shared case-insensitive comparison, so entry i is the i-th
// key in that order.
class QzStringMap : public Object
{
public:
    QzStringMap();
    ~QzStringMap() override;

    QzStringMap(const QzStringMap &) = delete;
    QzStringMap &operator=(const QzStringMap &) = delete;

    // A key already present raises QzStringMapError "Failed to add key <key as passed>" and
    // leaves the map unchanged.
    void Add(const QString &key, const QString &value);
    // True when the key was present.
    bool Remove(const QString &key);
    // An absent key gives false and leaves value untouched.
    bool Lookup(const QString &key, QString &value) const;
    // Replaces the value of a present key; an absent key gives false and adds nothing.
    bool SetValue(const QString &key, const QString &value);
    void Clear();
    int Count() const;
    // The stored (trimmed) key and its value at a position from 0; any other index fails
    // the precondition "Bad index".
    void GetEntry(int index, QString &key, QString &value) const;

private:
    struct Entry
    {
        QString key;
        std::unique_ptr<SMRec> record;
    };

    // The first entry whose key does not sort before the trimmed key.
    std::vector<Entry>::const_iterator lowerBound(const QString &trimmedKey) const;
    std::vector<Entry>::iterator find(const QString &key);
    std::vector<Entry>::const_iterator find(const QString &key) const;

    std::vector<Entry> m_list;
};

// One section of an INI file mirrored in a string map; Add and Remove change map and file
// together. Lookup, GetEntry and Count work on the map alone and need no file.
class QzIniFileSection : public Object
{
public:
    QzIniFileSection();
    ~QzIniFileSection() override;

    QzIniFileSection(const QzIniFileSection &) = delete;
    QzIniFileSection &operator=(const QzIniFileSection &) = delete;

    // Binds the object to the file; touches no file yet.
    void OpenIniFile(const QString &fileName);
    // Binds the object to the file and section and adds the section's entries to the map,
    // in file order and with their values whole. Nothing is raised: a file that cannot be
    // read leaves the map as it is, and a key the map already holds keeps its first value
    // while the keys after it still load, so a later rewrite keeps every key the file held.
    void Load(const QString &fileName, const QString &section);
    // Rebinds the object to the file and makes the section hold exactly the map's entries,
    // in index order, in one write.
    void Save(const QString &fileName, const QString &section);
    // Adds the entry or replaces the value of the key present, then writes the value to the
    // file. Needs a file: else the precondition "No inifile specified". A write the file
    // refuses (EIniFileException) leaves the map as it was.
    void Add(const QString &key, const QString &value);
    // Removes a present key and rewrites the section from the map; an absent key writes
    // nothing. Needs a file: else the precondition "No inifile specified". A rewrite the
    // file refuses (EIniFileException) leaves the key in the map.
    void Remove(const QString &key);

    bool Lookup(const QString &key, QString &value) const;
    void GetEntry(int index, QString &key, QString &value) const;
    int Count() const;

    const QzStringMap &Map() const { return m_map; }
    // None until a file is opened.
    ::IniFile *IniFile() const { return m_iniFile.get(); }
    const QString &FileName() const { return m_fileName; }
    const QString &SectionName() const { return m_sectionName; }

private:
    QzStringMap m_map;
    std::unique_ptr<::IniFile> m_iniFile;
    QString m_fileName;
    QString m_sectionName;
};
