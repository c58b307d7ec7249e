#include "QzObjectMasterListUnit.h"

#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <algorithm>

QzObjectMasterList::QzObjectMasterList() = default;

// The objects are the owner's to free (by Clear); only the entries go with the list.
QzObjectMasterList::~QzObjectMasterList() = default;

void QzObjectMasterList::Add(const QString &key, Object *obj)
{
    if (IndexOf(key) >= 0)
        RaiseErrorFmt<QzObjectMasterListError>(QStringLiteral("Duplicate key: %s"), {key});
    FList.push_back(Entry {TrimBlanks(key), obj});
}

bool QzObjectMasterList::Extract(const QString &key, Object *&obj)
{
    const int index = IndexOf(key);
    if (index < 0)
        return false;
    obj = FList[std::size_t(index)].object;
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
    // A descendant's Count sets how far the search goes, as it does for Items.
    const int count = std::min(Count(), int(FList.size()));
    for (int i = 0; i < count; ++i) {
        if (CompareTextIgnoringCase(FList[std::size_t(i)].key, wanted) == 0)
            return i;
    }
    return -1;
}
