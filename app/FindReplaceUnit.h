#pragma once

// Find and replace in a script, the logic behind the find and replace dialogs: what the
// main window's handlers do with the active script and the status bar, written without a
// window so that it is tested on its own. Searching runs down only, from the end of the
// selection to the end of the text, on the CR LF text of the edit control.

#include <QString>

class EditControl;
class QzEdit;
class QzStatusBar;

// What the user asked a find or replace dialog for.
struct FindReplaceOptions
{
    QString FindText;
    QString ReplaceText;
    bool MatchCase = false;
};

// The error shown instead of searching when the find text is empty: an empty text would
// "match" everywhere without moving on.
extern const char *const EmptyFindTextMessage;

// Replaces every occurrence of FindText from the end of the selection to the end of the
// text, each searched for after the text the previous one was replaced by (so a ReplaceText
// that holds FindText is not replaced again), and returns how many there were. The caret
// ends after the last replacement; with none, at the end of the former selection. An empty
// FindText replaces nothing.
int ReplaceAll(EditControl &Edit, const QString &FindText, const QString &ReplaceText,
               bool MatchCase);

// Replaces the selection with ReplaceText when it equals FindText (exactly with MatchCase,
// else ignoring letter case) and returns True; otherwise changes nothing and returns False.
// It does not search.
bool ReplaceSelection(EditControl &Edit, const QString &FindText, const QString &ReplaceText,
                      bool MatchCase);

// The Find Next of both dialogs: the status bar back to its default message, the script
// focused, the next match after the selection selected, or the error "'%s' not found" on the
// bar (the caret then at the end of the former selection). Without a script, nothing; an
// empty find text shows EmptyFindTextMessage and leaves the script as it was.
void FindInScript(EditControl *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar);
// Replace: ReplaceSelection, or "'%s' not found" on the bar.
void ReplaceInScript(EditControl *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar);
// Replace All: ReplaceAll, then "%s replacements" with the count, or "'%s' not found".
void ReplaceAllInScript(EditControl *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar);

// The same on a script memo, as the main window holds its active one (none: nothing).
void FindInScript(QzEdit *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar);
void ReplaceInScript(QzEdit *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar);
void ReplaceAllInScript(QzEdit *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar);
