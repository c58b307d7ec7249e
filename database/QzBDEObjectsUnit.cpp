/*
 * Reads the engine's catalogue and turns its records into descriptors that decode their values
 * from the raw bytes when asked. A listing call registers a new list, gets the one database handle
 * if it needs it, then fills the list from a cursor until a read returns a status other than zero.
 * Opening a database also loads its driver's field types, and field descriptors find their type
 * names there through the interface pointer they hold. The interface owns the lists it hands out,
 * so a list and its descriptors last until that list is released or the interface goes.
 */
#include "QzBDEObjectsUnit.h"

#include "EngineRecords.h"
#include "EngineStatus.h"
#include "Format.h"
#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <algorithm>
#include <limits>

namespace {

namespace Records = EngineRecords;

// The login procedure that serves the interactive connection returns the same pair every
// time, so asking again is bounded: a few tries at most, and none with a pair that was
// just refused.
constexpr int MaxLoginTries = 3;

// Closes a list however its reading ends; the reader that must test the closing status
// closes it itself first.
class CursorGuard
{
public:
    // Takes over a cursor that is already open, so callers check the status of the opening call
    // before they make the guard.
    explicit CursorGuard(EngineCursor cursor)
        : m_cursor(cursor)
    { }
    ~CursorGuard()
    {
        // Zero stands for no cursor; callers start from it before the opening call.
        if (m_cursor)
            engineCloseCursor(m_cursor);
    }
    // A copy would close the same cursor a second time.
    CursorGuard(const CursorGuard &) = delete;
    CursorGuard &operator=(const CursorGuard &) = delete;

    EngineCursor cursor() const { return m_cursor; }
    quint16 close() { return engineCloseCursor(m_cursor); }

private:
    EngineCursor m_cursor;
};

// The one optional parameter of an open: the user name, in the field record layout, with
// its value as zero-terminated text at offset 0 of the values.
void BuildUserNameParam(const QString &User, QByteArray &Descriptor, QByteArray &Values)
{
    Values = User.toUtf8();
    Values.append('\0');
    // The record starts out all zero, so every part of it that is not written below reads as zero.
    Descriptor = QByteArray(Records::Field::Size, '\0');
    Records::writeText(Descriptor, Records::Field::NameOffset, Records::Field::NameWidth,
                       QStringLiteral("USER NAME"));
    Records::writeUInt16(Descriptor, Records::Field::ValueOffsetOffset, 0);
    // The length counts the terminating zero: "bob" gives 4 bytes and length 4, and an empty user
    // name still gives 1 byte.
    Records::writeUInt16(Descriptor, Records::Field::ValueLengthOffset, quint16(Values.size()));
}

// Applied to each record after it is read, as the kind is not passed to the engine. An unknown
// kind therefore still opens the database and reads the whole list, but keeps nothing.
bool KindAccepts(int Kind, bool IsView)
{
    switch (Kind) {
    case 0:
        return !IsView;
    case 1:
        return IsView;
    case 2:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Descriptors --------------------------------------------------------------------------

QzBDEObject::QzBDEObject(QzBDEInterface *Interface)
    : FInterface(Interface)
{ }

// The whole record is kept and decoded anew on each call. QByteArray shares its data until one
// side writes, so the reading loops can fill the same buffer with the next record without changing
// this one.
QzBDEDatabaseDesc::QzBDEDatabaseDesc(QzBDEInterface *Interface, const QByteArray &Record)
    : QzBDEObject(Interface)
    , FRecord(Record)
{ }

QString QzBDEDatabaseDesc::GetName() const
{
    return Records::readText(FRecord, Records::Database::NameOffset, Records::Database::NameWidth);
}

QString QzBDEDatabaseDesc::GetDescription() const
{
    return Format(QStringLiteral("%-16.16s %s"), {GetName(), GetDbType()});
}

QString QzBDEDatabaseDesc::GetDbType() const
{
    return Records::readText(FRecord, Records::Database::DriverTypeOffset,
                             Records::Database::DriverTypeWidth);
}

QzBDETableDesc::QzBDETableDesc(QzBDEInterface *Interface, const QByteArray &Record)
    : QzBDEObject(Interface)
    , FRecord(Record)
{ }

QString QzBDETableDesc::GetName() const
{
    return Records::readText(FRecord, Records::Table::NameOffset, Records::Table::NameWidth);
}

QString QzBDETableDesc::GetDescription() const
{
    return GetName();
}

bool QzBDETableDesc::IsView() const
{
    // Any value but zero marks a view.
    return Records::readInt16(FRecord, Records::Table::ViewFlagOffset) != 0;
}

QzBDEFieldDesc::QzBDEFieldDesc(QzBDEInterface *Interface, const QByteArray &Record)
    : QzBDEObject(Interface)
    , FRecord(Record)
{ }

QString QzBDEFieldDesc::GetName() const
{
    return Records::readText(FRecord, Records::Field::NameOffset, Records::Field::NameWidth);
}

QString QzBDEFieldDesc::GetDescription() const
{
    return GetName() + QStringLiteral("   ") + GetTypeText();
}

QString QzBDEFieldDesc::GetTypeName() const
{
    // The lookup happens at the time of the call, in the field types loaded last, and not when the
    // descriptor is made. It raises QzBDEError if no field types were ever loaded.
    const QzBDEFieldType *Type = FInterface->FieldTypeByNumber(GetPhysicalType());
    return Type ? Type->GetNativeName() : QStringLiteral("(Unknown)");
}

QString QzBDEFieldDesc::GetTypeText() const
{
    return QzBDEInterface::FormatTypeName(GetTypeName(), GetUnits1(), GetUnits2());
}

quint16 QzBDEFieldDesc::GetPhysicalType() const
{
    return Records::readUInt16(FRecord, Records::Field::PhysicalTypeOffset);
}

int QzBDEFieldDesc::GetUnits1() const
{
    // The 16-bit field stops at 32767; the engine keeps longer lengths in full beside it.
    const qint16 Units1 = Records::readInt16(FRecord, Records::Field::Units1Offset);
    // The largest 16-bit value is a marker as well as a length: 32766 is returned as it stands,
    // while 32767 sends the reader to the 32-bit field, even for a length of exactly 32767.
    if (Units1 == std::numeric_limits<qint16>::max())
        return Records::readInt32(FRecord, Records::Field::WideUnits1Offset);
    return Units1;
}

int QzBDEFieldDesc::GetUnits2() const
{
    return Records::readInt16(FRecord, Records::Field::Units2Offset);
}

QzBDEFieldType::QzBDEFieldType(QzBDEInterface *Interface, const QByteArray &Record)
    : QzBDEObject(Interface)
    , FRecord(Record)
{ }

QString QzBDEFieldType::GetName() const
{
    return Records::readText(FRecord, Records::FieldType::SymbolicNameOffset,
                             Records::FieldType::SymbolicNameWidth);
}

QString QzBDEFieldType::GetDescription() const
{
    return GetName();
}

quint16 QzBDEFieldType::GetPhysicalType() const
{
    return Records::readUInt16(FRecord, Records::FieldType::PhysicalTypeOffset);
}

QString QzBDEFieldType::GetNativeName() const
{
    return Records::readText(FRecord, Records::FieldType::NativeNameOffset,
                             Records::FieldType::NativeNameWidth);
}

// ---- Lists --------------------------------------------------------------------------------

QzBDEObjectlist::QzBDEObjectlist()
    : FList(std::make_unique<QzObjectMasterList>())
{ }

QzBDEObjectlist::~QzBDEObjectlist()
{
    FList->Clear();
}

void QzBDEObjectlist::Add(const QString &Name, std::unique_ptr<QzBDEObject> Descriptor)
{
    FList->Add(Name, Descriptor.get());
    // Ownership is given up only once the list has taken the descriptor. If Add raises, for a
    // duplicate name for instance, the unique pointer still holds it and frees it.
    Descriptor.release();
}

void QzBDEObjectlist::Clear()
{
    FList->Clear();
}

int QzBDEObjectlist::Count() const
{
    return FList->Count();
}

QzBDEObject *QzBDEObjectlist::Items(int Index) const
{
    // Only descriptors are ever added.
    return static_cast<QzBDEObject *>(FList->Items(Index));
}

QString QzBDEObjectlist::ItemDescription(int Index) const
{
    return Items(Index)->GetDescription();
}

void QzBDEObjectlist::FillStrings(QStringList &Strings) const
{
    Strings.clear();
    for (int i = 0; i < Count(); ++i)
        Strings.append(ItemDescription(i));
}

// ---- Interface ----------------------------------------------------------------------------

QzBDEInterface::QzBDEInterface() = default;

QzBDEInterface::~QzBDEInterface()
{
    // The descriptors point back to this interface, so lists that callers never released are freed
    // here, while the handle and the field types still exist.
    FLists.clear();
    if (FDbHandle != 0)
        engineCloseDatabase(FDbHandle);
    FFieldTypes.reset();
}

// Takes effect at the next real open; a database already open stays as it is. With an empty
// procedure an open uses a blank user name and password and is tried once.
void QzBDEInterface::SetLoginProc(QzBDELoginProc Proc)
{
    FLoginProc = std::move(Proc);
}

QzBDEObjectlist *QzBDEInterface::NewList()
{
    // The vector holds pointers to the lists, so a list already handed out keeps its address when
    // the vector grows or another list is erased.
    FLists.push_back(std::make_unique<QzBDEObjectlist>());
    return FLists.back().get();
}

QzBDEObjectlist *QzBDEInterface::GetDatabaseList()
{
    QzBDEObjectlist *List = NewList();
    EngineCursor Cursor = 0;
    checkEngineStatus(engineOpenDatabaseList(Cursor));
    CursorGuard Guard(Cursor);
    QByteArray Record;
    while (Succeeded(engineReadNextRecord(Guard.cursor(), EngineLock::None, Record))) {
        auto Descriptor = std::make_unique<QzBDEDatabaseDesc>(this, Record);
        // Skipped before the descriptor enters the list; it is then freed at the end of this pass.
        if (SameTextIgnoringCase(Descriptor->GetDbType().trimmed(), QStringLiteral("STANDARD")))
            continue;
        // The name is read in a statement of its own because the order in which arguments are
        // evaluated is not fixed: the descriptor could be moved away before GetName was called on
        // it.
        const QString Name = Descriptor->GetName();
        List->Add(Name, std::move(Descriptor));
    }
    checkEngineStatus(Guard.close());
    return List;
}

QzBDEObjectlist *QzBDEInterface::GetTableList(const QString &DbName, const QString &DbType,
                                              int Kind, bool SystemTables)
{
    QzBDEObjectlist *List = NewList();
    const EngineHandle Handle = OpenDatabase(DbName, DbType, false);
    // The login procedure gave up, which is not an error. The empty list is registered all the
    // same, so the caller releases it like any other.
    if (Handle == 0)
        return List;
    EngineCursor Cursor = 0;
    checkEngineStatus(engineOpenTableList(Handle, false, SystemTables, QString(), Cursor));
    CursorGuard Guard(Cursor);
    QByteArray Record;
    while (Succeeded(engineReadNextRecord(Guard.cursor(), EngineLock::None, Record))) {
        auto Descriptor = std::make_unique<QzBDETableDesc>(this, Record);
        if (!KindAccepts(Kind, Descriptor->IsView()))
            continue;
        const QString Name = Descriptor->GetName();
        List->Add(Name, std::move(Descriptor));
    }
    return List;
}

QzBDEObjectlist *QzBDEInterface::GetFieldList(const QString &DbName, const QString &DbType,
                                              const QString &TableName)
{
    // Runs like GetTableList but keeps every record. The field types that the descriptors need for
    // their type text are loaded by the open below.
    QzBDEObjectlist *List = NewList();
    const EngineHandle Handle = OpenDatabase(DbName, DbType, false);
    if (Handle == 0)
        return List;
    EngineCursor Cursor = 0;
    checkEngineStatus(engineOpenFieldList(Handle, TableName, DbType, true, Cursor));
    CursorGuard Guard(Cursor);
    QByteArray Record;
    while (Succeeded(engineReadNextRecord(Guard.cursor(), EngineLock::None, Record))) {
        auto Descriptor = std::make_unique<QzBDEFieldDesc>(this, Record);
        const QString Name = Descriptor->GetName();
        List->Add(Name, std::move(Descriptor));
    }
    return List;
}

void QzBDEInterface::ReleaseList(QzBDEObjectlist *List)
{
    // Compares addresses only and never looks into List, so a pointer to a list already freed can
    // be passed in and is simply not found, unless a newer list has the same address.
    const auto Found = std::find_if(FLists.begin(), FLists.end(),
                                    [List](const auto &Owned) { return Owned.get() == List; });
    if (List == nullptr || Found == FLists.end())
        RaiseError<QzBDEError>(QStringLiteral("Attempt to release non-existent list"));
    FLists.erase(Found);
}

EngineHandle QzBDEInterface::OpenDatabase(const QString &DbName, const QString &DbType, bool Force)
{
    // The reuse test ignores blanks around both names. It also needs an open handle, since the
    // names of the last database stay behind after its handle is closed.
    if (!Force && FDbHandle != 0 && SameTrimmedText(DbName, FDbName)
        && SameTrimmedText(DbType, FDbType))
        return FDbHandle;
    if (FDbHandle != 0)
        engineCloseDatabase(FDbHandle);
    // Cleared before the login procedure is asked, so that giving up or failing below does not
    // leave a closed handle to be reused or closed again.
    FDbHandle = 0;

    QString User;
    QString Password;
    quint16 Status = 0;
    for (int Attempt = 1;; ++Attempt) {
        // The pair of the previous try is set aside and the variables are emptied, so each call of
        // the login procedure starts from blanks.
        const QString RefusedUser = User;
        const QString RefusedPassword = Password;
        User.clear();
        Password.clear();
        if (FLoginProc && !FLoginProc(User, Password))
            return 0;
        // On the first pass the saved pair is blank without having been refused, hence the test of
        // Attempt: a blank user and password still get their one try. A procedure that repeats its
        // pair ends the loop on pass 2 after a single open, with Status still holding that
        // refusal.
        if (Attempt > 1 && User == RefusedUser && Password == RefusedPassword)
            break;
        QByteArray Descriptor;
        QByteArray Values;
        BuildUserNameParam(User, Descriptor, Values);
        EngineHandle Handle = 0;
        Status
            = engineOpenDatabase(DbName, DbType, EngineOpenMode::ReadOnly, EngineShareMode::Shared,
                                 Password, 1, Descriptor, Values, Handle);
        if (Succeeded(Status)) {
            FDbHandle = Handle;
            // Remembered only after a successful open, and before LoadFieldTypes, which takes the
            // driver from FDbType.
            FDbName = DbName;
            FDbType = DbType;
            LoadFieldTypes();
            return FDbHandle;
        }
        // Only a refused login is worth another try, and only if a procedure can supply a
        // different pair. With three different pairs refused, the loop ends here on pass 3.
        if (Status != EngineStatus::LoginFailed || !FLoginProc || Attempt >= MaxLoginTries)
            break;
    }
    RaiseErrorFmt<QzBDEError>(QStringLiteral("Failed to open %s (%s). Error code: %x"),
                              {DbName, DbType, int(Status)});
}

void QzBDEInterface::LoadFieldTypes()
{
    // Types of the previous driver go first. From then on the list object exists, so
    // FieldTypeByNumber answers with none instead of raising, even when no database is open.
    if (FFieldTypes)
        FFieldTypes->Clear();
    else
        FFieldTypes = std::make_unique<QzBDEObjectlist>();
    if (FDbHandle == 0)
        return;
    EngineCursor Cursor = 0;
    if (Failed(engineOpenFieldTypeList(FDbType, QString(), Cursor)))
        RaiseErrorFmt<QzBDEError>(QStringLiteral("Could not get field types for driver %s"),
                                  {FDbType});
    CursorGuard Guard(Cursor);
    QByteArray Record;
    while (Succeeded(engineReadNextRecord(Guard.cursor(), EngineLock::None, Record))) {
        auto Type = std::make_unique<QzBDEFieldType>(this, Record);
        const QString Name = Type->GetName();
        FFieldTypes->Add(Name, std::move(Type));
    }
}

// Searches from the front, so the first of several entries with the same number wins. The pointer
// is good until the field types are loaded again, which every new open does.
QzBDEFieldType *QzBDEInterface::FieldTypeByNumber(int N) const
{
    if (!FFieldTypes)
        RaiseError<QzBDEError>(QStringLiteral("Field type list not available"));
    for (int i = 0; i < FFieldTypes->Count(); ++i) {
        // The cast holds because LoadFieldTypes is what fills this list, and it adds nothing but
        // field types.
        auto *Type = static_cast<QzBDEFieldType *>(FFieldTypes->Items(i));
        if (Type->GetPhysicalType() == N)
            return Type;
    }
    return nullptr;
}

// Works on the native name: "CHAR" with units 10 and 0 gives "CHAR( 10 )", and "DEC" with 9 and 0
// gives "DEC( 9,0 )", so a scale of zero is still written.
QString QzBDEInterface::FormatTypeName(const QString &Name, int Units1, int Units2)
{
    static const QStringList Sized = {
        QStringLiteral("CHAR"), QStringLiteral("VARCHAR"),           QStringLiteral("CHARACTER"),
        QStringLiteral("BIT"),  QStringLiteral("CHARACTER VARYING"),
    };
    static const QStringList Scaled = {
        QStringLiteral("NUMERIC"),
        QStringLiteral("DECIMAL"),
        QStringLiteral("DEC"),
    };
    // Compares whole names apart from blanks around them, so a longer name that merely begins with
    // "CHAR" is not taken for a sized type.
    const auto Is = [&Name](const QStringList &Names) {
        return std::any_of(Names.begin(), Names.end(),
                           [&Name](const QString &Each) { return SameTrimmedText(Name, Each); });
    };
    // Both drivers allow these types without a length or precision ("varchar", "numeric");
    // "VARCHAR( 0 )" would be neither what the table says nor valid SQL.
    if (Is(Sized))
        return Units1 > 0 ? Format(QStringLiteral("%s( %d )"), {Name, Units1}) : Name;
    if (Is(Scaled))
        return Units1 > 0 ? Format(QStringLiteral("%s( %d,%d )"), {Name, Units1, Units2}) : Name;
    // Other types drop their units, whatever the record holds.
    return Name;
}
