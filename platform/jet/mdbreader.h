#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct MdbSQL;

namespace kvl::jet {

// What a result column holds, as the store's table definition says.
enum class ResultType
{
    Text,
    Integer,
    Float,
    DateTime,
    Boolean
};

struct ResultColumn
{
    QString name;
    ResultType type = ResultType::Text;
    int size = 0; // texts: declared width in characters
};

// A whole result. Values are texts for text columns, numbers, dates and Booleans for the
// others; an invalid QVariant is NULL. mdbtools reports a NULL text like the empty text, so a
// text column never reads as NULL.
struct QueryResult
{
    QList<ResultColumn> columns;
    QList<QVariantList> rows;
};

// A Jet database file opened read-only through mdbtools; SELECTs run in its SQL dialect
// (LIKE with % and _ included). The file stays open until the reader goes.
class MdbReader
{
public:
    ~MdbReader();
    MdbReader(const MdbReader &) = delete;
    MdbReader &operator=(const MdbReader &) = delete;

    // Null, with the reason in *error, when the file is missing, does not start with the
    // Jet 4 signature, or mdbtools cannot read its catalog.
    static std::unique_ptr<MdbReader> open(const QString &path, QString *error = nullptr);

    // Raises JetError with mdbtools' message when the statement is rejected (a missing table,
    // a syntax error, a statement that is no query).
    QueryResult select(const QString &statement);

    QString path() const { return m_path; }

private:
    MdbReader(QString path, MdbSQL *sql);

    QString m_path;
    MdbSQL *m_sql;
};

} // namespace kvl::jet
