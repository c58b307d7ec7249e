/*
 * Keeps the error text twice, as a QString and as UTF-8, so that the pointer from what() stays
 * good until setMessage() or destruction; setMessage() renews both together.
 */
#include "Exception.h"

Exception::Exception(const QString &message)
    : Message(message)
    , m_utf8(message.toStdString())
{ }

Exception::~Exception() = default;

const char *Exception::what() const noexcept
{
    return m_utf8.c_str();
}

void Exception::setMessage(const QString &message)
{
    Message = message;
    m_utf8 = message.toStdString();
}

EAbort::EAbort()
    : Exception(QStringLiteral("Operation aborted"))
{ }

void Abort()
{
    throw EAbort();
}

EDBEngineError::EDBEngineError(quint16 status, const QString &message)
    : Exception(message)
    , m_status(status)
{ }
