/*
 * Runs a statement and collects its rows as text. RunToStrings splits the SQL into lines, opens
 * the query and walks it from first to last row, and RowText joins the fields of each.
 */
#include "QzSQLQueryUnit.h"

#include "QzExceptionUnit.h"

namespace {

// Closes the query however the reading ends.
class CloseOnExit
{
public:
    explicit CloseOnExit(EngineQuery &query)
        : m_query(query)
    { }
    ~CloseOnExit() { m_query.close(); }

    CloseOnExit(const CloseOnExit &) = delete;
    CloseOnExit &operator=(const CloseOnExit &) = delete;

private:
    EngineQuery &m_query;
};

} // namespace

QzSQLQuery::QzSQLQuery(QObject *parent)
    : EngineQuery(parent)
{ }

QString QzSQLQuery::RowText() const
{
    QString text;
    for (int i = 0; i < fieldCount(); ++i)
        text += field(i).asString() + QStringLiteral("  ");
    return text;
}

void QzSQLQuery::RunToStrings(const QString &SQL, QStringList *Strings)
{
    Precondition(Strings != nullptr, QStringLiteral("Nil result set"));
    // Made before the open, so a failure there closes the query too.
    const CloseOnExit closer(*this);
    // Ends any earlier reading before the statement is replaced.
    close();
    setSql(SqlTextLines(SQL));
    open();
    for (first(); !eof(); next())
        Strings->append(RowText());
}

QStringList SqlTextLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = Text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        // CR LF counts as one break, not two.
        if (c == u'\r' && i + 1 < length && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest is added even when empty: "a\n" gives "a" and "", and empty text gives one empty
    // line.
    lines.append(Text.mid(start));
    return lines;
}
