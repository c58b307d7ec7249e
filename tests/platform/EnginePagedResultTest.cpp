#include "Application.h"
#include "EngineDatabase.h"
#include "EngineGridCursor.h"
#include "EngineGridModel.h"
#include "EngineQuery.h"
#include "EngineTable.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace {

// More pages than a result read by pages holds, and a last page that is not full.
constexpr int Total = 20 * EngineDataSet::FetchChunk + 17;

class EnginePagedResultTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        database = connect("ACTIVEDATABASE");
        query.setDatabase(database.get());
        query.setReadsByPages(true);
        table.setDatabase(database.get());
        db->execute({"CREATE TABLE numbers (n INTEGER, half INTEGER, word VARCHAR(20))",
                     QStringLiteral("INSERT INTO numbers WITH RECURSIVE c(n) AS (SELECT 1 UNION "
                                    "ALL SELECT n + 1 FROM c WHERE n < %1) SELECT n, n / 2, "
                                    "'w' || n FROM c")
                         .arg(Total)});
    }

    // A selection whose rest takes the grid many slices to read: the numbers eighty times
    // over, every row's values known from its place.
    static constexpr int Copies = 80;
    static constexpr int BigTotal = Copies * Total;
    void openBigSelection()
    {
        query.setSql({QStringLiteral("SELECT b.n * 10000 + a.n AS id, a.half, a.word FROM "
                                     "numbers a CROSS JOIN numbers b WHERE b.n <= %1 ORDER BY 1")
                          .arg(Copies)});
        query.open();
    }
    static void expectBigRow(const EngineDataSet &result, int row)
    {
        const int n = row % Total + 1;
        ASSERT_EQ(result.value(row, 0).toInt(), (row / Total + 1) * 10000 + n) << "row " << row;
        ASSERT_EQ(result.value(row, 1).toInt(), n / 2) << "row " << row;
        ASSERT_EQ(result.value(row, 2).toString(), QStringLiteral("w%1").arg(n)) << "row " << row;
    }
    // Turns the event loop until the grid's reading of the rest ends.
    void processUntilRead()
    {
        QElapsedTimer clock;
        clock.start();
        while (query.canFetchMore() && clock.elapsed() < 60000)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<EngineDatabase> database;
    EngineQuery query;
    EngineTable table;
};

// The grid reads the rest in slices: the event loop turns between them, the row count grows
// in steps, pages read back between two slices are right, and so is every row at the end.
TEST_P(EnginePagedResultTest, TheRestIsReadInSlicesWhileTheEventLoopTurns)
{
    EngineGridModel model;
    model.setDataSet(&query);
    openBigSelection();
    ASSERT_EQ(model.rowCount(), EngineDataSet::FetchChunk);
    std::vector<int> counts;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The data set's own count, which each slice raises (the view is told a few times a
        // second only, fewer times than a fast machine takes to read it all).
        const int rows = query.fetchedRowCount();
        if (!query.canFetchMore() || (!counts.empty() && counts.back() == rows))
            return;
        counts.push_back(rows);
        // The page last written, one from the middle and the first, read back while the
        // file is still being written.
        for (const int row : {rows - 1, rows / 2, 0})
            expectBigRow(query, row);
    });
    ticker.start();
    processUntilRead();
    ticker.stop();
    ASSERT_FALSE(query.canFetchMore());
    EXPECT_TRUE(query.fetchError().isEmpty()) << query.fetchError().toStdString();
    ASSERT_GE(counts.size(), 3u) << "the loop turned between slices";
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GT(counts[1], EngineDataSet::FetchChunk);
    EXPECT_LT(counts.back(), BigTotal);
    ASSERT_EQ(model.rowCount(), BigTotal);
    ASSERT_EQ(query.fetchedRowCount(), BigTotal);
    for (int row = 0; row < BigTotal; ++row)
        expectBigRow(query, row);
    EXPECT_LE(query.heldRowCount(), EngineDataSet::CachedPages * EngineDataSet::FetchChunk);
}

// Ctrl+End while the rest is still being read goes to the result's true last row.
TEST_P(EnginePagedResultTest, CtrlEndWhileTheRestIsReadReachesTheLastRow)
{
    EngineGridModel model;
    QTableView view;
    view.setModel(&model);
    ReadRestBeforeGridEnd(view);
    view.resize(400, 300);
    view.show();
    model.setDataSet(&query);
    openBigSelection();
    view.setCurrentIndex(model.index(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() > EngineDataSet::FetchChunk; }));
    ASSERT_TRUE(query.canFetchMore()) << "still reading";
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(query.canFetchMore());
    EXPECT_EQ(view.currentIndex().row(), BigTotal - 1);
    EXPECT_EQ(model.data(view.currentIndex().siblingAtColumn(0)).toInt(), Copies * 10000 + Total);
}

// A view asks for more rows whenever its last row is in sight (a scroll bar dragged to the
// bottom): each ask reads one more slice, so the window stays live until the rest is read.
TEST_P(EnginePagedResultTest, AViewAskingForMoreRowsGetsOneSliceAtATime)
{
    EngineGridModel model;
    model.setDataSet(&query);
    openBigSelection();
    int asks = 0;
    while (model.canFetchMore(QModelIndex())) {
        model.fetchMore(QModelIndex());
        ++asks;
    }
    EXPECT_GE(asks, 3) << "the rest in slices, not in one read";
    EXPECT_TRUE(query.fetchError().isEmpty()) << query.fetchError().toStdString();
    ASSERT_EQ(model.rowCount(), BigTotal);
    expectBigRow(query, BigTotal - 1);
}

// A statement run on the connection while the grid is still reading the rest finds it free:
// the rest is read to its end first, every row there.
TEST_P(EnginePagedResultTest, AStatementRunWhileTheRestIsReadFindsTheConnectionFree)
{
    EngineGridModel model;
    model.setDataSet(&query);
    openBigSelection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() > EngineDataSet::FetchChunk; }));
    ASSERT_TRUE(query.canFetchMore()) << "still reading";
    EngineQuery count;
    count.setDatabase(database.get());
    count.setSql({"SELECT count(*) FROM numbers"});
    ASSERT_NO_THROW(count.open());
    EXPECT_EQ(count.field(0).value().toInt(), Total);
    EngineQuery drop;
    drop.setDatabase(database.get());
    drop.setSql({"DROP TABLE numbers"});
    ASSERT_NO_THROW(drop.execSQL());
    EXPECT_FALSE(query.canFetchMore());
    EXPECT_EQ(model.rowCount(), BigTotal);
    for (const int row : {BigTotal - 1, BigTotal / 2, EngineDataSet::FetchChunk})
        expectBigRow(query, row);
}

// Forward, backward and from the end, every value checked; the pages used last stay held,
// so going back over them reads nothing again.
TEST_P(EnginePagedResultTest, ReadsEveryRowForwardBackwardAndFromTheEnd)
{
    struct Case
    {
        const char *name;
        std::function<EngineDataSet &()> open;
        std::function<int(int)> valueAt;
    };
    const Case cases[] = {
        {"a table",
         [&]() -> EngineDataSet & {
             table.setTableName("numbers");
             table.open();
             return table;
         },
         [](int row) {
             return row + 1;
         }},
        {"a selection",
         [&]() -> EngineDataSet & {
             query.setSql({"SELECT n, half, word FROM numbers ORDER BY n DESC"});
             query.open();
             return query;
         },
         [](int row) {
             return Total - row;
         }},
    };
    const int held = EngineDataSet::CachedPages;
    const int pages = (Total + EngineDataSet::FetchChunk - 1) / EngineDataSet::FetchChunk;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineDataSet &result = c.open();
        EXPECT_EQ(result.fetchedRowCount(), EngineDataSet::FetchChunk);
        result.fetchMore(1);
        ASSERT_EQ(result.fetchedRowCount(), Total);
        const auto check = [&](int row) {
            const int n = c.valueAt(row);
            ASSERT_EQ(result.value(row, 0).toInt(), n) << "row " << row;
            ASSERT_EQ(result.value(row, 1).toInt(), n / 2) << "row " << row;
            ASSERT_EQ(result.value(row, 2).toString(), QStringLiteral("w%1").arg(n));
            ASSERT_LE(result.heldRowCount(), held * EngineDataSet::FetchChunk);
        };
        for (int row = 0; row < Total; ++row)
            check(row);
        const int readForward = result.pageReads();
        EXPECT_EQ(readForward, pages - 1) << "the first page was held from the open";
        for (int row = Total - 1; row >= (pages - held) * EngineDataSet::FetchChunk; --row)
            check(row);
        EXPECT_EQ(result.pageReads(), readForward) << "the pages used last are still held";
        for (int row = (pages - held) * EngineDataSet::FetchChunk - 1; row >= 0; --row)
            check(row);
        EXPECT_EQ(result.pageReads(), readForward + pages - held);

        c.open();
        result.fetchMore(1);
        for (int row = Total - 1; row >= 0; --row)
            check(row);
    }
}

// The statement runs once: values it works out stay as they were on every later read.
TEST_P(EnginePagedResultTest, TheSelectionIsRunOnce)
{
    if (db->isPostgres())
        db->execute({"CREATE TABLE calls (n INTEGER)",
                     "CREATE FUNCTION touch(v INTEGER) RETURNS INTEGER AS $$ INSERT INTO calls "
                     "VALUES (v) RETURNING v $$ LANGUAGE sql VOLATILE"});
    query.setSql({db->isPostgres() ? "SELECT touch(n), random() FROM numbers"
                                   : "SELECT n, random() FROM numbers"});
    query.open();
    const QVariant first = query.value(0, 1);
    query.fetchMore(1);
    const QVariant last = query.value(Total - 1, 1);
    for (int row = Total - 1; row >= 0; --row)
        ASSERT_EQ(query.value(row, 0).toInt(), row + 1);
    EXPECT_EQ(query.value(0, 1), first);
    EXPECT_EQ(query.value(Total - 1, 1), last);
    if (db->isPostgres()) {
        EXPECT_EQ(db->scalar("SELECT count(*) FROM calls").toInt(), Total);
    }
}

// Nothing the open result holds makes the user wait: the shown table can be altered or
// dropped from the same connection, before its rest is read, or from another, and the rows
// shown stay those of the result under their own headers.
TEST_P(EnginePagedResultTest, TheShownTableCanBeAlteredOrDroppedWhileTheResultIsOpen)
{
    const char *const statements[]
        = {"ALTER TABLE numbers DROP COLUMN half", "ALTER TABLE numbers ADD COLUMN extra INTEGER",
           "DROP TABLE numbers"};
    for (const bool sameConnection : {true, false}) {
        for (QString statement : statements) {
            SCOPED_TRACE(statement.toStdString() + (sameConnection ? ", same" : ", second"));
            // A table of its own for each case, copied from the full one.
            static int tables = 0;
            const QString name = QStringLiteral("shown%1").arg(++tables);
            db->execute({"CREATE TABLE " + name + " AS SELECT * FROM numbers"});
            statement.replace(QStringLiteral("numbers"), name);
            query.setSql({"SELECT * FROM " + name + " ORDER BY n"});
            query.open();
            std::unique_ptr<EngineDatabase> other;
            if (!sameConnection) {
                // What the grid does on its next turn.
                query.fetchMore(1);
                other = connect("OTHER");
            }
            EngineQuery change;
            change.setDatabase(sameConnection ? database.get() : other.get());
            change.setSql({statement});
            ASSERT_NO_THROW(change.execSQL());
            EXPECT_EQ(query.fieldNames(), QStringList({"n", "half", "word"}));
            EXPECT_EQ(query.fetchedRowCount(), Total);
            for (const int row : {0, Total / 2, Total - 1}) {
                EXPECT_EQ(query.value(row, 1).toInt(), (row + 1) / 2);
                EXPECT_EQ(query.value(row, 2).toString(), QStringLiteral("w%1").arg(row + 1));
            }
        }
    }
}

// A value read back from the data set's file is the value the driver gave, of the same
// type, a NULL still NULL.
TEST_P(EnginePagedResultTest, ValuesOfEveryKindComeBackAsTheDriverGaveThem)
{
    const QString blob = db->isPostgres() ? "decode('00ff10', 'hex')" : "x'00ff10'";
    const QString date = db->isPostgres() ? "DATE '2024-02-29'" : "date('2024-02-29')";
    db->execute({QStringLiteral("CREATE TABLE kinds AS SELECT n, n * 1.5 AS money, "
                                "CAST(n AS REAL) / 4 AS r, 'text ' || n AS t, "
                                "CASE WHEN n %% 3 = 0 THEN NULL ELSE n END AS maybe, "
                                "%1 AS d, %2 AS b FROM numbers")
                     .arg(date, blob)
                     .replace("%%", "%")});
    const QString sql = "SELECT * FROM kinds ORDER BY n";
    EngineQuery stream;
    stream.setDatabase(database.get());
    stream.setSql({sql});
    stream.open();
    query.setSql({sql});
    query.open();
    query.fetchMore(1);
    int rows = 0;
    for (; !stream.eof() && rows < 3 * EngineDataSet::FetchChunk; stream.next(), ++rows) {
        for (int column = 0; column < stream.fieldCount(); ++column) {
            const QVariant expected = stream.field(column).value();
            const QVariant actual = query.value(rows, column);
            ASSERT_EQ(actual.typeId(), expected.typeId()) << rows << "," << column;
            ASSERT_EQ(actual.isNull(), expected.isNull()) << rows << "," << column;
            ASSERT_EQ(actual, expected) << rows << "," << column;
        }
    }
    EXPECT_EQ(rows, 3 * EngineDataSet::FetchChunk);
}

// A table with a primary key is browsed in the key's order, whatever order it was filled in.
TEST_P(EnginePagedResultTest, ATableWithAPrimaryKeyIsShownInTheKeysOrder)
{
    db->execute({"CREATE TABLE keyed (k VARCHAR(10) PRIMARY KEY, v INTEGER)",
                 "INSERT INTO keyed VALUES ('c', 3), ('a', 1), ('b', 2)"});
    table.setTableName("keyed");
    table.open();
    QStringList keys;
    for (; !table.eof(); table.next())
        keys.append(table.field(0).asString());
    EXPECT_EQ(keys, QStringList({"a", "b", "c"}));
}

// Every kind of number aligns right in the grid, integers and decimals alike.
TEST_P(EnginePagedResultTest, EveryNumberAlignsRightInTheGrid)
{
    db->execute({"CREATE TABLE amounts (i INTEGER, money NUMERIC(12,2), d DECIMAL(10,3), r REAL, "
                 "f DOUBLE PRECISION, t VARCHAR(10))",
                 "INSERT INTO amounts VALUES (1, 12.50, 3.125, 1.5, 2.25, 'x')"});
    for (EngineDataSet *result :
         {static_cast<EngineDataSet *>(&table), static_cast<EngineDataSet *>(&query)}) {
        table.setTableName("amounts");
        query.setSql({"SELECT * FROM amounts"});
        result == &table ? table.open() : query.open();
        EngineGridModel model;
        model.setDataSet(result);
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(model.data(model.index(0, column), Qt::TextAlignmentRole),
                      QVariant(Qt::AlignRight | Qt::AlignVCenter))
                << result->fieldNames().value(column).toStdString();
        EXPECT_EQ(model.data(model.index(0, 5), Qt::TextAlignmentRole), QVariant());
    }
}

// A page that cannot be read back is told once, with the reason, shows as not read rather
// than as empty rows, and is tried again once the user moves.
TEST_P(EnginePagedResultTest, APageThatCannotBeReadBackIsToldOnceAndTriedAgain)
{
    QTemporaryDir folder;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", folder.path().toUtf8());
    query.setSql({"SELECT n FROM numbers"});
    query.open();
    EngineGridModel model;
    model.setDataSet(&query);
    query.fetchMore(1);
    qputenv("TMPDIR", savedTemp);
    // The file may have no name of its own (O_TMPFILE): it is reached through its descriptor.
    QString spill;
    for (const QString &fd :
         QDir(QStringLiteral("/proc/self/fd"))
             .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = QStringLiteral("/proc/self/fd/") + fd;
        char target[4096] = {};
        if (::readlink(path.toLocal8Bit().constData(), target, sizeof target - 1) > 0
            && QString::fromLocal8Bit(target).startsWith(folder.path()))
            spill = path;
    }
    ASSERT_FALSE(spill.isEmpty());
    QByteArray saved;
    {
        QFile file(spill);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
    }
    ASSERT_TRUE(QFile::resize(spill, 0));

    Application *app = Application::instance();
    QStringList reported;
    app->OnException = [&](const std::exception &error) {
        const auto *engineError = dynamic_cast<const EDBEngineError *>(&error);
        reported.append(engineError ? engineError->message() : QString::fromUtf8(error.what()));
    };
    const int row = 5 * EngineDataSet::FetchChunk + 3;
    for (int paint = 0; paint < 3; ++paint)
        EXPECT_EQ(model.data(model.index(row, 0)).toString(), "(row not read)");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "1") << "the held page still shows";
    QCoreApplication::processEvents();
    EXPECT_EQ(reported.size(), 1) << reported.join('|').toStdString();

    {
        QFile file(spill);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(saved);
    }
    query.moveTo(row);
    EXPECT_EQ(model.data(model.index(row, 0)).toString(), QString::number(row + 1));
    QCoreApplication::processEvents();
    app->OnException = nullptr;
    EXPECT_EQ(reported.size(), 1);
}

// A row that fails while the grid reads the rest ends the rows there and is reported once,
// with the engine's message, however often the event loop turns after.
TEST_P(EnginePagedResultTest, ARowThatFailsWhileTheGridReadsTheRestIsReportedOnce)
{
    const QString failure = db->isPostgres() ? "1 / (n - n)" : "abs(-9223372036854775807 - 1)";
    query.setSql({"SELECT n, CASE WHEN n > 3000 THEN " + failure + " ELSE n END FROM numbers"});
    Application *app = Application::instance();
    QStringList reported;
    app->OnException = [&](const std::exception &error) {
        const auto *engineError = dynamic_cast<const EDBEngineError *>(&error);
        reported.append(engineError ? engineError->message() : QString::fromUtf8(error.what()));
    };
    EngineGridModel model;
    model.setDataSet(&query);
    query.open();
    processUntilRead();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    app->OnException = nullptr;
    ASSERT_EQ(reported.size(), 1) << reported.join('|').toStdString();
    EXPECT_TRUE(
        reported.front().contains(db->isPostgres() ? "division by zero" : "integer overflow"))
        << reported.front().toStdString();
    EXPECT_LE(model.rowCount(), 3000);
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1, 0)).toInt(), model.rowCount());
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EnginePagedResultTest);

class EnginePostgresPagedResultTest : public EnginePagedResultTest
{
};

// PostgreSQL refuses some selections a held cursor; read as a stream they still work.
TEST_P(EnginePostgresPagedResultTest, ASelectionForUpdateIsReadWhole)
{
    query.setSql({"SELECT n FROM numbers ORDER BY n FOR UPDATE"});
    query.open();
    query.fetchMore(1);
    ASSERT_EQ(query.fetchedRowCount(), Total);
    EXPECT_EQ(query.value(Total - 1, 0).toInt(), Total);
}

// A server connection lost while the rest of a result is read is reported once with the
// server's words, and the connection no longer reads as connected.
TEST_P(EnginePostgresPagedResultTest, ALostConnectionIsReportedAndNoticed)
{
    EngineQuery pid;
    pid.setDatabase(database.get());
    pid.setSql({"SELECT pg_backend_pid()"});
    pid.open();
    const int backend = pid.field(0).value().toInt();
    pid.close();
    // More than the connection's buffers take, so that the server is still sending.
    query.setSql({"SELECT g, repeat('x', 200) FROM generate_series(1, 3000000) g"});
    query.open();
    EngineGridModel model;
    model.setDataSet(&query);
    db->execute({QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)});

    Application *app = Application::instance();
    QStringList reported;
    app->OnException = [&](const std::exception &error) {
        const auto *engineError = dynamic_cast<const EDBEngineError *>(&error);
        reported.append(engineError ? engineError->message() : QString::fromUtf8(error.what()));
    };
    model.fetchMore(QModelIndex());
    model.fetchMore(QModelIndex());
    app->OnException = nullptr;
    ASSERT_EQ(reported.size(), 1) << reported.join('|').toStdString();
    EXPECT_FALSE(reported.front().isEmpty());
    EXPECT_FALSE(database->isConnected());
}

// A table big enough for the server to start a scan where another left off (a quarter of its
// shared buffers) still shows each row once: read from the middle, the end and the start,
// every id is there exactly once.
TEST_P(EnginePostgresPagedResultTest, ATableThatScansSynchronizedShowsEachRowOnce)
{
    const int buffers = db->scalar("SELECT setting::int * 8192 / 1024 / 1024 FROM pg_settings "
                                   "WHERE name = 'shared_buffers'")
                            .toInt();
    // About 150 bytes a row: a third of the shared buffers, and at least 50,000 rows.
    const int rows = qMax(50000, buffers * 1024 * 1024 / 3 / 150);
    db->execute({QStringLiteral("CREATE TABLE big AS SELECT g AS id, repeat('x', 100) AS filler "
                                "FROM generate_series(1, %1) g")
                     .arg(rows),
                 "ANALYZE big"});
    // Another reader leaves the table's scan in the middle, where the next one starts.
    db->execute({QStringLiteral("SELECT * FROM big OFFSET %1 LIMIT 1").arg(rows / 2)});
    table.setTableName("big");
    table.open();
    table.fetchMore(1);
    ASSERT_EQ(table.fetchedRowCount(), rows);
    std::vector<char> seen(std::size_t(rows) + 1, 0);
    const auto readFrom = [&](int from, int to) {
        for (int row = from; row < to; ++row) {
            const int id = table.value(row, 0).toInt();
            ASSERT_TRUE(id >= 1 && id <= rows) << "row " << row;
            ASSERT_FALSE(seen[std::size_t(id)]) << "id " << id << " twice, at row " << row;
            seen[std::size_t(id)] = 1;
        }
    };
    readFrom(rows / 2, rows - 1000);
    readFrom(rows - 1000, rows);
    readFrom(0, rows / 2);
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), rows);
}

INSTANTIATE_TEST_SUITE_P(Drivers, EnginePostgresPagedResultTest,
                         ::testing::Values(TestDriver::PostgreSQL), testDriverParamName);

} // namespace
