/*
 * Opens a Jet database file through mdbtools and runs SELECT statements into a QueryResult of
 * typed columns and rows. open first compares the file's first 16 bytes with the signature, then
 * has mdbtools read the catalog. It also sets the date and Boolean output formats that value()
 * later parses back. select runs the statement on the reader's MdbSQL handle, takes each column's
 * type from the current table's definition, binds one buffer per column, fetches every row and
 * resets the handle. The reader owns that handle from open until its destructor.
 */
#include "mdbreader.h"

#include "jeterror.h"
#include "jetheader.h"

#include <QFile>

#include <mdbsql.h>

namespace kvl::jet {

namespace {

// Any mdbtools type not listed, MDB_TEXT included, falls to Text.
ResultType resultType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
        return ResultType::Boolean;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return ResultType::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return ResultType::Float;
    case MDB_DATETIME:
        return ResultType::DateTime;
    default:
        return ResultType::Text;
    }
}

// A text column returns its text even when it is empty. For other columns a zero length is NULL
// (an invalid QVariant), and a text that fails to parse comes back as text. For example, Integer
// "42" gives 42 and "4x" gives "4x".
QVariant value(const ResultColumn &column, const char *bound, int length)
{
    const QString text = QString::fromUtf8(bound, length);
    if (column.type == ResultType::Text)
        return text;
    if (length == 0)
        return {};
    bool ok = false;
    switch (column.type) {
    case ResultType::Integer:
        if (const qlonglong v = text.toLongLong(&ok); ok)
            return v;
        break;
    case ResultType::Float:
        if (const double v = text.toDouble(&ok); ok)
            return v;
        break;
    case ResultType::DateTime:
        // Matches the "%Y-%m-%dT%H:%M:%S" format that open sets.
        if (const QDateTime dt = QDateTime::fromString(text, Qt::ISODate); dt.isValid())
            return dt;
        break;
    case ResultType::Boolean:
        // Any text but "0" is true; open makes mdbtools print Booleans as numbers.
        return text != QLatin1String("0");
    case ResultType::Text:
        break;
    }
    return text;
}

// The table column behind a result column, for its type; null for computed ones (count).
const MdbColumn *tableColumn(MdbTableDef *table, const char *name)
{
    // With no table or no column list, every result column counts as computed.
    if (!table || !table->columns)
        return nullptr;
    for (guint i = 0; i < table->columns->len; ++i) {
        auto *c = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        // Names match ASCII case-insensitively; the first match wins.
        if (g_ascii_strcasecmp(c->name, name) == 0)
            return c;
    }
    return nullptr;
}

} // namespace

// Takes ownership of sql, which open passes only after it opened successfully, so m_sql is never
// null.
MdbReader::MdbReader(QString path, MdbSQL *sql) : m_path(std::move(path)), m_sql(sql) {}

MdbReader::~MdbReader()
{
    mdb_sql_exit(m_sql);
}

std::unique_ptr<MdbReader> MdbReader::open(const QString &path, QString *error)
{
    // The reason is stored only when the caller passed error; the result is always null.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<MdbReader>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // A store whose header block has not been put back is no database, whatever follows.
    if (file.read(16) != openFormSignature())
        return fail(QStringLiteral("%1: not a Jet 4 database").arg(path));
    // Closed before mdbtools opens the same path on its own.
    file.close();

    MdbSQL *sql = mdb_sql_init();
    // The C API takes the file name in the local 8-bit encoding.
    QByteArray native = QFile::encodeName(path);
    // mdbtools opens a file whose catalog it cannot read; such a file is damaged.
    if (!mdb_sql_open(sql, native.data()) || !mdb_read_catalog(sql->mdb, MDB_ANY) ||
        sql->mdb->num_catalog == 0) {
        // No reader will own the handle on this path, so it is released here.
        mdb_sql_exit(sql);
        return fail(QStringLiteral("%1: mdbtools cannot read the database").arg(path));
    }
    mdb_set_date_fmt(sql->mdb, "%Y-%m-%dT%H:%M:%S");
    mdb_set_boolean_fmt_numbers(sql->mdb);
    // Built with new because the constructor is private.
    return std::unique_ptr<MdbReader>(new MdbReader(path, sql));
}

QueryResult MdbReader::select(const QString &statement)
{
    const QByteArray text = statement.toUtf8();
    MdbSQL *sql = mdb_sql_run_query(m_sql, text.constData());
    if (!sql || mdb_sql_has_error(m_sql)) {
        QString why = QString::fromUtf8(mdb_sql_last_error(m_sql));
        if (why.isEmpty())
            why = QStringLiteral("the statement was rejected");
        // Reset before throwing, so the next select starts from a clear handle.
        mdb_sql_reset(m_sql);
        throw JetError(why);
    }

    QueryResult result;
    for (guint i = 0; i < m_sql->num_columns; ++i) {
        auto *c = static_cast<MdbSQLColumn *>(g_ptr_array_index(m_sql->columns, i));
        ResultColumn column{QString::fromUtf8(c->name)};
        if (const MdbColumn *tc = tableColumn(m_sql->cur_table, c->name)) {
            column.type = resultType(tc->col_type);
            // col_size / 2 gives the width in characters the header declares; for example, 100
            // gives 50.
            if (tc->col_type == MDB_TEXT)
                column.size = tc->col_size / 2;
        } else {
            // Any result column with no matching table column is typed Integer; value() still
            // returns its text when it does not parse.
            column.type = ResultType::Integer; // count(*)
        }
        result.columns.append(column);
    }

    // mdbtools writes each fetched value's byte count into lengths[i]; columns are bound 1-based.
    std::vector<int> lengths(m_sql->num_columns, 0);
    for (guint i = 0; i < m_sql->num_columns; ++i)
        mdb_sql_bind_column(m_sql, int(i) + 1, g_ptr_array_index(m_sql->bound_values, i),
                            &lengths[i]);
    // With no current table there are no rows, only columns.
    while (m_sql->cur_table && mdb_sql_fetch_row(m_sql, m_sql->cur_table)) {
        QVariantList row;
        row.reserve(result.columns.size());
        for (guint i = 0; i < m_sql->num_columns; ++i)
            row.append(value(result.columns[i],
                             static_cast<const char *>(g_ptr_array_index(m_sql->bound_values, i)),
                             lengths[i]));
        result.rows.append(row);
    }
    mdb_sql_reset(m_sql);
    return result;
}

} // namespace kvl::jet
