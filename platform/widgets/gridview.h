#pragma once

#include "gridcolumn.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTableView>

namespace kvl {

// Space above the font height in every grid row, and in the rows of its drop-down lists.
inline constexpr int GridRowPadding = 8;

class GridModel;
class GridDelegate;
class BandHeaderView;

// A table view of a data grid: declared columns over the rows of a data source's dataset, the
// focused row following the dataset's cursor both ways, in-cell editors with validate hooks,
// hidden grouping columns shown as expandable group rows, and bands over the column headers.
class GridView : public QTableView
{
    Q_OBJECT
public:
    explicit GridView(const QString &name, QWidget *parent = nullptr);
    ~GridView() override;

    void setDataSource(DataSource *source); // nullptr unbinds the view
    DataSource *dataSource() const { return m_source; }
    DataSet *dataSet() const;

    // Columns, in the order of display.
    GridColumn *addColumn(const QString &name, const QString &caption, const QString &field);
    GridColumn *column(const QString &name) const;
    GridColumn *columnOfField(const QString &field) const;
    QList<GridColumn *> columns() const { return m_columns; }
    void removeColumn(GridColumn *column);

    void setColumnsFillWidth(bool fill); // columns share the width by their declared widths
    bool columnsFillWidth() const { return m_fillWidth; }
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }
    void setReadOnly(bool readOnly); // the whole view; columns may be read-only on their own
    bool isReadOnly() const { return m_readOnly; }
    // Rows are always read through the dataset's cursor; kept so forms can state it.
    void setGridMode(bool on) { m_gridMode = on; }
    bool gridMode() const { return m_gridMode; }

    // Grouping by hidden columns: each added one groups inside the groupings already present.
    void addGrouping(GridColumn *column);
    void clearGrouping();
    QList<GridColumn *> groupingColumns() const;
    // Groups in the order their values first come in the rows, not by value.
    void setGroupsInRowOrder(bool on);
    void expandAll();
    void collapseAll();
    // Group rows of the display (0-based display rows).
    bool isGroupRow(int row) const;
    void setGroupExpanded(int row, bool expanded);
    bool isGroupExpanded(int row) const;

    // Bands: a band over columns or over sub-bands; captions shown in the band header.
    int addBand(const QString &caption, int parentBand = -1);
    int bandCount() const;
    QString bandCaption(int band) const;
    int bandParent(int band) const;
    void setBandHeadersVisible(bool visible);
    bool bandHeadersVisible() const;
    void setColumnHeadersVisible(bool visible);
    bool columnHeadersVisible() const;

    // The focused record: the dataset's current row (visible index), -1 when none.
    int focusedRecord() const;
    GridColumn *focusedColumn() const;
    // Focuses the cell of the current row showing that field; false when no visible column does.
    bool focusField(const QString &field);

    // Writes what the open in-cell editor holds (through the column's validate hook) and
    // closes it; false when no editor is open.
    bool commitPendingEdit();

    // Redraw suspended during bulk changes (nestable); the view catches up once at the end.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    // Skin and font size for the view, its headers and its editors.
    void applySkinFont(const QString &skinName, int pointSize);

    GridModel *gridModel() const { return m_model; }

Q_SIGNALS:
    // The focused record changed, whether the user moved it or the dataset's cursor moved.
    void focusedRecordChanged(int record);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A commit may open a box whose event loop runs on: the editor is written once, closed
    // once and never touched after it went.
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    GridDelegate *gridDelegate() const;
    bool isOpenEditor(const QWidget *editor) const;
    void bindDataSet(DataSet *ds);
    void onDataSetCurrentChanged(int record);
    void onModelRebuilt();
    void followCursor(bool openGroup);
    // The dataset's row made current and the only one selected.
    void showCursorRow();
    void applyColumnLayout();
    void fitColumns();
    void emitFocusIfChanged();
    void recheckFocusLater();
    void applySpans();

    QPointer<DataSource> m_source;
    GridModel *m_model = nullptr;
    BandHeaderView *m_header = nullptr;
    QList<GridColumn *> m_columns;
    QString m_emptyText;
    bool m_fillWidth = false;
    bool m_readOnly = false;
    bool m_gridMode = false;
    bool m_syncing = false;
    bool m_fitting = false;
    int m_updateDepth = 0;
    int m_lastFocused = -2;
    QPointer<DataSet> m_lastFocusedSet;
    QPointer<DataSet> m_boundSet;
    QMetaObject::Connection m_sourceConnection;
    // Closes asked for while the editor's commit ran, done when it returns.
    QHash<const QWidget *, QAbstractItemDelegate::EndEditHint> m_closeAfterCommit;
};

} // namespace kvl
