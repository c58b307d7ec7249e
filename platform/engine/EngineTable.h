#pragma once

#include "EngineDataSet.h"

// The table component: every row of one table or view, by the name the table list gives
// it. Changing the name closes an open table.
class EngineTable : public EngineDataSet
{
    Q_OBJECT

public:
    explicit EngineTable(QObject *parent = nullptr);

    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name);

    // Raises EDBEngineError for a table that does not exist.
    void open();

private:
    QString m_tableName;
};
