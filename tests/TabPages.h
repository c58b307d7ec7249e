#pragma once

// What a tab widget shows, read the same way by every fixture.
#include <QStringList>
#include <QTabWidget>

// The tabs' captions, left to right.
inline QStringList TabCaptions(const QTabWidget &tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs.count(); ++i)
        captions << tabs.tabText(i);
    return captions;
}

// The object names of the tabs' pages, left to right.
inline QStringList PageNames(const QTabWidget &tabs)
{
    QStringList names;
    for (int i = 0; i < tabs.count(); ++i)
        names << tabs.widget(i)->objectName();
    return names;
}
