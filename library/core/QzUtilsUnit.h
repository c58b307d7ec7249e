#pragma once

#include "ArgList.h"
#include "EditControl.h"
#include "IniFile.h"
#include "QzExceptionUnit.h"
#include "TextCompare.h" // TrimBlanks

#include <QFont>
#include <QString>

#include <memory>

class QComboBox;
class QzStatusBar;
class QListWidget;
class QObject;
class QTabWidget;
class QWidget;

// ---- Reporting -------------------------------------------------------------------------

// True while confirmations are switched off; False when the program starts.
extern bool ConfirmationsOff;

// The last status bar that the active window (a modal dialog while one is open) owns, or
// none. While no window of the program is active, the main window's.
QzStatusBar *FindStatusBar();
// Shows the error on that bar, else in a message box, then ends the command with the
// silent abort.
[[noreturn]] void ReportError(const QString &fmt, const ArgList &args = {});
// Shows the information on that bar; without a bar it is dropped.
void ReportInfo(const QString &fmt, const ArgList &args = {});
// Plays a sound file to its end. A file that cannot be opened or played raises QzException
// after the player has been freed.
void PlaySoundFile(const QString &fileName);

// An error in a plain message box with an OK button and no icon, captioned "Error in "
// followed by the application's name.
void ShowErrorBox(const QString &fmt, const ArgList &args);
// A Yes/No question captioned "Confirm"; True when the user chooses Yes. While
// confirmations are off the answer is True and nothing is shown.
bool Confirm(const QString &fmt, const ArgList &args);
void SetConfirmations(bool on);
// Reports the misuse of a component in a box captioned "Qz Component: <name>", then aborts.
[[noreturn]] void ComponentError(const QObject *component, const QString &msg);
// Element I of the list as text; empty text when I is outside the list.
QString ArgToText(const ArgList &args, int i);
QString IfThenStr(bool flag, const QString &a, const QString &b);

// ---- Page controls and lists ------------------------------------------------------------

QWidget *FindPageByName(const QString &name, QTabWidget *pages);
// A new page placed last, named and captioned as given. The name must be an identifier
// that no other component of the owning window uses; otherwise EComponentError.
QWidget *AddTabSheet(const QString &caption, const QString &name, QTabWidget *pages);
void SelectComboItem(QComboBox *combo, const QString &value);
QString ListBoxSelection(QListWidget *list);

// ---- Text tests, comparisons and conversions --------------------------------------------
// Blanks are the characters with codes 0 to 32; only ASCII letters count as letters.

bool IsBlank(const QString &s);
bool StringsEqual(const QString &a, const QString &b, bool caseSensitive);
bool SameTrimmedText(const QString &a, const QString &b);
QString TextBefore(const QString &s, const QString &sep);
QString Unquote(const QString &s);
QString FlattenLines(const QString &s);
QString ProperCase(const QString &s);
QString GetToken(const QString &s, int n, QChar delim);
QString GetWord(const QString &s, int n);

// ---- Numbers and characters -------------------------------------------------------------

int IntMin(int a, int b);
int IntMax(int a, int b);
// A divided by B with the fraction dropped, plus one when there is a remainder: for
// positive numbers the quotient rounded up. B = 0, and the overflowing INT_MIN / -1, raise
// QzException rather than trapping.
int DivRoundUp(int a, int b);
QChar UpCaseChar(QChar c);
QChar LoCaseChar(QChar c);
bool IsAlphaChar(QChar c);
bool IsDigitChar(QChar c);
bool IsIdentChar(QChar c);

// ---- Search in an edit control ----------------------------------------------------------
// Positions count from 1, edit-control offsets from 0.

bool CharsMatch(QChar a, QChar b, bool matchCase);
bool TextMatchesAt(const QString &text, const QString &pattern, int pos, int len, bool matchCase);
// The first position of Pattern at or after Start, or -1. An empty pattern finds nothing.
int FindTextPos(const EditControl &lines, const QString &pattern, int start, bool matchCase);
// Finds Pattern after the selection and selects it; the position found, or -1.
int SearchEdit(EditControl &edit, const QString &pattern, bool matchCase);

// ---- INI files, directories and files ---------------------------------------------------

std::unique_ptr<IniFile> OpenExistingIniFile(const QString &fileName);
void SplitNameValue(const QString &s, QString &name, QString &value);
bool RemoveIniKey(const QString &fileName, const QString &section, const QString &key);
QString CurrentDir();
// The program's folder, with a trailing "/". QBK_PROGRAM_DIR, when set, names another one, so
// that tests and a second copy of the program each have a folder of their own.
QString ExeDir();
QString LocateIniFile(const QString &name);
bool CanCreateFile(const QString &fileName);

// ---- Edit-control operations ------------------------------------------------------------

void SetMemoTabSize(EditControl &edit, int n);
int LineStartPos(const EditControl &edit);
int LineEndPos(const EditControl &edit);
void SelectCurrentLine(EditControl &edit);
void DeleteCurrentLine(EditControl &edit);
void DeleteBlanksRight(int &p, EditControl &edit);
void DeleteIdentifierRight(int &p, EditControl &edit);
void DeleteWordRight(EditControl &edit);
void IndentSelection(EditControl &edit);
void UnindentSelection(EditControl &edit);

// ---- Fonts ------------------------------------------------------------------------------

// True when every glyph of the font is as wide as every other, as measured, whatever the font
// file says: a family that is fixed-pitch in fact may not be marked so (Noto Sans Mono).
bool HasGlyphsOfOneWidth(const QFont &font);
// The font for scripts, panes and columns of text: the desktop's fixed-pitch font where its
// glyphs are of one width, else the first installed family whose glyphs are, at the given
// point size.
QFont FixedPitchFont(int pointSize);
