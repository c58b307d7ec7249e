#include "FindReplaceUnit.h"

#include "EditControl.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <vector>

const char *const EmptyFindTextMessage = "Nothing to find: type the text to look for first";

namespace {

const QString NotFound = QStringLiteral("'%s' not found");

// Refuses an empty find text on the bar; True when the search may go on.
bool HasFindText(const FindReplaceOptions &Options, QzStatusBar &Bar)
{
    if (!Options.FindText.isEmpty())
        return true;
    Bar.ShowError(QString::fromUtf8(EmptyFindTextMessage));
    return false;
}

EditControl *ControlOf(QzEdit *Edit)
{
    return Edit ? &Edit->Control() : nullptr;
}

} // namespace

int ReplaceAll(EditControl &Edit, const QString &FindText, const QString &ReplaceText,
               bool MatchCase)
{
    if (FindText.isEmpty())
        return 0;
    // Each search after a replacement starts right after the text put in, and what follows
    // it is the text as it stood: so the matches are those of the text as it stands now,
    // each looked for after the end of the one before. One reading of the text finds them
    // all, where a search of the control per match would read the whole script each time.
    const TextEditControl before(Edit.text());
    const int findLength = int(FindText.size());
    const int selectionEnd = Edit.selStart() + Edit.selLength();
    std::vector<int> found;
    for (int pos = FindTextPos(before, FindText, selectionEnd + 1, MatchCase); pos > 0;
         pos = FindTextPos(before, FindText, pos + findLength, MatchCase))
        found.push_back(pos - 1);
    if (found.empty()) {
        Edit.setSelection(selectionEnd, 0);
        return 0;
    }
    // Replacing from the first on moves the later matches by the growth so far.
    const int growth = int(ReplaceText.size()) - findLength;
    int shift = 0;
    for (const int offset : found) {
        Edit.setSelection(offset + shift, findLength);
        Edit.replaceSelection(ReplaceText);
        shift += growth;
    }
    return int(found.size());
}

bool ReplaceSelection(EditControl &Edit, const QString &FindText, const QString &ReplaceText,
                      bool MatchCase)
{
    if (FindText.isEmpty() || Edit.selLength() != FindText.size())
        return false;
    const QString selected = Edit.textRange(Edit.selStart(), Edit.selLength());
    const bool same = MatchCase ? selected == FindText : SameTextIgnoringCase(selected, FindText);
    if (!same)
        return false;
    Edit.replaceSelection(ReplaceText);
    return true;
}

void FindInScript(EditControl *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar)
{
    Bar.ShowDefault();
    if (!Edit || !HasFindText(Options, Bar))
        return;
    Edit->setFocus();
    if (SearchEdit(*Edit, Options.FindText, Options.MatchCase) < 0)
        Bar.ShowError(NotFound, {Options.FindText});
}

void ReplaceInScript(EditControl *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar)
{
    Bar.ShowDefault();
    if (!Edit || !HasFindText(Options, Bar))
        return;
    Edit->setFocus();
    if (!ReplaceSelection(*Edit, Options.FindText, Options.ReplaceText, Options.MatchCase))
        Bar.ShowError(NotFound, {Options.FindText});
}

void ReplaceAllInScript(EditControl *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar)
{
    Bar.ShowDefault();
    if (!Edit || !HasFindText(Options, Bar))
        return;
    Edit->setFocus();
    const int count = ReplaceAll(*Edit, Options.FindText, Options.ReplaceText, Options.MatchCase);
    if (count > 0)
        Bar.ShowInfo(QStringLiteral("%s replacements"), {count});
    else
        Bar.ShowError(NotFound, {Options.FindText});
}

void FindInScript(QzEdit *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar)
{
    FindInScript(ControlOf(Edit), Options, Bar);
}

void ReplaceInScript(QzEdit *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar)
{
    ReplaceInScript(ControlOf(Edit), Options, Bar);
}

void ReplaceAllInScript(QzEdit *Edit, const FindReplaceOptions &Options, QzStatusBar &Bar)
{
    ReplaceAllInScript(ControlOf(Edit), Options, Bar);
}
