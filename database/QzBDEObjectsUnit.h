#pragma once

#include "EngineEntries.h"
#include "Object.h"
#include "QzExceptionUnit.h"
#include "QzObjectMasterListUnit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

QZ_DECLARE_ERROR(QzBDEError);

class QzBDEInterface;

// Fills in the user name and password for an open; false gives up the open.
using QzBDELoginProc = std::function<bool(QString &User, QString &Password)>;

// A description of one catalogue entry, made by an interface from the engine's record.
class QzBDEObject : public Object
{
public:
    explicit QzBDEObject(QzBDEInterface *Interface);

    virtual QString GetName() const = 0;
    virtual QString GetDescription() const = 0;

    QzBDEInterface *Interface() const { return FInterface; }

protected:
    QzBDEInterface *FInterface;
};

// A configured database (alias).
class QzBDEDatabaseDesc : public QzBDEObject
{
public:
    QzBDEDatabaseDesc(QzBDEInterface *Interface, const QByteArray &Record);

    QString GetName() const override;
    // The name in 16 columns (cut or filled with blanks), a blank and the driver type.
    QString GetDescription() const override;
    QString GetDbType() const;

    const QByteArray &Record() const { return FRecord; }

private:
    QByteArray FRecord;
};

// A table or a view.
class QzBDETableDesc : public QzBDEObject
{
public:
    QzBDETableDesc(QzBDEInterface *Interface, const QByteArray &Record);

    QString GetName() const override;
    QString GetDescription() const override;
    bool IsView() const;

    const QByteArray &Record() const { return FRecord; }

private:
    QByteArray FRecord;
};

// A field of a table, typed through the field types of the interface's driver.
class QzBDEFieldDesc : public QzBDEObject
{
public:
    QzBDEFieldDesc(QzBDEInterface *Interface, const QByteArray &Record);

    QString GetName() const override;
    // The name, three blanks and the type text.
    QString GetDescription() const override;
    // The native name of the field's type, or "(Unknown)" when the driver's field types
    // have no entry for it.
    QString GetTypeName() const;
    // The type as SQL writes it: "VARCHAR( 30 )", "NUMERIC( 15,2 )", "INTEGER".
    QString GetTypeText() const;
    quint16 GetPhysicalType() const;
    int GetUnits1() const;
    int GetUnits2() const;

    const QByteArray &Record() const { return FRecord; }

private:
    QByteArray FRecord;
};

// A field type of a driver.
class QzBDEFieldType : public QzBDEObject
{
public:
    QzBDEFieldType(QzBDEInterface *Interface, const QByteArray &Record);

    QString GetName() const override;
    QString GetDescription() const override;
    quint16 GetPhysicalType() const;
    QString GetNativeName() const;

    const QByteArray &Record() const { return FRecord; }

private:
    QByteArray FRecord;
};

// Descriptors under their names, in the order the engine listed them. The list owns them.
class QzBDEObjectlist : public Object
{
public:
    QzBDEObjectlist();
    ~QzBDEObjectlist() override;

    QzBDEObjectlist(const QzBDEObjectlist &) = delete;
    QzBDEObjectlist &operator=(const QzBDEObjectlist &) = delete;

    // A name already present (trimmed, ignoring letter case) raises QzObjectMasterListError
    // "Duplicate key: <name>", and the descriptor is freed.
    void Add(const QString &Name, std::unique_ptr<QzBDEObject> Descriptor);
    void Clear();
    int Count() const;
    // "Bad index <index>" for an index outside the list.
    QzBDEObject *Items(int Index) const;
    QString ItemDescription(int Index) const;
    // Empties Strings, then adds each descriptor's description in list order.
    void FillStrings(QStringList &Strings) const;

private:
    std::unique_ptr<QzObjectMasterList> FList;
};

// Reads the engine's catalogue directly: the configured databases, the tables and views of
// a database, the fields of a table and the field types of a driver. It keeps one database
// handle open at a time, opened read-only with the user name and password the login
// procedure gives, and hands out lists that stay its own until they are released.
class QzBDEInterface : public Object
{
public:
    QzBDEInterface();
    ~QzBDEInterface() override;

    QzBDEInterface(const QzBDEInterface &) = delete;
    QzBDEInterface &operator=(const QzBDEInterface &) = delete;

    void SetLoginProc(QzBDELoginProc Proc);

    // Every configured database but those of driver type STANDARD.
    QzBDEObjectlist *GetDatabaseList();
    // Kind 0: tables, 1: views, 2: both; any other kind lists nothing. The list is empty
    // when the login procedure gives up.
    QzBDEObjectlist *GetTableList(const QString &DbName, const QString &DbType, int Kind,
                                  bool SystemTables);
    QzBDEObjectlist *GetFieldList(const QString &DbName, const QString &DbType,
                                  const QString &TableName);
    // Frees a list handed out; one not handed out raises QzBDEError.
    void ReleaseList(QzBDEObjectlist *List);

    // The handle of the database: the open one when it is this database and driver and
    // Force is off, else a new one. 0 when the login procedure gives up. A failed open
    // raises QzBDEError "Failed to open <name> (<type>). Error code: <status in hex>".
    EngineHandle OpenDatabase(const QString &DbName, const QString &DbType, bool Force);
    void LoadFieldTypes();
    // The field type of the open driver with that number, or none; raises QzBDEError
    // before any database was opened.
    QzBDEFieldType *FieldTypeByNumber(int N) const;
    static QString FormatTypeName(const QString &Name, int Units1, int Units2);

    static bool Succeeded(quint16 Status) { return Status == 0; }
    static bool Failed(quint16 Status) { return Status != 0; }

    // Where this interface stands, for its callers' tests of reuse.
    EngineHandle DbHandle() const { return FDbHandle; }
    QString DbName() const { return FDbName; }
    QString DbType() const { return FDbType; }
    int ListCount() const { return int(FLists.size()); }

private:
    QzBDEObjectlist *NewList();

    std::vector<std::unique_ptr<QzBDEObjectlist>> FLists;
    std::unique_ptr<QzBDEObjectlist> FFieldTypes;
    EngineHandle FDbHandle = 0;
    QString FDbName;
    QString FDbType;
    QzBDELoginProc FLoginProc;
};
