#pragma once

#include "EditControl.h"
#include "Object.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QListWidget;

// ---- Keyword dictionary -----------------------------------------------------------------

// The SQL keywords of SQLKWORD.TXT, one entry per line of the file as read (not trimmed,
// not case-folded), sorted by CompareTextIgnoringCase with later duplicates dropped, and an
// index of where each letter's run of entries begins.
class SQLKeywordDictionary : public Object
{
public:
    // Loads the file. A file that cannot be read is reported once, with the system beep and
    // a message box, and leaves the dictionary empty.
    explicit SQLKeywordDictionary(const QString &FileName);
    ~SQLKeywordDictionary() override;

    // The word, trimmed, is an entry (compared ignoring case). An empty word is none.
    bool IsKeyword(const QString &Word) const;
    // True with the first entry that begins with the prefix (in lower case), in keyword
    // case. A blank prefix returns False and leaves Keyword as it was; any other miss
    // empties it.
    bool Complete(const QString &Prefix, QString &Keyword) const;

    const QStringList &Words() const { return FWords; }
    // Index in Words() of the first entry beginning with the letter (either case), or -1.
    int FirstIndex(QChar letter) const;

private:
    QStringList FWords;
    std::array<qint32, 26> FFirstIndex;
};

// The one dictionary, made on the first call of KeywordDictionary.
extern std::unique_ptr<SQLKeywordDictionary> KeywordDictionaryInstance;

// The one dictionary, read from KeywordFileName() on the first call.
SQLKeywordDictionary &KeywordDictionary();
// ExeDir() followed by "SQLKWORD.TXT", unless SetKeywordFileName named another file.
QString KeywordFileName();
// Names the file the dictionary is read from (an empty name restores the program's own)
// and drops the dictionary already made, so that the next KeywordDictionary reads it.
// For tests, which share one folder while they run in parallel.
void SetKeywordFileName(const QString &fileName);

// ---- Case styles and field lists --------------------------------------------------------

// The prefix, in ASCII lower case, stands at the start of the word (compared as it is).
bool StartsWithPrefix(const QString &Word, const QString &Prefix);
// The text in a style named "Uppercase", "Lowercase" or "Capitalised" (compared trimmed
// and ignoring case); any other style leaves it unchanged.
QString ApplyCaseStyle(const QString &Text, const QString &Style);
// The text in the style of the setting SQLKeywordCase, read anew on every call.
QString ApplyKeywordCase(const QString &Text);
// The text in the style of the setting SQLObjectCase, read anew on every call.
QString ApplyObjectCase(const QString &Text);
// Appends to Text the list box's selected entries (all of them when none is selected), top
// to bottom, as Prefix + name + Suffix joined by ","; each name is the whole entry or its
// first word, in object case. WithBreaks puts CR LF TAB before every piece.
void BuildFieldList(QListWidget *ListBox, bool WholeItem, bool WithBreaks, const QString &Prefix,
                    const QString &Suffix, QString &Text);

// ---- Keyword completion -----------------------------------------------------------------

// An ASCII letter or the underscore.
bool IsWordChar(QChar Character);
// The run of word characters that ends at the 1-based position Pos of the edit's text, in
// ASCII lower case; empty while the edit has a selection.
void IdentifierPrefixBefore(const EditControl &Edit, int Pos, QString &Prefix);

// Follows the typing in a script editor and offers the first keyword that begins with the
// identifier before the caret: the candidate, shown as the display's text.
//
// A candidate is taken (by Ctrl+Q through InsertCompletion, or by the macro manager on Tab,
// Enter or blank through TakeCompletion) only while the caret stands where the key press
// that found it left it and the run of word characters before the caret still is the prefix
// it was found for. Only that run is replaced: t.sel becomes t.SELECT. Once the caret has
// moved by the mouse, a paste, a macro or an Enter that auto-indent consumed, nothing is
// replaced.
class SQLKeywordLookup : public Object
{
public:
    // No display, no candidate; the dictionary is KeywordDictionary().
    SQLKeywordLookup();
    // The same over another dictionary, which must outlive the lookup.
    explicit SQLKeywordLookup(SQLKeywordDictionary &Dictionary);

    void SetDisplay(QLineEdit *Control);
    // Follows one typed character, before the editor inserts it.
    void KeyPress(EditControl &Edit, QChar Key);
    // Ctrl+Q: puts Text in place of the typed prefix (TakeCompletion); otherwise changes
    // nothing.
    void InsertCompletion(EditControl &Edit, const QString &Text);
    // Empties the candidate and the display; the pending completion ends.
    void Reset();
    // Writes the candidate into the display, when one is set.
    void ShowCandidate();

    // A candidate is pending and may be taken at the edit's caret (see the class comment).
    bool CompletionPending(const EditControl &Edit) const;
    // When CompletionPending and Text is not empty: replaces the prefix before the caret
    // with Text (caret after it), ends the completion, empties the display and returns
    // True. Otherwise changes nothing and returns False.
    bool TakeCompletion(EditControl &Edit, const QString &Text);

    const QString &Candidate() const { return FCandidate; }
    int MatchLength() const { return FMatchLength; }

private:
    SQLKeywordDictionary *FDictionary;
    QPointer<QLineEdit> FDisplay;
    QString FCandidate;
    qint32 FMatchLength = 0;
    // The prefix the candidate was found for and the caret offset the key press that found
    // it leaves behind: where a taken candidate may go.
    QString FPrefix;
    int m_caret = -1;
};
