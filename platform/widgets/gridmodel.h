#pragma once

#include "gridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVector>

namespace kvl {

// The rows a grid view shows: the dataset's visible rows under the view's columns, or, when
// grouped, group rows ("级别 : 一级 (12)") with the data rows of each expanded group beneath.
// Model column 0 is the indent in front of grouped rows; column i + 1 shows columns()[i].
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        GroupLevelRole = Qt::UserRole + 1, // group rows: depth from 0; data rows: -1
        GroupExpandedRole,
        RecordRole,    // data rows: the dataset's visible index
        GroupDepthRole // the number of groupings
    };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_ds; }
    void setColumns(const QList<GridColumn *> &columns);
    QList<GridColumn *> columns() const { return m_columns; }
    GridColumn *columnAt(int modelColumn) const; // nullptr for the indent column
    int modelColumnOf(const GridColumn *column) const;
    void setReadOnly(bool readOnly);

    void addGrouping(GridColumn *column);
    void clearGrouping();
    QList<GridColumn *> groupingColumns() const { return m_grouping; }
    bool isGrouped() const { return !m_grouping.isEmpty(); }
    // Groups in the order their values first come in the rows (the rows' own order, as a
    // query sorted them) instead of by value.
    void setGroupsInRowOrder(bool on);
    bool groupsInRowOrder() const { return m_groupsInRowOrder; }
    // Between the begin and end of a structural change (rows or reset).
    bool isChanging() const { return m_changing > 0; }

    bool isGroupRow(int row) const;
    int groupLevel(int row) const; // -1 for a data row
    QString groupText(int row) const;
    int groupRecordCount(int row) const;
    bool isGroupExpanded(int row) const;
    void setGroupExpanded(int row, bool expanded);
    void setAllExpanded(bool expanded);

    int recordOfRow(int row) const; // -1 for group rows
    int rowOfRecord(int record, bool expandToShow = false);

    // While suspended, dataset changes are not followed; resume() catches up with one reset.
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended > 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The stored value of a data cell (what editors start from).
    QVariant storedValue(int record, const GridColumn *column) const;
    // Writes a value entered for a record through the column's validate hook; false when
    // refused or when the dataset would not take it (then a message names the reason).
    bool writeValue(int record, GridColumn *column, const QVariant &value);

    static QString displayText(const QVariant &value);

Q_SIGNALS:
    // Structure rebuilt (reset, regrouping, expand or collapse): the view re-applies spans.
    void rebuilt();
    // A group opened or closed: the rows under it came or went.
    void groupToggled();
    void editRefused();

private:
    struct Group
    {
        int level = 0;
        QString text;
        QString path; // keys from the top group down, for keeping expansion across rebuilds
        int count = 0;
        bool expanded = true;
        QVector<int> children; // group ids (inner levels) or records (innermost level)
    };

    void connectDataSet();
    void rebuild();
    void layoutRows();
    void appendGroupRows(int groupId);
    void onReset();
    void onRowInserted(int record);
    void onRowRemoved(int record);
    void onRowChanged(int record);
    int fieldColumn(const GridColumn *column) const;
    QVariant cellValue(int record, const GridColumn *column, int role) const;
    bool followsChanges() const;

    QPointer<DataSet> m_ds;
    QList<GridColumn *> m_columns;
    QVector<int> m_fieldIndex; // dataset column of each grid column, -1 when missing
    QList<GridColumn *> m_grouping;
    bool m_groupsInRowOrder = false;
    bool m_readOnly = false;
    int m_suspended = 0;
    int m_changing = 0;
    int m_rows = 0; // ungrouped: the dataset's record count
    // Grouped display: >= 0 a record, < 0 a group id as -(id + 1).
    QVector<int> m_display;
    QVector<int> m_rowOfRecord; // grouped: display row of each record, -1 inside closed groups
    QVector<Group> m_groups;
    QVector<int> m_topGroups;
    QHash<QString, bool> m_expanded;     // by group path; missing means expanded
    QVector<QString> m_groupKeyOfRecord; // innermost path of each record, to spot regrouping
};

} // namespace kvl
