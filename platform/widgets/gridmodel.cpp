/*
 * Presents a DataSet as a table model for the grid: model column 0 is a grouping indent and each
 * further column shows one GridColumn. Without grouping, row r is record r, and dataset signals
 * map to single-row inserts, removals and repaints. With grouping, rebuild ranks each record's
 * group values, sorts the records and builds a tree of Group entries. layoutRows then flattens the
 * expanded part into m_display, where an entry -(id+1) is a group header and a non-negative entry
 * is a record. Edits pass through writeValue, which moves the dataset's current record, checks the
 * range and the column's hook, then edits and posts.
 */
#include "gridmodel.h"

#include "dataset.h"
#include "dialogs.h"
#include "guardedcall.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace kvl {

namespace {

// This is the group key of a null value, kept apart from the key of an empty text.
const QString kNullKey = QStringLiteral("\x01");
// Each level adds this separator and then its key, so a two-level path reads separator, key 1,
// separator, key 2.
const QChar kPathSeparator = u'\x1f';

// The refusal of a whole number the field cannot hold, empty when it can (or when the range is
// unknown, or the text is no whole number at all: the dataset names that itself).
QString rangeRefusal(const FieldDef &def, const QVariant &entered, const QString &caption)
{
    // Only whole-number fields with a known range, entered as text, are checked. A range of 0 to 0
    // means unknown, and values that already arrive as numbers pass.
    if (def.type != FieldType::Int64 || (def.minValue == 0 && def.maxValue == 0) ||
        entered.typeId() != QMetaType::QString)
        return {};
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    const QString text = entered.toString().trimmed();
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // When the text parses, the range decides. When toLongLong fails, text that still matches the
    // digit pattern has overflowed qint64 and is refused, while any other text is left to the
    // dataset. With a range of 0 to 255, "300" is refused, "12" and "abc" pass, and
    // "99999999999999999999" is refused.
    if (ok ? v >= def.minValue && v <= def.maxValue : !wholeNumber.match(text).hasMatch())
        return {};
    return QStringLiteral("“%1”超出了“%2”能存的范围（%3 到 %4）。")
        .arg(text, caption, QString::number(def.minValue), QString::number(def.maxValue));
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    // Bool counts as a number, so it compares as 0 or 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Group order: empty values first, numbers by value, dates by date, texts as a Chinese reader
// sorts them (甲 before 乙).
bool groupValueLess(const QVariant &a, const QVariant &b, const QCollator &collator)
{
    const bool an = a.isNull(), bn = b.isNull();
    // Null sorts before every other value, and two nulls compare equal.
    if (an || bn)
        return an && !bn;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() < b.toDouble();
    // Dates are compared as dates only when both values have the same date type; mixed types fall
    // through to collated text.
    if (a.typeId() == b.typeId() &&
        (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime))
        return a.toDateTime() < b.toDateTime();
    return collator.compare(a.toString(), b.toString()) < 0;
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Connected before any view, so views can tell moves caused by a change in progress.
    auto begin = [this] { ++m_changing; };
    auto end = [this] { --m_changing; };
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(this, &QAbstractItemModel::modelReset, this, end);
    connect(this, &QAbstractItemModel::rowsInserted, this, end);
    connect(this, &QAbstractItemModel::rowsRemoved, this, end);
}

GridModel::~GridModel() = default;

void GridModel::setDataSet(DataSet *ds)
{
    if (m_ds == ds)
        return;
    // Every connection from the old dataset to this model is dropped.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    // Expansion states are keyed by group path and belong to the old data.
    m_expanded.clear();
    connectDataSet();
    onReset();
}

void GridModel::connectDataSet()
{
    if (!m_ds)
        return;
    connect(m_ds, &DataSet::reset, this, &GridModel::onReset);
    connect(m_ds, &DataSet::rowInserted, this, &GridModel::onRowInserted);
    connect(m_ds, &DataSet::rowRemoved, this, &GridModel::onRowRemoved);
    connect(m_ds, &DataSet::rowChanged, this, &GridModel::onRowChanged);
    connect(m_ds, &QObject::destroyed, this, [this] {
        // When the dataset is destroyed, the rows and groups are emptied directly, without calling
        // rebuild.
        beginResetModel();
        m_rows = 0;
        m_display.clear();
        m_groups.clear();
        m_topGroups.clear();
        endResetModel();
        Q_EMIT rebuilt();
    });
}

void GridModel::setColumns(const QList<GridColumn *> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Grouping levels whose column is no longer listed are dropped.
    m_grouping.removeIf([&](GridColumn *c) { return !columns.contains(c); });
    rebuild();
    endResetModel();
    Q_EMIT rebuilt();
}

GridColumn *GridModel::columnAt(int modelColumn) const
{
    // Model column c shows m_columns[c − 1]; column 0 and out-of-range columns give null.
    return modelColumn >= 1 && modelColumn <= m_columns.size() ? m_columns.at(modelColumn - 1)
                                                               : nullptr;
}

int GridModel::modelColumnOf(const GridColumn *column) const
{
    const int i = m_columns.indexOf(const_cast<GridColumn *>(column));
    return i < 0 ? -1 : i + 1;
}

void GridModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void GridModel::addGrouping(GridColumn *column)
{
    // A column already grouped or not among the columns is ignored. Each new level is added as the
    // innermost one.
    if (!column || m_grouping.contains(column) || !m_columns.contains(column))
        return;
    beginResetModel();
    m_grouping.append(column);
    rebuild();
    endResetModel();
    Q_EMIT rebuilt();
}

void GridModel::setGroupsInRowOrder(bool on)
{
    if (m_groupsInRowOrder == on)
        return;
    beginResetModel();
    m_groupsInRowOrder = on;
    rebuild();
    endResetModel();
    Q_EMIT rebuilt();
}

void GridModel::clearGrouping()
{
    if (m_grouping.isEmpty())
        return;
    beginResetModel();
    m_grouping.clear();
    m_expanded.clear();
    rebuild();
    endResetModel();
    Q_EMIT rebuilt();
}

bool GridModel::followsChanges() const
{
    // Dataset signals are followed only while there is a dataset, no suspend is in force and the
    // dataset's controls are enabled.
    return m_ds && m_suspended == 0 && !m_ds->controlsDisabled();
}

void GridModel::suspend()
{
    ++m_suspended;
}

void GridModel::resume()
{
    // Suspends nest. Only the resume that brings the count back to 0 rebuilds, and a resume at 0
    // does nothing.
    if (m_suspended > 0 && --m_suspended == 0)
        onReset();
}

void GridModel::onReset()
{
    if (m_ds && m_ds->controlsDisabled())
        return; // the dataset sends one reset when it lets its views follow again
    beginResetModel();
    rebuild();
    endResetModel();
    Q_EMIT rebuilt();
}

void GridModel::onRowInserted(int record)
{
    if (!followsChanges())
        return;
    // When grouped, any insert rebuilds, since the record may land in any group.
    if (isGrouped()) {
        onReset();
        return;
    }
    const int count = m_ds->recordCount();
    // A single-row insert is applied only when the dataset has exactly one record more than is
    // shown and the position is within 0 to m_rows; anything else rebuilds. With m_rows 10, a
    // count of 11 and record 10, a row is appended at the end.
    if (record < 0 || record > m_rows || count != m_rows + 1) {
        onReset();
        return;
    }
    beginInsertRows({}, record, record);
    m_rows = count;
    endInsertRows();
}

void GridModel::onRowRemoved(int record)
{
    if (!followsChanges())
        return;
    if (isGrouped()) {
        onReset();
        return;
    }
    const int count = m_ds->recordCount();
    // A removal must name a shown row and leave exactly one record fewer; otherwise the model
    // rebuilds.
    if (record < 0 || record >= m_rows || count != m_rows - 1) {
        onReset();
        return;
    }
    beginRemoveRows({}, record, record);
    m_rows = count;
    endRemoveRows();
}

void GridModel::onRowChanged(int record)
{
    if (!followsChanges() || record < 0)
        return;
    if (!isGrouped()) {
        // Ungrouped, the row equals the record; records past the shown rows are ignored.
        if (record < m_rows)
            Q_EMIT dataChanged(index(record, 0), index(record, columnCount() - 1));
        return;
    }
    // The record is newer than the last rebuild.
    if (record >= m_groupKeyOfRecord.size()) {
        onReset();
        return;
    }
    // The record's path is rebuilt exactly as rebuild builds it, so an unchanged path means the
    // row stays put and only its cells repaint.
    QString path;
    for (GridColumn *g : std::as_const(m_grouping)) {
        const QVariant v = m_ds->visibleValue(record, fieldColumn(g));
        path += kPathSeparator + (v.isNull() ? kNullKey : displayText(v));
    }
    if (path != m_groupKeyOfRecord.at(record)) {
        onReset(); // the row moves to another group
        return;
    }
    // A record inside a collapsed group has no row, so nothing is emitted.
    const int row = m_rowOfRecord.value(record, -1);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int GridModel::fieldColumn(const GridColumn *column) const
{
    const int i = m_columns.indexOf(const_cast<GridColumn *>(column));
    // rebuild fills m_fieldIndex in column order. The result is -1 for an unlisted column, for a
    // field the dataset lacks, or before any rebuild.
    return i < 0 || i >= m_fieldIndex.size() ? -1 : m_fieldIndex.at(i);
}

void GridModel::rebuild()
{
    m_fieldIndex.clear();
    m_display.clear();
    m_groups.clear();
    m_topGroups.clear();
    m_groupKeyOfRecord.clear();
    m_rowOfRecord.clear();
    m_rows = 0;
    if (!m_ds)
        return;
    for (GridColumn *c : std::as_const(m_columns))
        m_fieldIndex.append(m_ds->fieldIndex(c->fieldName()));
    m_rows = m_ds->recordCount();
    // Ungrouped, m_display stays empty and rows map straight to records.
    if (m_grouping.isEmpty())
        return;

    const int levels = int(m_grouping.size());
    const int n = m_rows;
    // Rank each record's value per level through the few distinct values of that level.
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // rank[k][i] ends as the sorted place of record i's level-k value among that level's distinct
    // values.
    QVector<QVector<int>> rank(levels, QVector<int>(n));
    QVector<QStringList> keyText(levels);
    for (int k = 0; k < levels; ++k) {
        const int field = fieldColumn(m_grouping.at(k));
        QHash<QString, int> distinct;
        QVector<QVariant> values;
        QVector<int> &r = rank[k];
        for (int i = 0; i < n; ++i) {
            const QVariant v = field >= 0 ? m_ds->visibleValue(i, field) : QVariant();
            // Values are made distinct by their displayed text, so an integer 1, a double 1.0 and
            // the text "1" share one group; nulls get their own.
            const QString key = v.isNull() ? kNullKey : displayText(v);
            auto it = distinct.constFind(key);
            if (it == distinct.constEnd()) {
                it = distinct.insert(key, int(values.size()));
                values.append(v);
            }
            r[i] = it.value();
        }
        QVector<int> order(values.size());
        std::iota(order.begin(), order.end(), 0);
        // The distinct values came in row order; by value unless the rows' order is kept.
        if (!m_groupsInRowOrder) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return groupValueLess(values.at(a), values.at(b), collator);
            });
        }
        // position maps a value's first-seen index to its sorted place, and texts holds the key
        // for each place. Values first seen as B, A, null sort to order (2, 1, 0), giving position
        // B→2, A→1, null→0.
        QVector<int> position(values.size());
        QStringList texts(values.size());
        for (int p = 0; p < order.size(); ++p) {
            position[order[p]] = p;
            const QVariant &v = values.at(order[p]);
            texts[p] = v.isNull() ? kNullKey : displayText(v);
        }
        for (int i = 0; i < n; ++i)
            r[i] = position[r[i]];
        keyText[k] = texts;
    }
    QVector<int> records(n);
    std::iota(records.begin(), records.end(), 0);
    // Records sort by their level-0 rank, then level 1 and so on; stable_sort keeps record order
    // within a group.
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
        for (int k = 0; k < levels; ++k) {
            if (rank[k][a] != rank[k][b])
                return rank[k][a] < rank[k][b];
        }
        return false;
    });

    m_groupKeyOfRecord.resize(n);
    QVector<int> open(levels, -1); // the group being filled at each level
    for (int i = 0; i < n; ++i) {
        const int rec = records[i];
        // start is the first level at which this record differs from the previous one. Groups from
        // that level down are opened anew, and those above are shared. For the first record every
        // level opens.
        int start = 0;
        if (i > 0) {
            const int prev = records[i - 1];
            while (start < levels && rank[start][prev] == rank[start][rec])
                ++start;
        }
        for (int k = start; k < levels; ++k) {
            Group g;
            g.level = k;
            const QString &key = keyText[k].at(rank[k][rec]);
            const QString parentPath = k > 0 ? m_groups.at(open[k - 1]).path : QString();
            g.path = parentPath + kPathSeparator + key;
            // The null key shows as empty text, and a Choice column shows the caption of the key.
            const QString shown = key == kNullKey ? QString() : key;
            g.text = m_grouping.at(k)->editor() == GridColumn::Editor::Choice
                         ? m_grouping.at(k)->captionOf(shown)
                         : shown;
            // Groups open by default; a state the user set survives rebuilds through m_expanded,
            // keyed by path.
            g.expanded = m_expanded.value(g.path, true);
            const int id = int(m_groups.size());
            m_groups.append(g);
            if (k == 0)
                m_topGroups.append(id);
            else
                m_groups[open[k - 1]].children.append(id);
            open[k] = id;
        }
        // The innermost group lists record numbers and outer groups list group ids. Every level's
        // count includes the record.
        m_groups[open[levels - 1]].children.append(rec);
        for (int k = 0; k < levels; ++k)
            ++m_groups[open[k]].count;
        // The record's path is kept for onRowChanged and rowOfRecord.
        m_groupKeyOfRecord[rec] = m_groups.at(open[levels - 1]).path;
    }
    layoutRows();
}

void GridModel::layoutRows()
{
    m_display.clear();
    m_display.reserve(m_rows + m_groups.size());
    for (int g : std::as_const(m_topGroups))
        appendGroupRows(g);
    // Records inside collapsed groups keep -1.
    m_rowOfRecord.fill(-1, m_rows);
    for (int r = 0; r < m_display.size(); ++r) {
        if (m_display.at(r) >= 0)
            m_rowOfRecord[m_display.at(r)] = r;
    }
}

void GridModel::appendGroupRows(int groupId)
{
    // A header is stored as -(id + 1), so group 0 becomes -1 and never collides with record 0.
    m_display.append(-(groupId + 1));
    const Group &g = m_groups.at(groupId);
    if (!g.expanded)
        return;
    // The children of the innermost level are records; at other levels they are group ids.
    const bool innermost = g.level == m_grouping.size() - 1;
    for (int child : g.children) {
        if (innermost)
            m_display.append(child);
        else
            appendGroupRows(child);
    }
}

bool GridModel::isGroupRow(int row) const
{
    return isGrouped() && row >= 0 && row < m_display.size() && m_display.at(row) < 0;
}

int GridModel::groupLevel(int row) const
{
    return isGroupRow(row) ? m_groups.at(-m_display.at(row) - 1).level : -1;
}

QString GridModel::groupText(int row) const
{
    if (!isGroupRow(row))
        return {};
    const Group &g = m_groups.at(-m_display.at(row) - 1);
    // This gives, for example, "Region : North (12)".
    return QStringLiteral("%1 : %2 (%3)")
        .arg(m_grouping.at(g.level)->caption(), g.text)
        .arg(g.count);
}

int GridModel::groupRecordCount(int row) const
{
    return isGroupRow(row) ? m_groups.at(-m_display.at(row) - 1).count : 0;
}

bool GridModel::isGroupExpanded(int row) const
{
    return isGroupRow(row) && m_groups.at(-m_display.at(row) - 1).expanded;
}

void GridModel::setGroupExpanded(int row, bool expanded)
{
    if (!isGroupRow(row))
        return;
    const int id = -m_display.at(row) - 1;
    Group &g = m_groups[id];
    if (g.expanded == expanded)
        return;
    // The old list is kept so that the begin call sees the model still reporting the old rows: the
    // new layout is swapped out for that call and back in before the end call.
    const QVector<int> before = m_display;
    g.expanded = expanded;
    m_expanded.insert(g.path, expanded);
    layoutRows();
    const int delta = int(m_display.size() - before.size());
    // Only the rows under this group change: tell the view so it keeps its place.
    if (delta > 0) {
        const QVector<int> after = m_display;
        m_display = before;
        beginInsertRows({}, row + 1, row + delta);
        m_display = after;
        endInsertRows();
    } else if (delta < 0) {
        const QVector<int> after = m_display;
        m_display = before;
        // delta is negative here, so row − delta is the last row removed.
        beginRemoveRows({}, row + 1, row - delta);
        m_display = after;
        endRemoveRows();
    }
    // The header row repaints to show its new plus or minus.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    Q_EMIT groupToggled();
}

void GridModel::setAllExpanded(bool expanded)
{
    if (!isGrouped())
        return;
    // Many groups may change at once, so the model resets.
    beginResetModel();
    for (Group &g : m_groups) {
        g.expanded = expanded;
        m_expanded.insert(g.path, expanded);
    }
    layoutRows();
    endResetModel();
    Q_EMIT rebuilt();
}

int GridModel::recordOfRow(int row) const
{
    if (!isGrouped())
        return row >= 0 && row < m_rows ? row : -1;
    return row >= 0 && row < m_display.size() && m_display.at(row) >= 0 ? m_display.at(row) : -1;
}

int GridModel::rowOfRecord(int record, bool expandToShow)
{
    if (record < 0)
        return -1;
    if (!isGrouped())
        return record < m_rows ? record : -1;
    const int row = m_rowOfRecord.value(record, -1);
    // The method returns at once for a shown record, when no expansion is asked, or for a record
    // newer than the last rebuild.
    if (row >= 0 || !expandToShow || record >= m_groupKeyOfRecord.size())
        return row;
    // Open every group on the record's path, outermost first.
    const QStringList keys = m_groupKeyOfRecord.at(record).split(kPathSeparator);
    QString path;
    for (int k = 1; k < keys.size(); ++k) {
        path += kPathSeparator + keys.at(k);
        for (int r = 0; r < m_display.size(); ++r) {
            if (m_display.at(r) < 0 && m_groups.at(-m_display.at(r) - 1).path == path) {
                setGroupExpanded(r, true);
                break;
            }
        }
    }
    return m_rowOfRecord.value(record, -1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // When grouped, the count includes the header rows.
    return isGrouped() ? int(m_display.size()) : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    // One extra column is added for the indent.
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

QVariant GridModel::storedValue(int record, const GridColumn *column) const
{
    const int field = fieldColumn(column);
    // The record is checked against the live dataset rather than m_rows.
    if (!m_ds || field < 0 || record < 0 || record >= m_ds->recordCount())
        return {};
    return m_ds->visibleValue(record, field);
}

QVariant GridModel::cellValue(int record, const GridColumn *column, int role) const
{
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = storedValue(record, column);
        switch (column->editor()) {
        case GridColumn::Editor::CheckBox:
            // Check-box cells show no text; the box comes from CheckStateRole.
            return {};
        case GridColumn::Editor::Choice:
            return column->captionOf(v);
        default:
            return displayText(v);
        }
    }
    case Qt::EditRole:
        return storedValue(record, column);
    case Qt::CheckStateRole:
        if (column->editor() != GridColumn::Editor::CheckBox)
            return {};
        // A cell is checked when the trimmed stored text equals the checked value's text. With the
        // default 1, a stored 1 or "1 " is checked, and anything else, null included, is
        // unchecked.
        return storedValue(record, column).toString().trimmed() == column->checkedValue().toString()
                   ? Qt::Checked
                   : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column->alignment());
    case Qt::ToolTipRole:
        return {};
    default:
        return {};
    }
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    // GroupDepthRole is answered for every row, header or not.
    if (role == GroupDepthRole)
        return int(m_grouping.size());
    if (isGroupRow(row)) {
        const Group &g = m_groups.at(-m_display.at(row) - 1);
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? groupText(row) : QString();
        case GroupLevelRole:
            return g.level;
        case GroupExpandedRole:
            return g.expanded;
        default:
            return {};
        }
    }
    // Data rows answer -1, so the delegate can tell them from headers.
    if (role == GroupLevelRole)
        return -1;
    const int record = recordOfRow(row);
    if (role == RecordRole)
        return record;
    GridColumn *column = columnAt(index.column());
    if (!column || record < 0)
        return {};
    return cellValue(record, column, role);
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    GridColumn *column = columnAt(index.column());
    const int record = recordOfRow(index.row());
    // Header rows give record -1 and are refused.
    if (!column || record < 0 || !(flags(index) & Qt::ItemIsEnabled))
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        // The check state is mapped to the column's stored values; Qt::Checked writes 1 unless set
        // otherwise.
        v = value.toInt() == Qt::Checked ? column->checkedValue() : column->uncheckedValue();
    }
    return writeValue(record, column, v);
}

bool GridModel::writeValue(int record, GridColumn *column, const QVariant &value)
{
    const int field = fieldColumn(column);
    if (!m_ds || field < 0 || record < 0 || record >= m_ds->recordCount() || m_readOnly ||
        column->isReadOnly())
        return false;
    bool refused = false;
    const bool ok = runGuarded([&] {
        // The dataset works on its current record, numbered from 1, so it is moved to the edited
        // record first.
        if (m_ds->recNo() != record + 1)
            m_ds->setRecNo(record + 1);
        Field f = m_ds->field(field);
        const QVariant old = f.value();
        QVariant entered = value;
        // An emptied cell of a number or date column stores null, not an empty text.
        if (entered.typeId() == QMetaType::QString && entered.toString().trimmed().isEmpty() &&
            f.type() != FieldType::Text)
            entered = QVariant();
        // Before the hook, which may mark the row: a number the column cannot hold never
        // reaches the row, and is named at once rather than by the server at the save.
        if (const QString why = rangeRefusal(m_ds->fields().at(field), entered, column->caption());
            !why.isEmpty()) {
            Dialogs::instance().message(QStringLiteral("提示"), why, Dialogs::Icon::Warning);
            refused = true;
            return;
        }
        if (column->validator() && !column->validator()(old, entered)) {
            refused = true;
            return;
        }
        // Only a browsing row is put into edit; a row already being edited or inserted keeps its
        // state.
        if (m_ds->state() == DataSet::State::Browse)
            m_ds->edit();
        f.setValue(entered);
        m_ds->post();
    });
    // A refusal returns before edit(), so only a failure can leave the row in an edit state here.
    if (!ok && m_ds && m_ds->state() != DataSet::State::Browse)
        m_ds->cancel(); // the row keeps what it had
    if (!ok || refused) {
        // editRefused is sent for refusals and failures alike.
        Q_EMIT editRefused();
        return false;
    }
    // editValueChanged follows only a successful post.
    runGuarded([column] { Q_EMIT column->editValueChanged(); });
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Header cells can be selected but never edited.
    if (isGroupRow(index.row()))
        return f;
    GridColumn *column = columnAt(index.column());
    // A cell is editable only when its field exists and neither the model nor the column is
    // read-only. Check-box columns get UserCheckable instead of Editable, so no editor opens for
    // them.
    if (column && !m_readOnly && !column->isReadOnly() && fieldColumn(column) >= 0)
        f |= column->editor() == GridColumn::Editor::CheckBox ? Qt::ItemIsUserCheckable
                                                              : Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    GridColumn *column = columnAt(section);
    if (role == Qt::DisplayRole)
        return column ? column->caption() : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QString GridModel::displayText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly 00:00:00 shows as the date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // The 'g' format with 15 significant digits shows 0.1 as "0.1" and 3.0 as "3".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace kvl
