#pragma once

#include <QString>

// The 16-bit statuses of the engine's entries: 0 is success, anything else a failure. The
// numbers are part of the engine's interface and never change. LoginFailed is the one
// status on which callers ask the user for a login again.
namespace EngineStatus {

constexpr quint16 Ok = 0x0000;

// Lists and cursors.
constexpr quint16 EndOfList = 0x0101;
constexpr quint16 InvalidHandle = 0x0102;
constexpr quint16 InvalidCursor = 0x0103;
constexpr quint16 InvalidParameter = 0x0104;
constexpr quint16 NotSupported = 0x0105;

// Aliases and drivers.
constexpr quint16 UnknownAlias = 0x0201;
constexpr quint16 UnknownDriverType = 0x0202;
constexpr quint16 DriverNotAvailable = 0x0203;
constexpr quint16 DriverTypeMismatch = 0x0204;
constexpr quint16 AliasFileError = 0x0205;
constexpr quint16 InvalidAlias = 0x0206;

// Opening a database.
constexpr quint16 DatabaseFileMissing = 0x0301;
constexpr quint16 DatabaseNotFound = 0x0302;
constexpr quint16 ConnectionFailed = 0x0303;
constexpr quint16 LoginFailed = 0x271E;

// Working on an open database.
constexpr quint16 NotConnected = 0x0401;
constexpr quint16 TableNotFound = 0x0402;
constexpr quint16 StatementFailed = 0x0501;
constexpr quint16 CatalogueFailed = 0x0502;
constexpr quint16 FetchFailed = 0x0503;
constexpr quint16 TransactionActive = 0x0601;
constexpr quint16 NoTransaction = 0x0602;
constexpr quint16 TransactionFailed = 0x0603;

} // namespace EngineStatus

// The engine keeps the message of the last failed entry, as the database gave it, so that a
// caller who only holds a status can still show what went wrong.
void setLastEngineError(quint16 status, const QString &message);
quint16 lastEngineStatus();
// The message for a status: the last failure's own message when it had this status, else a
// general text for the status.
QString engineErrorMessage(quint16 status);
QString engineStatusText(quint16 status);

// The engine's status check: raises EDBEngineError with the engine's message for any
// nonzero status.
void checkEngineStatus(quint16 status);
[[noreturn]] void raiseEngineError(quint16 status, const QString &message);
