#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// A write of an INI file that the system refused: "Unable to write to <path>".
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

using IniEntry = QPair<QString, QString>; // key, value
using IniEntries = QList<IniEntry>;

// A section's name and its entries, as a whole load reads them.
struct IniSection
{
    QString name;
    IniEntries entries;
};

class IniDocument;

// A Windows-style profile file: sections begin with "[name]", their lines are
// "key=value". Section and key names compare without letter case. A missing file or
// section reads as empty. Every call reads the file anew, so keys that another process
// wrote meanwhile survive a write and no read is ever served from a stale copy; a load
// that reads many sections or keys reads the file once through read() and asks the
// document. A write changes only the lines it must, keeps every other byte (comments,
// order, line ends, text that is not UTF-8), and replaces the file through a temporary file
// and a rename, so it is never left half-written. Names given are trimmed like the names in
// the file; where the file holds a section or a key twice, the first one is read and
// written. A name or value that would change the file's structure (an empty name, "[", "]"
// or "=" in a name, a key beginning with ";", a line break anywhere) is refused with
// EIniFileException and nothing is written.
class IniFile
{
public:
    // The limits of the profile-file reads: a value is cut at 1023 characters, and the key
    // list of a section is cut where its names, each followed by a zero byte, pass 8192 bytes.
    static constexpr int MaxValueLength = 1023;
    static constexpr int KeyListBufferSize = 8192;

    explicit IniFile(const QString &fileName);

    // Whether a value reads back from the file as it was written: it holds no line break
    // (which writes refuse) and is no longer than MaxValueLength.
    static bool CanHoldValue(const QString &value);

    const QString &fileName() const { return m_fileName; }

    // The file as it is now, read and parsed once; a missing or unreadable file gives an
    // empty document. Its reads answer as this class's do.
    IniDocument read() const;

    // The value trimmed, without one pair of double quotes that encloses all of it, and cut
    // at MaxValueLength; defaultValue when the key is missing.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // As readString, but the value whole, however long it is.
    QString readWholeString(const QString &section, const QString &key,
                            const QString &defaultValue = QString()) const;
    // The section's keys in file order, through the KeyListBufferSize limit; a key that the
    // section holds twice is listed twice.
    QStringList readSectionKeys(const QString &section) const;
    // Every key and value of the section in file order, trimmed, with no length limits:
    // what a rewrite of the section needs so that it shortens no value and drops no key.
    IniEntries readSectionEntries(const QString &section) const;
    // The names of the file's sections in file order, a section that appears twice once.
    QStringList readSections() const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Replaces the key's value where it stands, else adds the key at the end of its
    // section, else adds the section at the end of the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    // Removes the key's line; writes nothing when the key is missing.
    void deleteKey(const QString &section, const QString &key);
    // Removes the header and every line up to the next section; writes nothing when the
    // section is missing.
    void eraseSection(const QString &section);
    // Makes the section hold exactly these entries, in this order, in one write: in place
    // of its first key line when the section exists (its other lines stay), else at the end
    // of the file.
    void replaceSection(const QString &section, const IniEntries &entries);

private:
    QString m_fileName;
};

// The parser and editor behind IniFile, working on the bytes of a file in memory; IniFile
// reads and writes through it. A document that IniFile::read gave serves a load that reads
// many sections or keys: its first read indexes the sections and keys, so each later read
// costs the size of what it returns, not of the file.
class IniDocument
{
public:
    explicit IniDocument(const QByteArray &bytes = QByteArray());

    QByteArray bytes() const;

    // The reads answer as IniFile's of the same names.
    QString readString(const QString &section, const QString &key, const QString &defaultValue,
                       bool *found = nullptr) const;
    QString readWholeString(const QString &section, const QString &key, const QString &defaultValue,
                            bool *found = nullptr) const;
    QStringList readSectionKeys(const QString &section) const;
    IniEntries readSectionEntries(const QString &section) const;
    QStringList readSections() const;
    // Every section as readSections names it, with its readSectionEntries: a whole load in
    // one pass.
    QList<IniSection> readAllSections() const;
    bool sectionExists(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);
    void replaceSection(const QString &section, const IniEntries &entries);

private:
    enum class LineKind : quint8 { Other, Comment, Section, Key };
    enum class LineEnd : quint8 { None, Lf, CrLf, Cr }; // None: a last line without one

    // Kept small: a file of many sections has many lines.
    struct Line
    {
        QByteArray raw; // the line's bytes without its line end
        QString name; // a section's or a key's name, trimmed
        QString value; // a key's value, trimmed
        LineKind kind = LineKind::Other;
        LineEnd ending = LineEnd::None;
    };

    // Where each section (by its folded name) first stands, and each key of a section: built
    // by the first read that needs them (the keys one section at a time), dropped by every
    // edit, which searches the lines.
    struct SectionIndex
    {
        QHash<QString, qsizetype> byName;
        QList<qsizetype> headers; // the first header of each section, in file order
    };
    using KeyIndex = QHash<QString, qsizetype>; // by folded name

    static Line makeLine(const QByteArray &raw, LineEnd ending);
    static QByteArrayView endingText(LineEnd ending);
    const Line *findValue(const QString &section, const QString &key) const;
    void indexSections() const;
    const KeyIndex &keyIndex(qsizetype header) const;
    void dropIndex();
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype header) const;
    IniEntries entriesFrom(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QString &key) const;
    qsizetype lastKeyLine(qsizetype header) const;
    void insertLine(qsizetype at, const QByteArray &raw);
    void appendSection(const QString &section);

    QByteArray m_source; // the bytes read, which the lines not edited since refer to
    QByteArray m_byteOrderMark;
    QList<Line> m_lines;
    LineEnd m_newline = LineEnd::None;
    // Shared between copies: an index is never changed, only replaced.
    mutable std::shared_ptr<const SectionIndex> m_sectionIndex;
    mutable QHash<qsizetype, KeyIndex> m_keyIndexes; // by the section's header line
};
