#include "MacroManagerUnit.h"

#include "CompletionFormUnit.h"
#include "ComponentNames.h"
#include "DatabaseInterfaceUnit.h"
#include "EditControl.h"
#include "IniFile.h"
#include "QzCodeEditorUnit.h"
#include "QzMacroExpanderUnit.h"
#include "QzSettingsUnit.h"
#include "QzStringMapUnit.h"
#include "QzTabbedListUnit.h"
#include "QzUserCopyUnit.h"
#include "QzUtilsUnit.h"
#include "RenameMacroUnit.h"
#include "SQLKeywordUnit.h"
#include "ScriptQuotingUnit.h"
#include "TextCompare.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

std::function<void(const QString &Name, QString &Value)> ObjectMacroTextHook;

namespace {

// Where the macro file lies in the program's folder, and in the user's configuration folder.
const QString MacroFileInProgramFolder = QStringLiteral("MACROS/MACROS.INI");
const QString TabsSection = QStringLiteral("Macro.Tabs");
const QString AbbreviationsSection = QStringLiteral("Abbreviations");
const QString DefaultTab = QStringLiteral("Default");
const QString DriverPrefix = QStringLiteral("Driver");
const QString BadMacroName = QStringLiteral("*** Bad macro name ***");
const QString CaretMarker = QStringLiteral("{^}");

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// One pair of double quotes around the whole value is the quoting of the profile file, not
// part of the value (the section's entries come as the file holds them).
QString withoutEnclosingQuotes(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// The stored line of a key exactly as the file holds it (trimmed, quotes kept, never cut),
// and whether the key is there at all.
bool readRawValue(const IniFile &ini, const QString &section, const QString &key, QString &value)
{
    for (const IniEntry &entry : ini.readSectionEntries(section)) {
        if (SameTrimmedText(entry.first, key)) {
            value = entry.second;
            return true;
        }
    }
    return false;
}

// A text as the edit model holds it: every line break CR LF, so that offsets counted in it
// are offsets in the edit after it is inserted.
QString asModelText(const QString &text)
{
    return PlainTextEditAdapter::toModelText(text);
}

// The file name of a file macro as it is stored: the File button leaves a line break after
// the name, which is no part of it. A second line would become a line of MACROS.INI of its
// own, so it is refused.
QString fileMacroValue(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isLineBreak(text.at(end - 1)))
        --end;
    const QString value = text.left(end);
    if (value.contains(u'\r') || value.contains(u'\n'))
        RaiseError<QzException>(
            QStringLiteral("A file macro is one line: \"@\" and the file name"));
    return value;
}

} // namespace

// ---- Macro text -------------------------------------------------------------------------

namespace {

bool isLineBreakOrTab(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\t';
}

} // namespace

QString EscapeMacroText(const QString &Text)
{
    QString result;
    result.reserve(Text.size() + 8);
    result += u'"';
    // The escape of the line break or tab that follows: "\n" and "\t", or the capital forms
    // after a backslash of the text's own, which the expander reads alike.
    bool afterLoneBackslash = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'\\' && i + 1 < Text.size() && !isLineBreakOrTab(Text.at(i + 1))) {
            // A backslash pair of the macro text, kept as typed.
            result += c;
            result += Text.at(++i);
        } else if (c == u'\\' && i + 1 < Text.size()) {
            // A backslash before a line break or tab escapes nothing the user can see: it is
            // text, doubled so that it is inserted, and the escape after it is a capital one
            // so that reading the value back tells it from a doubled backslash typed so.
            result += QStringLiteral("\\\\");
            afterLoneBackslash = true;
            continue;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line break; a lone CR or LF is one too, and must not leave the
            // value's line either.
            result += afterLoneBackslash ? QStringLiteral("\\N") : QStringLiteral("\\n");
            if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\t') {
            result += afterLoneBackslash ? QStringLiteral("\\T") : QStringLiteral("\\t");
        } else {
            result += c;
        }
        afterLoneBackslash = false;
    }
    result += u'"';
    return result;
}

QString UnescapeMacroText(const QString &Value)
{
    QString result;
    result.reserve(Value.size());
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const QChar c = Value.at(i);
        if (c != u'\\' || i + 1 == Value.size()) {
            result += c;
            continue;
        }
        const QChar next = Value.at(++i);
        const QStringView escapeAfter = QStringView(Value).mid(i + 1, 2);
        if (next == u'\\' && (escapeAfter == u"\\N" || escapeAfter == u"\\T")) {
            // A backslash of the text before its line break or tab, as EscapeMacroText
            // writes it.
            result += c;
            result += escapeAfter == u"\\N" ? QStringLiteral("\r\n") : QStringLiteral("\t");
            i += 2;
        } else if (next == u'n') {
            result += QStringLiteral("\r\n");
        } else if (next == u't') {
            result += u'\t';
        } else {
            // Any other pair ("\\", "\{", "\N") is macro text for the expander and is kept
            // whole, so that the value is stored again as it was.
            result += c;
            result += next;
        }
    }
    return result;
}

// ---- Macro symbols ----------------------------------------------------------------------

void DatabaseMacroValue(const QString &Name, QString &Value)
{
    Value.clear();
    if (DatabaseInterface)
        Value = DatabaseInterface->ConnectionValue(Name);
}

void ObjectMacroValue(const QString &Name, QString &Value)
{
    Value.clear();
    static const QString symbols[] = {
        QStringLiteral("object"),    QStringLiteral("fields"),    QStringLiteral("parameters"),
        QStringLiteral("setclause"), QStringLiteral("valuelist"), QStringLiteral("field"),
        QStringLiteral("filename"),
    };
    for (const QString &symbol : symbols) {
        if (SameTrimmedText(Name, symbol)) {
            if (ObjectMacroTextHook)
                ObjectMacroTextHook(symbol, Value);
            return;
        }
    }
}

void DateTimeMacroValue(const QString &Name, QString &Value)
{
    Value.clear();
    const QLocale locale = QLocale::system();
    if (SameTrimmedText(Name, QStringLiteral("date")))
        Value = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    else if (SameTrimmedText(Name, QStringLiteral("time")))
        Value = locale.toString(QTime::currentTime(), QLocale::ShortFormat);
    else if (SameTrimmedText(Name, QStringLiteral("^")))
        Value = CaretMarker;
}

// ---- Macro lists --------------------------------------------------------------------------

namespace {

// The list of a tab from the keys of its section.
void fillMacroList(const QStringList &keys, QzListBox *ListBox)
{
    Precondition(ListBox != nullptr, QStringLiteral("Nil list box"));
    ListBox->clear();
    for (const QString &key : keys) {
        const QString name = GetWord(key, 0);
        const QString abbreviation = GetWord(key, 1);
        ListBox->addItem(abbreviation.isEmpty()
                             ? name
                             : Format(QStringLiteral("%s  (%s)"), {name, abbreviation}));
    }
}

} // namespace

void LoadMacroList(const IniFile &Ini, const QString &Section, QzListBox *ListBox)
{
    fillMacroList(Ini.readSectionKeys(Section), ListBox);
}

bool IsDriverSection(const QString &Key)
{
    return SameTextIgnoringCase(TrimBlanks(Key).left(DriverPrefix.size()), DriverPrefix);
}

bool WordBeforeCaret(EditControl &Edit, QString &Word, int &Start)
{
    Word.clear();
    Start = Edit.selStart();
    // The characters are read back in small pieces, so that finding a word costs its length
    // and not the length of the script.
    constexpr int Piece = 64;
    QString piece;
    int pieceStart = Start;
    while (Start > 0) {
        if (Start == pieceStart) {
            pieceStart = std::max(0, Start - Piece);
            piece = Edit.textRange(pieceStart, Start - pieceStart);
        }
        const QChar c = piece.at(Start - 1 - pieceStart);
        if (Word.isEmpty() && isLineBreak(c)) {
            --Start;
            continue;
        }
        if (c.unicode() <= 32)
            break;
        Word.prepend(c);
        --Start;
    }
    return !Word.isEmpty();
}

// ---- The macro manager --------------------------------------------------------------------

MacroManager::MacroManager(QzTabbedList *TabList)
    : FTabList(TabList)
    , FExpander(std::make_unique<QzMacroExpander>())
    , FAbbreviations(std::make_unique<QzIniFileSection>())
{
    Precondition(TabList != nullptr, QStringLiteral("Nil tab list"));
    FAbbreviations->Load(MacroFileName(), AbbreviationsSection);
    RegisterMacros();
}

MacroManager::~MacroManager() = default;

void MacroManager::RegisterMacros()
{
    const struct
    {
        const char *name;
        QzMacroValueProc proc;
    } symbols[] = {
        {"database", DatabaseMacroValue}, {"dbtype", DatabaseMacroValue},
        {"user", DatabaseMacroValue},     {"password", DatabaseMacroValue},
        {"date", DateTimeMacroValue},     {"time", DateTimeMacroValue},
        {"object", ObjectMacroValue},     {"fields", ObjectMacroValue},
        {"parameters", ObjectMacroValue}, {"setclause", ObjectMacroValue},
        {"valuelist", ObjectMacroValue},  {"field", ObjectMacroValue},
        {"filename", ObjectMacroValue},   {"^", DateTimeMacroValue},
    };
    for (const auto &symbol : symbols)
        FExpander->AddToken(QString::fromLatin1(symbol.name), symbol.proc);
}

QString MacroManager::MacroFileName() const
{
    return UserCopy::readFileName(MacroFileInProgramFolder);
}

QString MacroManager::WritableMacroFileName()
{
    const QString fileName = UserCopy::writeFileName(MacroFileInProgramFolder);
    // The abbreviations are written where the macros are, the user's copy once there is one.
    if (FAbbreviations->FileName() != fileName)
        FAbbreviations->OpenIniFile(fileName);
    return fileName;
}

bool MacroManager::AddMacroTab(const QString &Caption, const QString &Key, QString &Problem)
{
    try {
        FTabList->AddList(Caption, Key);
    } catch (const EComponentError &error) {
        Problem = error.Message;
        return false;
    }
    return true;
}

void MacroManager::LoadMacroTabs()
{
    // The file is read once for all its tabs.
    const IniFile ini(MacroFileName());
    const IniDocument document = ini.read();
    const IniEntries tabs = document.readSectionEntries(TabsSection);
    if (tabs.isEmpty()) {
        FTabList->AddList(DefaultTab, DefaultTab);
        fillMacroList(document.readSectionKeys(DefaultTab), FTabList->ListByName(DefaultTab));
        return;
    }

    // A key that cannot name its tab costs that tab only; the others still load, and the
    // user learns which key of which file to mend.
    QStringList problems;
    for (const IniEntry &tab : tabs) {
        if (IsDriverSection(tab.first))
            continue;
        QString problem;
        if (!AddMacroTab(withoutEnclosingQuotes(tab.second), tab.first, problem)) {
            problems << Format(QStringLiteral("Macro tab %s in %s is skipped: %s"),
                               {tab.first, ini.fileName(), problem});
            continue;
        }
        fillMacroList(document.readSectionKeys(tab.first), FTabList->ListByName(tab.first));
    }
    if (!problems.isEmpty())
        ShowErrorBox(QStringLiteral("%s"), {problems.join(QStringLiteral("\r\n"))});
}

void MacroManager::SetDriver(const QString &DriverName)
{
    if (DriverName == FDriverName)
        return;
    if (!FDriverName.isEmpty())
        RemoveDriverTab();
    FDriverName = DriverName;

    const IniFile ini(MacroFileName());
    const QString key = DriverPrefix + DriverName;
    // The read removes the quotes that enclose the value, as the profile file reads it.
    const QString caption = ini.readString(TabsSection, key);
    if (caption.isEmpty())
        return;
    QString problem;
    if (!AddMacroTab(caption, key, problem)) {
        ShowErrorBox(QStringLiteral("Macro tab %s in %s is skipped: %s"),
                     {key, ini.fileName(), problem});
        return;
    }
    LoadMacroList(ini, key, FTabList->ListByName(key));
}

void MacroManager::RemoveDriverTab()
{
    for (int i = 0; i < FTabList->count(); ++i) {
        QWidget *page = FTabList->widget(i);
        if (IsDriverSection(page->objectName())) {
            // Freeing the page takes its tab and its list with it.
            delete page;
            return;
        }
    }
}

QString MacroManager::ReadValue(const QString &Section, const QString &Key) const
{
    // Whole: a macro is not cut at the profile reader's length limit.
    return IniFile(MacroFileName()).readWholeString(Section, Key);
}

void MacroManager::ReadMacroText(const QString &Section, const QString &Key, QString &Text)
{
    const QString value = ReadValue(Section, Key);
    Text = value.startsWith(u'@') ? value : UnescapeMacroText(value);
}

void MacroManager::FindAbbreviation(const QString &Section, const QString &Key,
                                    QString &Abbreviation)
{
    Abbreviation.clear();
    const QString target = Section + u':' + Key;
    for (int i = 0; i < FAbbreviations->Count(); ++i) {
        QString abbreviation;
        QString value;
        FAbbreviations->GetEntry(i, abbreviation, value);
        if (SameTrimmedText(value, target)) {
            Abbreviation = abbreviation;
            return;
        }
    }
}

bool MacroManager::MacroExists(const QString &Section, const QString &Key)
{
    return !ReadValue(Section, Key).isEmpty();
}

void MacroManager::StoreMacro(const QString &Section, const QString &Key,
                              const QString &Abbreviation, const QString &StoredValue)
{
    IniFile(WritableMacroFileName()).writeString(Section, Key, StoredValue);
    if (!IsBlank(Abbreviation))
        FAbbreviations->Add(TrimBlanks(Abbreviation), Section + u':' + TrimBlanks(Key));
}

void MacroManager::RefillList(const QString &Section)
{
    if (QzListBox *list = FTabList->ListByName(Section))
        LoadMacroList(IniFile(MacroFileName()), Section, list);
}

void MacroManager::SaveMacro(const QString &Section, const QString &Key,
                             const QString &Abbreviation, const QString &Text)
{
    if (MacroExists(Section, Key) && !Confirm(QStringLiteral("Macro %s exists. Overwrite?"), {Key}))
        return;
    const QString value = Text.startsWith(u'@') ? fileMacroValue(Text) : EscapeMacroText(Text);
    StoreMacro(Section, Key, Abbreviation, value);
    RefillList(Section);
}

void MacroManager::DeleteMacro(const QString &Section, const QString &Key)
{
    RemoveIniKey(WritableMacroFileName(), Section, Key);
    RefillList(Section);
}

void MacroManager::RenameMacro(const QString &Section, const QString &Key)
{
    QString newKey;
    if (!RenameMacroDialog(Key, newKey))
        return;
    if (MacroExists(Section, newKey))
        ReportError(QStringLiteral("Macro name %s is in use"), {newKey});

    QString abbreviation;
    FindAbbreviation(Section, Key, abbreviation);
    // The stored value moves as it stands, byte for byte; and the new key is written before
    // the old one goes, so a write the file refuses loses nothing.
    QString storedValue;
    readRawValue(IniFile(MacroFileName()), Section, Key, storedValue);
    StoreMacro(Section, newKey, abbreviation, storedValue);
    DeleteMacro(Section, Key);
}

// ---- Putting macros into a script ---------------------------------------------------------

QString MacroManager::ExpandText(const QString &Text, bool TrailingBlank)
{
    return asModelText(FExpander->Expand(Text, TrailingBlank));
}

QString MacroManager::ReadMacroFile(const QString &Value)
{
    QString fileName = Value.mid(1);
    // Whatever is there is read as the reader allows it: a named pipe or a device is refused
    // with its reason rather than taken for a file that does not exist.
    if (!QFileInfo::exists(fileName))
        fileName = QDir(SettingKeys::WorkDir.read()).filePath(fileName);
    if (!QFileInfo::exists(fileName))
        ReportError(QStringLiteral("Macro file %s does not exist"), {fileName});
    TextFileFormat format;
    const QString text = ReadTextFileOrRaise<QzException>(fileName, format);
    // Every line ends with a line break, the last one too, as the lines of a list are joined.
    QString joined = asModelText(text);
    if (!joined.isEmpty() && !joined.endsWith(QStringLiteral("\r\n")))
        joined += QStringLiteral("\r\n");
    return joined;
}

QString MacroManager::ExpandMacro(const QString &Section, const QString &Key, bool TrailingBlank)
{
    const QString value = ReadValue(Section, Key);
    if (value.isEmpty())
        return ExpandText(BadMacroName, TrailingBlank);
    if (value.startsWith(u'@'))
        return ExpandText(ReadMacroFile(value), false);
    // Still in its stored form: the expander turns "\n" and "\t" into their characters and
    // fills in the symbols in one pass.
    return ExpandText(value, TrailingBlank);
}

InsertedMacroText MacroManager::PutText(EditControl &Edit, const QString &Text)
{
    InsertedMacroText inserted {Edit.selStart(), Text};
    Edit.replaceSelection(Text);
    Edit.setFocus();
    return inserted;
}

InsertedMacroText MacroManager::InsertExpanded(const QString &Text, EditControl &Edit,
                                               bool TrailingBlank)
{
    return PutText(Edit, ExpandText(Text, TrailingBlank));
}

InsertedMacroText MacroManager::InsertMacroFile(const QString &Value, EditControl &Edit)
{
    return InsertExpanded(ReadMacroFile(Value), Edit, false);
}

void MacroManager::InsertMacro(const QString &Section, const QString &Key, EditControl &Edit,
                               bool TrailingBlank)
{
    PlaceCaretAtMarker(Edit, PutText(Edit, ExpandMacro(Section, Key, TrailingBlank)));
}

void MacroManager::PlaceCaretAtMarker(EditControl &Edit, const InsertedMacroText &Inserted)
{
    // Only the text just inserted: a "{^}" the user wrote elsewhere is the user's own text.
    const qsizetype at = Inserted.Text.indexOf(CaretMarker);
    if (at >= 0) {
        Edit.setSelection(Inserted.Start + int(at), int(CaretMarker.size()));
        Edit.replaceSelection(QString());
    }
    Edit.setFocus();
}

void MacroManager::HandleEditKey(EditControl &Edit, QChar Key)
{
    if (Key != u'\t' && Key != u'\r' && Key != u' ')
        return;

    // The candidate goes in only while it still belongs to the run of letters before the
    // caret; the lookup knows the prefix it was found for.
    const QString candidate = GetKeywordText();
    if (FCompletionOn && !candidate.isEmpty() && FKeywordLookup
        && FKeywordLookup->TakeCompletion(Edit, candidate)) {
        ClearKeywordText();
        return;
    }

    if (!FAbbreviationsOn)
        return;
    QString word;
    int start = 0;
    QString target;
    if (!WordBeforeCaret(Edit, word, start) || !FAbbreviations->Lookup(word, target))
        return;
    // An abbreviation typed in quoted text or a comment is the user's own text: it stays.
    if (IsQuotedAt(Edit, start + int(word.size())))
        return;
    // Expanded first and only then put in place of the abbreviation: a macro that cannot be
    // expanded leaves the script as it was.
    const QString text = ExpandMacro(GetToken(target, 0, u':'), GetToken(target, 1, u':'), false);
    const int caret = Edit.selStart();
    Edit.setSelection(start, caret - start);
    PlaceCaretAtMarker(Edit, PutText(Edit, text));
}
