/*
 * Decides a commit's state by counting its rows by FN_ID. newRowsStored() groups the statements'
 * new rows by table and compares the counts with the number expected. rowsGone() wraps a count in
 * a CommitProbe that reports Stored once none of the given rows is left.
 */
#include "CommitProbe.h"

#include "DataRead.h"
#include "dataset.h"

#include <QMap>

#include <optional>

namespace kvl::plugin {

namespace {

// How many of the rows are in the table; none when the read failed.
std::optional<qint64> countRows(const QString &table, const QList<qint64> &ids)
{
    QStringList list;
    for (qint64 id : ids)
        list << QString::number(id);
    kvl::DataSet counted;
    // The count is read with a shared lock; a failed read or a result other than one row gives no
    // answer.
    if (!readDataSet(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table +
                         QStringLiteral(" WHERE FN_ID IN (") + list.join(QLatin1Char(',')) +
                         QStringLiteral(") LOCK IN SHARE MODE"),
                     counted) ||
        counted.recordCount() != 1)
        return std::nullopt;
    return counted.field(QStringLiteral("n")).asInt64();
}

} // namespace

QList<qint64> newRowIds(const SqlStatements &statements)
{
    QList<qint64> ids;
    for (const SqlStatement &s : statements)
        if (!s.newRowTable.isEmpty())
            ids << s.newRowId;
    return ids;
}

CommitState newRowsStored(const SqlStatements &statements)
{
    QMap<QString, QList<qint64>> byTable;
    for (const SqlStatement &s : statements)
        if (!s.newRowTable.isEmpty())
            byTable[s.newRowTable] << s.newRowId;
    // With no new rows there is nothing to count, so the state stays unknown.
    if (byTable.isEmpty())
        return CommitState::Unknown;
    qint64 wanted = 0, found = 0;
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
        const std::optional<qint64> n = countRows(it.key(), it.value());
        if (!n)
            return CommitState::Unknown;
        wanted += it.value().size();
        found += *n;
    }
    // For two ids in one table and one in another, 3 found is Stored, 0 NotStored, and 1 or 2
    // Unknown.
    if (found == 0)
        return CommitState::NotStored;
    // Part of one transaction cannot be there: someone else wrote these ids.
    return found == wanted ? CommitState::Stored : CommitState::Unknown;
}

CommitProbe rowsGone(const QString &table, const QList<qint64> &ids)
{
    return [table, ids] {
        const std::optional<qint64> n = countRows(table, ids);
        if (!n)
            return CommitState::Unknown;
        return *n == 0 ? CommitState::Stored : CommitState::NotStored;
    };
}

} // namespace kvl::plugin
