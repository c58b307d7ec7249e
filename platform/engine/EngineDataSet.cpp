#include "EngineDataSet.h"

#include "EngineAliases.h"
#include "EngineConnection.h"
#include "EngineDatabase.h"
#include "EngineStatus.h"
#include "TextCompare.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTemporaryFile>
#include <QTime>

#include <algorithm>
#include <climits>
#include <cstring>

#include <sqlite3.h>

namespace {

// Milliseconds appear only when they are not zero: "09:15:00", but "09:15:00.250" a quarter of a
// second later.
QString timeText(const QTime &time)
{
    return time.toString(time.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

// The declared type of a result column, read from the statement of Qt's SQLite driver:
// the driver keeps only a guess at a Qt type from it. Empty where it cannot be read.
QString sqliteDeclaredType(const QSqlQuery &query, int column)
{
    if (!query.result())
        return QString();
    // The handle is a QVariant around the driver's raw statement pointer. Checking its type name
    // keeps the cast below from taking another driver's handle for an SQLite one.
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return QString();
    auto *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    if (!statement)
        return QString();
    // SQLite gives a null pointer for a column that is an expression, such as count(*); fromUtf8
    // turns that into an empty string.
    return QString::fromUtf8(sqlite3_column_decltype(statement, column));
}

// The values of the row the query stands on.
QVariantList copyRow(const QSqlQuery &query, int columns)
{
    QVariantList row;
    row.reserve(columns);
    for (int column = 0; column < columns; ++column)
        row.append(query.value(column));
    return row;
}

// A page of rows as the data set keeps it in its file: read back only by the program that
// wrote it. The kinds of value that results are made of go as their bare bytes, since a
// stream's writes cost more than reading the rows; any other kind goes through
// QDataStream.
enum class SpillTag : char { Null, Text, LongLong, Int, Double, Bytes, Other };

template<class T>
void appendRaw(QByteArray &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void appendValue(QByteArray &out, const QVariant &value)
{
    const auto tag = [&](SpillTag t) {
        out.append(char(t));
    };
    if (value.isNull()) {
        tag(SpillTag::Null);
        appendRaw(out, qint32(value.typeId()));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        tag(SpillTag::Text);
        appendRaw(out, qint32(text.size()));
        out.append(reinterpret_cast<const char *>(text.constData()),
                   text.size() * qsizetype(sizeof(QChar)));
        return;
    }
    case QMetaType::LongLong:
        tag(SpillTag::LongLong);
        appendRaw(out, value.toLongLong());
        return;
    case QMetaType::Int:
        tag(SpillTag::Int);
        appendRaw(out, qint32(value.toInt()));
        return;
    case QMetaType::Double:
        tag(SpillTag::Double);
        appendRaw(out, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        tag(SpillTag::Bytes);
        appendRaw(out, qint32(bytes.size()));
        out.append(bytes);
        return;
    }
    default: {
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_4);
        stream << value;
        tag(SpillTag::Other);
        appendRaw(out, qint32(streamed.size()));
        out.append(streamed);
    }
    }
}

// Reads what appendValue wrote from data at pos; false when the bytes end too soon or do not
// hold a value.
class SpillReader
{
public:
    explicit SpillReader(const QByteArray &data)
        : m_data(data)
    { }

    template<class T>
    bool raw(T &value)
    {
        if (m_data.size() - m_pos < qsizetype(sizeof value))
            return false;
        std::memcpy(&value, m_data.constData() + m_pos, sizeof value);
        m_pos += sizeof value;
        return true;
    }

    bool value(QVariant &value)
    {
        char tag = 0;
        if (!raw(tag))
            return false;
        qint32 number = 0;
        switch (SpillTag(tag)) {
        case SpillTag::Null:
            if (!raw(number))
                return false;
            value = QVariant(QMetaType(number));
            return true;
        case SpillTag::Text: {
            if (!raw(number) || number < 0
                || m_data.size() - m_pos < qsizetype(number) * qsizetype(sizeof(QChar)))
                return false;
            value = QString(reinterpret_cast<const QChar *>(m_data.constData() + m_pos), number);
            m_pos += qsizetype(number) * qsizetype(sizeof(QChar));
            return true;
        }
        case SpillTag::LongLong: {
            qlonglong n = 0;
            if (!raw(n))
                return false;
            value = n;
            return true;
        }
        case SpillTag::Int:
            if (!raw(number))
                return false;
            value = int(number);
            return true;
        case SpillTag::Double: {
            double d = 0;
            if (!raw(d))
                return false;
            value = d;
            return true;
        }
        case SpillTag::Bytes:
        case SpillTag::Other: {
            if (!raw(number) || number < 0 || m_data.size() - m_pos < number)
                return false;
            const QByteArray bytes = m_data.mid(m_pos, number);
            m_pos += number;
            if (SpillTag(tag) == SpillTag::Bytes) {
                value = bytes;
                return true;
            }
            QDataStream stream(bytes);
            stream.setVersion(QDataStream::Qt_6_4);
            stream >> value;
            return stream.status() == QDataStream::Ok;
        }
        }
        return false;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

} // namespace

EngineField::EngineField(QString name, QVariant value)
    : m_name(std::move(name))
    , m_value(std::move(value))
{ }

bool EngineField::isNull() const
{
    return m_value.isNull();
}

QString EngineField::asString() const
{
    return engineValueText(m_value);
}

QString engineValueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Bytes are read as UTF-8, so binary data that is not valid UTF-8 comes out with
        // replacement characters and cannot be turned back into the same bytes.
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A blank joins the two parts, not the "T" of ISO 8601, and no time zone or offset is
        // written.
        return dateTime.date().toString(Qt::ISODate) + u' ' + timeText(dateTime.time());
    }
    default:
        return value.toString();
    }
}

EngineDataSet::EngineDataSet(QObject *parent)
    : QObject(parent)
{ }

// An open data set still emits closed() from here, when the derived part of the object is already
// destroyed, so a slot must not use the sender as its derived class.
EngineDataSet::~EngineDataSet()
{
    close();
}

// m_database is a QPointer: once the database set directly is deleted it reads as null, and the
// lookup falls back to the names.
EngineDatabase *EngineDataSet::database() const
{
    if (m_database)
        return m_database;
    return EngineDatabase::find(m_sessionName, m_databaseName);
}

EngineDatabase *EngineDataSet::connectedDatabase() const
{
    EngineDatabase *found = database();
    if (!found)
        raiseEngineError(EngineStatus::NotConnected,
                         QStringLiteral("No database named %1").arg(m_databaseName));
    if (!found->isConnected())
        raiseEngineError(EngineStatus::NotConnected,
                         QStringLiteral("Database %1 is not connected").arg(found->databaseName()));
    // Whatever this data set runs next must not cut another's result short.
    found->settleOpenResults();
    return found;
}

void EngineDataSet::close()
{
    if (!m_active)
        return;
    for (const QMetaObject::Connection &connection : m_watchConnections)
        QObject::disconnect(connection);
    m_watchConnections.clear();
    m_query.reset();
    m_fieldNames.clear();
    m_fieldKinds.clear();
    m_rows.clear();
    m_paged = false;
    m_pagedRowCount = 0;
    m_pages.clear();
    m_pageUse.clear();
    m_spill.reset();
    m_spillOffsets.clear();
    m_spillEnd = 0;
    m_pendingRows.clear();
    m_spillBuffer = QByteArray();
    m_failedPages.clear();
    m_pageReads = 0;
    m_active = false;
    m_exhausted = true;
    m_position = 0;
    m_fetchError.clear();
    m_openOn = nullptr;
    emit closed();
}

void EngineDataSet::watch(EngineDatabase *database)
{
    m_openOn = database;
    m_watchConnections = {
        connect(database, &EngineDatabase::closing, this, &EngineDataSet::close),
        connect(database, &EngineDatabase::settling, this,
                [this] {
                    if (!m_paged || !canFetchMore())
                        return;
                    // No grid asked for these rows, so none tells of their failure.
                    fetchMore(1);
                    if (!m_fetchError.isEmpty())
                        emit pageFailed(m_fetchError);
                }),
    };
}

std::unique_ptr<QSqlQuery> EngineDataSet::runStatement(EngineDatabase *database, const QString &sql,
                                                       bool stream)
{
    auto query = std::make_unique<QSqlQuery>(database->connection());
    // SQLite hands rows over one by one as they are asked for. QPSQL in that mode loses the
    // rest of a result as soon as another statement runs on the connection, so there the
    // driver takes the whole result at once, unless the result is read to its end before
    // anything else runs (a result read by pages).
    query->setForwardOnly(stream || database->driverType() == EngineDriverType::SQLite);
    // Numbers as the database writes them: a NUMERIC(30,10) must not pass through a double.
    query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Run as it stands, not prepared: the text is the user's, and a "?" or ":name" in it
    // is SQL, not a place for a value.
    if (!query->exec(sql)) {
        // Neither driver names the fault of a text with no statement in it: QSQLITE says
        // "No query", QPSQL nothing at all.
        QString message = engineErrorText(query->lastError(), QString());
        if (message.isEmpty() || message == QLatin1String("No query"))
            message = QStringLiteral("The SQL statement is empty");
        raiseEngineError(EngineStatus::StatementFailed, message);
    }
    return query;
}

void EngineDataSet::keepFields(const QSqlQuery &query, EngineDriverType driver)
{
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        m_fieldNames.append(record.fieldName(i));
    readFieldKinds(query, driver);
}

void EngineDataSet::openStatement(const QString &sql)
{
    close();
    EngineDatabase *database = connectedDatabase();
    std::unique_ptr<QSqlQuery> query = runStatement(database, sql, false);
    m_active = true;
    m_exhausted = !query->isSelect();
    if (query->isSelect()) {
        keepFields(*query, database->driverType());
        m_query = std::move(query);
    }
    watch(database);
    // Opened first, so that a grid counts the first rows as they arrive.
    emit opened();
    fetchMore(FetchChunk);
    if (!m_fetchError.isEmpty()) {
        const QString error = m_fetchError;
        close();
        raiseEngineError(EngineStatus::FetchFailed, error);
    }
    if (database->driverType() == EngineDriverType::SQLite && !m_rows.empty())
        inferSqliteFieldKinds(*m_query, m_rows.front());
}

void EngineDataSet::openPagedStatement(const QString &sql)
{
    close();
    EngineDatabase *database = connectedDatabase();
    std::unique_ptr<QSqlQuery> query = runStatement(database, sql, true);
    std::vector<QVariantList> first;
    if (query->isSelect()) {
        keepFields(*query, database->driverType());
        first.reserve(FetchChunk);
        while (int(first.size()) < FetchChunk && query->next())
            first.push_back(copyRow(*query, fieldCount()));
        if (query->lastError().isValid()) {
            const QString error
                = engineErrorText(query->lastError(), engineStatusText(EngineStatus::FetchFailed));
            m_fieldNames.clear();
            m_fieldKinds.clear();
            raiseEngineError(EngineStatus::FetchFailed, error);
        }
        if (database->driverType() == EngineDriverType::SQLite && !first.empty())
            inferSqliteFieldKinds(*query, first.front());
    }
    m_active = true;
    m_paged = true;
    // A first page that is not full holds every row; else the rest is read when asked.
    m_exhausted = int(first.size()) < FetchChunk;
    if (m_exhausted)
        // Done with the statement: SQLite keeps a read lock while a statement is not reset.
        query->finish();
    else
        m_query = std::move(query);
    m_pagedRowCount = int(first.size());
    m_pages.emplace(0, std::move(first));
    m_pageUse = {0};
    watch(database);
    emit opened();
}

// Needs a query whose statement still exists; finish() only resets it, so the declared types can
// be read after that too. A count(*) column has no declared type and starts as Text, then takes
// its kind from the type of its first value. A column declared as text is left alone.
void EngineDataSet::inferSqliteFieldKinds(const QSqlQuery &query, const QVariantList &firstRow)
{
    // A SQLite column without a declared type is known only by what it holds.
    for (int i = 0; i < fieldCount() && i < int(firstRow.size()); ++i) {
        if (m_fieldKinds[std::size_t(i)] == EngineFieldKind::Text
            && sqliteDeclaredType(query, i).isEmpty())
            m_fieldKinds[std::size_t(i)]
                = EngineFieldKinds::forSqliteColumn(QString(), firstRow[i].typeId());
    }
}

bool EngineDataSet::startReadingRest()
{
    m_spill = std::make_unique<QTemporaryFile>();
    m_spillEnd = 0;
    if (!m_spill->open()) {
        failReadingRest(m_spill->errorString());
        return false;
    }
    return spillPage(m_pages.at(0));
}

bool EngineDataSet::spillPage(const std::vector<QVariantList> &rows)
{
    // Pages go to the file whole: a write of each value through the device costs more
    // than reading it.
    m_spillBuffer.clear();
    appendRaw(m_spillBuffer, qint32(rows.size()));
    for (const QVariantList &row : rows) {
        for (const QVariant &value : row)
            appendValue(m_spillBuffer, value);
    }
    // A page read back since the last write left the file's position inside it.
    if (!m_spill->seek(m_spillEnd) || m_spill->write(m_spillBuffer) != m_spillBuffer.size()) {
        failReadingRest(m_spill->errorString());
        return false;
    }
    m_spillOffsets.push_back(m_spillEnd);
    m_spillEnd += m_spillBuffer.size();
    return true;
}

int EngineDataSet::readRest(int milliseconds)
{
    const int first = m_pagedRowCount;
    if (!m_spill && !startReadingRest())
        return 0;
    QElapsedTimer clock;
    clock.start();
    if (m_pendingRows.capacity() < std::size_t(FetchChunk))
        m_pendingRows.reserve(FetchChunk);
    bool ended = false;
    bool written = true;
    int rows = 0;
    for (;;) {
        if (!m_query->next()) {
            ended = true;
            break;
        }
        m_pendingRows.push_back(copyRow(*m_query, fieldCount()));
        if (int(m_pendingRows.size()) == FetchChunk) {
            written = spillPage(m_pendingRows);
            if (!written)
                break;
            m_pagedRowCount += FetchChunk;
            m_pendingRows.clear();
        }
        // The clock is read every few rows, since a row may be a large one.
        if (milliseconds >= 0 && (++rows % 16) == 0 && clock.elapsed() >= milliseconds)
            break;
    }
    if (ended) {
        if (m_query->lastError().isValid())
            m_fetchError = engineErrorText(m_query->lastError(),
                                           engineStatusText(EngineStatus::FetchFailed));
        if (!m_pendingRows.empty()) {
            written = spillPage(m_pendingRows);
            if (written)
                m_pagedRowCount += int(m_pendingRows.size());
        }
        if (written && !m_spill->flush())
            failReadingRest(m_spill->errorString());
        else
            endReadingRest();
    }
    if (m_pagedRowCount > first)
        emit rowsFetched(first, m_pagedRowCount - 1);
    return m_pagedRowCount - first;
}

int EngineDataSet::readRestFor(int milliseconds)
{
    if (!m_paged || !canFetchMore())
        return 0;
    return readRest(qMax(milliseconds, 0));
}

void EngineDataSet::endReadingRest()
{
    m_exhausted = true;
    m_pendingRows.clear();
    m_pendingRows.shrink_to_fit();
    m_spillBuffer = QByteArray();
    if (m_query) {
        // Done with the statement: SQLite keeps its read lock until it is reset.
        m_query->finish();
        m_query.reset();
    }
}

void EngineDataSet::failReadingRest(const QString &error)
{
    // The pages already in the file stay, and are all there is.
    if (m_fetchError.isEmpty())
        m_fetchError = error.isEmpty() ? engineStatusText(EngineStatus::FetchFailed) : error;
    endReadingRest();
    if (m_spillOffsets.empty())
        m_spill.reset();
}

int EngineDataSet::heldRowCount() const
{
    if (!m_paged)
        return int(m_rows.size());
    int held = 0;
    for (const auto &page : m_pages)
        held += int(page.second.size());
    return held;
}

const QVariantList *EngineDataSet::row(int index) const
{
    if (!m_paged)
        return index >= 0 && index < int(m_rows.size()) ? &m_rows[std::size_t(index)] : nullptr;
    if (index < 0 || index >= m_pagedRowCount)
        return nullptr;
    const std::vector<QVariantList> *rows = page(index / FetchChunk);
    const int inPage = index % FetchChunk;
    return rows && inPage < int(rows->size()) ? &(*rows)[std::size_t(inPage)] : nullptr;
}

const std::vector<QVariantList> *EngineDataSet::page(int index) const
{
    if (!m_pageUse.empty() && m_pageUse.back() == index)
        return &m_pages[index];
    auto used = std::find(m_pageUse.begin(), m_pageUse.end(), index);
    if (used != m_pageUse.end()) {
        m_pageUse.erase(used);
    } else {
        // A grid asks for a page's rows on every paint: a page that failed waits for the
        // user to try again rather than failing, and being told, on each one.
        if (m_failedPages.count(index))
            return nullptr;
        std::vector<QVariantList> rows;
        if (!readSpilledPage(index, rows)) {
            m_failedPages.insert(index);
            emit const_cast<EngineDataSet *>(this)->pageFailed(m_fetchError);
            return nullptr;
        }
        // The least recently used page goes, never the one just used.
        if (int(m_pageUse.size()) >= CachedPages) {
            m_pages.erase(m_pageUse.front());
            m_pageUse.erase(m_pageUse.begin());
        }
        m_pages[index] = std::move(rows);
    }
    m_pageUse.push_back(index);
    return &m_pages[index];
}

bool EngineDataSet::readSpilledPage(int index, std::vector<QVariantList> &rows) const
{
    if (!m_spill || index < 0 || index >= int(m_spillOffsets.size())
        || !m_spill->seek(m_spillOffsets[std::size_t(index)])) {
        m_fetchError = QStringLiteral("The rows of the result could not be read back: %1")
                           .arg(m_spill ? m_spill->errorString() : QStringLiteral("no file"));
        return false;
    }
    ++m_pageReads;
    const qint64 end = index + 1 < int(m_spillOffsets.size())
        ? m_spillOffsets[std::size_t(index) + 1]
        : m_spillEnd;
    const QByteArray bytes = m_spill->read(end - m_spillOffsets[std::size_t(index)]);
    SpillReader in(bytes);
    qint32 count = 0;
    bool read = in.raw(count) && count >= 0 && count <= FetchChunk;
    rows.resize(read ? std::size_t(count) : 0);
    for (QVariantList &row : rows) {
        row.resize(fieldCount());
        for (QVariant &value : row)
            read = read && in.value(value);
    }
    if (!read) {
        rows.clear();
        m_fetchError = QStringLiteral("The rows of the result could not be read back: %1")
                           .arg(m_spill->errorString());
        return false;
    }
    return true;
}

bool EngineDataSet::isRowUnreadable(int row) const
{
    return m_paged && row >= 0 && row < m_pagedRowCount && m_failedPages.count(row / FetchChunk);
}

void EngineDataSet::retryFailedPages()
{
    m_failedPages.clear();
}

// For SQLite no value has been read yet, hence UnknownType; inferSqliteFieldKinds settles the
// undeclared columns once there is a first row.
void EngineDataSet::readFieldKinds(const QSqlQuery &query, EngineDriverType driver)
{
    const QSqlRecord record = query.record();
    m_fieldKinds.clear();
    for (int i = 0; i < record.count(); ++i) {
        if (driver == EngineDriverType::PostgreSQL)
            // QPSQL keeps the column's type identifier as the field's type number.
            m_fieldKinds.push_back(
                EngineFieldKinds::forPostgresType(quint32(record.field(i).typeID())));
        else
            m_fieldKinds.push_back(EngineFieldKinds::forSqliteColumn(sqliteDeclaredType(query, i),
                                                                     QMetaType::UnknownType));
    }
}

EngineFieldKind EngineDataSet::fieldKind(int index) const
{
    if (index < 0 || index >= int(m_fieldKinds.size()))
        return EngineFieldKind::Text;
    return m_fieldKinds[std::size_t(index)];
}

// Blanks are trimmed from the name asked for, not from the field's own. Where a join gives two
// fields the same name, the first one wins.
int EngineDataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (SameTextIgnoringCase(m_fieldNames[i], name.trimmed()))
            return i;
    }
    return -1;
}

int EngineDataSet::executeStatement(const QString &sql)
{
    close();
    EngineDatabase *database = connectedDatabase();
    // Nothing to keep from it, so SQLite's own interface does at a fraction of Qt's cost.
    if (database->engineConnection()->hasNativeInterface())
        return database->engineConnection()->executeNative(sql);
    const std::unique_ptr<QSqlQuery> query = runStatement(database, sql, false);
    return query->numRowsAffected();
}

int EngineDataSet::fetchMore(int count)
{
    if (!canFetchMore() || count <= 0)
        return 0;
    if (m_paged)
        return readRest(-1);
    const int first = int(m_rows.size());
    const int columns = int(m_fieldNames.size());
    while (int(m_rows.size()) - first < count) {
        if (!m_query->next()) {
            const QSqlError error = m_query->lastError();
            if (error.isValid())
                m_fetchError = engineErrorText(error, engineStatusText(EngineStatus::FetchFailed));
            m_exhausted = true;
            // Done with the statement: SQLite keeps its read lock until it is reset.
            m_query->finish();
            break;
        }
        m_rows.push_back(copyRow(*m_query, columns));
    }
    const int fetched = int(m_rows.size()) - first;
    if (fetched > 0)
        emit rowsFetched(first, first + fetched - 1);
    return fetched;
}

// May run a statement when the row's page is not cached. A row or column out of range gives an
// invalid QVariant, which isNull() reports just like an SQL NULL.
QVariant EngineDataSet::value(int index, int column) const
{
    const QVariantList *values = row(index);
    if (!values || column < 0 || column >= int(values->size()))
        return QVariant();
    return (*values)[column];
}

// Only the field index is checked: at eof() the field comes back with its name and a null value.
EngineField EngineDataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        raiseEngineError(EngineStatus::InvalidParameter,
                         QStringLiteral("Field index out of range: %1").arg(index));
    return EngineField(m_fieldNames[index], value(m_position, index));
}

EngineField EngineDataSet::fieldByName(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index >= 0)
        return field(index);
    raiseEngineError(EngineStatus::InvalidParameter,
                     QStringLiteral("Field not found: %1").arg(name));
}

// The position is stored before the signal, so slots read the fields of the new row.
void EngineDataSet::setPosition(int row)
{
    if (row == m_position)
        return;
    m_position = row;
    emit currentRowChanged(row);
}

void EngineDataSet::first()
{
    setPosition(0);
}

void EngineDataSet::next()
{
    if (eof())
        return;
    // Fetches while still on the last row held, so that eof() is right after the move: from row
    // 255 of 256 another chunk is tried, and only if nothing comes does position 256 mean the end.
    if (m_position + 1 >= fetchedRowCount() && canFetchMore()) {
        fetchMore(FetchChunk);
        if (!m_fetchError.isEmpty()) {
            // Steps past the row before raising, so a caller that catches the error and goes on
            // does not stay on the same row.
            ++m_position;
            raiseEngineError(EngineStatus::FetchFailed, m_fetchError);
        }
    }
    setPosition(m_position + 1);
}

void EngineDataSet::moveTo(int row)
{
    // The user moved: a page that could not be read is tried again.
    retryFailedPages();
    row = qMax(row, 0);
    while (row >= fetchedRowCount() && canFetchMore()) {
        if (fetchMore(FetchChunk) == 0)
            break;
    }
    setPosition(qMin(row, fetchedRowCount()));
}

// Fetches nothing itself; it relies on next() and moveTo() having asked for more rows before they
// set the position.
bool EngineDataSet::eof() const
{
    return m_position >= fetchedRowCount();
}
