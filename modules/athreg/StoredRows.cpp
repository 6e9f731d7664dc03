/*
 * Remembers, for each row id in the key column, the values of the chosen columns as a list held
 * them, and compares later rows against that snapshot. take replaces the snapshot with every
 * physical row and takeCurrent adds one row. changedColumn and differs compare a row with its
 * remembered values, and an id that was never taken, or a dataset without the key column, reports
 * no change.
 */
#include "StoredRows.h"

#include "dataset.h"

namespace athreg {

namespace {

// A value as the form shows and writes it: an empty text or 0 where the server holds NULL (the
// save writes a blank as '' or 0), so only a real change counts.
QString shown(const kvl::DataSet &ds, qsizetype physicalRow, int column)
{
    const QVariant v = ds.valueAt(physicalRow, column);
    if (!v.isNull())
        return v.toString();
    return ds.fields().at(column).type == kvl::FieldType::Text ? QString() : QStringLiteral("0");
}

} // namespace

StoredRows::StoredRows(QString key, QStringList columns)
    : m_key(std::move(key)), m_columns(std::move(columns))
{}

qint64 StoredRows::idOf(const kvl::DataSet &ds, qsizetype physicalRow) const
{
    return ds.valueAt(physicalRow, ds.fieldIndex(m_key)).toLongLong();
}

QStringList StoredRows::valuesOf(const kvl::DataSet &ds, qsizetype physicalRow) const
{
    QStringList values;
    for (const QString &c : m_columns) {
        const int i = ds.fieldIndex(c);
        // A column the dataset lacks gives an empty string, which keeps the list aligned with
        // m_columns by index.
        values << (i < 0 ? QString() : shown(ds, physicalRow, i));
    }
    return values;
}

void StoredRows::take(const kvl::DataSet &list)
{
    // Replaces the whole snapshot; a list without the key column leaves it empty.
    m_rows.clear();
    if (list.fieldIndex(m_key) < 0)
        return;
    for (qsizetype r = 0; r < list.rowCountAll(); ++r)
        m_rows.insert(idOf(list, r), valuesOf(list, r));
}

void StoredRows::takeCurrent(const kvl::DataSet &ds)
{
    const qsizetype r = ds.currentPhysicalRow();
    if (r >= 0 && ds.fieldIndex(m_key) >= 0)
        m_rows.insert(idOf(ds, r), valuesOf(ds, r));
}

QString StoredRows::changedColumn(const kvl::DataSet &server) const
{
    const qsizetype r = server.currentPhysicalRow();
    if (r < 0 || server.fieldIndex(m_key) < 0)
        return {};
    const auto it = m_rows.constFind(idOf(server, r));
    if (it == m_rows.constEnd())
        return {};
    const QStringList now = valuesOf(server, r);
    // The first difference in m_columns order is the one named.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (it->at(i) != now.at(i))
            return m_columns.at(i);
    return {};
}

bool StoredRows::differs(const kvl::DataSet &ds, const QString &column) const
{
    const qsizetype r = ds.currentPhysicalRow();
    const qsizetype i = m_columns.indexOf(column);
    if (r < 0 || i < 0 || ds.fieldIndex(m_key) < 0)
        return false;
    const auto it = m_rows.constFind(idOf(ds, r));
    return it != m_rows.constEnd() && it->at(i) != valuesOf(ds, r).at(i);
}

} // namespace athreg
