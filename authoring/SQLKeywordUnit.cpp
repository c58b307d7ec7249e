#include "SQLKeywordUnit.h"

#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"
#include "ScriptQuotingUnit.h"
#include "SystemBeep.h"
#include "TextCompare.h"

#include <QFile>
#include <QListWidget>
#include <QStringDecoder>

#include <algorithm>

std::unique_ptr<SQLKeywordDictionary> KeywordDictionaryInstance;

namespace {

QString &keywordFileOverride()
{
    static QString fileName;
    return fileName;
}

// The lines of the file as a string list loads them: CR LF, CR or LF ends a line, and a
// break at the very end begins no further line. False when the file cannot be read.
bool readLines(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(begin, i - begin));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        begin = i + 1;
    }
    if (begin < text.size())
        lines.append(text.mid(begin));
    return true;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QChar asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? QChar(char16_t(u + 32)) : c;
}

QString asciiLower(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = asciiLower(c);
    return result;
}

} // namespace

// ---- SQLKeywordDictionary ---------------------------------------------------------------

SQLKeywordDictionary::SQLKeywordDictionary(const QString &FileName)
{
    QStringList lines;
    if (!readLines(FileName, lines)) {
        MessageBeep();
        ShowErrorBox(QStringLiteral("The configuration file %s was not found or could not be "
                                    "read, so no SQL keywords will be completed."),
                     {FileName});
    }

    // Sorted by the one comparison of names; a stable sort keeps the lines that differ
    // only in case in file order, so that unique() keeps the one the file gives first.
    std::stable_sort(lines.begin(), lines.end(), TextIgnoringCaseLess());
    lines.erase(std::unique(lines.begin(), lines.end(), SameTextIgnoringCase), lines.end());
    FWords = std::move(lines);

    FFirstIndex.fill(-1);
    for (qsizetype i = 0; i < FWords.size(); ++i) {
        const QString &word = FWords.at(i);
        if (word.isEmpty() || !isAsciiLetter(word.at(0)))
            continue;
        qint32 &first = FFirstIndex.at(std::size_t(asciiLower(word.at(0)).unicode() - u'a'));
        if (first == -1)
            first = qint32(i);
    }
}

SQLKeywordDictionary::~SQLKeywordDictionary() = default;

bool SQLKeywordDictionary::IsKeyword(const QString &Word) const
{
    // A blank line of the file is an entry too, but no word is blank.
    const QString word = TrimBlanks(Word);
    if (word.isEmpty())
        return false;
    const auto found
        = std::lower_bound(FWords.cbegin(), FWords.cend(), word, TextIgnoringCaseLess());
    return found != FWords.cend() && SameTextIgnoringCase(*found, word);
}

bool SQLKeywordDictionary::Complete(const QString &Prefix, QString &Keyword) const
{
    if (IsBlank(Prefix))
        return false;
    Keyword.clear();
    const QChar c = asciiLower(Prefix.at(0));
    if (c < u'a' || c > u'z')
        return false;
    // The letter's run ends at the first entry that does not begin with c exactly: an entry
    // with a capital first letter stops the scan, so an upper-case file completes nothing.
    for (qsizetype i = FirstIndex(c); i >= 0 && i < FWords.size(); ++i) {
        const QString &entry = FWords.at(i);
        if (entry.isEmpty() || entry.at(0) != c)
            return false;
        if (StartsWithPrefix(entry, Prefix)) {
            Keyword = ApplyKeywordCase(entry);
            return true;
        }
    }
    return false;
}

int SQLKeywordDictionary::FirstIndex(QChar letter) const
{
    if (!isAsciiLetter(letter))
        return -1;
    return FFirstIndex.at(std::size_t(asciiLower(letter).unicode() - u'a'));
}

SQLKeywordDictionary &KeywordDictionary()
{
    if (!KeywordDictionaryInstance)
        KeywordDictionaryInstance = std::make_unique<SQLKeywordDictionary>(KeywordFileName());
    return *KeywordDictionaryInstance;
}

QString KeywordFileName()
{
    const QString &fileName = keywordFileOverride();
    return fileName.isEmpty() ? ExeDir() + QStringLiteral("SQLKWORD.TXT") : fileName;
}

void SetKeywordFileName(const QString &fileName)
{
    keywordFileOverride() = fileName;
    KeywordDictionaryInstance.reset();
}

// ---- Case styles and field lists --------------------------------------------------------

bool StartsWithPrefix(const QString &Word, const QString &Prefix)
{
    return Word.startsWith(asciiLower(Prefix), Qt::CaseSensitive);
}

QString ApplyCaseStyle(const QString &Text, const QString &Style)
{
    const QString style = TrimBlanks(Style);
    if (SameTextIgnoringCase(style, QStringLiteral("Uppercase")))
        return Text.toUpper();
    if (SameTextIgnoringCase(style, QStringLiteral("Lowercase")))
        return Text.toLower();
    if (SameTextIgnoringCase(style, QStringLiteral("Capitalised")))
        return ProperCase(Text);
    return Text;
}

QString ApplyKeywordCase(const QString &Text)
{
    return ApplyCaseStyle(Text, SettingKeys::SQLKeywordCase.read());
}

QString ApplyObjectCase(const QString &Text)
{
    return ApplyCaseStyle(Text, SettingKeys::SQLObjectCase.read());
}

void BuildFieldList(QListWidget *ListBox, bool WholeItem, bool WithBreaks, const QString &Prefix,
                    const QString &Suffix, QString &Text)
{
    const int count = ListBox->count();
    bool anySelected = false;
    for (int i = 0; i < count && !anySelected; ++i)
        anySelected = ListBox->item(i)->isSelected();

    bool first = true;
    for (int i = 0; i < count; ++i) {
        const QListWidgetItem *item = ListBox->item(i);
        if (anySelected && !item->isSelected())
            continue;
        const QString name = WholeItem ? item->text() : GetWord(item->text(), 0);
        if (!first)
            Text += u',';
        if (WithBreaks)
            Text += QStringLiteral("\r\n\t");
        Text += Prefix + ApplyObjectCase(name) + Suffix;
        first = false;
    }
}

// ---- Keyword completion -----------------------------------------------------------------

bool IsWordChar(QChar Character)
{
    return isAsciiLetter(Character) || Character == u'_';
}

void IdentifierPrefixBefore(const EditControl &Edit, int Pos, QString &Prefix)
{
    Prefix.clear();
    if (Edit.selLength() != 0)
        return;
    // Read back in growing pieces: the run is short, and the text may be long.
    int end = std::min(Pos, Edit.textLength());
    int chunk = 32;
    while (end > 0) {
        const int start = std::max(0, end - chunk);
        const QString piece = Edit.textRange(start, end - start);
        qsizetype i = piece.size();
        while (i > 0 && IsWordChar(piece.at(i - 1)))
            --i;
        Prefix.prepend(asciiLower(piece.mid(i)));
        if (i > 0 || start == 0)
            return;
        end = start;
        chunk *= 2;
    }
}

SQLKeywordLookup::SQLKeywordLookup()
    : SQLKeywordLookup(KeywordDictionary())
{ }

SQLKeywordLookup::SQLKeywordLookup(SQLKeywordDictionary &Dictionary)
    : FDictionary(&Dictionary)
{ }

void SQLKeywordLookup::SetDisplay(QLineEdit *Control)
{
    FDisplay = Control;
}

void SQLKeywordLookup::KeyPress(EditControl &Edit, QChar Key)
{
    FMatchLength = 0;
    m_caret = -1;

    // The prefix as it will stand once the editor has handled the key, and where the caret
    // will then be.
    const int caret = Edit.selStart();
    QString prefix;
    int caretAfter = caret;
    if (IsWordChar(Key)) {
        IdentifierPrefixBefore(Edit, caret, prefix);
        prefix += Key;
        caretAfter = caret + 1;
    } else if (Key == QChar(8)) {
        IdentifierPrefixBefore(Edit, caret - 1, prefix);
        caretAfter = caret - 1;
    } else {
        Reset();
        return;
    }

    // Quoted text and comments are the user's own words: no keyword is offered in them.
    // Asked where the prefix begins, before which the key changes nothing, and only once a
    // keyword is found, since most keys find none.
    if (!FDictionary->Complete(prefix, FCandidate)
        || IsQuotedAt(Edit, caretAfter - int(prefix.size()))) {
        Reset();
        return;
    }
    FMatchLength = qint32(prefix.size());
    FPrefix = asciiLower(prefix);
    m_caret = caretAfter;
    ShowCandidate();
}

void SQLKeywordLookup::InsertCompletion(EditControl &Edit, const QString &Text)
{
    TakeCompletion(Edit, Text);
}

void SQLKeywordLookup::Reset()
{
    FCandidate.clear();
    FMatchLength = 0;
    m_caret = -1;
    ShowCandidate();
}

void SQLKeywordLookup::ShowCandidate()
{
    if (FDisplay)
        FDisplay->setText(FCandidate);
}

bool SQLKeywordLookup::CompletionPending(const EditControl &Edit) const
{
    if (FMatchLength <= 0 || Edit.selLength() != 0 || Edit.selStart() != m_caret
        || IsQuotedAt(Edit, m_caret - FMatchLength))
        return false;
    // The prefix must still be the whole run of word characters before the caret: read it
    // with the character before it, if any, in one piece.
    const int start = m_caret - FMatchLength;
    if (start < 0)
        return false;
    const int before = start > 0 ? 1 : 0;
    const QString run = Edit.textRange(start - before, FMatchLength + before);
    if (run.size() != FMatchLength + before || (before == 1 && IsWordChar(run.at(0))))
        return false;
    return asciiLower(run.mid(before)) == FPrefix;
}

bool SQLKeywordLookup::TakeCompletion(EditControl &Edit, const QString &Text)
{
    if (Text.isEmpty() || !CompletionPending(Edit))
        return false;
    Edit.setSelection(m_caret - FMatchLength, FMatchLength);
    Edit.replaceSelection(Text);
    Reset();
    return true;
}
