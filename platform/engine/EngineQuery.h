#pragma once

#include "EngineDataSet.h"

// The query component: SQL text held as lines, opened for a result set or executed
// without one. Changing the text closes an open result.
class EngineQuery : public EngineDataSet
{
    Q_OBJECT

public:
    explicit EngineQuery(QObject *parent = nullptr);

    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    // The lines joined with line breaks, as the statement is sent.
    QString sqlText() const;

    // Runs the statement and keeps its result set for the cursor and the grid; a
    // statement that gives none leaves the query open with no fields and no rows. Raises
    // EDBEngineError with the database's message.
    void open();
    // Whether open reads the result by pages from one execution (EngineDataSet), as the
    // grid's selection is read; else as a stream that keeps its rows. Off by default.
    bool readsByPages() const { return m_readsByPages; }
    void setReadsByPages(bool byPages) { m_readsByPages = byPages; }
    // Runs the statement without a result set.
    void execSQL();
    // The rows the last execSQL changed, -1 when the driver cannot tell.
    int rowsAffected() const { return m_rowsAffected; }

private:
    QStringList m_sql;
    int m_rowsAffected = -1;
    bool m_readsByPages = false;
};
