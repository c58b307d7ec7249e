/*
 * Checks a component name in two steps, first its spelling and then its uniqueness below an owner,
 * and reports the first failure by throwing.
 */
#include "ComponentNames.h"

#include "TextCompare.h"

#include <QObject>

#include <algorithm>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isNameStart(QChar c)
{
    return isAsciiLetter(c) || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

} // namespace

bool IsValidComponentName(const QString &name)
{
    // The empty test must come first, as front() needs at least one character.
    if (name.isEmpty() || !isNameStart(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), isNameChar);
}

void CheckComponentName(const QString &name, const QObject *owner, const QObject *component)
{
    if (!IsValidComponentName(name))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
    // Without an owner only the spelling is checked.
    if (!owner)
        return;
    // The search goes through all levels of children, but the owner's own name is not compared.
    const auto objects = owner->findChildren<QObject *>();
    for (const QObject *object : objects) {
        if (object != component && SameTextIgnoringCase(object->objectName(), name))
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
}
