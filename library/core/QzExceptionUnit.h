#pragma once

#include "ArgList.h"
#include "Exception.h"
#include "Format.h"

#include <concepts>

// The library's root error. Plain routines and the script scanner raise it directly;
// each component with failures of its own derives an error class from it.
class QzException : public Exception
{
public:
    using Exception::Exception;
};

class QzConditionFailure : public QzException
{
public:
    using QzException::QzException;
};

class QzPreconditionFailure : public QzConditionFailure
{
public:
    using QzConditionFailure::QzConditionFailure;
};

// Declares an error class of a component, derived directly from QzException.
#define QZ_DECLARE_ERROR(Name)                                                                     \
    class Name : public QzException                                                                \
    {                                                                                              \
    public:                                                                                        \
        using QzException::QzException;                                                            \
    }

template<class ErrorClass>
requires std::derived_from<ErrorClass, QzException>
[[noreturn]] void RaiseError(const QString &msg)
{
    throw ErrorClass(msg);
}

template<class ErrorClass>
requires std::derived_from<ErrorClass, QzException>
[[noreturn]] void RaiseErrorFmt(const QString &fmt, const ArgList &args)
{
    throw ErrorClass(Format(fmt, args));
}

// Raises QzPreconditionFailure "QzLibrary Precondition Failure: <msg>" when the condition
// does not hold.
void Precondition(bool condition, const QString &msg);
