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
