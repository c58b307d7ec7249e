/*
 * Checks INI reading and editing at two levels: IniDocument works on bytes in memory, and IniFile
 * applies the same operations to a path on disk. Tables of small documents drive the parameterized
 * tests, which compare values read or the exact bytes left after an edit, so any change to an
 * unrelated line shows. Refused names and values must leave a document as it was. The file tests
 * add what only a disk can show: missing files, several objects on one path, rewrites between
 * reads, and writes that fail.
 */
#include "IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// One printer for all the case tables here, found by gtest through argument-dependent lookup. The
// constraint limits it to types with a name member; without it the template would match every type
// in this namespace and fail to compile for those lacking one.
template<typename Case>
requires requires(const Case &c)
{
    c.name;
}
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Passed to gtest in place of its running index. Names must be unique within a table and hold only
// letters, digits or underscores.
template<typename Info>
std::string caseName(const Info &info)
{
    return info.param.name;
}

// QString::fromUtf8 drops a leading byte order mark, which some cases hold on purpose.
QString text(const char *utf8)
{
    // With this flag the decoder hands on a leading mark as the character U+FEFF instead of
    // swallowing it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to give
    // one. A file that did not open then reads as empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // Returns from this helper only, so the calling test goes on after a failure. The file is
    // closed, and its buffer written, when the function ends.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// --- Reading ------------------------------------------------------------------------------

struct ReadCase
{
    const char *name;
    // A C string, so a case cannot contain a zero byte, but it may hold bytes that are not valid
    // UTF-8.
    const char *file;
    const char *section;
    const char *key;
    // Tells a key that is present but empty from one that is missing, where value alone could
    // mislead.
    bool found;
    const char *value; // what the read gives; "default" when the key is not found
};

// The first match counts at both levels: with [S] and a later [s], key j in the second is not
// found, because the search does not go on to another section of the same name. A value is trimmed
// first and then loses one pair of double quotes, so blanks inside the quotes survive: k = " a=b "
// reads as " a=b " with its blanks. CR, LF and CRLF all end a line, even mixed in one file.
const ReadCase readCases[] = {
    {"NamesIgnoreCase", "[Settings]\nTabSize=4\n", "sETTINGS", "TABSIZE", true, "4"},
    {"NonAsciiNamesIgnoreCase", "[Übung]\nÄrger=1\n", "übung", "äRGER", true, "1"},
    {"ValueTrimmedOfControlCodes", "[S]\nk= \t v a l \x01\x1f\n", "S", "k", true, "v a l"},
    {"HeaderAndKeyTrimmed", "  [ S ]  \n\t k \t=x\n", "S", "k", true, "x"},
    {"ArgumentsTrimmed", "[S]\nk=x\n", " S ", "k\t", true, "x"},
    {"ValueKeepsLaterEquals", "[S]\nk = a=b\n", "S", "k", true, "a=b"},
    {"EmptyValueIsFound", "[S]\nk=\n", "S", "k", true, ""},
    {"TextAfterBracketIgnored", "[S] trailing\nk=x\n", "S", "k", true, "x"},
    {"HeaderWithoutClosingBracket", "[S\nk=x\n", "S", "k", true, "x"},
    {"CrLfFile", "[A]\r\na=1\r\n[B]\r\nb=2\r\n", "B", "b", true, "2"},
    {"LoneCrFile", "[A]\ra=1\r[B]\rb=2\r", "B", "b", true, "2"},
    {"MixedLineEnds", "[A]\r\na=1\rb=2\n[B]\r\nc=3", "A", "b", true, "2"},
    {"CommentIsNoKey", "[S]\n;k=x\n", "S", "k", false, "default"},
    {"IndentedCommentIsNoKey", "[S]\n \t;k=x\n", "S", ";k", false, "default"},
    {"LineWithoutEqualsIsNoKey", "[S]\nk\nk=x\n", "S", "k", true, "x"},
    {"KeyBeforeFirstSectionBelongsNowhere", "k=x\n[S]\n", "S", "k", false, "default"},
    {"DuplicateKeyFirstCounts", "[S]\nk=1\nK=2\n", "S", "k", true, "1"},
    {"DuplicateSectionFirstCounts", "[S]\nk=1\n[T]\n[s]\nk=2\nj=3\n", "S", "j", false, "default"},
    {"InvalidUtf8Elsewhere", "[S]\n\xff\xfe=\xc3\n\xc3\nk=x\n", "S", "k", true, "x"},
    {"ByteOrderMarkBeforeFirstHeader", "\xEF\xBB\xBF[S]\nk=x\n", "S", "k", true, "x"},
    {"ByteOrderMarkInsideValueIsText", "[S]\nk=\xEF\xBB\xBF x\n", "S", "k", true, "\xEF\xBB\xBF x"},
    {"MissingSection", "[S]\nk=x\n", "T", "k", false, "default"},
    {"MissingKey", "[S]\nk=x\n", "S", "j", false, "default"},
    {"EmptyDocument", "", "S", "k", false, "default"},
    {"EnclosingQuotesRemoved", "[S]\nk = \" a=b \" \n", "S", "k", true, " a=b "},
    {"OnlyOnePairOfQuotesRemoved", "[S]\nk=\"\"x\"\"\n", "S", "k", true, "\"x\""},
    {"EmptyQuotesReadEmpty", "[S]\nk=\"\"\n", "S", "k", true, ""},
    {"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", true, "\""},
    {"QuoteAtOneEndKept", "[S]\nk=\"abc\n", "S", "k", true, "\"abc"},
    {"InnerQuotesKept", "[S]\nk=a \"b\" c\n", "S", "k", true, "a \"b\" c"},
    {"SingleQuotesKept", "[S]\nk='abc'\n", "S", "k", true, "'abc'"},
};

class IniReadTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(IniReadTest, ReadsValue)
{
    const ReadCase &c = GetParam();
    const IniDocument document(c.file);
    // Starts as the opposite of what is expected, so a read that forgets to set it fails the check
    // below.
    bool found = !c.found;
    EXPECT_EQ(document.readString(text(c.section), text(c.key), "default", &found), text(c.value));
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(IniDocument, IniReadTest, testing::ValuesIn(readCases),
                         caseName<testing::TestParamInfo<ReadCase>>);

TEST(IniDocumentTest, ReadCutsValueAt1023CharactersButEntriesKeepItWhole)
{
    // Far longer than the limit, to show that the cut is made on reading one value and does not
    // disturb the parsing of the section after it.
    const QString huge(100 * 1024, u'v');
    const IniDocument document("[S]\nk=" + huge.toUtf8() + "\n[T]\nt=1\n");
    EXPECT_EQ(document.readString("S", "k", QString()), huge.left(IniFile::MaxValueLength));
    // Entries are not cut, since writing them back would otherwise shorten the file's value.
    EXPECT_EQ(document.readSectionEntries("S"), (IniEntries {{"k", huge}}));
    EXPECT_EQ(document.readString("T", "t", QString()), "1");

    // A cut through a surrogate pair would leave a character that cannot be encoded.
    const QString emoji = QString(IniFile::MaxValueLength - 1, u'a') + QString::fromUtf8("😀");
    const IniDocument pair("[S]\nk=" + emoji.toUtf8() + "\n");
    // The emoji takes two UTF-16 units, the first of which is the last unit within the limit.
    // Cutting there would keep half a pair, so the result ends one character earlier, before the
    // emoji.
    EXPECT_EQ(pair.readString("S", "k", QString()), emoji.left(IniFile::MaxValueLength - 1));
}

TEST(IniDocumentTest, WholeReadKeepsLongValuesUncutAndUnquoted)
{
    const QString huge(5000, u'v');
    const IniDocument document("[S]\nk=\"" + huge.toUtf8() + "\"\nj=" + huge.toUtf8() + "\n");
    bool found = false;
    EXPECT_EQ(document.readWholeString("s", "K", "default", &found), huge);
    EXPECT_TRUE(found);
    EXPECT_EQ(document.readWholeString("S", "j", "default"), huge);
    // The quotes come off before the cut. In the other order the opening quote would use up one
    // character and the closing one would be lost, leaving a lone quote at the start.
    EXPECT_EQ(document.readString("S", "k", QString()), huge.left(IniFile::MaxValueLength));
    // found is still true from the earlier call, so the check after this shows that a miss sets it
    // to false.
    EXPECT_EQ(document.readWholeString("S", "missing", "default", &found), "default");
    EXPECT_FALSE(found);
    // The entries are what a rewrite of the section puts back, so they keep the quotes.
    EXPECT_EQ(document.readSectionEntries("S").first().second, '"' + huge + '"');
}

// The first read indexes the document; every edit after it must be seen by the next read.
TEST(IniDocumentTest, ReadsAfterEditsSeeTheEdits)
{
    // The second [a] is hidden behind [A] until that section is erased, which lets the test see
    // whether an edit renews the index.
    IniDocument document("[A]\na=1\n[B]\nb=2\n[a]\nx=9\n");
    EXPECT_EQ(document.readString("A", "a", "none"), "1");
    // x stands only in the second [a], so it is not found yet.
    EXPECT_EQ(document.readString("A", "x", "none"), "none");

    document.writeString("C", "c", "3");
    // A section that did not exist at the first read must be found now.
    EXPECT_EQ(document.readString("c", "C", "none"), "3");
    document.writeString("B", "b0", "0");
    EXPECT_EQ(document.readSectionKeys("B"), (QStringList {"b", "b0"}));
    document.deleteKey("A", "a");
    EXPECT_EQ(document.readString("A", "a", "none"), "none");
    document.eraseSection("A");
    // The second [a] is now the first section of that name.
    EXPECT_EQ(document.readString("A", "x", "none"), "9");
    document.replaceSection("B", {{"z", "26"}});
    // All old keys of the section are gone, b as well as b0, which was added after the first read.
    EXPECT_EQ(document.readSectionEntries("b"), (IniEntries {{"z", "26"}}));
    // The edits above moved this section's lines; a stale line position would give a wrong value
    // or none.
    EXPECT_EQ(document.readString("C", "c", "none"), "3");

    // A copy keeps reading its own lines when the original is edited.
    const IniDocument copy = document;
    // Read before the original changes, so the copy already has an index of its own to keep.
    EXPECT_EQ(copy.readString("B", "z", "none"), "26");
    document.writeString("B", "z", "27");
    EXPECT_EQ(copy.readString("B", "z", "none"), "26");
    EXPECT_EQ(document.readString("B", "z", "none"), "27");
}

TEST(IniDocumentTest, ListsKeysEntriesAndSectionsInFileOrder)
{
    // Lines that must not be listed are mixed in: a key before the first header, a comment, a line
    // without an equals sign, one with an empty name, and a second [s].
    const IniDocument document("k=0\n[S]\nb=1\n;c=2\na = 3\nB=4\nno equals\n=5\n[T]\nt=1\n"
                               "[s]\nx=1\n");
    // B is listed beside b although a lookup could never reach it, because the list shows the
    // lines as they stand.
    EXPECT_EQ(document.readSectionKeys("s"), (QStringList {"b", "a", "B"}));
    EXPECT_EQ(document.readSectionEntries("S"), (IniEntries {{"b", "1"}, {"a", "3"}, {"B", "4"}}));
    EXPECT_EQ(document.readSections(), (QStringList {"S", "T"}));
    const QList<IniSection> all = document.readAllSections();
    // Must be fatal, as the lines below index into the list.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).name, "S");
    EXPECT_EQ(all.at(0).entries, document.readSectionEntries("S"));
    EXPECT_EQ(all.at(1).name, "T");
    EXPECT_EQ(all.at(1).entries, (IniEntries {{"t", "1"}}));
    EXPECT_TRUE(document.sectionExists(" t "));
    EXPECT_FALSE(document.sectionExists("U"));
    EXPECT_TRUE(document.readSectionKeys("U").isEmpty());
}

// The key list fills a buffer of 8192 bytes: each name's UTF-8 bytes and a zero byte, and a
// final zero byte. 818 names of nine bytes use 8181 bytes of it.
struct KeyListCase
{
    const char *name;
    const char *lastKey;
    bool listed;
};

// The 8181 bytes already used leave room for 11 more before the final zero is counted again: that
// is a name of ten bytes and its zero byte. So "abcdefghij" fits exactly and eleven letters do
// not. Each é takes two bytes, so five of them count as ten.
const KeyListCase keyListCases[] = {
    {"ExactlyFillsBuffer", "abcdefghij", true},
    {"OneByteOver", "abcdefghijk", false},
    {"CountsUtf8Bytes", "ééééé", true},
    {"CountsUtf8BytesOver", "éééééx", false},
};

class IniKeyListTest : public testing::TestWithParam<KeyListCase>
{
};

TEST_P(IniKeyListTest, CutsAtBuffer)
{
    const KeyListCase &c = GetParam();
    QByteArray file = "[S]\n";
    QStringList expected;
    for (int i = 0; i < 818; ++i) {
        // Padded to six digits, which with "key" gives nine bytes for every index from key000000
        // to key000817.
        const QString key = QStringLiteral("key%1").arg(i, 6, 10, QLatin1Char('0'));
        file += key.toUtf8() + "=1\n";
        expected.append(key);
    }
    // Nothing fits after the list is full, not even a short name.
    file += QByteArray(c.lastKey) + "=1\nz=1\n";
    // z is not expected in either case. When the long name does not fit, z alone still would, so
    // this also shows that the list stops at the first name that is too long instead of skipping
    // it.
    if (c.listed)
        expected.append(QString::fromUtf8(c.lastKey));

    const IniDocument document(file);
    EXPECT_EQ(document.readSectionKeys("S"), expected);
    // 818 numbered keys, the last key and z: the entries are not bound by the buffer.
    EXPECT_EQ(document.readSectionEntries("S").size(), 820);
}

INSTANTIATE_TEST_SUITE_P(IniDocument, IniKeyListTest, testing::ValuesIn(keyListCases),
                         caseName<testing::TestParamInfo<KeyListCase>>);

// --- Writing ------------------------------------------------------------------------------

struct WriteCase
{
    const char *name;
    const char *before;
    const char *section;
    const char *key;
    const char *value;
    // The complete file after the write, byte for byte, so that layout, comments and line ends are
    // compared too.
    const char *after;
};

// A new key goes right after the section's last key line, not at its end, so blank lines and
// comments leading up to the next header stay where they are. With no key yet, it follows the
// header. New lines take the line end that occurs first in the file, even when the neighbouring
// lines use another. An unterminated last line is ended first, or the new text would be joined to
// it.
const WriteCase writeCases[] = {
    {"ReplacesInPlaceKeepingLayout", "; top\r\n[S]\r\nA = 1\r\nB=2\r\n", "s", "a", "new",
     "; top\r\n[S]\r\nA = new\r\nB=2\r\n"},
    {"ReplacesFirstOfDuplicateKeys", "[S]\nk=1\nk=2\n", "S", "K", "x", "[S]\nk=x\nk=2\n"},
    {"AppendsAfterLastKeyLine", "[S]\na=1\nnote\n\n; next\n[T]\nt=1\n", "S", "b", "2",
     "[S]\na=1\nb=2\nnote\n\n; next\n[T]\nt=1\n"},
    {"AppendsAfterHeaderWhenNoKeys", "[S]\n; note\n[T]\n", "S", "b", "2",
     "[S]\nb=2\n; note\n[T]\n"},
    {"WritesFirstOfDuplicateSections", "[S]\na=1\n[s]\nb=1\n", "S", "b", "2",
     "[S]\na=1\nb=2\n[s]\nb=1\n"},
    {"AddsSectionAtEnd", "[S]\na=1\n", "T", "t", "v", "[S]\na=1\n[T]\nt=v\n"},
    {"NewLinesUseCrLf", "[S]\r\na=1\r\n", "T", "t", "v", "[S]\r\na=1\r\n[T]\r\nt=v\r\n"},
    {"NewLinesUseLoneCr", "[S]\ra=1\r", "S", "b", "2", "[S]\ra=1\rb=2\r"},
    {"NewLinesUseFirstLineEnd", "[S]\r\na=1\nb=1\n", "S", "c", "v", "[S]\r\na=1\nb=1\nc=v\r\n"},
    {"EndsUnterminatedLastLine", "[S]\na=1", "S", "b", "2", "[S]\na=1\nb=2\n"},
    {"EndsUnterminatedLastLineForSection", "[S]\na=1", "T", "t", "v", "[S]\na=1\n[T]\nt=v\n"},
    {"EmptyFile", "", "T", "t", "v", "[T]\nt=v\n"},
    {"KeepsLinesOutsideSections", "k=1\njunk\n", "T", "k", "2", "k=1\njunk\n[T]\nk=2\n"},
    {"KeyOutsideSectionsNotReplaced", "k=1\n[S]\n", "S", "k", "2", "k=1\n[S]\nk=2\n"},
    {"ValueWrittenAsGiven", "[S]\n", "S", "k", "  v=w  ", "[S]\nk=  v=w  \n"},
    {"NamesWrittenTrimmed", "", " S\t", " k ", "v", "[S]\nk=v\n"},
    {"KeepsInvalidUtf8", "[S]\n\xff\xfe=\xc3\n[T]\n", "S", "a", "é",
     "[S]\n\xff\xfe=\xc3\na=é\n[T]\n"},
    {"KeepsByteOrderMark", "\xEF\xBB\xBF[S]\n", "S", "k", "v", "\xEF\xBB\xBF[S]\nk=v\n"},
};

class IniWriteTest : public testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWriteTest, ChangesOnlyItsLine)
{
    const WriteCase &c = GetParam();
    IniDocument document(c.before);
    const QString value = QString::fromUtf8(c.value);
    document.writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), value);
    EXPECT_EQ(document.bytes(), QByteArray(c.after));
    // Parses the resulting bytes afresh, so the check does not depend on the state of the edited
    // object. Blanks written around a value are in the file but are trimmed when read: "  v=w  "
    // comes back as "v=w".
    EXPECT_EQ(IniDocument(document.bytes()).readString(c.section, c.key, "default"),
              value.trimmed());
}

INSTANTIATE_TEST_SUITE_P(IniDocument, IniWriteTest, testing::ValuesIn(writeCases),
                         caseName<testing::TestParamInfo<WriteCase>>);

struct EditCase
{
    const char *name;
    const char *before;
    // Returns what the edit itself reports, or a fixed true for replaceSection, whose cases do not
    // check a result.
    std::function<bool(IniDocument &)> edit; // whether the edit found what it changes
    bool changed;
    const char *after;
};

// Erasing takes everything up to the next header, comments and blank lines included, while
// replacing exchanges only the key lines and leaves the other lines standing. Edits that find
// nothing must leave the bytes alone.
const EditCase editCases[] = {
    {"DeleteKeyRemovesFirstOnly", "[S]\na=1\nA=2\nb=3\n",
     [](IniDocument &d) { return d.deleteKey("s", "a"); }, true, "[S]\nA=2\nb=3\n"},
    {"DeleteMissingKey", "[S]\na=1\n", [](IniDocument &d) { return d.deleteKey("S", "b"); }, false,
     "[S]\na=1\n"},
    {"DeleteKeyInMissingSection", "a=1\n", [](IniDocument &d) { return d.deleteKey("S", "a"); },
     false, "a=1\n"},
    {"EraseSectionUpToNextHeader", "; top\n[S]\na=1\n; c\n\n[T]\nt=1\n",
     [](IniDocument &d) { return d.eraseSection("s"); }, true, "; top\n[T]\nt=1\n"},
    {"EraseFirstOfDuplicateSections", "[S]\na=1\n[T]\n[s]\nb=1\n",
     [](IniDocument &d) { return d.eraseSection("S"); }, true, "[T]\n[s]\nb=1\n"},
    {"EraseMissingSection", "[S]\n", [](IniDocument &d) { return d.eraseSection("T"); }, false,
     "[S]\n"},
    {"ReplaceSectionInPlace", "[A]\nx=1\n[S]\n; keep\na=1\nnote\nb=2\n\n[T]\n",
     [](IniDocument &d) {
         // The new keys go in where the first old one stood, so "note", once between a and b, now
         // follows both. The name " c " is trimmed but the value " 3" is written as given, which
         // makes the line "c= 3".
         d.replaceSection("s", {{"b", "2"}, {" c ", " 3"}});
         return true;
     },
     true, "[A]\nx=1\n[S]\n; keep\nb=2\nc= 3\nnote\n\n[T]\n"},
    {"ReplaceMissingSectionAppends", "[A]\nx=1",
     [](IniDocument &d) {
         d.replaceSection("S", {{"k", "v"}});
         return true;
     },
     true, "[A]\nx=1\n[S]\nk=v\n"},
    {"ReplaceSectionWithNothing", "[S]\na=1\n[T]\n",
     [](IniDocument &d) {
         // An empty list removes the keys but keeps the header, unlike eraseSection.
         d.replaceSection("S", {});
         return true;
     },
     true, "[S]\n[T]\n"},
};

class IniEditTest : public testing::TestWithParam<EditCase>
{
};

TEST_P(IniEditTest, ChangesOnlyItsLines)
{
    const EditCase &c = GetParam();
    IniDocument document(c.before);
    // Must run before the bytes are compared, since this call makes the edit.
    EXPECT_EQ(c.edit(document), c.changed);
    EXPECT_EQ(document.bytes(), QByteArray(c.after));
}

INSTANTIATE_TEST_SUITE_P(IniDocument, IniEditTest, testing::ValuesIn(editCases),
                         caseName<testing::TestParamInfo<EditCase>>);

// Names and values that would add lines or move the split between name and value.
struct RefusedCase
{
    const char *name;
    std::function<void(IniDocument &)> edit;
};

// Converts all three texts from UTF-8, which keeps the rows of the table below short.
void writeKey(IniDocument &d, const char *section, const char *key, const char *value)
{
    d.writeString(QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(value));
}

// Each row would, if written, read back as something else. Most go through writeString; the last
// three check that replaceSection holds its names and values to rules of its own lines as well.
const RefusedCase refusedCases[] = {
    {"EmptySection",
     [](IniDocument &d) {
         writeKey(d, "", "k", "v");
     }},
    {"BlankSection",
     [](IniDocument &d) {
         writeKey(d, " \t", "k", "v");
     }},
    {"SectionWithClosingBracket",
     [](IniDocument &d) {
         writeKey(d, "a]b", "k", "v");
     }},
    {"SectionWithOpeningBracket",
     [](IniDocument &d) {
         writeKey(d, "[a", "k", "v");
     }},
    {"SectionWithEquals",
     [](IniDocument &d) {
         writeKey(d, "a=b", "k", "v");
     }},
    {"SectionWithLineBreak",
     [](IniDocument &d) {
         // Between the brackets this would give the two headers [S] and [T].
         writeKey(d, "S]\n[T", "k", "v");
     }},
    {"EmptyKey",
     [](IniDocument &d) {
         writeKey(d, "S", "", "v");
     }},
    {"KeyWithEquals",
     [](IniDocument &d) {
         // Would read back as key a with the value b=v, as the first equals sign splits the line.
         writeKey(d, "S", "a=b", "v");
     }},
    {"KeyStartingComment",
     [](IniDocument &d) {
         // The leading blank is trimmed before the name is judged, and what remains would turn the
         // line into a comment.
         writeKey(d, "S", " ;a", "v");
     }},
    {"KeyWithBracket",
     [](IniDocument &d) {
         // A line starting with a bracket would be taken for a header and end section S.
         writeKey(d, "S", "[T]", "v");
     }},
    {"KeyWithCarriageReturn",
     [](IniDocument &d) {
         writeKey(d, "S", "a\rb", "v");
     }},
    {"ValueWithLineFeed",
     [](IniDocument &d) {
         // The text after the line feed would become a key x of its own.
         writeKey(d, "S", "k", "v\nx=1");
     }},
    {"ValueWithCarriageReturn",
     [](IniDocument &d) {
         // A lone carriage return ends a line for the reader too, so it is refused just like a
         // line feed.
         writeKey(d, "S", "k", "v\r[T]");
     }},
    {"ValueWithCrLf",
     [](IniDocument &d) {
         // Refused even at the very end of the value, where it is not silently trimmed away.
         writeKey(d, "S", "k", "v\r\n");
     }},
    {"ReplaceSectionBadName",
     [](IniDocument &d) {
         d.replaceSection("", {{"k", "v"}});
     }},
    {"ReplaceSectionBadKeyAfterGoodOne",
     [](IniDocument &d) {
         // The first entry is valid and the second is not. Since nothing may change, all entries
         // must be checked before the first line is touched.
         d.replaceSection("S", {{"ok", "1"}, {"a=b", "2"}});
     }},
    {"ReplaceSectionBadValue",
     [](IniDocument &d) {
         // Section T is not in the document, so a header appended before the value is checked
         // would show in the bytes.
         d.replaceSection("T", {{"k", "a\nb"}});
     }},
};

class IniRefusedTest : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(IniRefusedTest, LeavesDocumentUnchanged)
{
    const QByteArray before = "[S]\r\nk=1\r\n";
    IniDocument document(before);
    try {
        GetParam().edit(document);
        // Makes the test fail when the edit is accepted without an exception, even if the bytes
        // happen to stay the same.
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException &e) {
        EXPECT_TRUE(e.message().startsWith("Invalid INI ")) << e.what();
    }
    // Placed after the handler, so it runs whether or not an exception came.
    EXPECT_EQ(document.bytes(), before);
}

INSTANTIATE_TEST_SUITE_P(IniDocument, IniRefusedTest, testing::ValuesIn(refusedCases),
                         caseName<testing::TestParamInfo<RefusedCase>>);

// --- Files --------------------------------------------------------------------------------

class IniFileTest : public testing::Test
{
protected:
    QString path(const QString &name = "QBK.INI") const { return m_dir.filePath(name); }

    // gtest makes a new fixture for each test, so every test starts with an empty folder.
    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreatedByRemovals)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString("Settings", "TabSize", "4"), "4");
    EXPECT_TRUE(ini.readSectionKeys("Settings").isEmpty());
    EXPECT_TRUE(ini.readSectionEntries("Settings").isEmpty());
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_FALSE(ini.sectionExists("Settings"));
    EXPECT_FALSE(ini.valueExists("Settings", "TabSize"));
    ini.deleteKey("Settings", "TabSize");
    ini.eraseSection("Settings");
    // Removing something from a file that does not exist changes nothing, so no empty file may be
    // left behind.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLinesOnDisk)
{
    // Combines what a careless rewrite would damage: a comment, blanks around an equals sign, a
    // byte that is not valid UTF-8, and a last line without an end.
    const QByteArray before = "; QBK settings\r\n[Settings]\r\nTabSize = 4\r\n\r\n"
                              "[SQLITE.ADDONS]\r\nbad=\xff\r\nx=1";
    putFile(path(), before);
    IniFile ini(path());
    ini.writeString("settings", "tabsize", "8");
    ini.writeString("Settings", "Font", "Mono");
    // An empty value still gives a line, "Key=", and counts as existing below. The new section
    // also forces the unterminated x=1 to be ended first.
    ini.writeString("Other", "Key", "");
    EXPECT_EQ(fileBytes(path()),
              "; QBK settings\r\n[Settings]\r\nTabSize = 8\r\nFont=Mono\r\n\r\n"
              "[SQLITE.ADDONS]\r\nbad=\xff\r\nx=1\r\n[Other]\r\nKey=\r\n");
    EXPECT_TRUE(ini.valueExists("OTHER", "key"));
    EXPECT_FALSE(ini.valueExists("Other", "Font"));

    // Leaves out TabSize, which therefore disappears, while Font keeps its value.
    ini.replaceSection("Settings", {{"Font", "Mono"}});
    ini.deleteKey("sqlite.addons", "X");
    ini.eraseSection("Other");
    EXPECT_EQ(fileBytes(path()),
              "; QBK settings\r\n[Settings]\r\nFont=Mono\r\n\r\n"
              "[SQLITE.ADDONS]\r\nbad=\xff\r\n");
}

// Both objects exist before the first write, so each change must start from the file as it is at
// that moment. If second kept what it saw at the start, its first write would drop A.
TEST_F(IniFileTest, TwoObjectsOnOneFileLoseNothing)
{
    IniFile first(path());
    IniFile second(path());
    first.writeString("Settings", "A", "1");
    second.writeString("Settings", "B", "2");
    first.writeString("Abbreviations", "sel", "select");
    // Finds the key written as A by the other object and changes its value only, so the name in
    // the file stays A.
    second.writeString("settings", "a", "3");
    first.deleteKey("Settings", "B");
    second.writeString("Abbreviations", "upd", "update");

    // A third object, so that the result comes from the disk and not from anything the two writers
    // hold.
    const IniFile fresh(path());
    EXPECT_EQ(fresh.readSectionEntries("Settings"), (IniEntries {{"A", "3"}}));
    EXPECT_EQ(fresh.readSectionEntries("Abbreviations"),
              (IniEntries {{"sel", "select"}, {"upd", "update"}}));
}

// Nothing read from a file is kept between calls: a rewrite of the same size within the same
// second, in place (so the file keeps its inode and its times), reads as what it now holds.
TEST_F(IniFileTest, ARewriteOfTheSameSizeAndTimeReadsAnew)
{
    putFile(path(), "[Settings]\nTabSize=4\n");
    const IniFile ini(path());
    const IniDocument before = ini.read();
    EXPECT_EQ(ini.readString("Settings", "TabSize"), "4");
    const QDateTime modified = QFileInfo(path()).lastModified();

    {
        // ReadWrite opens the file without emptying it, so the one byte changed here leaves the
        // size as it was.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(QByteArray("[Settings]\nTabSize=").size()));
        ASSERT_EQ(file.write("8"), 1);
        // Must come before the time is set: bytes leaving the buffer afterwards would give the
        // file a new time.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Confirms the setup. If the time had changed, the reads below would prove nothing about a
    // rewrite that cannot be seen from outside.
    ASSERT_EQ(QFileInfo(path()).lastModified(), modified);
    EXPECT_EQ(ini.readString("Settings", "TabSize"), "8");
    EXPECT_EQ(ini.read().readString("Settings", "TabSize", QString()), "8");
    EXPECT_EQ(IniFile(path()).readSectionEntries("Settings"), (IniEntries {{"TabSize", "8"}}));
    // A document read earlier is the file as it was then.
    EXPECT_EQ(before.readString("Settings", "TabSize", QString()), "4");
}

TEST_F(IniFileTest, WholeReadOfAFile)
{
    const QString huge(2000, u'x');
    putFile(path(), "[Macro.Default]\nsel=\"" + huge.toUtf8() + "\"\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.readWholeString("Macro.Default", "sel"), huge);
    // The same file through the ordinary read, which cuts the value after the quotes are removed.
    EXPECT_EQ(ini.readString("Macro.Default", "sel"), huge.left(IniFile::MaxValueLength));
    EXPECT_EQ(ini.readWholeString("Macro.Default", "upd", "none"), "none");
}

struct RefusedFileCase
{
    const char *name;
    // Runs inside the test, once its folder exists, because a path in a temporary folder cannot be
    // known when the table is built.
    std::function<QString(const QTemporaryDir &)> prepare; // gives the path to write
};

const RefusedFileCase refusedFileCases[] = {
    {"MissingDirectory",
     [](const QTemporaryDir &dir) {
         // The folder "missing" is not created, and writing must not create it either.
         return dir.filePath("missing/QBK.INI");
     }},
    {"DirectoryIsAFile",
     [](const QTemporaryDir &dir) {
         // MACROS is an ordinary file here, so no path can lead through it.
         putFile(dir.filePath("MACROS"), "[Abbreviations]\n");
         return dir.filePath("MACROS/MACROS.INI");
     }},
    {"PathIsADirectory",
     [](const QTemporaryDir &dir) {
         // The path exists but names a folder, which cannot be opened for writing.
         QDir(dir.path()).mkdir("QBK.INI");
         return dir.filePath("QBK.INI");
     }},
};

class IniRefusedFileTest : public testing::TestWithParam<RefusedFileCase>
{
};

TEST_P(IniRefusedFileTest, ReportsThePath)
{
    QTemporaryDir dir;
    const QString path = GetParam().prepare(dir);
    IniFile ini(path);
    try {
        ini.writeString("Settings", "TabSize", "4");
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.message(), "Unable to write to " + path);
    }
    // Reading is lenient where writing is not: with no readable file it gives the default and
    // raises nothing.
    EXPECT_EQ(ini.readString("Settings", "TabSize", "none"), "none");
}

INSTANTIATE_TEST_SUITE_P(IniFile, IniRefusedFileTest, testing::ValuesIn(refusedFileCases),
                         caseName<testing::TestParamInfo<RefusedFileCase>>);

// A write that fails halfway must neither shorten the old file nor leave a partial one beside it.
// The two limits make it fail at different moments: 4096 bytes against a value of 102400, and 50
// against a value of 100.
TEST_F(IniFileTest, FailedWriteLeavesOldFileWhole)
{
    const QByteArray before = "[Settings]\nTabSize=4\n";
    putFile(path(), before);
    IniFile ini(path());
    // A large write fails while it is written; a small one only when the file's buffer goes
    // out at the end.
    for (const auto &[limitBytes, valueLength] : {std::pair {4096, 100 * 1024}, {50, 100}}) {
        // Adds the value's length to any failure message, which tells the two rounds apart.
        SCOPED_TRACE(valueLength);
        try {
            // Local to the try block, so it is destroyed before the handler runs and the checks
            // there work without the limit.
            const FileSizeLimit limit(limitBytes);
            ini.writeString("Settings", "Huge", QString(valueLength, u'x'));
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException &e) {
            EXPECT_EQ(e.message(), "Unable to write to " + path());
        }
        EXPECT_EQ(fileBytes(path()), before);
    }
    // Hidden files are listed as well, so a leftover temporary file would show up even under a
    // name starting with a dot.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"QBK.INI"});
}

} // namespace
