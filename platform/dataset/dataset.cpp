/*
 * Keeps a table in memory as one store per column, with a cursor that walks a filtered and sorted
 * view of the rows. Private owns the stores, a stable id per physical row, and the visible vector
 * that maps view positions to physical rows; cur indexes visible, not the stores. edit, append and
 * insert collect per-column pending values that post writes into the stores, logs for undo and
 * moves to the row's place in view. Loader fills the stores cell by cell and finish builds the
 * view. Views learn of changes by signals, held back while controls are disabled, and Field reads
 * and writes the cursor row through Private.
 */
#include "dataset.h"

#include "columnstore.h"
#include "fieldvalue.h"
#include "filterexpr.h"
#include "rowsort.h"

#include <QMetaMethod>

#include <algorithm>
#include <numeric>

namespace kvl {

using namespace detail;

// Keeps the message twice: as a std::string for what() and as the QString m_message.
DataSetError::DataSetError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

DataSetError::~DataSetError() = default;

namespace {

// An index as given to addIndex: the field lists are kept as text, and keys holds their column
// numbers, resolved once when the index is added.
struct IndexDef
{
    QString name;
    QString fields;
    QString descFields;
    std::vector<SortKey> keys;
};

// One undo step of the change log. Rows are named by a stable id because rows inserted or
// deleted without logging shift the physical positions.
struct ChangeRecord
{
    enum class Kind
    {
        Modified,
        Inserted,
        Deleted
    };
    Kind kind = Kind::Modified;
    // The row's stable id from ids, not its position; cancelUpdates maps it back to a position.
    quint32 id = 0;
    quint32 successor = 0; // Deleted: the row that followed, 0 for the end
    // The values before the change (of the columns a post wrote, or the whole deleted row):
    // a run of the log's shared value list, so a record costs no allocation of its own.
    quint32 first = 0;
    // Number of entries of logValues from first on; zero for an Inserted record.
    quint32 count = 0;
};

// One saved cell: the column it came from and its value before the change.
struct LoggedValue
{
    int column = 0;
    QVariant value;
};

// Names are trimmed and empty parts dropped, so "A; ;B;" gives A and B; duplicates are kept.
QStringList splitFieldList(const QString &list)
{
    QStringList names;
    for (const QString &part : list.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.push_back(name);
    }
    return names;
}

} // namespace

// All state of a DataSet. A physical row is a position in columns and ids; visible lists the shown
// physical rows in view order.
struct DataSet::Private
{
    explicit Private(DataSet *owner) : q(owner) {}

    DataSet *q;
    QList<FieldDef> fields;
    std::vector<ColumnStore> columns;
    // One id per physical row, parallel to the column stores; new ids are taken from nextId.
    std::vector<quint32> ids;
    quint32 nextId = 1;
    std::vector<int> visible; // physical rows in view order (filter and index applied)
    // Index into visible, -1 when nothing is shown.
    int cur = -1;
    bool bof = true;
    bool eof = true;

    State state = State::Browse;
    // The row being edited or inserted: only the values written so far are held, the others
    // are read from the row itself (an inserted row holds nulls until it is posted).
    std::vector<QVariant> pending;
    // written answers a per-column test at once; writtenColumns lists the same columns so
    // clearPending resets only those.
    std::vector<quint8> written; // by column: pending holds a value
    std::vector<int> writtenColumns;

    bool logChanges = true;
    std::vector<ChangeRecord> log;
    std::vector<LoggedValue> logValues;

    QString filterText;
    bool filtered = false;
    std::unique_ptr<FilterProgram> filter;

    std::vector<IndexDef> indexDefs;
    QString indexName;
    QString indexFieldNames;
    std::vector<SortKey> keys;

    // Nesting count of disableControls; while above zero, views hear nothing.
    int disabled = 0;
    bool posting = false; // beforePost is running: the row must not move under it

    qsizetype rowCount() const { return qsizetype(ids.size()); }
    int visibleCount() const { return int(visible.size()); }

    // Linear, case-insensitive search returning the first match; adoptFields relies on the first
    // match to detect duplicate names.
    int columnOf(const QString &name) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    int requireColumn(const QString &name) const
    {
        const int c = columnOf(name);
        if (c < 0)
            throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
        return c;
    }

    // Throws for a column outside the field list; several callers call it only for this check.
    const FieldDef &def(int column) const
    {
        if (column < 0 || column >= fields.size())
            throw DataSetError(QStringLiteral("Field index %1 out of range").arg(column));
        return fields[column];
    }

    // Only meaningful outside Browse, while cur names the row being edited or inserted.
    QVariant pendingValue(int column) const
    {
        if (written[size_t(column)])
            return pending[size_t(column)];
        return columns[size_t(column)].valueAt(visible[size_t(cur)]);
    }

    bool pendingIsNull(int column) const
    {
        if (written[size_t(column)])
            return !pending[size_t(column)].isValid();
        return columns[size_t(column)].isNull(visible[size_t(cur)]);
    }

    // The physical row that holds the column's current value (not a pending one), -1 for none.
    qsizetype storedRowOf(int column) const
    {
        def(column);
        // The call above is only a range check. In Edit or Insert a written column's value lives
        // in pending, so the stored cell is not its current value; unwritten columns still read
        // the row.
        if (cur < 0 || (state != State::Browse && written[size_t(column)]))
            return -1;
        return visible[size_t(cur)];
    }

    void clearPending()
    {
        for (int c : writtenColumns) {
            pending[size_t(c)] = QVariant();
            written[size_t(c)] = 0;
        }
        writtenColumns.clear();
    }

    // Whether the active index sorts on the column; post uses this to know whether a write may
    // move the row.
    bool isKeyColumn(int column) const
    {
        return std::any_of(keys.begin(), keys.end(),
                           [column](const SortKey &k) { return k.column == column; });
    }

    void clearLog()
    {
        log.clear();
        logValues.clear();
    }

    // Records the row's present values of the columns for undo.
    void logRow(ChangeRecord::Kind kind, qsizetype row, const std::vector<int> &which)
    {
        ChangeRecord rec;
        rec.kind = kind;
        rec.id = ids[size_t(row)];
        rec.first = quint32(logValues.size());
        rec.count = quint32(which.size());
        for (int c : which)
            logValues.push_back({c, columns[size_t(c)].valueAt(row)});
        log.push_back(rec);
    }

    // A filter counts only while filtered is on and a compiled program exists.
    bool filterActive() const { return filtered && filter; }
    // Every row matches when no filter applies.
    bool matches(qsizetype row) const { return !filterActive() || filter->matches(columns, row); }

    // The view order: by the index keys, equal keys by storage order.
    bool before(int a, int b) const
    {
        const int cmp = compareRows(columns, keys, a, b);
        return cmp < 0 || (cmp == 0 && a < b);
    }

    // ---- notifications (views are told nothing while controls are disabled) ----
    void emitReset()
    {
        if (!disabled)
            Q_EMIT q->reset();
    }
    void emitInserted(int pos)
    {
        if (!disabled)
            Q_EMIT q->rowInserted(pos);
    }
    void emitRemoved(int pos)
    {
        if (!disabled)
            Q_EMIT q->rowRemoved(pos);
    }
    void emitChanged(int pos)
    {
        if (!disabled && pos >= 0)
            Q_EMIT q->rowChanged(pos);
    }
    void emitCurrent()
    {
        if (!disabled)
            Q_EMIT q->currentChanged(cur);
    }
    void setState(State s)
    {
        if (state == s)
            return;
        state = s;
        if (!disabled)
            Q_EMIT q->stateChanged(s);
    }
    // currentChanged is held back while controls are disabled, but afterScroll is emitted in every
    // case.
    void scrolled()
    {
        emitCurrent();
        Q_EMIT q->afterScroll();
    }
    // No signal when the cursor stays where it is.
    void moveTo(int pos)
    {
        if (pos == cur)
            return;
        cur = pos;
        scrolled();
    }
    void resetAll()
    {
        emitReset();
        scrolled();
    }

    // ---- storage order ----
    void rebuild(bool keepCurrent)
    {
        const int keep =
            keepCurrent && cur >= 0 && cur < visibleCount() ? visible[size_t(cur)] : -1;
        const qsizetype n = rowCount();
        visible.clear();
        if (filterActive()) {
            std::vector<quint8> hit(static_cast<size_t>(n));
            filter->evaluate(columns, 0, n, hit.data());
            visible.reserve(size_t(std::count(hit.begin(), hit.end(), quint8(1))));
            for (qsizetype i = 0; i < n; ++i) {
                if (hit[size_t(i)])
                    visible.push_back(int(i));
            }
        } else {
            visible.resize(size_t(n));
            std::iota(visible.begin(), visible.end(), 0);
        }
        sortRows(visible, columns, keys);
        cur = -1;
        if (keep >= 0) {
            const auto it = std::find(visible.begin(), visible.end(), keep);
            if (it != visible.end())
                cur = int(it - visible.begin());
        }
        if (cur < 0 && !visible.empty())
            cur = 0;
        bof = cur <= 0;
        eof = visible.empty();
    }

    // Adds the row to every column (missing values as null) and to ids at position at; view
    // entries at or after at move up by one so they name the same rows. The new row is not added
    // to visible; callers do that.
    void insertPhysical(qsizetype at, const QVariantList &values, quint32 id)
    {
        const bool atEnd = at >= rowCount();
        for (size_t c = 0; c < columns.size(); ++c)
            columns[c].insert(at, c < size_t(values.size()) ? values[qsizetype(c)] : QVariant());
        ids.insert(ids.begin() + at, id);
        if (atEnd)
            return; // no view row shifts
        for (int &row : visible) {
            if (row >= at)
                ++row;
        }
    }

    // Removes a physical row; returns where it was in view, -1 when it was not visible.
    int erasePhysical(qsizetype row)
    {
        for (ColumnStore &c : columns)
            c.erase(row);
        ids.erase(ids.begin() + row);
        int pos = -1;
        for (size_t i = 0; i < visible.size(); ++i) {
            if (visible[i] == row)
                pos = int(i);
            else if (visible[i] > row)
                --visible[i];
        }
        if (pos >= 0)
            visible.erase(visible.begin() + pos);
        return pos;
    }

    // After a view row disappeared at pos: the cursor goes to the row that took its place.
    void afterRemoval(int pos)
    {
        emitRemoved(pos);
        const int oldCur = cur;
        if (cur > pos)
            --cur;
        else if (cur == pos)
            cur = std::min(pos, visibleCount() - 1);
        bof = visible.empty();
        eof = visible.empty();
        if (cur != oldCur || oldCur == pos)
            scrolled();
    }

    // Outside Browse the pending value wins; in Browse with no current row the result is a null
    // QVariant.
    QVariant currentValue(int column) const
    {
        def(column);
        if (state != State::Browse)
            return pendingValue(column);
        if (cur < 0)
            return {};
        return columns[size_t(column)].valueAt(visible[size_t(cur)]);
    }

    // toFieldType runs first and may throw, so a value the field cannot hold leaves pending as it
    // was. A column is listed in writtenColumns once, however often it is written.
    void setCurrentValue(int column, const QVariant &value)
    {
        const FieldDef &f = def(column);
        if (state == State::Browse)
            throw DataSetError(
                QStringLiteral("Dataset not in edit or insert mode (field '%1')").arg(f.name));
        QVariant typed = toFieldType(f.type, value, f.name);
        if (!written[size_t(column)]) {
            written[size_t(column)] = 1;
            writtenColumns.push_back(column);
        }
        pending[size_t(column)] = std::move(typed);
        emitChanged(cur);
    }

    // The view rows either side of pos are ordered around it (the rest of the view is sorted).
    bool inOrderAt(int pos) const
    {
        const int row = visible[size_t(pos)];
        if (pos > 0 && !before(visible[size_t(pos) - 1], row))
            return false;
        return pos + 1 >= visibleCount() || before(row, visible[size_t(pos) + 1]);
    }

    // The signal lookups are done once. True when any receiver listens to rowRemoved or
    // rowInserted.
    bool moveWatched() const
    {
        static const QMetaMethod removed = QMetaMethod::fromSignal(&DataSet::rowRemoved);
        static const QMetaMethod inserted = QMetaMethod::fromSignal(&DataSet::rowInserted);
        return q->isSignalConnected(removed) || q->isSignalConnected(inserted);
    }

    // Puts a just-written row where the filter and the index want it: a row whose key was not
    // written, or that still sits between its neighbours, stays; else its place is found by
    // binary search over the sorted rest. Views hear of a move as a removal and an insertion,
    // each sent when the view order is in that very state.
    void reposition(int pos, bool keyWritten, bool rowWritten)
    {
        const int row = visible[size_t(pos)];
        // A written row the filter now rejects leaves the view but stays in storage.
        if (rowWritten && !matches(row)) {
            visible.erase(visible.begin() + pos);
            afterRemoval(pos);
            return;
        }
        if (keys.empty() || !keyWritten || inOrderAt(pos)) {
            emitChanged(pos);
            return;
        }
        const auto less = [this](int a, int b) { return before(a, b); };
        const auto begin = visible.begin();
        // Going up, the place lies in [0, pos). Going down it lies after pos, and since the row is
        // taken out first, to is one less than the lower_bound index. Example: keys [6',3,5,7]
        // with the row at pos 0: lower_bound over 3,5,7 for 6 gives 3, so to is 2 and the view
        // becomes [3,5,6,7].
        const bool up = pos > 0 && before(row, visible[size_t(pos) - 1]);
        const int to =
            up ? int(std::lower_bound(begin, begin + pos, row, less) - begin)
               : int(std::lower_bound(begin + pos + 1, visible.end(), row, less) - begin) - 1;
        // With no listener for the two signals, one rotate replaces the erase and insert.
        if (disabled || !moveWatched()) {
            // Nobody sees the in-between state: one rotation over the rows passed.
            if (up)
                std::rotate(begin + to, begin + pos, begin + pos + 1);
            else
                std::rotate(begin + pos, begin + pos + 1, begin + to + 1);
        } else {
            visible.erase(begin + pos);
            emitRemoved(pos);
            visible.insert(visible.begin() + to, row);
            emitInserted(to);
        }
        // The cursor follows the moved row.
        cur = to;
        bof = eof = false;
        scrolled();
    }

    // Keeps beforePost handlers from moving or reshaping the dataset under the post.
    void refuseWhilePosting() const
    {
        if (posting)
            throw DataSetError(QStringLiteral("The dataset cannot move or change while it posts"));
    }

    // Posts a pending edit first, so navigation can throw whatever post throws, such as a required
    // field left null.
    void checkBrowseMode()
    {
        refuseWhilePosting();
        if (state != State::Browse)
            q->post();
    }

    // Drops a pending edit or insert without posting (closing, refilling).
    void discardPending()
    {
        if (state == State::Insert) {
            const int row = visible[size_t(cur)];
            for (ColumnStore &c : columns)
                c.erase(row);
            ids.erase(ids.begin() + row);
        }
        clearPending();
        setState(State::Browse);
    }

    // A prior edit is posted first. The empty row is stored before the current row (at the end for
    // append or an empty view) and shown at the cursor whatever the filter and index say; post
    // later moves it.
    void startInsert(bool atEnd)
    {
        checkBrowseMode();
        const bool append = atEnd || cur < 0;
        const qsizetype at = append ? rowCount() : visible[size_t(cur)];
        insertPhysical(at, {}, nextId++);
        // For insert the new row takes the cursor's view place and pushes the old current row down
        // one.
        const int pos = append ? visibleCount() : cur;
        visible.insert(visible.begin() + pos, int(at));
        emitInserted(pos);
        cur = pos;
        bof = eof = false;
        setState(State::Insert);
        scrolled();
    }

    // Throws for any name that is not a field.
    QStringList checkedFieldList(const QString &list) const
    {
        const QStringList names = splitFieldList(list);
        for (const QString &name : names)
            requireColumn(name);
        return names;
    }

    // Descending names are checked but count only when also in fieldList: "Name;Age" with "age"
    // gives Name ascending, Age descending.
    std::vector<SortKey> keysOf(const QString &fieldList, const QString &descList) const
    {
        const QStringList names = checkedFieldList(fieldList);
        const QStringList desc = checkedFieldList(descList);
        std::vector<SortKey> result;
        for (const QString &name : names) {
            SortKey key;
            key.column = columnOf(name);
            key.descending = desc.contains(name, Qt::CaseInsensitive);
            result.push_back(key);
        }
        return result;
    }

    // The rebuild keeps the cursor on its physical row.
    void applyKeys(std::vector<SortKey> newKeys)
    {
        keys = std::move(newKeys);
        rebuild(true);
        resetAll();
    }

    // Resets every row, the log and the index definitions, whose column numbers would not hold for
    // the new fields.
    void adoptFields(const QList<FieldDef> &defs)
    {
        fields = defs;
        // Duplicate names (a join selecting two FN_ID) get a suffix so each stays reachable.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString base = fields[i].name;
            // Example: ID, ID, ID become ID, ID_1, ID_2. The test is case-insensitive and keeps
            // counting if a suffixed name is already taken.
            for (int n = 1; columnOf(fields[i].name) != i; ++n)
                fields[i].name = QStringLiteral("%1_%2").arg(base).arg(n);
        }
        columns.clear();
        for (const FieldDef &f : fields)
            columns.emplace_back(f.type);
        pending.assign(size_t(fields.size()), QVariant());
        written.assign(size_t(fields.size()), 0);
        writtenColumns.clear();
        freeVector(ids);
        freeVector(visible);
        nextId = 1;
        clearLog();
        indexDefs.clear();
        indexName.clear();
        indexFieldNames.clear();
        keys.clear();
        // The filter stays; one naming columns that are gone no longer applies.
        try {
            filter = FilterProgram::compile(filterText, fields);
        } catch (const DataSetError &) {
            filter.reset();
            filtered = false;
        }
        cur = -1;
        bof = eof = true;
    }
};

DataSet::DataSet(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

DataSet::~DataSet() = default;

// Any unposted edit or insert is discarded along with all rows.
void DataSet::setFields(const QList<FieldDef> &fields)
{
    d->refuseWhilePosting();
    d->discardPending();
    d->adoptFields(fields);
    d->resetAll();
}

const QList<FieldDef> &DataSet::fields() const
{
    return d->fields;
}

int DataSet::fieldCount() const
{
    return int(d->fields.size());
}

int DataSet::fieldIndex(const QString &name) const
{
    return d->columnOf(name);
}

Field DataSet::field(const QString &name)
{
    return Field(this, d->requireColumn(name));
}

Field DataSet::field(int column)
{
    d->def(column);
    return Field(this, column);
}

// Reserves capacity only; no row is added.
void DataSet::reserve(qsizetype rows)
{
    for (ColumnStore &c : d->columns)
        c.reserve(rows);
    d->ids.reserve(size_t(rows));
    d->visible.reserve(size_t(rows));
}

// Missing trailing values become null; more values than fields throw before anything else happens.
// The row is not logged as a change.
void DataSet::appendRowValues(const QVariantList &values)
{
    if (values.size() > d->fields.size())
        throw DataSetError(QStringLiteral("A row of %1 values for %2 fields")
                               .arg(values.size())
                               .arg(d->fields.size()));
    d->checkBrowseMode();
    // Convert the whole row first: a bad value adds nothing.
    QVariantList typed;
    typed.reserve(d->fields.size());
    for (qsizetype c = 0; c < d->fields.size(); ++c) {
        const FieldDef &f = d->fields[c];
        typed.push_back(c < values.size() ? toFieldType(f.type, values[c], f.name) : QVariant());
    }
    for (size_t c = 0; c < d->columns.size(); ++c)
        d->columns[c].append(typed[qsizetype(c)]);
    d->ids.push_back(d->nextId++);
    const int row = int(d->rowCount() - 1);
    // A row the filter rejects is stored but not shown.
    if (!d->matches(row))
        return;
    int pos = d->visibleCount();
    if (d->keys.empty()) {
        d->visible.push_back(row);
    } else {
        // With an index the row goes to its sorted place; without, to the end of the view.
        const auto it = std::lower_bound(d->visible.begin(), d->visible.end(), row,
                                         [this](int a, int b) { return d->before(a, b); });
        pos = int(it - d->visible.begin());
        d->visible.insert(it, row);
    }
    d->emitInserted(pos);
    // An empty view gets the new row as current; a row inserted at or before the cursor bumps cur
    // so it stays on the same row.
    if (d->cur < 0) {
        d->cur = 0;
        d->bof = true;
        d->eof = false;
        d->scrolled();
    } else if (d->cur >= pos) {
        ++d->cur;
        d->emitCurrent();
    }
}

// Fields, filter and indexes stay; rows, the log and any unposted edit go.
void DataSet::clearRows()
{
    d->refuseWhilePosting();
    d->discardPending();
    for (ColumnStore &c : d->columns)
        c.clear();
    freeVector(d->ids);
    freeVector(d->visible);
    d->clearLog();
    d->cur = -1;
    d->bof = d->eof = true;
    d->resetAll();
}

// Empties the rows but keeps the fields. Nothing is emitted here; finish or the destructor sends
// reset.
DataSet::Loader::Loader(DataSet &ds, qsizetype expectedRows) : m_ds(ds)
{
    Private &p = *ds.d;
    p.refuseWhilePosting();
    p.discardPending();
    p.clearLog();
    freeVector(p.ids);
    freeVector(p.visible);
    p.cur = -1;
    p.bof = p.eof = true;
    for (ColumnStore &c : p.columns) {
        c.clear();
        if (expectedRows > 0)
            c.reserve(expectedRows);
    }
    if (expectedRows > 0)
        p.ids.reserve(size_t(expectedRows));
}

// A load that never finished, such as one stopped by a throw, drops every cell so no column is
// left longer than another.
DataSet::Loader::~Loader()
{
    if (m_finished)
        return;
    Private &p = *m_ds.d;
    for (ColumnStore &c : p.columns)
        c.clear();
    freeVector(p.ids);
    freeVector(p.visible);
    p.cur = -1;
    p.bof = p.eof = true;
    try {
        p.resetAll();
    } catch (...) {
        // A hook refusing in a destructor cannot be told to anyone.
    }
}

// m_column is the column the next value goes to; values arrive row by row, left to right. Two
// types are accepted so addDouble can fill Double and Decimal columns.
inline ColumnStore &DataSet::Loader::take(FieldType want1, FieldType want2)
{
    Private &p = *m_ds.d;
    if (p.columns.empty())
        throw DataSetError(QStringLiteral("A row for a dataset without fields"));
    ColumnStore &c = p.columns[size_t(m_column)];
    // The column knows its type: no look into the field list (a QList that would check for
    // sharing on every cell).
    if (c.type() != want1 && c.type() != want2) {
        const FieldDef &f = std::as_const(p.fields).at(m_column);
        throw DataSetError(QStringLiteral("Field '%1' is %2, not %3")
                               .arg(f.name, fieldTypeName(f.type), fieldTypeName(want1)));
    }
    return c;
}

ColumnStore &DataSet::Loader::takeText()
{
    return take(FieldType::Text, FieldType::Text);
}

namespace {
// Moves on to the next column, and to the next row after the last.
void stepColumn(int &column, qsizetype &rows, qsizetype columnCount)
{
    if (++column == columnCount) {
        column = 0;
        ++rows;
    }
}
} // namespace

// A null fits a column of any type, so no type check is made.
void DataSet::Loader::addNull()
{
    Private &p = *m_ds.d;
    if (p.columns.empty())
        throw DataSetError(QStringLiteral("A row for a dataset without fields"));
    p.columns[size_t(m_column)].appendNull();
    stepColumn(m_column, m_rows, qsizetype(p.columns.size()));
}

void DataSet::Loader::addInt64(qint64 value)
{
    take(FieldType::Int64, FieldType::Int64).appendInt(value);
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addDouble(double value)
{
    take(FieldType::Double, FieldType::Decimal).appendReal(value);
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addBoolean(bool value)
{
    take(FieldType::Boolean, FieldType::Boolean).appendInt(value ? 1 : 0);
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addDate(const QDate &date)
{
    ColumnStore &c = take(FieldType::Date, FieldType::Date);
    // An invalid date is stored as null.
    if (date.isValid())
        c.appendInt(encodeDate(date));
    else
        c.appendNull();
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addDateTime(const QDate &date, const QTime &time)
{
    ColumnStore &c = take(FieldType::DateTime, FieldType::DateTime);
    if (date.isValid() && time.isValid())
        c.appendInt(encodeDateTime(date, time));
    else
        c.appendNull();
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addDate(int year, int month, int day)
{
    ColumnStore &c = take(FieldType::Date, FieldType::Date);
    qint64 value = 0;
    // A date that cannot be encoded is stored as null.
    if (encodeDate(year, month, day, value))
        c.appendInt(value);
    else
        c.appendNull();
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addDateTime(int year, int month, int day, int hour, int minute, int second,
                                  int msec)
{
    ColumnStore &c = take(FieldType::DateTime, FieldType::DateTime);
    qint64 value = 0;
    if (encodeDateTime(year, month, day, hour, minute, second, msec, value))
        c.appendInt(value);
    else
        c.appendNull();
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addText(QStringView text)
{
    takeText().appendText(text);
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addUtf8(const char *data, qsizetype size)
{
    takeText().appendUtf8(data, size);
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

void DataSet::Loader::addLatin1(const char *data, qsizetype size)
{
    takeText().appendLatin1(data, size);
    stepColumn(m_column, m_rows, qsizetype(m_ds.d->columns.size()));
}

// A row left incomplete throws and leaves the loader unfinished, so its destructor then clears the
// rows.
void DataSet::Loader::finish()
{
    Private &p = *m_ds.d;
    if (m_finished)
        return;
    if (m_column != 0)
        throw DataSetError(QStringLiteral("Row %1 ends at field '%2'")
                               .arg(m_rows + 1)
                               .arg(p.fields[m_column].name));
    p.ids.resize(size_t(m_rows));
    p.ids.shrink_to_fit();
    // Ids are numbered on from nextId: with nextId 1 and three rows they are 1, 2, 3, and nextId
    // becomes 4.
    std::iota(p.ids.begin(), p.ids.end(), p.nextId);
    p.nextId += quint32(m_rows);
    // A streamed result grows its columns by doubling; the rows are all there now.
    for (ColumnStore &c : p.columns)
        c.squeeze();
    m_finished = true;
    // The cursor is not kept: it lands on the first view row.
    p.rebuild(false);
    p.resetAll();
}

qsizetype DataSet::rowCountAll() const
{
    return d->rowCount();
}

// Reads by physical row, ignoring filter, index and any pending value.
QVariant DataSet::valueAt(qsizetype physicalRow, int column) const
{
    d->def(column);
    if (physicalRow < 0 || physicalRow >= d->rowCount())
        throw DataSetError(QStringLiteral("Row %1 out of range").arg(physicalRow));
    return d->columns[size_t(column)].valueAt(physicalRow);
}

// One value per view row in view order; nulls become nullValue and integer storage is converted to
// double.
std::vector<double> DataSet::visibleNumbers(int column, double nullValue) const
{
    const FieldDef &f = d->def(column);
    if (f.type != FieldType::Int64 && f.type != FieldType::Double && f.type != FieldType::Decimal)
        throw DataSetError(QStringLiteral("Field '%1' is no number").arg(f.name));
    const detail::ColumnStore &store = d->columns[size_t(column)];
    const bool real = store.kind() == detail::StorageKind::Real;
    std::vector<double> values;
    values.reserve(d->visible.size());
    for (const int row : d->visible)
        values.push_back(store.isNull(row) ? nullValue
                         : real            ? store.realAt(row)
                                           : double(store.intAt(row)));
    return values;
}

// Writes the stores directly, bypassing pending and the log, so the log must be off; a key or
// filtered column would need the view rebuilt, so those are refused. values follow view order, and
// views hear only a reset.
void DataSet::setVisibleIntegers(int column, const std::vector<qint64> &values)
{
    const FieldDef &f = d->def(column);
    if (f.type != FieldType::Int64)
        throw DataSetError(QStringLiteral("Field '%1' is no whole number").arg(f.name));
    if (d->state != State::Browse || d->logChanges)
        throw DataSetError(
            QStringLiteral("Field '%1' can be written in place only in browse state without "
                           "a change log")
                .arg(f.name));
    if (d->isKeyColumn(column) || d->filterActive())
        throw DataSetError(
            QStringLiteral("Field '%1' is written in place while the rows are indexed on it or "
                           "filtered")
                .arg(f.name));
    if (values.size() != d->visible.size())
        throw DataSetError(QStringLiteral("%1 values for %2 rows of field '%3'")
                               .arg(values.size())
                               .arg(d->visible.size())
                               .arg(f.name));
    detail::ColumnStore &store = d->columns[size_t(column)];
    for (size_t i = 0; i < values.size(); ++i)
        store.setInt(d->visible[i], values[i]);
    d->emitReset();
}

void DataSet::first()
{
    d->checkBrowseMode();
    if (d->visible.empty()) {
        d->bof = d->eof = true;
        return;
    }
    d->bof = true;
    d->eof = false;
    d->moveTo(0);
}

void DataSet::last()
{
    d->checkBrowseMode();
    if (d->visible.empty()) {
        d->bof = d->eof = true;
        return;
    }
    d->bof = false;
    d->eof = true;
    d->moveTo(d->visibleCount() - 1);
}

// At the last row only eof is set and the cursor stays.
void DataSet::next()
{
    d->checkBrowseMode();
    if (d->visible.empty()) {
        d->bof = d->eof = true;
        return;
    }
    if (d->cur >= d->visibleCount() - 1) {
        d->eof = true;
        return;
    }
    d->bof = d->eof = false;
    d->moveTo(d->cur + 1);
}

void DataSet::prior()
{
    d->checkBrowseMode();
    if (d->visible.empty()) {
        d->bof = d->eof = true;
        return;
    }
    // At the first row only bof is set and the cursor stays.
    if (d->cur <= 0) {
        d->bof = true;
        return;
    }
    d->bof = d->eof = false;
    d->moveTo(d->cur - 1);
}

bool DataSet::eof() const
{
    return d->eof;
}

bool DataSet::bof() const
{
    return d->bof;
}

int DataSet::recordCount() const
{
    return d->visibleCount();
}

int DataSet::recNo() const
{
    return d->cur + 1;
}

// recNo is one-based and clamped: 0 goes to the first row, 99 of 10 rows to the last.
void DataSet::setRecNo(int recNo)
{
    d->checkBrowseMode();
    if (d->visible.empty())
        return;
    d->bof = d->eof = false;
    d->moveTo(std::clamp(recNo, 1, d->visibleCount()) - 1);
}

// The field is resolved before any pending edit is posted. The value is converted and put in a
// one-cell store so it is compared in the column's stored form; a null matches only a null. The
// search runs in view order and stops at the first hit.
bool DataSet::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    const int column = d->requireColumn(fieldName);
    d->checkBrowseMode();
    const FieldDef &f = d->fields[column];
    QVariant target;
    try {
        target = toFieldType(f.type, value, f.name);
    } catch (const DataSetError &) {
        return false; // a value the column cannot hold matches no row
    }
    const ColumnStore &c = d->columns[size_t(column)];
    ColumnStore probe(f.type);
    probe.append(target);
    const bool wantNull = probe.isNull(0);
    const QString text = target.toString();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int pos = 0; pos < d->visibleCount(); ++pos) {
        const int row = d->visible[size_t(pos)];
        bool hit = false;
        if (c.isNull(row) || wantNull)
            hit = c.isNull(row) && wantNull;
        else if (c.kind() == StorageKind::Integer)
            hit = c.intAt(row) == probe.intAt(0);
        else if (c.kind() == StorageKind::Real)
            hit = c.realAt(row) == probe.realAt(0);
        else {
            // Equal texts have equal lengths, folded or not; most rows fail that cheap test.
            const QStringView cell = c.textAt(row);
            hit = cell.size() == text.size() && cell.compare(text, cs) == 0;
        }
        if (hit) {
            d->bof = d->eof = false;
            d->moveTo(pos);
            return true;
        }
    }
    return false;
}

// -1 when there is no current row.
qsizetype DataSet::currentPhysicalRow() const
{
    return d->cur >= 0 ? d->visible[size_t(d->cur)] : -1;
}

qsizetype DataSet::physicalRowOf(int visibleIndex) const
{
    if (visibleIndex < 0 || visibleIndex >= d->visibleCount())
        return -1;
    return d->visible[size_t(visibleIndex)];
}

// Linear search; -1 for a row that is not shown.
int DataSet::visibleIndexOf(qsizetype physicalRow) const
{
    const auto it = std::find(d->visible.begin(), d->visible.end(), int(physicalRow));
    return it == d->visible.end() ? -1 : int(it - d->visible.begin());
}

// Out-of-range input gives a null QVariant rather than a throw; the cursor row shows its pending
// values while being edited.
QVariant DataSet::visibleValue(int visibleIndex, int column) const
{
    if (visibleIndex < 0 || visibleIndex >= d->visibleCount() || column < 0 ||
        column >= d->fields.size())
        return {};
    if (visibleIndex == d->cur && d->state != State::Browse)
        return d->pendingValue(column);
    return d->columns[size_t(column)].valueAt(d->visible[size_t(visibleIndex)]);
}

DataSet::State DataSet::state() const
{
    return d->state;
}

// Already editing or inserting, nothing happens; on an empty view it appends instead.
void DataSet::edit()
{
    if (d->state != State::Browse)
        return;
    if (d->visible.empty()) {
        append();
        return;
    }
    d->setState(State::Edit);
}

void DataSet::append()
{
    d->startInsert(true);
}

void DataSet::insert()
{
    d->startInsert(false);
}

// beforePost runs with posting set, so handlers cannot move or reshape the dataset, though they
// can still write fields. A required field left null throws after it, leaving the edit and its
// pending values in place. Old values are logged before they are overwritten; then the row is
// repositioned.
void DataSet::post()
{
    if (d->state == State::Browse || d->posting)
        return;
    d->posting = true;
    try {
        Q_EMIT beforePost();
    } catch (...) {
        d->posting = false;
        throw;
    }
    d->posting = false;
    for (qsizetype c = 0; c < d->fields.size(); ++c) {
        if (!d->fields[c].nullable && d->pendingIsNull(int(c)))
            throw DataSetError(
                QStringLiteral("Field '%1' must have a value").arg(d->fields[c].name));
    }
    const int row = d->visible[size_t(d->cur)];
    const bool inserting = d->state == State::Insert;
    if (d->logChanges) {
        // Only what the post overwrites is needed to undo it; an insert is undone by removal.
        if (inserting)
            d->logRow(ChangeRecord::Kind::Inserted, row, {});
        else
            d->logRow(ChangeRecord::Kind::Modified, row, d->writtenColumns);
    }
    // A new row sits at the cursor, not at its place, so it is treated as key-written.
    bool keyWritten = inserting; // a new row sits at the cursor, not yet at its place
    for (int c : d->writtenColumns) {
        d->columns[size_t(c)].setTyped(row, d->pending[size_t(c)]);
        keyWritten = keyWritten || d->isKeyColumn(c);
    }
    const bool rowWritten = inserting || !d->writtenColumns.empty();
    d->clearPending();
    d->setState(State::Browse);
    d->reposition(d->cur, keyWritten, rowWritten);
    Q_EMIT afterPost();
}

// Cancelling an edit drops pending values and redraws the row; cancelling an insert erases the
// unposted row and moves the cursor to the row that took its place.
void DataSet::cancel()
{
    d->refuseWhilePosting();
    if (d->state == State::Browse)
        return;
    if (d->state == State::Edit) {
        d->clearPending();
        d->setState(State::Browse);
        d->emitChanged(d->cur);
        return;
    }
    const int pos = d->cur;
    const int row = d->visible[size_t(pos)];
    d->clearPending();
    d->setState(State::Browse);
    d->erasePhysical(row);
    d->afterRemoval(pos);
}

// An unposted insert is just cancelled; an edit is dropped first and its row then deleted. The
// whole row is logged for undo.
void DataSet::deleteRecord()
{
    d->refuseWhilePosting();
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->state == State::Edit)
        cancel();
    if (d->visible.empty())
        throw DataSetError(QStringLiteral("Cannot delete from an empty dataset"));
    const int pos = d->cur;
    const int row = d->visible[size_t(pos)];
    if (d->logChanges) {
        std::vector<int> all(d->columns.size());
        std::iota(all.begin(), all.end(), 0);
        d->logRow(ChangeRecord::Kind::Deleted, row, all);
        // The id of the physically next row; ids start at 1, so 0 names no row.
        d->log.back().successor = row + 1 < d->rowCount() ? d->ids[size_t(row) + 1] : 0;
    }
    d->erasePhysical(row);
    d->afterRemoval(pos);
}

// Turning the log off keeps the records already made.
void DataSet::setLogChanges(bool on)
{
    d->logChanges = on;
}

bool DataSet::logChanges() const
{
    return d->logChanges;
}

// One record per post or delete.
int DataSet::changeCount() const
{
    return int(d->log.size());
}

// Accepts the changes: the records go, the data stays.
void DataSet::mergeChangeLog()
{
    d->clearLog();
}

// Walks the log newest first so each record meets the rows as they were right after its change.
// rowOfId maps ids to positions and is rebuilt only when an undo shifts rows. Example: ids
// [1,2,3], deleting 2 (successor 3) gives [1,3]; undo finds 3 at position 1 and reinserts there,
// giving [1,2,3].
void DataSet::cancelUpdates()
{
    d->refuseWhilePosting();
    d->discardPending();
    // Row ids to positions, looked up once; only undoing an insert or a delete shifts them.
    std::vector<qsizetype> rowOfId;
    bool stale = true;
    const auto find = [&](quint32 id) -> qsizetype {
        if (stale) {
            // Ids run from 1 to nextId - 1, so nextId slots cover them.
            rowOfId.assign(size_t(d->nextId), -1);
            for (qsizetype r = 0; r < d->rowCount(); ++r)
                rowOfId[d->ids[size_t(r)]] = r;
            stale = false;
        }
        return id < rowOfId.size() ? rowOfId[id] : -1;
    };
    for (auto rec = d->log.rbegin(); rec != d->log.rend(); ++rec) {
        const qsizetype at = find(rec->id);
        switch (rec->kind) {
        case ChangeRecord::Kind::Modified:
            if (at >= 0) {
                for (quint32 i = rec->first; i < rec->first + rec->count; ++i) {
                    const LoggedValue &old = d->logValues[i];
                    d->columns[size_t(old.column)].set(at, old.value);
                }
            }
            break;
        case ChangeRecord::Kind::Inserted:
            if (at >= 0) {
                for (ColumnStore &c : d->columns)
                    c.erase(at);
                d->ids.erase(d->ids.begin() + at);
                rowOfId[rec->id] = -1;
                // Removing the last row shifts nothing, so the map stays valid.
                stale = stale || at < d->rowCount(); // the rows after it moved up
            }
            break;
        case ChangeRecord::Kind::Deleted: {
            // A deleted row goes back before its successor if that still exists, else at the end.
            qsizetype to = rec->successor ? find(rec->successor) : -1;
            if (to < 0)
                to = d->rowCount();
            const bool atEnd = to == d->rowCount();
            QVariantList values;
            for (quint32 i = rec->first; i < rec->first + rec->count; ++i)
                values.push_back(d->logValues[i].value);
            d->insertPhysical(to, values, rec->id);
            // At the end no row moved, so the map only gains the new entry; anywhere else it is
            // marked stale.
            if (atEnd && !stale && rec->id < rowOfId.size())
                rowOfId[rec->id] = to;
            else
                stale = true;
            break;
        }
        }
    }
    d->clearLog();
    d->rebuild(true);
    d->resetAll();
}

// Compiled first, so a bad expression throws and leaves the old filter in place. The view is
// rebuilt only while filtering is on, and the cursor goes to the first row.
void DataSet::setFilter(const QString &expression)
{
    d->checkBrowseMode();
    std::unique_ptr<FilterProgram> program = FilterProgram::compile(expression, d->fields);
    d->filterText = expression;
    d->filter = std::move(program);
    if (d->filtered) {
        d->rebuild(false);
        d->resetAll();
    }
}

QString DataSet::filter() const
{
    return d->filterText;
}

void DataSet::setFiltered(bool on)
{
    d->checkBrowseMode();
    if (d->filtered == on)
        return;
    d->filtered = on;
    d->rebuild(false);
    d->resetAll();
}

bool DataSet::filtered() const
{
    return d->filtered;
}

// Names are trimmed and unique regardless of case; the fields are resolved now and an unknown or
// empty list throws. Adding an index does not make it current.
void DataSet::addIndex(const QString &name, const QString &fields, const QString &descFields)
{
    const QString key = name.trimmed();
    if (key.isEmpty())
        throw DataSetError(QStringLiteral("An index needs a name"));
    for (const IndexDef &def : d->indexDefs) {
        if (def.name.compare(key, Qt::CaseInsensitive) == 0)
            throw DataSetError(QStringLiteral("Index '%1' already exists").arg(key));
    }
    IndexDef def;
    def.name = key;
    def.fields = fields;
    def.descFields = descFields;
    def.keys = d->keysOf(fields, descFields);
    if (def.keys.empty())
        throw DataSetError(QStringLiteral("Index '%1' names no field").arg(key));
    d->indexDefs.push_back(std::move(def));
}

// Deleting the current index returns the view to storage order.
void DataSet::deleteIndex(const QString &name)
{
    const auto it = std::find_if(d->indexDefs.begin(), d->indexDefs.end(), [&](const auto &def) {
        return def.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == d->indexDefs.end())
        throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
    const bool current = d->indexName.compare(it->name, Qt::CaseInsensitive) == 0;
    d->indexDefs.erase(it);
    if (current)
        setIndexName(QString());
}

void DataSet::clearIndexDefs()
{
    const bool named = !d->indexName.isEmpty();
    d->indexDefs.clear();
    if (named)
        setIndexName(QString());
}

QStringList DataSet::indexNames() const
{
    QStringList names;
    for (const IndexDef &def : d->indexDefs)
        names.push_back(def.name);
    return names;
}

// An empty name returns to storage order. A named index replaces indexFieldNames; only one of the
// two is set at a time.
void DataSet::setIndexName(const QString &name)
{
    d->checkBrowseMode();
    if (name.isEmpty()) {
        d->indexName.clear();
        d->indexFieldNames.clear();
        d->applyKeys({});
        return;
    }
    const auto it = std::find_if(d->indexDefs.begin(), d->indexDefs.end(), [&](const auto &def) {
        return def.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == d->indexDefs.end())
        throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
    d->indexName = it->name;
    d->indexFieldNames.clear();
    d->applyKeys(it->keys);
}

QString DataSet::indexName() const
{
    return d->indexName;
}

// All keys ascending. The list is kept trimmed, so " a ; b" is stored as "a;b"; an empty list
// gives storage order.
void DataSet::setIndexFieldNames(const QString &fields)
{
    d->checkBrowseMode();
    std::vector<SortKey> keys = d->keysOf(fields, QString());
    d->indexName.clear();
    d->indexFieldNames = splitFieldList(fields).join(u';');
    d->applyKeys(std::move(keys));
}

QString DataSet::indexFieldNames() const
{
    return d->indexFieldNames;
}

// Copies the columns whole and numbers the ids 1 to rows; adoptFields has already emptied the log
// and index definitions and recompiled this set's filter against the new fields. The other's
// unposted inserted row is dropped from the copy.
void DataSet::copyFrom(const DataSet &other)
{
    if (&other == this)
        return;
    d->refuseWhilePosting();
    d->discardPending();
    d->adoptFields(other.d->fields);
    d->columns = other.d->columns;
    qsizetype rows = other.d->rowCount();
    if (other.d->state == State::Insert) {
        // The other's unposted new row is not data yet.
        const int pending = other.d->visible[size_t(other.d->cur)];
        for (ColumnStore &c : d->columns)
            c.erase(pending);
        --rows;
    }
    d->ids.resize(size_t(rows));
    std::iota(d->ids.begin(), d->ids.end(), quint32(1));
    d->nextId = quint32(rows) + 1;
    d->rebuild(false);
    d->resetAll();
}

// The columns are swapped: this set gets the other's rows, and the other gets the empty columns
// adoptFields just built from the same field list, which clearRows then resets. The other keeps
// its fields.
void DataSet::takeFrom(DataSet &other)
{
    if (&other == this)
        return;
    d->refuseWhilePosting();
    other.d->refuseWhilePosting();
    if (other.d->state == State::Insert)
        return copyFrom(other); // its unposted row stays behind, as a copy leaves it
    d->discardPending();
    d->adoptFields(other.d->fields);
    const qsizetype rows = other.d->rowCount();
    d->columns.swap(other.d->columns);
    d->ids.resize(size_t(rows));
    std::iota(d->ids.begin(), d->ids.end(), quint32(1));
    d->nextId = quint32(rows) + 1;
    d->rebuild(false);
    d->resetAll();
    other.clearRows();
}

// Calls nest; each needs its own enableControls.
void DataSet::disableControls()
{
    ++d->disabled;
}

// Extra calls are ignored. The last one sends reset, currentChanged and stateChanged so views
// catch up with everything missed.
void DataSet::enableControls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled == 0) {
        Q_EMIT reset();
        Q_EMIT currentChanged(d->cur);
        Q_EMIT stateChanged(d->state);
    }
}

// A set counts as viewed when anything listens to reset.
bool DataSet::hasViews() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&DataSet::reset));
}

bool DataSet::controlsDisabled() const
{
    return d->disabled > 0;
}

// Counts capacities, not sizes; fields, pending values and the log are not included.
size_t DataSet::memoryUsage() const
{
    size_t bytes = d->ids.capacity() * sizeof(quint32) + d->visible.capacity() * sizeof(int);
    for (const ColumnStore &c : d->columns)
        bytes += c.memoryBytes();
    return bytes;
}

// ---- Field ----

QString Field::name() const
{
    return m_ds->d->def(m_column).name;
}

FieldType Field::type() const
{
    return m_ds->d->def(m_column).type;
}

// Pending-aware: a field cleared during an edit reads as null.
bool Field::isNull() const
{
    return !m_ds->d->currentValue(m_column).isValid();
}

QVariant Field::value() const
{
    return m_ds->d->currentValue(m_column);
}

QString Field::asString() const
{
    return textOf(type(), value());
}

int Field::asInteger() const
{
    return int(asInt64());
}

// Numbers are read straight from the column where they are stored (the ranking walk reads
// one per row); the readers below give the same result through a QVariant.
qint64 Field::asInt64() const
{
    // The fast path reads only a stored value in an Int64 column; a null reads as 0.
    const qsizetype row = m_ds->d->storedRowOf(m_column);
    const ColumnStore &c = m_ds->d->columns[size_t(m_column)];
    if (row >= 0 && c.type() == FieldType::Int64)
        return c.isNull(row) ? 0 : c.intAt(row);
    return int64Of(type(), value());
}

double Field::asFloat() const
{
    // Real storage and Int64 columns are read directly, a null as 0.0; other cases go through
    // value().
    const qsizetype row = m_ds->d->storedRowOf(m_column);
    const ColumnStore &c = m_ds->d->columns[size_t(m_column)];
    if (row >= 0 && c.kind() == StorageKind::Real)
        return c.isNull(row) ? 0.0 : c.realAt(row);
    if (row >= 0 && c.type() == FieldType::Int64)
        return c.isNull(row) ? 0.0 : double(c.intAt(row));
    return floatOf(type(), value());
}

QDateTime Field::asDateTime() const
{
    return dateTimeOf(type(), value());
}

bool Field::asBoolean() const
{
    return booleanOf(type(), value());
}

// Throws outside Edit and Insert and for a value the field type cannot hold.
void Field::setValue(const QVariant &value) const
{
    m_ds->d->setCurrentValue(m_column, value);
}

void Field::setAsString(const QString &text) const
{
    setValue(QVariant(text));
}

void Field::clear() const
{
    setValue(QVariant());
}

} // namespace kvl
