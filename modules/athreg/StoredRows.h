#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvl {
class DataSet;
}

namespace athreg {

// What a list read of each stored row, by id, in the columns its save writes. The save compares
// it with the server's row, read under lock inside the save: a value another station changed
// meanwhile is refused instead of written over. Nothing here knows the table.
class StoredRows final
{
public:
    StoredRows(QString key, QStringList columns);

    // Every row of `list` as read; replaces what was held.
    void take(const kvl::DataSet &list);
    // The current row of `ds`, as the server now holds it (after this station wrote it).
    void takeCurrent(const kvl::DataSet &ds);
    void remove(qint64 id) { m_rows.remove(id); }
    void clear() { m_rows.clear(); }
    bool holds(qint64 id) const { return m_rows.contains(id); }
    const QStringList &columns() const { return m_columns; }

    // The first column in which the current row of `server` differs from what was read of the
    // same row; empty when they agree or the row was never read.
    QString changedColumn(const kvl::DataSet &server) const;
    // Whether the current row of `ds` (the list's, or the server's) holds in `column` another
    // value than was read.
    bool differs(const kvl::DataSet &ds, const QString &column) const;

private:
    QStringList valuesOf(const kvl::DataSet &ds, qsizetype physicalRow) const;
    qint64 idOf(const kvl::DataSet &ds, qsizetype physicalRow) const;

    QString m_key;
    QStringList m_columns;
    QHash<qint64, QStringList> m_rows;
};

} // namespace athreg
