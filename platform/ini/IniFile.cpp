#include "IniFile.h"

#include "TextCompare.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <functional>

namespace {

const QByteArray ByteOrderMark("\xEF\xBB\xBF");

// The profile-file rules count every code up to the space as a blank, control codes included.
bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

QByteArrayView TrimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes.at(begin)))
        ++begin;
    while (end > begin && isBlank(bytes.at(end - 1)))
        --end;
    return bytes.sliced(begin, end - begin);
}

// QString::fromUtf8 drops a byte order mark at the start of what it decodes. Inside a line the
// mark is text like any other; dropping it would leave the blanks behind it untrimmed.
QString decode(QByteArrayView bytes)
{
    if (!bytes.startsWith(QByteArrayView(ByteOrderMark)))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless
                               | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Cut where the profile reader stops, but never between the halves of a surrogate pair, which
// would leave text that cannot be encoded again.
QString cutValue(const QString &value)
{
    if (value.size() <= IniFile::MaxValueLength)
        return value;
    qsizetype length = IniFile::MaxValueLength;
    if (value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}

// Profile files let a value keep blanks at its ends by enclosing it in double quotes, which
// the reader removes; a value such as "a" "b" loses its outer pair like any other.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// A name or value that would change the file's structure once written (a line break starts a
// new line, a bracket or an equals sign moves the split between name and value) is refused
// rather than written, so that no write can plant keys or sections of its own.
void checkSectionName(const QString &given, const QString &trimmed)
{
    if (trimmed.isEmpty() || trimmed.contains(u'[') || trimmed.contains(u']')
        || trimmed.contains(u'=') || holdsLineBreak(trimmed)) {
        throw EIniFileException(QStringLiteral("Invalid INI section name \"%1\": a section name "
                                               "must not be empty or contain \"[\", \"]\", \"=\" "
                                               "or a line break")
                                    .arg(given));
    }
}

void checkKeyName(const QString &given, const QString &trimmed)
{
    // Refuse only what would read back as something else: a key the parser itself reads
    // (such as "a[b") must stay writable, or no rewrite of its section could succeed.
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'[')
        || trimmed.contains(u'=') || holdsLineBreak(trimmed)) {
        throw EIniFileException(QStringLiteral("Invalid INI key name \"%1\": a key name must not "
                                               "be empty, begin with \";\" or \"[\", or contain "
                                               "\"=\" or a line break")
                                    .arg(given));
    }
}

} // namespace

bool IniFile::CanHoldValue(const QString &value)
{
    return !holdsLineBreak(value) && value.size() <= MaxValueLength;
}

namespace {

void checkValue(const QString &key, const QString &value)
{
    if (holdsLineBreak(value)) {
        throw EIniFileException(
            QStringLiteral(
                "Invalid INI value for key \"%1\": a value must not contain a line break")
                .arg(key));
    }
}

[[noreturn]] void refuseWrite(const QString &fileName)
{
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName));
}

IniDocument readDocument(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument();
    return IniDocument(file.readAll());
}

// Reads the file afresh, so that whatever another process or another IniFile wrote since the
// last call survives, applies the edit and puts the result in place through a temporary file.
// A file that exists but cannot be read is never replaced: its contents would be lost.
void rewriteFile(const QString &fileName, const std::function<void(IniDocument &)> &edit)
{
    QByteArray before;
    {
        QFile file(fileName);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                refuseWrite(fileName);
            before = file.readAll();
            if (file.error() != QFileDevice::NoError)
                refuseWrite(fileName);
        }
    }
    IniDocument document(before);
    edit(document);
    const QByteArray after = document.bytes();
    if (after == before)
        return;

    QSaveFile file(fileName);
    // QSaveFile buffers small writes, and Qt 6.4's commit() reports success even when writing
    // that buffer out fails: the flush sees the failure while the old file is still whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(after) != after.size() || !file.flush()
        || !file.commit())
        refuseWrite(fileName);
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{ }

IniDocument IniFile::read() const
{
    return readDocument(m_fileName);
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return readDocument(m_fileName).readString(section, key, defaultValue);
}

QString IniFile::readWholeString(const QString &section, const QString &key,
                                 const QString &defaultValue) const
{
    return readDocument(m_fileName).readWholeString(section, key, defaultValue);
}

QStringList IniFile::readSectionKeys(const QString &section) const
{
    return readDocument(m_fileName).readSectionKeys(section);
}

IniEntries IniFile::readSectionEntries(const QString &section) const
{
    return readDocument(m_fileName).readSectionEntries(section);
}

QStringList IniFile::readSections() const
{
    return readDocument(m_fileName).readSections();
}

bool IniFile::sectionExists(const QString &section) const
{
    return readDocument(m_fileName).sectionExists(section);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    bool found = false;
    readDocument(m_fileName).readString(section, key, QString(), &found);
    return found;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    rewriteFile(m_fileName,
                [&](IniDocument &document) { document.writeString(section, key, value); });
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    rewriteFile(m_fileName, [&](IniDocument &document) { document.deleteKey(section, key); });
}

void IniFile::eraseSection(const QString &section)
{
    rewriteFile(m_fileName, [&](IniDocument &document) { document.eraseSection(section); });
}

void IniFile::replaceSection(const QString &section, const IniEntries &entries)
{
    rewriteFile(m_fileName,
                [&](IniDocument &document) { document.replaceSection(section, entries); });
}

IniDocument::IniDocument(const QByteArray &given)
    : m_source(given.constData(), given.size())
{
    // The lines read refer to their bytes in m_source, which this document owns (a copy of
    // what it was given, which may itself refer to memory the caller frees) and never
    // changes; a line that an edit changes gets bytes of its own. Copies of the document
    // share m_source, so the bytes live as long as any line that refers to them.
    const QByteArray &bytes = m_source;
    // The mark is kept apart so that the first line reads as the section header it is, and
    // goes back to the start of the file whatever happens to that line.
    qsizetype start = 0;
    if (bytes.startsWith(ByteOrderMark)) {
        m_byteOrderMark = ByteOrderMark;
        start = ByteOrderMark.size();
    }
    const qsizetype size = bytes.size();
    m_lines.reserve(bytes.count('\n') + 1);
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes.at(end) != '\r' && bytes.at(end) != '\n')
            ++end;
        qsizetype next = end;
        if (end < size)
            next += (bytes.at(end) == '\r' && end + 1 < size && bytes.at(end + 1) == '\n') ? 2 : 1;
        const LineEnd ending = next == end ? LineEnd::None
            : next - end == 2              ? LineEnd::CrLf
            : bytes.at(end) == '\n'        ? LineEnd::Lf
                                           : LineEnd::Cr;
        if (m_newline == LineEnd::None)
            m_newline = ending;
        m_lines.append(
            makeLine(QByteArray::fromRawData(bytes.constData() + start, end - start), ending));
        start = next;
    }
    if (m_newline == LineEnd::None)
        m_newline = LineEnd::Lf;
}

QByteArray IniDocument::bytes() const
{
    QByteArray result;
    result.reserve(m_source.size() + 256);
    result += m_byteOrderMark;
    for (const Line &line : m_lines) {
        result += line.raw;
        result += endingText(line.ending);
    }
    return result;
}

QString IniDocument::readString(const QString &section, const QString &key,
                                const QString &defaultValue, bool *found) const
{
    const Line *line = findValue(section, key);
    if (found)
        *found = line != nullptr;
    return line ? cutValue(unquoted(line->value)) : defaultValue;
}

QString IniDocument::readWholeString(const QString &section, const QString &key,
                                     const QString &defaultValue, bool *found) const
{
    const Line *line = findValue(section, key);
    if (found)
        *found = line != nullptr;
    return line ? unquoted(line->value) : defaultValue;
}

const IniDocument::Line *IniDocument::findValue(const QString &section, const QString &key) const
{
    indexSections();
    const qsizetype header = findSection(TrimBlanks(section));
    if (header < 0)
        return nullptr;
    const qsizetype line = findKey(header, TrimBlanks(key));
    return line < 0 ? nullptr : &m_lines.at(line);
}

QStringList IniDocument::readSectionKeys(const QString &section) const
{
    indexSections();
    QStringList keys;
    const qsizetype header = findSection(TrimBlanks(section));
    if (header < 0)
        return keys;
    // The list ends with an extra zero byte, which must fit too.
    qsizetype used = 1;
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind != LineKind::Key)
            continue;
        const qsizetype needed = line.name.toUtf8().size() + 1;
        if (used + needed > IniFile::KeyListBufferSize)
            break;
        used += needed;
        keys.append(line.name);
    }
    return keys;
}

IniEntries IniDocument::readSectionEntries(const QString &section) const
{
    indexSections();
    const qsizetype header = findSection(TrimBlanks(section));
    return header < 0 ? IniEntries() : entriesFrom(header);
}

IniEntries IniDocument::entriesFrom(qsizetype header) const
{
    IniEntries entries;
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Key)
            entries.append({line.name, line.value});
    }
    return entries;
}

QStringList IniDocument::readSections() const
{
    // A section that appears twice is one section (its first place counts), so it is named once.
    indexSections();
    QStringList sections;
    sections.reserve(m_sectionIndex->headers.size());
    for (const qsizetype header : m_sectionIndex->headers)
        sections.append(m_lines.at(header).name);
    return sections;
}

QList<IniSection> IniDocument::readAllSections() const
{
    indexSections();
    QList<IniSection> sections;
    sections.reserve(m_sectionIndex->headers.size());
    for (const qsizetype header : m_sectionIndex->headers)
        sections.append({m_lines.at(header).name, entriesFrom(header)});
    return sections;
}

bool IniDocument::sectionExists(const QString &section) const
{
    indexSections();
    return findSection(TrimBlanks(section)) >= 0;
}

void IniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    dropIndex();
    const QString sectionName = TrimBlanks(section);
    const QString keyName = TrimBlanks(key);
    checkSectionName(section, sectionName);
    checkKeyName(key, keyName);
    checkValue(key, value);

    qsizetype header = findSection(sectionName);
    if (header < 0) {
        appendSection(sectionName);
        header = m_lines.size() - 1;
    }
    const qsizetype existing = findKey(header, keyName);
    if (existing < 0) {
        insertLine(lastKeyLine(header) + 1, keyName.toUtf8() + '=' + value.toUtf8());
        return;
    }
    // Only the value changes: the name keeps its spelling and the blanks around "=" stay, so a
    // hand-edited file keeps its layout.
    Line &line = m_lines[existing];
    qsizetype valueStart = line.raw.indexOf('=') + 1;
    while (valueStart < line.raw.size() && isBlank(line.raw.at(valueStart)))
        ++valueStart;
    line = makeLine(line.raw.left(valueStart) + value.toUtf8(), line.ending);
}

bool IniDocument::deleteKey(const QString &section, const QString &key)
{
    dropIndex();
    const qsizetype header = findSection(TrimBlanks(section));
    if (header < 0)
        return false;
    const qsizetype line = findKey(header, TrimBlanks(key));
    if (line < 0)
        return false;
    m_lines.removeAt(line);
    return true;
}

bool IniDocument::eraseSection(const QString &section)
{
    dropIndex();
    const qsizetype header = findSection(TrimBlanks(section));
    if (header < 0)
        return false;
    m_lines.remove(header, sectionEnd(header) - header);
    return true;
}

void IniDocument::replaceSection(const QString &section, const IniEntries &entries)
{
    dropIndex();
    const QString sectionName = TrimBlanks(section);
    checkSectionName(section, sectionName);
    QList<QByteArray> newLines;
    for (const IniEntry &entry : entries) {
        const QString keyName = TrimBlanks(entry.first);
        checkKeyName(entry.first, keyName);
        checkValue(entry.first, entry.second);
        newLines.append(keyName.toUtf8() + '=' + entry.second.toUtf8());
    }

    qsizetype header = findSection(sectionName);
    if (header < 0) {
        appendSection(sectionName);
        header = m_lines.size() - 1;
    }
    // The entries take the place of the first key line; comments and other lines of the
    // section stay where they are, since blank lines and comments at its end often introduce
    // the next section.
    qsizetype at = header + 1;
    bool sawKey = false;
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end;) {
        if (m_lines.at(i).kind == LineKind::Key) {
            if (!sawKey)
                at = i;
            sawKey = true;
            m_lines.removeAt(i);
            --end;
        } else {
            ++i;
        }
    }
    for (const QByteArray &raw : std::as_const(newLines))
        insertLine(at++, raw);
}

QByteArrayView IniDocument::endingText(LineEnd ending)
{
    switch (ending) {
    case LineEnd::Lf:
        return "\n";
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::None:
        break;
    }
    return {};
}

IniDocument::Line IniDocument::makeLine(const QByteArray &raw, LineEnd ending)
{
    // Lines are taken apart on their bytes and only the parts are decoded, so that text that is
    // not UTF-8 cannot shift where a name ends or a value begins.
    Line line;
    line.raw = raw;
    line.ending = ending;
    const QByteArrayView text = TrimBlanks(QByteArrayView(raw));
    if (text.startsWith('[')) {
        line.kind = LineKind::Section;
        const qsizetype close = text.indexOf(']', 1);
        line.name = decode(TrimBlanks(close < 0 ? text.sliced(1) : text.sliced(1, close - 1)));
    } else if (text.startsWith(';')) {
        line.kind = LineKind::Comment;
    } else if (const qsizetype equals = raw.indexOf('='); equals >= 0) {
        const QByteArrayView name = TrimBlanks(QByteArrayView(raw).first(equals));
        // A line with nothing before "=" names no key that could ever be read or written.
        if (!name.isEmpty()) {
            line.kind = LineKind::Key;
            line.name = decode(name);
            line.value = decode(TrimBlanks(QByteArrayView(raw).sliced(equals + 1)));
        }
    }
    return line;
}

void IniDocument::indexSections() const
{
    if (m_sectionIndex)
        return;
    auto index = std::make_shared<SectionIndex>();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Section) {
            const QString name = FoldedText(line.name);
            if (!index->byName.contains(name)) {
                index->byName.insert(name, i);
                index->headers.append(i);
            }
        }
    }
    m_sectionIndex = std::move(index);
}

const IniDocument::KeyIndex &IniDocument::keyIndex(qsizetype header) const
{
    auto found = m_keyIndexes.constFind(header);
    if (found != m_keyIndexes.constEnd())
        return *found;
    KeyIndex index;
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Key) {
            const QString name = FoldedText(line.name);
            if (!index.contains(name))
                index.insert(name, i);
        }
    }
    return *m_keyIndexes.insert(header, index);
}

void IniDocument::dropIndex()
{
    m_sectionIndex.reset();
    m_keyIndexes.clear();
}

qsizetype IniDocument::findSection(const QString &section) const
{
    if (m_sectionIndex)
        return m_sectionIndex->byName.value(FoldedText(section), -1);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Section && SameTextIgnoringCase(line.name, section))
            return i;
    }
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == LineKind::Section)
            return i;
    }
    return m_lines.size();
}

qsizetype IniDocument::findKey(qsizetype header, const QString &key) const
{
    if (m_sectionIndex)
        return keyIndex(header).value(FoldedText(key), -1);
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Key && SameTextIgnoringCase(line.name, key))
            return i;
    }
    return -1;
}

qsizetype IniDocument::lastKeyLine(qsizetype header) const
{
    qsizetype last = header;
    for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i) {
        if (m_lines.at(i).kind == LineKind::Key)
            last = i;
    }
    return last;
}

void IniDocument::insertLine(qsizetype at, const QByteArray &raw)
{
    // A last line without a line end must be ended before another line can follow it.
    if (at > 0 && m_lines.at(at - 1).ending == LineEnd::None)
        m_lines[at - 1].ending = m_newline;
    m_lines.insert(at, makeLine(raw, m_newline));
}

void IniDocument::appendSection(const QString &section)
{
    insertLine(m_lines.size(), '[' + section.toUtf8() + ']');
}
