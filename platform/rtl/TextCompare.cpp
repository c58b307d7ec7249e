/*
 * Compares and folds names by Qt's case rules, independent of the locale, and trims blanks.
 */
#include "TextCompare.h"

int CompareTextIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool SameTextIgnoringCase(const QString &a, const QString &b)
{
    return CompareTextIgnoringCase(a, b) == 0;
}

QString FoldedText(const QString &text)
{
    return text.toCaseFolded();
}

QString TrimBlanks(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= 32)
        ++first;
    // In a text of blanks only, first has reached last, so this loop ends at once and the result
    // is empty.
    while (last > first && s.at(last - 1).unicode() <= 32)
        --last;
    return s.mid(first, last - first);
}
