/*
 * Guards a save against rows another station changed or deleted since this list read them,
 * comparing by FN_ID the values of a fixed set of columns. takeList records the values read; for
 * each save, begin clears the save's state, expect and written name the rows it rewrites and
 * writes, and the checks from before() and readBack() run inside the transaction, one locking and
 * comparing, one reading back what was written. finish and applyStored then carry the stored
 * values into the records and the list. Both checks capture this guard, so it must outlive them.
 */
#include "StoredRowGuard.h"

#include "DataRead.h"
#include "dataset.h"

#include <algorithm>

namespace kvl::plugin {

namespace {

const QString Id = QStringLiteral("FN_ID");
const QString Mark = QStringLiteral("gridmark");

// Null (an invalid variant) counts as the empty text or 0: the saves write a blank as those, so
// a row another station saved unchanged is not taken for changed.
bool isBlank(const QVariant &v)
{
    // The int 0 and the text "" are blank; the text "0" is not, since only non-string values count
    // 0 as blank.
    if (!v.isValid())
        return true;
    const QString text = v.toString();
    return text.isEmpty() || (v.typeId() != QMetaType::QString && text == QLatin1String("0"));
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // With one side null both must be blank, so null matches 0 or ""; otherwise values match by
    // text, so the int 5 matches the string "5".
    if (!a.isValid() || !b.isValid())
        return isBlank(a) && isBlank(b);
    return a.toString() == b.toString();
}

QList<qint64> sortedIds(QList<qint64> ids)
{
    // {5, 2, 5} gives {2, 5}, the order in which before() locks the rows.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

StoredRowGuard::StoredRowGuard(QString table, QStringList columns, Caption caption)
    : m_table(std::move(table)), m_columns(std::move(columns)), m_caption(std::move(caption))
{}

StoredRowGuard::Values StoredRowGuard::valuesAt(const kvl::DataSet &ds, int row) const
{
    Values values;
    values.reserve(m_columns.size());
    // One value per guarded column, in m_columns order; firstDifference and applyStored index
    // these lists by that position.
    for (const QString &c : m_columns)
        values << ds.visibleValue(row, ds.fieldIndex(c));
    return values;
}

void StoredRowGuard::takeList(const kvl::DataSet &list)
{
    m_kept.clear();
    // Replaces every recorded version; a list without FN_ID leaves none, so later checks only test
    // that rows exist. A repeated id keeps its last row.
    const int id = list.fieldIndex(Id);
    if (id < 0)
        return;
    for (int i = 0; i < list.recordCount(); ++i)
        m_kept.insert(list.visibleValue(i, id).toLongLong(), {valuesAt(list, i)});
}

void StoredRowGuard::begin()
{
    // Only the save's own state is cleared; the versions from takeList and finish stay as the base
    // to compare with.
    m_expected.clear();
    m_written.clear();
    m_stored.clear();
    m_refusal.clear();
    m_changedColumn.clear();
    m_missing = 0;
}

void StoredRowGuard::expect(qint64 id, const QString &rowName, const QString &goneText)
{
    m_expected.insert(id, {rowName, goneText});
}

void StoredRowGuard::written(qint64 id)
{
    m_written << id;
}

QString StoredRowGuard::selectRows(const QList<qint64> &ids) const
{
    QStringList list;
    for (qint64 id : ids)
        list << QString::number(id);
    // For ids {2, 5} and columns A, B: SELECT FN_ID,A,B FROM table WHERE FN_ID IN (2,5) ORDER BY
    // FN_ID.
    return QStringLiteral("SELECT ") + Id + QLatin1Char(',') + m_columns.join(QLatin1Char(',')) +
           QStringLiteral(" FROM ") + m_table + QStringLiteral(" WHERE ") + Id +
           QStringLiteral(" IN (") + list.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY ") +
           Id;
}

bool StoredRowGuard::readRows(const QList<qint64> &ids, bool lock,
                              QHash<qint64, Values> &rows) const
{
    // Cleared first, so a failed read leaves no rows, and an empty id list sends no query at all.
    rows.clear();
    if (ids.isEmpty())
        return true;
    kvl::DataSet held;
    if (!readDataSet(selectRows(ids) + (lock ? QStringLiteral(" FOR UPDATE") : QString()), held))
        return false;
    const int id = held.fieldIndex(Id);
    // Ids missing from the result are absent from `rows`; before() takes that as a row deleted
    // elsewhere.
    for (int i = 0; i < held.recordCount(); ++i)
        rows.insert(held.visibleValue(i, id).toLongLong(), valuesAt(held, i));
    return true;
}

QString StoredRowGuard::firstDifference(const Values &held, const Values &version) const
{
    QString first;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (sameValue(held.value(i), version.value(i)))
            continue;
        // A differing column with a caption returns at once; an uncaptioned one only when no
        // captioned column differs. A uncaptioned and B captioned both differing gives B.
        if (!m_caption || !m_caption(m_columns.at(i)).isEmpty())
            return m_columns.at(i);
        if (first.isEmpty())
            first = m_columns.at(i);
    }
    return first;
}

TransactionCheck StoredRowGuard::before()
{
    return [this] {
        // Reset on every run, since runInTransaction may run this check up to TransactionRuns
        // times.
        m_refusal.clear();
        m_changedColumn.clear();
        m_missing = 0;
        const QList<qint64> ids = sortedIds(m_expected.keys());
        QHash<qint64, Values> held;
        // Locked in id order on every station, so two saves of the same rows wait in turn.
        if (!readRows(ids, true, held))
            return CheckOutcome::Failed;
        for (qint64 id : ids) {
            const Expected &row = m_expected[id];
            if (!held.contains(id)) {
                m_missing = id;
                m_refusal = row.goneText;
                return CheckOutcome::Refuse;
            }
            // Two versions exist after an uncertain save: the values before it and those it wrote.
            const QList<Values> versions = m_kept.value(id);
            if (versions.isEmpty())
                continue; // nothing read to compare with: only its being there counts
            QString column;
            // The row passes when any version matches in full; otherwise the column named comes
            // from the first version compared.
            for (const Values &v : versions) {
                const QString differs = firstDifference(held[id], v);
                if (differs.isEmpty()) {
                    column.clear();
                    break;
                }
                if (column.isEmpty())
                    column = differs;
            }
            if (column.isEmpty())
                continue;
            QString caption = m_caption ? m_caption(column) : QString();
            if (caption.isEmpty())
                caption = column;
            m_changedColumn = column;
            // The refusal names the row and the column's caption, or the column itself when it has
            // none.
            m_refusal = row.rowName + QStringLiteral("的“") + caption +
                        QStringLiteral("”已被另一工作站修改，保存未完成，数据库中的记录未改变。");
            return CheckOutcome::Refuse;
        }
        return CheckOutcome::Pass;
    };
}

TransactionCheck StoredRowGuard::readBack()
{
    return [this] {
        // Inside the save's transaction: exactly what it stores, as the server keeps it.
        return readRows(sortedIds(m_written), false, m_stored) ? CheckOutcome::Pass
                                                               : CheckOutcome::Failed;
    };
}

void StoredRowGuard::finish(bool saved, const TransactionFailure &failure)
{
    // Each stored row's values become its only version; rows not stored keep theirs. A failure
    // that is not uncertain changes nothing.
    if (saved) {
        for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
            m_kept.insert(it.key(), {it.value()});
        return;
    }
    if (!failure.uncertain)
        return;
    // Stored or not: either is this station's own; the next save finds which one is there.
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
        m_kept[it.key()] << it.value();
}

void StoredRowGuard::applyStored(kvl::DataSet &list) const
{
    if (m_stored.isEmpty() || list.fieldCount() == 0)
        return;
    // locate moves the cursor, so the current record is put back after, clamped: record 7 of a
    // list now 5 long becomes 5.
    const int here = list.recNo();
    list.disableControls();
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
        if (!list.locate(Id, it.key()))
            continue;
        list.edit();
        for (int i = 0; i < m_columns.size(); ++i)
            if (list.hasField(m_columns.at(i)))
                list.field(m_columns.at(i)).setValue(it.value().at(i));
        list.post();
    }
    if (here > 0 && list.recordCount() > 0)
        list.setRecNo(qMin(here, list.recordCount()));
    list.enableControls();
}

void StoredRowGuard::mergeReread(kvl::DataSet &list, const kvl::DataSet &fresh,
                                 const std::function<bool(qint64)> &unstored)
{
    // A pending edit is posted first so it counts among the list's values.
    if (list.state() != kvl::DataSet::State::Browse)
        list.post();
    const int idColumn = list.fieldIndex(Id);
    const int markColumn = list.fieldIndex(Mark);
    if (idColumn < 0 || markColumn < 0)
        return;
    const qint64 focused = list.recordCount() > 0 ? list.field(Id).asInt64() : 0;
    kvl::DataSet merged;
    merged.copyFrom(fresh);
    for (int i = 0; i < list.recordCount(); ++i) {
        const qint64 id = list.visibleValue(i, idColumn).toLongLong();
        const bool marked = list.visibleValue(i, markColumn).toInt() == 1;
        // Rows in the fresh read keep their edits only when marked (gridmark 1); rows missing from
        // it stay only when `unstored` says so, otherwise they drop out as deleted elsewhere.
        if (merged.locate(Id, id)) {
            if (marked)
                keepEdits(merged, list, i, m_kept.value(id).value(0));
        } else if (unstored && unstored(id)) {
            appendCopy(merged, list, i);
        }
    }
    // Fresh becomes the base only after keepEdits compared against the old versions.
    takeList(fresh);
    list.copyFrom(merged);
    // Focus returns to the same id when it is still there, otherwise to the first row.
    if (list.recordCount() > 0 && !(focused != 0 && list.locate(Id, focused)))
        list.first();
}

void StoredRowGuard::keepEdits(kvl::DataSet &merged, const kvl::DataSet &list, int row,
                               const Values &read) const
{
    const Values edited = valuesAt(list, row);
    merged.edit();
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!merged.hasField(m_columns.at(c)))
            continue;
        // An edit of a column the other station left alone is kept; theirs shows otherwise.
        const bool mine = !sameValue(edited.at(c), read.value(c));
        // Read 1, edited 2, fresh 1 keeps 2; read 1, edited 2, fresh 3 shows 3. A row with no read
        // version compares against null.
        const bool theirs = !sameValue(merged.field(m_columns.at(c)).value(), read.value(c));
        if (mine && !theirs)
            merged.field(m_columns.at(c)).setValue(edited.at(c));
    }
    // The row stays marked, so the next save writes it.
    merged.field(Mark).setValue(1);
    merged.post();
}

void StoredRowGuard::appendCopy(kvl::DataSet &merged, const kvl::DataSet &list, int row)
{
    merged.append();
    for (int c = 0; c < list.fieldCount(); ++c) {
        // Fields are matched by name; those the fresh read lacks are dropped.
        const int to = merged.fieldIndex(list.fields().at(c).name);
        if (to >= 0)
            merged.field(to).setValue(list.visibleValue(row, c));
    }
    merged.post();
}

} // namespace kvl::plugin
