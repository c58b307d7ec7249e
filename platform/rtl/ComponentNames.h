#pragma once

#include "Exception.h"

#include <QString>

class QObject;

// A component given a name that is not an identifier, or that another component of its
// window already has. Qt accepts any objectName, duplicates included, yet components are
// found by name (tab sheets, lists, macro sections), so the names are checked here.
class EComponentError : public Exception
{
public:
    using Exception::Exception;
};

// A letter or "_" first, then letters, digits and "_"; ASCII letters only.
bool IsValidComponentName(const QString &name);

// Raises EComponentError "'<name>' is not a valid component name" when the name is not an
// identifier, and "A component named <name> already exists" when an object under owner
// other than component already has that name. Names are found without regard to letter
// case, as the lookups by name find them.
void CheckComponentName(const QString &name, const QObject *owner,
                        const QObject *component = nullptr);
