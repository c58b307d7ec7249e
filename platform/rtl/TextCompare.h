#pragma once

#include <QString>

// The text without the blanks (characters with codes 0 to 32) at either end.
QString TrimBlanks(const QString &s);

// The one comparison of names that ignores letter case: section and key names of INI
// files, settings, string maps, keyed lists and macro symbols all sort and match by it.
int CompareTextIgnoringCase(const QString &a, const QString &b);
bool SameTextIgnoringCase(const QString &a, const QString &b);

// The text with its letter case folded: two texts are SameTextIgnoringCase exactly when
// their folded texts are equal, so it serves as a hash key for that comparison.
QString FoldedText(const QString &text);

// Orders names as CompareTextIgnoringCase does, for sorted containers.
struct TextIgnoringCaseLess
{
    bool operator()(const QString &a, const QString &b) const
    {
        return CompareTextIgnoringCase(a, b) < 0;
    }
};
