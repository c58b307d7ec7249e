/*
 * Turns engine status numbers into messages and exceptions, with one record of the last error
 * behind them. raiseEngineError fills that record and throws; setLastEngineError only fills it, so
 * that a function returning a bare status can leave its details for checkEngineStatus to throw
 * with. A text is taken from the record when the status matches, and from the fixed list
 * otherwise.
 */
#include "EngineStatus.h"

#include "Exception.h"

namespace {

struct LastError
{
    quint16 status = EngineStatus::Ok;
    QString message;
};

LastError &lastError()
{
    // One record serves the whole process, not one for each thread, and a newer error replaces the
    // older.
    static LastError error;
    return error;
}

} // namespace

void setLastEngineError(quint16 status, const QString &message)
{
    // Status and message are replaced together, so a message is not left beside another error's
    // status.
    lastError() = LastError {status, message};
}

quint16 lastEngineStatus()
{
    return lastError().status;
}

QString engineErrorMessage(quint16 status)
{
    const LastError &error = lastError();
    // The stored message counts only for its own status: after TableNotFound was recorded, asking
    // for FetchFailed gives the fixed text. Ok is excluded, so success does not show a stored
    // message.
    if (status != EngineStatus::Ok && error.status == status && !error.message.isEmpty())
        return error.message;
    return engineStatusText(status);
}

QString engineStatusText(quint16 status)
{
    using namespace EngineStatus;
    switch (status) {
    case Ok:
        return QStringLiteral("Success");
    case EndOfList:
        return QStringLiteral("At the end of the list");
    case InvalidHandle:
        return QStringLiteral("Invalid database handle");
    case InvalidCursor:
        return QStringLiteral("Invalid cursor");
    case InvalidParameter:
        return QStringLiteral("Invalid parameter");
    case NotSupported:
        return QStringLiteral("Not supported by this engine");
    case UnknownAlias:
        return QStringLiteral("Unknown database alias");
    case UnknownDriverType:
        return QStringLiteral("Unknown driver type");
    case DriverNotAvailable:
        return QStringLiteral("The database driver is not installed");
    case DriverTypeMismatch:
        return QStringLiteral("The alias is of another driver type");
    case AliasFileError:
        return QStringLiteral("The alias file cannot be written");
    case InvalidAlias:
        return QStringLiteral("The alias is not set up correctly");
    case DatabaseFileMissing:
        return QStringLiteral("The database file does not exist");
    case DatabaseNotFound:
        return QStringLiteral("The database does not exist");
    case ConnectionFailed:
        return QStringLiteral("Could not connect to the database server");
    case LoginFailed:
        return QStringLiteral("Invalid user name or password");
    case NotConnected:
        return QStringLiteral("The database is not connected");
    case TableNotFound:
        return QStringLiteral("Table does not exist");
    case StatementFailed:
        return QStringLiteral("The statement failed");
    case CatalogueFailed:
        return QStringLiteral("The catalogue could not be read");
    case FetchFailed:
        return QStringLiteral("The rows could not be read");
    case TransactionActive:
        return QStringLiteral("A transaction is already active");
    case NoTransaction:
        return QStringLiteral("No transaction is active");
    case TransactionFailed:
        return QStringLiteral("The transaction could not be completed");
    default:
        // A number without a text is shown in hexadecimal capitals, so 255 reads "Engine error
        // FF".
        return QStringLiteral("Engine error %1").arg(QString::number(status, 16).toUpper());
    }
}

void checkEngineStatus(quint16 status)
{
    // Ok returns without touching the record, so an earlier error stays readable through
    // lastEngineStatus.
    if (status != EngineStatus::Ok)
        throw EDBEngineError(status, engineErrorMessage(status));
}

void raiseEngineError(quint16 status, const QString &message)
{
    // Recorded before the throw, so that code which catches the exception can still ask for the
    // status and its message.
    setLastEngineError(status, message);
    throw EDBEngineError(status, message);
}
