#pragma once

#include "EngineDatabase.h"
#include "EngineFieldKind.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QSqlQuery;
class QTemporaryFile;

// One field of the current row.
class EngineField
{
public:
    EngineField(QString name, QVariant value);

    const QString &name() const { return m_name; }
    const QVariant &value() const { return m_value; }
    bool isNull() const;
    // The value as text: empty for NULL, "True" or "False" for a Boolean, dates and times
    // in ISO order, numbers as the database gave them.
    QString asString() const;

private:
    QString m_name;
    QVariant m_value;
};

// The text of a value as EngineField::asString gives it.
QString engineValueText(const QVariant &value);

// What the query and the table components share: the database they run on, found by its
// database and session names unless set directly, and an open result set whose rows are
// fetched from the database as they are needed, by the cursor (first, next, eof) and by a
// grid alike. A result read as a stream (a plain query's) keeps the rows once fetched, so
// both can move freely over them. A result read by pages (a table's, a grid's selection)
// comes from one execution of its statement: its first page at the open, the rest in
// slices (readRestFor), which a grid reads on the turns of the event loop after it has
// shown the first page, or at once (fetchMore), kept in a temporary file of the data set's
// own; only the few pages last used are held in memory, so any row of a big result is
// reached at once and memory does not grow with the result.
// Every row is then the statement's one reading, whatever others do to the tables after.
// Closing the database closes its data sets.
class EngineDataSet : public QObject
{
    Q_OBJECT

public:
    explicit EngineDataSet(QObject *parent = nullptr);
    ~EngineDataSet() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString sessionName() const { return m_sessionName; }
    void setSessionName(const QString &name) { m_sessionName = name; }
    // A database set here wins over the names.
    void setDatabase(EngineDatabase *database) { m_database = database; }
    EngineDatabase *database() const;

    bool isActive() const { return m_active; }
    void close();

    int fieldCount() const { return int(m_fieldNames.size()); }
    QStringList fieldNames() const { return m_fieldNames; }
    // The fields of the current row; raises EDBEngineError on an index outside the fields
    // or a name that is not one (compared without letter case).
    EngineField field(int index) const;
    EngineField fieldByName(const QString &name) const;
    // What the field at the index holds; Text for an index outside the fields.
    EngineFieldKind fieldKind(int index) const;
    // The index of the field of that name (compared without letter case), -1 when none.
    int fieldIndex(const QString &name) const;

    // The cursor. After an open it stands on the first row; eof() holds once it has moved
    // past the last row, and at once for an empty result. A row the database fails to
    // deliver raises EDBEngineError.
    void first();
    void next();
    bool eof() const;
    int recordNumber() const { return m_position; }
    // Puts the cursor on a row, counted from 0, fetching the rows up to it; a row past the
    // last puts it at eof(). A grid moves the cursor this way to its current row, so that
    // whatever shows the current record follows the grid.
    void moveTo(int row);

    // The rows fetched so far, for a grid that asks for more as it scrolls; for a result
    // read by pages, those of the pages read so far, every row once the rest has been read.
    int fetchedRowCount() const { return m_paged ? m_pagedRowCount : int(m_rows.size()); }
    bool canFetchMore() const { return m_active && !m_exhausted; }
    // Fetches up to count more rows; the number fetched. A result read by pages reads the
    // whole of its rest. A failure ends the rows and leaves its message in fetchError().
    int fetchMore(int count);
    // Of a result read by pages: reads on in its rest for about that long, so that the
    // caller's event loop turns between slices; the rows of each page read are told by
    // rowsFetched, and may be read back while the rest goes on. The number of rows told.
    int readRestFor(int milliseconds);
    QString fetchError() const { return m_fetchError; }
    QVariant value(int row, int column) const;

    static constexpr int FetchChunk = 256;
    // A result read by pages holds at most this many pages of FetchChunk rows.
    static constexpr int CachedPages = 16;
    bool isPaged() const { return m_paged; }
    // The rows held in memory now.
    int heldRowCount() const;
    // Of a result read by pages: whether the row's page could not be read back, and why.
    // A failed page is not read again until retryFailedPages (a grid calls it when the user
    // moves to another row); each failure is told once by pageFailed.
    bool isRowUnreadable(int row) const;
    // How many pages have been read back from the file so far.
    int pageReads() const { return m_pageReads; }
    void retryFailedPages();

signals:
    void opened();
    void closed();
    void rowsFetched(int first, int last);
    // The cursor stands on another row.
    void currentRowChanged(int row);
    // A page of a result read by pages could not be read back: the reason.
    void pageFailed(const QString &message);

protected:
    // Runs the statement on the database and keeps its result set, when it gives one: a
    // statement without one leaves the data set open with no fields and no rows.
    void openStatement(const QString &sql);
    // Runs a statement once to be read by pages (see the class): its first page now, the
    // rest as readRestFor and fetchMore ask, and the whole of it when anything else is to
    // run on the connection, since a streamed result must be read to its end first. What the
    // statement gives with no result set leaves the data set open with no fields and no rows, as
    // openStatement.
    void openPagedStatement(const QString &sql);
    // Runs the statement; a result set it may give is discarded. The rows it changed.
    int executeStatement(const QString &sql);

private:
    EngineDatabase *connectedDatabase() const;
    std::unique_ptr<QSqlQuery> runStatement(EngineDatabase *database, const QString &sql,
                                            bool stream);
    void keepFields(const QSqlQuery &query, EngineDriverType driver);
    void watch(EngineDatabase *database);
    void setPosition(int row);
    void readFieldKinds(const QSqlQuery &query, EngineDriverType driver);
    void inferSqliteFieldKinds(const QSqlQuery &query, const QVariantList &firstRow);
    const QVariantList *row(int index) const;
    const std::vector<QVariantList> *page(int index) const;
    bool readSpilledPage(int index, std::vector<QVariantList> &rows) const;
    // Reads the rest for about that long, or to its end when milliseconds is negative.
    int readRest(int milliseconds);
    bool startReadingRest();
    bool spillPage(const std::vector<QVariantList> &rows);
    void endReadingRest();
    void failReadingRest(const QString &error);

    QString m_databaseName;
    QString m_sessionName;
    QPointer<EngineDatabase> m_database;
    QPointer<EngineDatabase> m_openOn;
    QList<QMetaObject::Connection> m_watchConnections;

    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_fieldNames;
    std::vector<EngineFieldKind> m_fieldKinds;
    std::vector<QVariantList> m_rows;
    bool m_active = false;
    bool m_exhausted = true;
    int m_position = 0;
    // A result read as a stream keeps its fetch errors here; one read by pages its last.
    mutable QString m_fetchError;

    bool m_paged = false;
    int m_pagedRowCount = 0;
    // Pages by number, and their numbers from the least to the most recently used.
    mutable std::map<int, std::vector<QVariantList>> m_pages;
    mutable std::vector<int> m_pageUse;
    // Every page of a result read by pages, as its rest is read: the file, where in it each
    // page starts and where the next one goes; the rows read of a page not yet full.
    std::unique_ptr<QTemporaryFile> m_spill;
    std::vector<qint64> m_spillOffsets;
    qint64 m_spillEnd = 0;
    std::vector<QVariantList> m_pendingRows;
    QByteArray m_spillBuffer;
    mutable std::set<int> m_failedPages;
    mutable int m_pageReads = 0;
};
