// Parses arbitrary bytes as an INI file, then applies a few writes taken from the input and
// checks what every caller relies on: a write reads back, a refused write changes nothing, no
// other section changes, and the bytes written parse to the same sections again.
#include "IniFile.h"
#include "TextCompare.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Calls abort() rather than using assert, so a broken rule still ends the run when NDEBUG is
// defined, and the fuzzer keeps the input as a crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// What a read by key gives for a stored value: trimmed, one pair of enclosing double quotes
// removed, cut at the profile limit.
QString asRead(const QString &value)
{
    QString trimmed = TrimBlanks(value);
    // The size test keeps a lone quote as it is, since that one character both starts and ends the
    // text. Blanks inside the quotes survive because trimming came first: `" a "` gives a, with a
    // blank on either side.
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
        trimmed = trimmed.mid(1, trimmed.size() - 2);
    if (trimmed.size() <= IniFile::MaxValueLength)
        return trimmed;
    // If the last unit that fits is the first half of a surrogate pair, the cut moves one unit
    // back, so the result has MaxValueLength - 1 units and no split character.
    qsizetype length = IniFile::MaxValueLength;
    if (trimmed.at(length - 1).isHighSurrogate())
        --length;
    return trimmed.left(length);
}

using Sections = QList<QPair<QString, IniEntries>>;

// The order of the sections is kept, so two results compare equal only if order, names and entries
// all match. An empty name as the exception leaves out only sections with an empty name.
Sections sectionsExcept(const IniDocument &document, const QString &except)
{
    Sections sections;
    for (const QString &section : document.readSections()) {
        if (!SameTextIgnoringCase(section, TrimBlanks(except)))
            sections.append({section, document.readSectionEntries(section)});
    }
    return sections;
}

void checkReads(const IniDocument &document)
{
    const QStringList names = document.readSections();
    const QList<IniSection> all = document.readAllSections();
    require(all.size() == names.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        require(all.at(i).name == names.at(i));
        require(all.at(i).entries == document.readSectionEntries(names.at(i)));
    }
    for (const QString &section : document.readSections()) {
        require(document.sectionExists(section));
        const QStringList keys = document.readSectionKeys(section);
        const IniEntries entries = document.readSectionEntries(section);
        // The keys may be fewer than the entries but must be a prefix of them. This check also
        // keeps the index into entries valid in the loop below.
        require(keys.size() <= entries.size());
        // Counts the key list as UTF-8 bytes with one terminator per key and one more at the end:
        // keys "a" and "bc" take 1 + 2 + 3 = 6.
        qsizetype used = 1;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            require(keys.at(i) == entries.at(i).first);
            used += keys.at(i).toUtf8().size() + 1;
        }
        require(used <= IniFile::KeyListBufferSize);
        // Only the first entry is looked up by key, because a later one may repeat an earlier key
        // and the lookup would then give the earlier value.
        if (!entries.isEmpty()) {
            bool found = false;
            require(document.readString(section, entries.first().first, QString(), &found)
                    == asRead(entries.first().second));
            require(found);
        }
    }
}

void checkReparses(const IniDocument &document)
{
    const IniDocument again(document.bytes());
    require(again.bytes() == document.bytes());
    require(sectionsExcept(again, QString()) == sectionsExcept(document, QString()));
}

QString consumeText(FuzzedDataProvider &input, const IniDocument &document, bool section,
                    const QString &sectionName)
{
    // Names taken from the document reach the paths that replace and delete; made-up ones
    // mostly reach the checks that refuse them.
    if (input.ConsumeBool()) {
        const QStringList names
            = section ? document.readSections() : document.readSectionKeys(sectionName);
        if (!names.isEmpty())
            return names.at(input.ConsumeIntegralInRange<qsizetype>(0, names.size() - 1));
    }
    // Also reached when a name from the document was wanted but there is none.
    const std::string text = input.ConsumeRandomLengthString(section ? 24 : 2048);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void applyEdit(FuzzedDataProvider &input, IniDocument &document)
{
    const int kind = input.ConsumeIntegralInRange(0, 3);
    const QString section = consumeText(input, document, true, QString());
    const QString key = consumeText(input, document, false, section);
    const QString value = consumeText(input, document, false, QString());
    const QString otherKey = consumeText(input, document, false, section);

    // These copies must be taken before the edit; they are what the result, or a refusal, is
    // compared with.
    const QByteArray before = document.bytes();
    const Sections others = sectionsExcept(document, section);
    const IniEntries entries = document.readSectionEntries(section);
    try {
        switch (kind) {
        case 0:
            document.writeString(section, key, value);
            require(document.readString(section, key, QString()) == asRead(value));
            break;
        case 1: {
            IniEntries expected = entries;
            for (qsizetype i = 0; i < expected.size(); ++i) {
                // Only the first matching entry goes: deleting "a" from a, A, b must leave A, b.
                if (SameTextIgnoringCase(expected.at(i).first, TrimBlanks(key))) {
                    expected.removeAt(i);
                    break;
                }
            }
            require(document.deleteKey(section, key) == (expected.size() < entries.size()));
            require(document.readSectionEntries(section) == expected);
            break;
        }
        case 2: {
            const bool existed = document.sectionExists(section);
            require(document.eraseSection(section) == existed);
            break;
        }
        default: {
            const IniEntries replacement {{key, value}, {otherKey, value}};
            document.replaceSection(section, replacement);
            // Both entries are expected even when the two keys are equal, and values keep their
            // quotes here, unlike in a read by key.
            IniEntries expected;
            for (const IniEntry &entry : replacement)
                expected.append({TrimBlanks(entry.first), TrimBlanks(entry.second)});
            require(document.readSectionEntries(section) == expected);
            break;
        }
        }
    } catch (const EIniFileException &) {
        require(document.bytes() == before);
        return;
    }
    require(sectionsExcept(document, section) == others);
    checkReparses(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // The text ends at a backslash followed by a character other than a backslash; what follows
    // feeds the edits. Without such a pair it takes all the input and no edit runs.
    const std::string text = input.ConsumeRandomLengthString(size);
    IniDocument document(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    require(document.bytes() == QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    checkReads(document);
    for (int i = 0; i < 4 && input.remaining_bytes() > 0; ++i)
        applyEdit(input, document);
    checkReads(document);
    return 0;
}
