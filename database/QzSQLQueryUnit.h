#pragma once

#include "EngineQuery.h"

#include <QString>
#include <QStringList>

// A query that runs a statement into a string list, one line per row.
class QzSQLQuery : public EngineQuery
{
    Q_OBJECT

public:
    explicit QzSQLQuery(QObject *parent = nullptr);

    // The current row: each field's value as text followed by two blanks, in field order;
    // empty for a row without fields.
    QString RowText() const;
    // Opens SQL and appends the RowText of every row to Strings, which is not emptied
    // first. The query is closed again however it ends; a failure passes on after the
    // close. Strings must be present ("Nil result set").
    void RunToStrings(const QString &SQL, QStringList *Strings);
};

// A statement's text as the lines a query holds: split at CR LF, CR or LF.
QStringList SqlTextLines(const QString &Text);
