/*
 * Turns a false condition into a QzPreconditionFailure carrying a fixed prefix.
 */
#include "QzExceptionUnit.h"

void Precondition(bool condition, const QString &msg)
{
    if (!condition)
        throw QzPreconditionFailure(QStringLiteral("QzLibrary Precondition Failure: ") + msg);
}
