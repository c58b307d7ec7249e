#pragma once

#include "Object.h"
#include "QzExceptionUnit.h"

#include <QSet>
#include <QString>

#include <vector>

QZ_DECLARE_ERROR(QzObjectMasterListError);

// Objects kept under text keys in the order they were added. Keys are stored trimmed and
// matched, after trimming the key looked for, without regard to letter case. Positions come
// from walking the list; a set of the folded keys beside it answers whether a key is there
// at once, so filling a list of ten thousand tables does not compare every pair of names.
//
// The list holds references only: it frees an object in Delete and Clear and nowhere else.
// Extract hands the object back alive, and destroying the list leaves every object alive,
// so an owner that wants them gone calls Clear first.
//
// The operations are virtual so that a descendant can change them; Delete reaches Extract
// through the virtual call, so an overridden Extract is honoured there too.
class QzObjectMasterList : public Object
{
public:
    QzObjectMasterList();
    ~QzObjectMasterList() override;

    QzObjectMasterList(const QzObjectMasterList &) = delete;
    QzObjectMasterList &operator=(const QzObjectMasterList &) = delete;

    // Appends obj under the trimmed key; a key already present raises
    // QzObjectMasterListError "Duplicate key: <key as passed>" and changes nothing.
    virtual void Add(const QString &key, Object *obj);
    // Removes the entry and hands its object back without freeing it. An absent key gives
    // false and leaves obj untouched.
    virtual bool Extract(const QString &key, Object *&obj);
    // Removes the entry and frees its object; false when the key is absent.
    virtual bool Delete(const QString &key);
    // Frees every object, then empties the list.
    virtual void Clear();
    // The object under the key; an absent key gives false and leaves obj untouched.
    virtual bool Find(const QString &key, Object *&obj) const;
    virtual bool Exists(const QString &key) const;
    virtual int Count() const;

    // The object at a position from 0; any other index raises QzObjectMasterListError
    // "Bad index <index>".
    Object *Items(int index) const;
    // The position of the key, or -1.
    int IndexOf(const QString &key) const;

private:
    struct Entry
    {
        QString key;
        Object *object;
    };

    std::vector<Entry> FList;
    QSet<QString> m_foldedKeys;
};
