#pragma once

#include <QString>

#include <exception>
#include <string>

// The root of every error the program raises. The text is kept as a QString for the
// user and as UTF-8 for what() so that std::exception handlers see it too.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    ~Exception() override;

    const char *what() const noexcept override;
    const QString &message() const { return Message; }
    void setMessage(const QString &message);

    QString Message;

private:
    std::string m_utf8;
};

// The silent abort: a failed command that has already been reported ends with it,
// and the message loop drops it without showing anything.
class EAbort : public Exception
{
public:
    EAbort();
};

[[noreturn]] void Abort();

// A format text that does not fit its arguments.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// An error of the database engine, carrying the engine's 16-bit status and the
// driver's own message.
class EDBEngineError : public Exception
{
public:
    EDBEngineError(quint16 status, const QString &message);
    quint16 errorCode() const { return m_status; }

private:
    quint16 m_status;
};
