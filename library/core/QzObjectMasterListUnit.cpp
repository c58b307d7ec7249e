#include "QzObjectMasterListUnit.h"

#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <algorithm>

QzObjectMasterList::QzObjectMasterList() = default;

// The objects are the owner's to free (by Clear); only the entries go with the list.
QzObjectMasterList::~QzObjectMasterList() = default;

void QzObjectMasterList::Add(const QString &key, Object *obj)
{
    const QString trimmed = TrimBlanks(key);
    const QString folded = FoldedText(trimmed);
    if (m_foldedKeys.contains(folded))
        RaiseErrorFmt<QzObjectMasterListError>(QStringLiteral("Duplicate key: %s"), {key});
    FList.push_back(Entry {trimmed, obj});
    m_foldedKeys.insert(folded);
}

bool QzObjectMasterList::Extract(const QString &key, Object *&obj)
{
    const int index = IndexOf(key);
    if (index < 0)
        return false;
    obj = FList[std::size_t(index)].object;
    m_foldedKeys.remove(FoldedText(FList[std::size_t(index)].key));
    FList.erase(FList.begin() + index);
    return true;
}

bool QzObjectMasterList::Delete(const QString &key)
{
    Object *obj = nullptr;
    if (!Extract(key, obj))
        return false;
    delete obj;
    return true;
}

void QzObjectMasterList::Clear()
{
    // The entries leave the list before their objects are freed, so a destructor that looks
    // at this list meets no entry whose object is already gone.
    std::vector<Entry> entries;
    entries.swap(FList);
    m_foldedKeys.clear();
    for (const Entry &entry : entries)
        delete entry.object;
}

bool QzObjectMasterList::Find(const QString &key, Object *&obj) const
{
    const int index = IndexOf(key);
    if (index < 0)
        return false;
    obj = FList[std::size_t(index)].object;
    return true;
}

bool QzObjectMasterList::Exists(const QString &key) const
{
    return IndexOf(key) >= 0;
}

int QzObjectMasterList::Count() const
{
    return int(FList.size());
}

Object *QzObjectMasterList::Items(int index) const
{
    if (index < 0 || index >= Count() || std::size_t(index) >= FList.size())
        RaiseErrorFmt<QzObjectMasterListError>(QStringLiteral("Bad index %d"), {index});
    return FList[std::size_t(index)].object;
}

int QzObjectMasterList::IndexOf(const QString &key) const
{
    const QString wanted = TrimBlanks(key);
    if (!m_foldedKeys.contains(FoldedText(wanted)))
        return -1;
    // A descendant's Count sets how far the search goes, as it does for Items.
    const int count = std::min(Count(), int(FList.size()));
    for (int i = 0; i < count; ++i) {
        if (CompareTextIgnoringCase(FList[std::size_t(i)].key, wanted) == 0)
            return i;
    }
    return -1;
}
