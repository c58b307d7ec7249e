#include "QzUtilsUnit.h"

#include "Application.h"
#include "ComponentNames.h"
#include "QzStatusBarUnit.h"
#include "SoundPlayer.h"
#include "TextCompare.h"
#include "UserDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QListWidget>
#include <QTabWidget>

#include <algorithm>
#include <climits>

bool ConfirmationsOff = false;

namespace {

bool isBlankChar(QChar c)
{
    return c.unicode() <= 32;
}

// Positions count from 1, as the routines' descriptions count them.
bool isLineFeed(const QString &text, int position)
{
    return text.at(position - 1) == u'\n';
}

// Removes the characters between the offsets start and end; the caret ends at start.
void deleteRange(EditControl &edit, int start, int end)
{
    edit.setSelection(start, std::max(0, end - start));
    edit.replaceSelection(QString());
}

} // namespace

// ---- Reporting -------------------------------------------------------------------------

QzStatusBar *FindStatusBar()
{
    Application *app = Application::instance();
    if (!app)
        return nullptr;
    // While the user works in another program no window of ours is active; a long run's
    // reports then belong on the main window, where the user looks on coming back.
    QWidget *form = app->ActiveForm();
    if (!form)
        form = app->MainForm();
    if (!form)
        return nullptr;
    const QList<QzStatusBar *> bars = form->findChildren<QzStatusBar *>();
    return bars.isEmpty() ? nullptr : bars.last();
}

void ReportError(const QString &fmt, const ArgList &args)
{
    if (QzStatusBar *bar = FindStatusBar())
        bar->ShowError(fmt, args);
    else
        ShowErrorBox(fmt, args);
    Abort();
}

void ReportInfo(const QString &fmt, const ArgList &args)
{
    if (QzStatusBar *bar = FindStatusBar())
        bar->ShowInfo(fmt, args);
}

void PlaySoundFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        RaiseErrorFmt<QzException>(QStringLiteral("Cannot play sound file %s: no such file"),
                                   {fileName});
    const QString failure = soundPlayer().play(QFileInfo(fileName).absoluteFilePath());
    if (!failure.isEmpty())
        RaiseErrorFmt<QzException>(QStringLiteral("Cannot play sound file %s: %s"),
                                   {fileName, failure});
}

void ShowErrorBox(const QString &fmt, const ArgList &args)
{
    userDialogs().showMessage(QStringLiteral("Error in ") + QCoreApplication::applicationName(),
                              Format(fmt, args), UserDialogs::Icon::None);
}

bool Confirm(const QString &fmt, const ArgList &args)
{
    if (ConfirmationsOff)
        return true;
    return userDialogs().ask(QStringLiteral("Confirm"), Format(fmt, args),
                             UserDialogs::Icon::Question, UserDialogs::Buttons::YesNo)
        == UserDialogs::Button::Yes;
}

void SetConfirmations(bool on)
{
    ConfirmationsOff = !on;
}

void ComponentError(const QObject *component, const QString &msg)
{
    const QString name = component ? component->objectName() : QString();
    userDialogs().showMessage(QStringLiteral("Qz Component: ") + name, msg,
                              UserDialogs::Icon::None);
    Abort();
}

QString ArgToText(const ArgList &args, int i)
{
    if (i < 0 || std::size_t(i) >= args.size())
        return QString();
    return args[std::size_t(i)].toText();
}

QString IfThenStr(bool flag, const QString &a, const QString &b)
{
    return flag ? a : b;
}

// ---- Page controls and lists ------------------------------------------------------------

QWidget *FindPageByName(const QString &name, QTabWidget *pages)
{
    for (int i = 0; i < pages->count(); ++i) {
        QWidget *page = pages->widget(i);
        if (SameTrimmedText(page->objectName(), name))
            return page;
    }
    return nullptr;
}

QWidget *AddTabSheet(const QString &caption, const QString &name, QTabWidget *pages)
{
    // Checked before the page exists, so a refused name leaves nothing behind.
    CheckComponentName(name, pages->window());
    auto *page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

void SelectComboItem(QComboBox *combo, const QString &value)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (SameTrimmedText(combo->itemText(i), value)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

QString ListBoxSelection(QListWidget *list)
{
    // A list's current row survives clearing its selection; the callers want the entry
    // the user has chosen, so an unselected current item counts as none.
    const QListWidgetItem *item = list->currentItem();
    if (!item || !item->isSelected())
        return QString();
    return item->text();
}

// ---- Text tests, comparisons and conversions --------------------------------------------

bool IsBlank(const QString &s)
{
    return std::all_of(s.begin(), s.end(), isBlankChar);
}

bool StringsEqual(const QString &a, const QString &b, bool caseSensitive)
{
    if (caseSensitive)
        return a == b;
    return CompareTextIgnoringCase(a, b) == 0;
}

bool SameTrimmedText(const QString &a, const QString &b)
{
    return StringsEqual(TrimBlanks(a), TrimBlanks(b), false);
}

QString TextBefore(const QString &s, const QString &sep)
{
    // An empty separator occurs nowhere, as for the text search everywhere else.
    const qsizetype index = sep.isEmpty() ? -1 : s.indexOf(sep);
    return index < 0 ? s : s.left(index);
}

QString Unquote(const QString &s)
{
    if (s.size() >= 2 && (s.front() == u'\'' || s.front() == u'"') && s.back() == s.front())
        return s.mid(1, s.size() - 2);
    return s;
}

QString FlattenLines(const QString &s)
{
    QString result = s;
    for (QChar &c : result) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return result;
}

QString ProperCase(const QString &s)
{
    QString result = s;
    bool inWord = false;
    for (QChar &c : result) {
        if (IsAlphaChar(c)) {
            c = inWord ? LoCaseChar(c) : UpCaseChar(c);
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return result;
}

QString GetToken(const QString &s, int n, QChar delim)
{
    Precondition(n >= 0, QStringLiteral("Bad value for token number"));
    qsizetype begin = 0;
    for (int k = 0; k < n; ++k) {
        const qsizetype next = s.indexOf(delim, begin);
        if (next < 0)
            return QString();
        begin = next + 1;
    }
    qsizetype end = s.indexOf(delim, begin);
    if (end < 0)
        end = s.size();
    return TrimBlanks(s.mid(begin, end - begin));
}

QString GetWord(const QString &s, int n)
{
    Precondition(n >= 0, QStringLiteral("Bad value for word number"));
    const qsizetype size = s.size();
    qsizetype i = 0;
    for (int k = 0;; ++k) {
        while (i < size && isBlankChar(s.at(i)))
            ++i;
        if (i == size)
            return QString();
        const qsizetype begin = i;
        while (i < size && !isBlankChar(s.at(i)))
            ++i;
        if (k == n)
            return s.mid(begin, i - begin);
    }
}

// ---- Numbers and characters -------------------------------------------------------------

int IntMin(int a, int b)
{
    return std::min(a, b);
}

int IntMax(int a, int b)
{
    return std::max(a, b);
}

int DivRoundUp(int a, int b)
{
    // Both would stop the program with a hardware trap instead of an error it can report.
    if (b == 0)
        RaiseError<QzException>(QStringLiteral("Division by zero in DivRoundUp"));
    if (a == INT_MIN && b == -1)
        RaiseError<QzException>(QStringLiteral("Integer overflow in DivRoundUp"));
    return a / b + (a % b != 0 ? 1 : 0);
}

QChar UpCaseChar(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - u'a' + u'A') : c;
}

QChar LoCaseChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() - u'A' + u'a') : c;
}

bool IsAlphaChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigitChar(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsIdentChar(QChar c)
{
    return IsAlphaChar(c) || IsDigitChar(c) || c == u'_';
}

// ---- Search in an edit control ----------------------------------------------------------

bool CharsMatch(QChar a, QChar b, bool matchCase)
{
    if (matchCase)
        return a == b;
    return UpCaseChar(a) == UpCaseChar(b);
}

bool TextMatchesAt(const QString &text, const QString &pattern, int pos, int len, bool matchCase)
{
    if (len <= 0)
        return true;
    // Only characters that exist can match: a pattern that would start before the text or
    // run past either end does not.
    if (pos < 1 || len > pattern.size() || qsizetype(pos) - 1 + len > text.size())
        return false;
    for (int i = 0; i < len; ++i) {
        if (!CharsMatch(text.at(pos - 1 + i), pattern.at(i), matchCase))
            return false;
    }
    return true;
}

int FindTextPos(const EditControl &lines, const QString &pattern, int start, bool matchCase)
{
    // An empty pattern would match everywhere without advancing, and a replace-all built on
    // the search would never end.
    if (pattern.isEmpty())
        return -1;
    const QString text = lines.text();
    const int length = int(pattern.size());
    const int last = int(text.size()) - length + 1;
    for (int p = std::max(start, 1); p <= last; ++p) {
        if (TextMatchesAt(text, pattern, p, length, matchCase))
            return p;
    }
    return -1;
}

int SearchEdit(EditControl &edit, const QString &pattern, bool matchCase)
{
    const int selectionEnd = edit.selStart() + edit.selLength();
    const int found = FindTextPos(edit, pattern, selectionEnd + 1, matchCase);
    if (found < 0) {
        edit.setSelection(selectionEnd, 0);
        return -1;
    }
    edit.setSelection(found - 1, int(pattern.size()));
    return found;
}

// ---- INI files, directories and files ---------------------------------------------------

std::unique_ptr<IniFile> OpenExistingIniFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        RaiseErrorFmt<QzException>(QStringLiteral("File %s does not exist"), {fileName});
    return std::make_unique<IniFile>(fileName);
}

void SplitNameValue(const QString &s, QString &name, QString &value)
{
    const qsizetype equals = s.indexOf(u'=');
    if (equals < 0) {
        name = s;
        value.clear();
        return;
    }
    name = TrimBlanks(s.left(equals));
    value = TrimBlanks(s.mid(equals + 1));
}

bool RemoveIniKey(const QString &fileName, const QString &section, const QString &key)
{
    const std::unique_ptr<IniFile> ini = OpenExistingIniFile(fileName);
    // The full values, and one write of the whole section: the values that stay are never
    // cut at the reader's length limit, and a failed write leaves the old section whole.
    IniEntries entries = ini->readSectionEntries(section);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const IniEntry &entry) {
        return SameTrimmedText(entry.first, key);
    });
    if (found == entries.end())
        return false;
    entries.erase(found);
    ini->replaceSection(section, entries);
    return true;
}

QString CurrentDir()
{
    return QDir::currentPath();
}

QString ExeDir()
{
    QString dir = qEnvironmentVariable("QBK_PROGRAM_DIR");
    if (!dir.isEmpty())
        dir = QDir(dir).absolutePath();
    else if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString LocateIniFile(const QString &name)
{
    for (const QString &dir : {CurrentDir(), ExeDir()}) {
        const QString path = QDir(dir).absoluteFilePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    RaiseErrorFmt<QzException>(QStringLiteral("Cannot locate .INI file %s"), {name});
}

bool CanCreateFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    return true;
}

// ---- Edit-control operations ------------------------------------------------------------

void SetMemoTabSize(EditControl &edit, int n)
{
    Precondition(n > 0, QStringLiteral("Bad tab size"));
    edit.setTabStops(n);
}

int LineStartPos(const EditControl &edit)
{
    const QString text = edit.text();
    int c = std::clamp(edit.selStart(), 0, int(text.size()));
    while (c > 0 && !isLineFeed(text, c))
        --c;
    return c;
}

int LineEndPos(const EditControl &edit)
{
    // The first line feed at or after the caret ends its line; a caret just after a line
    // feed stands at the start of the next line, so that line feed is not the one.
    const QString text = edit.text();
    const int c = std::clamp(edit.selStart(), 0, int(text.size()));
    const qsizetype lineFeed = text.indexOf(u'\n', c);
    return lineFeed < 0 ? int(text.size()) + 1 : int(lineFeed) + 1;
}

void SelectCurrentLine(EditControl &edit)
{
    const int start = LineStartPos(edit);
    edit.setSelection(start, LineEndPos(edit) - start);
}

void DeleteCurrentLine(EditControl &edit)
{
    if (edit.text().isEmpty())
        return;
    SelectCurrentLine(edit);
    edit.replaceSelection(QString());
    edit.setFocus();
}

void DeleteBlanksRight(int &p, EditControl &edit)
{
    const QString text = edit.text();
    while (p >= 1 && p <= text.size() && isBlankChar(text.at(p - 1)))
        ++p;
    deleteRange(edit, edit.selStart(), p - 1);
}

void DeleteIdentifierRight(int &p, EditControl &edit)
{
    const QString text = edit.text();
    if (p >= 1 && p <= text.size() && !IsIdentChar(text.at(p - 1))) {
        const int start = edit.selStart();
        deleteRange(edit, start, start + 1);
        return;
    }
    while (p >= 1 && p <= text.size() && IsIdentChar(text.at(p - 1)))
        ++p;
    DeleteBlanksRight(p, edit);
}

void DeleteWordRight(EditControl &edit)
{
    const QString text = edit.text();
    const int caret = edit.selStart();
    if (text.isEmpty() || caret >= text.size())
        return;
    int p = caret + 1;
    if (isBlankChar(text.at(p - 1)))
        DeleteBlanksRight(p, edit);
    else
        DeleteIdentifierRight(p, edit);
    edit.setFocus();
}

// Both work from the last line of the selection towards its first, so that a change never
// moves the positions still to be visited; the control gets the new text in one assignment.
void IndentSelection(EditControl &edit)
{
    const int a = edit.selStart() + 1;
    const int length = edit.selLength();
    QString text = edit.text();
    int p = a + length;
    int inserted = 0;
    while (p >= a) {
        // A line feed that ends the text begins no line, so it is passed over.
        int f = std::min(p, int(text.size()));
        while (f >= 1 && !(isLineFeed(text, f) && f != text.size()))
            --f;
        text.insert(std::max(f, 0), u'\t');
        p = f >= 1 ? f - 2 : 0;
        ++inserted;
    }
    edit.setText(text);
    edit.setFocus();
    edit.setSelection(a, length + inserted - 1);
}

void UnindentSelection(EditControl &edit)
{
    const int start = edit.selStart();
    const int a = start + 1;
    const int length = edit.selLength();
    QString text = edit.text();
    int p = a + length;
    int removed = 0;
    while (p >= a) {
        int f = std::min(p, int(text.size()));
        while (f >= 1 && !isLineFeed(text, f))
            --f;
        // The line starts just after that line feed, at index f, or at the start of the text.
        if (f < text.size() && text.at(f) == u'\t') {
            text.remove(f, 1);
            ++removed;
        }
        p = f >= 1 ? f - 2 : 0;
    }
    edit.setFocus();
    if (removed == 0)
        return;
    edit.setText(text);
    const int newLength = length == 0 ? 0 : std::max(0, length - (removed - 1));
    edit.setSelection(std::max(0, start - 1), newLength);
}

// ---- Fonts ------------------------------------------------------------------------------

bool HasGlyphsOfOneWidth(const QFont &font)
{
    // Narrow, wide and blank glyphs, letters, digits and punctuation: in a proportional font
    // some of them always differ.
    static const QString probes = QStringLiteral("iWm .l0_|M,@");
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(probes.at(0));
    if (width <= 0)
        return false;
    return std::all_of(probes.begin(), probes.end(),
                       [&](QChar c) { return qAbs(metrics.horizontalAdvance(c) - width) < 0.01; });
}

QFont FixedPitchFont(int pointSize)
{
    // Chosen once: measuring every family takes a while, every script tab asks, and the fonts
    // do not change while the program runs.
    static const QFont chosen = [] {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (HasGlyphsOfOneWidth(system))
            return system;
        // The families the font database calls fixed-pitch first, then any other.
        QStringList candidates;
        QStringList others;
        for (const QString &family : QFontDatabase::families())
            (QFontDatabase::isFixedPitch(family) ? candidates : others).append(family);
        candidates += others;
        for (const QString &family : std::as_const(candidates)) {
            const QFont candidate(family, system.pointSize());
            if (HasGlyphsOfOneWidth(candidate))
                return candidate;
        }
        return system;
    }();
    QFont font = chosen;
    font.setPointSize(pointSize);
    return font;
}
