#pragma once

// Text that the main window puts into a script, written without a window: the grid's current
// record as an SQL value list (the "valuelist" macro symbol) and the line break that Enter types
// with auto-indent on.

#include "EngineFieldKind.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// A field's value as it goes into SQL: NULL for a null value; an integer or decimal in the
// C locale's digits the engine gives it, without quotes; any other value as a character
// literal, in single quotes with every single quote in it doubled.
QString SqlValueText(const QVariant &Value, EngineFieldKind Kind);

// The values of one record as a value list: "," CR LF between them, nothing after the last.
QString SqlValueList(const QStringList &Values);

// What Enter puts in place of the selection with auto-indent on: CR LF, then as many tabs as
// the caret's line holds before the caret (every tab of that stretch, not only leading ones).
QString AutoIndentLineBreak(const QString &LineBeforeCaret);
