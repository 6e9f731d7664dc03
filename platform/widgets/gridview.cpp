/*
 * Shows a dataset from a DataSource in a table through a GridModel, and keeps the table's current
 * row and the dataset's cursor in step in both directions: dataset moves go through followCursor,
 * and user moves go through currentChanged into setRecNo. m_syncing marks moves the view makes
 * itself, so they are not sent back to the dataset. m_fitting marks widths set by the layout code,
 * so they are not written into the columns. m_lastFocused and m_lastFocusedSet make
 * focusedRecordChanged fire once per new record. beginUpdate/endUpdate nest, and they hold back
 * painting, model updates and focus signals until the outermost end.
 */
#include "gridview.h"

#include "bandheaderview.h"
#include "dataset.h"
#include "datasource.h"
#include "griddelegate.h"
#include "gridmodel.h"
#include "guardedcall.h"
#include "serverwait.h"
#include "widgetlook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kvl {

GridView::GridView(const QString &name, QWidget *parent)
    : QTableView(parent), m_model(new GridModel(this)), m_header(new BandHeaderView(this))
{
    setObjectName(name);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height taken from the font, so every row is the same height and
    // applySkinFont must recompute it.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + GridRowPadding);
    m_header->setMinimumSectionSize(8);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEmptyText(QStringLiteral("<没有数据显示>"));
    connect(m_model, &GridModel::rebuilt, this, &GridView::onModelRebuilt);
    // A toggle changes which rows are group rows, so the spans are rebuilt; columns and focus stay
    // as they are.
    connect(m_model, &GridModel::groupToggled, this, &GridView::applySpans);
    // After rows came or went, show the dataset's row again, unless the user stands on a group
    // row (opening or closing a group leaves the focus there).
    auto changed = [this] {
        if (!isUpdating() && !m_model->isGroupRow(currentIndex().row()))
            followCursor(false);
    };
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, changed);
    // A width the user drags is written back into the column. Widths that applyColumnLayout or
    // fitColumns set are skipped through m_fitting, so the column keeps its own width as the base
    // for fitting.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_fitting)
            return;
        // columnAt gives nullptr for the indent section 0, so its width is never stored.
        if (GridColumn *c = m_model->columnAt(section)) {
            // Blocking the column's signals stops its changed signal from running
            // applyColumnLayout again and resetting the widths in the middle of a drag.
            const QSignalBlocker block(c);
            c->setWidth(size);
        }
    });
    applyColumnLayout();
}

GridView::~GridView()
{
    // The handler's lambda captures this, so it must leave the source before the view is gone.
    if (m_source)
        m_source->removeFocusHandlers(this);
}

DataSet *GridView::dataSet() const
{
    return m_model->dataSet();
}

void GridView::setDataSource(DataSource *source)
{
    // Re-setting the same source would register a second focus handler and bind again for nothing.
    if (m_source == source)
        return;
    if (m_source) {
        m_source->removeFocusHandlers(this);
        disconnect(m_sourceConnection);
    }
    m_source = source;
    if (source) {
        // The source can swap its dataset later, and each swap rebinds the view.
        m_sourceConnection = connect(source, &DataSource::dataSetChanged, this,
                                     [this](DataSet *ds) { bindDataSet(ds); });
        source->addFocusHandler(this, [this](const QString &field) { return focusField(field); });
    }
    bindDataSet(source ? source->dataSet() : nullptr);
}

void GridView::bindDataSet(DataSet *ds)
{
    // This drops every connection from the old dataset to this view, including the ones made
    // below.
    if (m_boundSet)
        disconnect(m_boundSet, nullptr, this, nullptr);
    m_boundSet = ds;
    // -2 never equals focusedRecord(), which is -1 or more, so the next emitFocusIfChanged always
    // emits for the new binding.
    m_lastFocused = -2;
    m_model->setDataSet(ds);
    if (!ds) {
        // Forgetting the set makes a later bind of the same pointer count as new.
        m_lastFocusedSet = nullptr;
        return;
    }
    connect(ds, &DataSet::currentChanged, this, &GridView::onDataSetCurrentChanged);
    connect(ds, &DataSet::rowRemoved, this, &GridView::recheckFocusLater);
    connect(ds, &DataSet::rowInserted, this, &GridView::recheckFocusLater);
    followCursor(false);
    emitFocusIfChanged(); // binding focuses the dataset's current row
}

GridColumn *GridView::addColumn(const QString &name, const QString &caption, const QString &field)
{
    auto *column = new GridColumn(name, this);
    column->setCaption(caption);
    column->setFieldName(field);
    m_columns.append(column);
    // Any change to the column re-lays out all sections, unless it came from fitting.
    connect(column, &GridColumn::changed, this, [this] {
        if (!m_fitting)
            applyColumnLayout();
    });
    // The model gets the full list again on each add, so its columns always match m_columns.
    m_model->setColumns(m_columns);
    return column;
}

GridColumn *GridView::column(const QString &name) const
{
    for (GridColumn *c : m_columns) {
        if (c->name() == name)
            return c;
    }
    return nullptr;
}

GridColumn *GridView::columnOfField(const QString &field) const
{
    for (GridColumn *c : m_columns) {
        // The match ignores case, and the first column found for the field wins.
        if (c->fieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void GridView::removeColumn(GridColumn *column)
{
    // A column this view does not hold is left alone.
    if (!m_columns.removeOne(column))
        return;
    m_model->setColumns(m_columns);
    // The model stops using the column before it is deleted.
    column->deleteLater();
}

void GridView::setColumnsFillWidth(bool fill)
{
    m_fillWidth = fill;
    // In fill mode the columns are sized to the viewport, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(fill ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyColumnLayout();
}

void GridView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

void GridView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
}

void GridView::addGrouping(GridColumn *column)
{
    m_model->addGrouping(column);
}

void GridView::setGroupsInRowOrder(bool on)
{
    m_model->setGroupsInRowOrder(on);
}

void GridView::clearGrouping()
{
    m_model->clearGrouping();
}

QList<GridColumn *> GridView::groupingColumns() const
{
    return m_model->groupingColumns();
}

void GridView::expandAll()
{
    m_model->setAllExpanded(true);
}

void GridView::collapseAll()
{
    m_model->setAllExpanded(false);
}

bool GridView::isGroupRow(int row) const
{
    return m_model->isGroupRow(row);
}

void GridView::setGroupExpanded(int row, bool expanded)
{
    m_model->setGroupExpanded(row, expanded);
}

bool GridView::isGroupExpanded(int row) const
{
    return m_model->isGroupExpanded(row);
}

int GridView::addBand(const QString &caption, int parentBand)
{
    const int band = m_header->addBand(caption, parentBand);
    updateGeometries();
    return band;
}

int GridView::bandCount() const
{
    return m_header->bandCount();
}

QString GridView::bandCaption(int band) const
{
    return m_header->bandCaption(band);
}

int GridView::bandParent(int band) const
{
    return m_header->bandParent(band);
}

void GridView::setBandHeadersVisible(bool visible)
{
    m_header->setBandsVisible(visible);
    updateGeometries();
}

bool GridView::bandHeadersVisible() const
{
    return m_header->bandsVisible();
}

void GridView::setColumnHeadersVisible(bool visible)
{
    m_header->setColumnHeadersVisible(visible);
    updateGeometries();
}

bool GridView::columnHeadersVisible() const
{
    return m_header->columnHeadersVisible();
}

int GridView::focusedRecord() const
{
    DataSet *ds = dataSet();
    if (!ds || ds->recordCount() == 0)
        return -1;
    // recNo is 1-based and records are 0-based. For example, recNo 3 gives record 2; an empty set
    // gives -1.
    return ds->recNo() - 1;
}

GridColumn *GridView::focusedColumn() const
{
    return m_model->columnAt(currentIndex().column());
}

// Puts the cell focus on the dataset's current record under the column bound to the field, opening
// a closed group if needed. It returns false when no visible column or no dataset takes the field.
bool GridView::focusField(const QString &field)
{
    GridColumn *c = columnOfField(field);
    if (!c || !c->isVisible() || !dataSet())
        return false;
    const int row = m_model->rowOfRecord(focusedRecord(), true);
    if (row >= 0) {
        // The dataset is already on this record, so m_syncing keeps currentChanged from setting it
        // again.
        m_syncing = true;
        setCurrentIndex(m_model->index(row, m_model->modelColumnOf(c)));
        m_syncing = false;
    }
    setFocus(Qt::OtherFocusReason);
    return true;
}

void GridView::beginUpdate()
{
    // Only the outermost begin freezes painting and suspends the model.
    if (m_updateDepth++ == 0) {
        setUpdatesEnabled(false);
        m_model->suspend();
    }
}

void GridView::endUpdate()
{
    // An end with no matching begin is ignored; inner ends only count down.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // The model catches up with one reset first, then painting resumes, then a single focus signal
    // covers the whole batch.
    m_model->resume();
    setUpdatesEnabled(true);
    emitFocusIfChanged();
}

void GridView::applySkinFont(const QString &skinName, int pointSize)
{
    applyLook(this, skinName, pointSize);
    applyLook(m_header, skinName, pointSize);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + GridRowPadding);
    updateGeometries();
    applyColumnLayout();
}

void GridView::onDataSetCurrentChanged(int)
{
    // Cursor moves during a batch or while the dataset's controls are disabled are followed later
    // by endUpdate.
    if (isUpdating() || !dataSet() || dataSet()->controlsDisabled())
        return;
    followCursor(true); // the dataset moved: show its row even inside a closed group
    emitFocusIfChanged();
}

void GridView::onModelRebuilt()
{
    // Spans and widths are set again even inside a batch, because the sections and rows are new;
    // following the cursor waits for endUpdate.
    applySpans();
    applyColumnLayout();
    if (isUpdating())
        return;
    m_lastFocused = -2; // new rows: the focused record is a new one even at the same place
    followCursor(false);
    emitFocusIfChanged();
}

// Each group row spans every model column, the indent included, so its text and expander draw
// across the whole row.
void GridView::applySpans()
{
    clearSpans();
    if (!m_model->isGrouped())
        return;
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    for (int r = 0; r < rows; ++r) {
        if (m_model->isGroupRow(r))
            setSpan(r, 0, 1, columns);
    }
}

void GridView::followCursor(bool openGroup)
{
    DataSet *ds = dataSet();
    if (!ds)
        return;
    // The target row comes from the record; rowOfRecord gives -1 when the row is not shown, for
    // example inside a closed group when openGroup is false, and then the view stays put.
    const int record = focusedRecord();
    const int row = m_model->rowOfRecord(record, openGroup);
    if (row < 0)
        return;
    int column = currentIndex().column();
    // The current column is kept when it is a visible data column. Otherwise the first visible
    // data column is used, and column 0 only when none is visible. For example, standing on the
    // indent with column 1 hidden and 2 shown gives column 2.
    if (column < 1 || isColumnHidden(column)) {
        column = -1;
        for (int c = 1; c < m_model->columnCount(); ++c) {
            if (!isColumnHidden(c)) {
                column = c;
                break;
            }
        }
    }
    if (column < 0)
        column = 0;
    const QModelIndex idx = m_model->index(row, column);
    if (currentIndex() == idx)
        return;
    m_syncing = true;
    // Selecting the whole row while m_syncing is set moves the table without writing the cursor
    // back to the dataset.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
    m_syncing = false;
    // The view scrolls only when the cell is wholly out of view, so a partly visible row does not
    // jump.
    if (!viewport()->rect().intersects(visualRect(idx)))
        scrollTo(idx);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moves the view makes itself, and moves while the model is in a structural change, do not
    // touch the dataset.
    if (m_syncing || m_model->isChanging() || !current.isValid())
        return;
    DataSet *ds = dataSet();
    const int record = m_model->recordOfRow(current.row());
    // Group rows have no record, and landing on the cursor's own record needs no move.
    if (!ds || record < 0 || record == focusedRecord())
        return;
    // setRecNo is 1-based, hence record + 1. runGuarded reports false when the move failed.
    if (!runGuarded([&] { ds->setRecNo(record + 1); })) {
        // The row being left could not be posted: stay on it.
        ServerWait::later(this, [this] { followCursor(false); });
        return;
    }
    emitFocusIfChanged();
    // A focus handler moved the cursor back (a save it could not finish keeps its row): the
    // click that chose this row selects it after this returns, so the cursor's row is
    // highlighted again once that is done.
    if (focusedRecord() != record)
        ServerWait::later(this, [this] { showCursorRow(); });
}

// Moves to the cursor's row and selects it outright, so that row is highlighted, not the row that
// was clicked.
void GridView::showCursorRow()
{
    followCursor(false);
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    m_syncing = true;
    selectionModel()->select(current,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void GridView::emitFocusIfChanged()
{
    DataSet *ds = dataSet();
    if (!ds || isUpdating() || ds->controlsDisabled())
        return;
    const int record = focusedRecord();
    // The signal fires once per change of record or dataset, however many paths ask.
    if (record == m_lastFocused && m_lastFocusedSet == ds)
        return;
    m_lastFocused = record;
    m_lastFocusedSet = ds;
    // Handlers run under runGuarded, so a failing handler does not unwind into the view.
    runGuarded([&] { Q_EMIT focusedRecordChanged(record); });
}

void GridView::recheckFocusLater()
{
    // A removed or inserted row may leave the cursor at the same index on another row.
    m_lastFocused = -2;
    // The follow and the signal are deferred through ServerWait::later, not run inside the
    // dataset's insert or remove notification.
    ServerWait::later(this, [this] {
        followCursor(false);
        emitFocusIfChanged();
    });
}

void GridView::applyColumnLayout()
{
    const bool grouped = m_model->isGrouped();
    // The indent column is shown only when grouped. It is one kIndent per grouping; for example,
    // two groupings give 2 * kIndent.
    setColumnHidden(0, !grouped);
    if (grouped)
        setColumnWidth(0, int(m_model->groupingColumns().size()) * GridDelegate::kIndent);
    const QList<GridColumn *> grouping = m_model->groupingColumns();
    m_fitting = true;
    for (int i = 0; i < m_columns.size(); ++i) {
        GridColumn *c = m_columns.at(i);
        const int section = i + 1;
        // Section i + 1 shows column i, because section 0 is the indent. A grouping column is
        // hidden because its value is in the group rows.
        setColumnHidden(section, !c->isVisible() || grouping.contains(c));
        setColumnWidth(section, c->width());
    }
    m_fitting = false;
    if (m_fillWidth)
        fitColumns();
    m_header->viewport()->update();
}

// Shares the viewport width, less the indent, among the visible columns in proportion to their own
// widths.
void GridView::fitColumns()
{
    int available = viewport()->width();
    if (!isColumnHidden(0))
        available -= columnWidth(0);
    int total = 0;
    QList<int> sections;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!isColumnHidden(i + 1)) {
            sections.append(i + 1);
            total += m_columns.at(i)->width();
        }
    }
    if (sections.isEmpty() || total <= 0 || available <= 0)
        return;
    m_fitting = true;
    int used = 0;
    for (int k = 0; k < sections.size(); ++k) {
        const int s = sections.at(k);
        // The last column gets the remainder, so rounding never leaves a gap. For example, with
        // 300 free and widths 100 and 50 (total 150), the first gets 100 * 300 / 150 = 200 and the
        // last 300 - 200 = 100.
        const int w = k + 1 == sections.size()
                          ? available - used
                          : int(qint64(m_columns.at(s - 1)->width()) * available / total);
        // 8 is the header's minimum section size.
        setColumnWidth(s, qMax(8, w));
        used += w;
    }
    m_fitting = false;
}

void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The placeholder shows only for an empty model with some text set, and sits centred near the
    // top.
    if (m_model->rowCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
                     m_emptyText);
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_fillWidth)
        fitColumns();
}

GridDelegate *GridView::gridDelegate() const
{
    // This relies on the GridDelegate installed in the constructor being the item delegate.
    return static_cast<GridDelegate *>(itemDelegate());
}

// An editor counts as open only while the delegate still holds it and it is still the widget at
// its own index.
bool GridView::isOpenEditor(const QWidget *editor) const
{
    if (!gridDelegate()->isLive(editor))
        return false;
    const QModelIndex index = GridDelegate::indexOf(editor);
    return index.isValid() && indexWidget(index) == editor;
}

void GridView::commitData(QWidget *editor)
{
    GridDelegate *delegate = gridDelegate();
    // A pointer from a queued commit may name an editor that is closed or gone; a commit from
    // inside the editor's own box would ask the same question again.
    if (!isOpenEditor(editor) || delegate->isCommitting(editor))
        return;
    delegate->beginCommit(editor);
    QTableView::commitData(editor);
    // endCommit reports whether the value was kept.
    const bool kept = delegate->endCommit(editor);
    // A close asked for during the commit was held in m_closeAfterCommit; it is carried out only
    // when the value was kept, so a refused value leaves the editor open.
    const auto close = m_closeAfterCommit.find(editor);
    if (close == m_closeAfterCommit.end())
        return;
    const QAbstractItemDelegate::EndEditHint hint = close.value();
    m_closeAfterCommit.erase(close);
    if (kept)
        closeEditor(editor, hint);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Closing in the middle of its own commit would remove the editor under commitData, so the
    // close is recorded and run once the commit finishes.
    if (gridDelegate()->isCommitting(editor)) {
        m_closeAfterCommit.insert(editor, hint);
        return;
    }
    if (!isOpenEditor(editor))
        return; // closed already, or released with its row
    QTableView::closeEditor(editor, hint);
}

// Commits and closes the open cell editor; false when no edit is under way or no editor is at the
// current cell.
bool GridView::commitPendingEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return false;
    QWidget *editor = indexWidget(currentIndex()); // the open in-cell editor
    if (!editor)
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    // On a group row, Left or Minus collapses, Right or Plus expands, and Return, Enter or Space
    // toggle. Every other key works as usual.
    if (m_model->isGroupRow(row)) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Minus:
            m_model->setGroupExpanded(row, false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Plus:
            m_model->setGroupExpanded(row, true);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_model->setGroupExpanded(row, !m_model->isGroupExpanded(row));
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && m_model->isGroupRow(idx.row())) {
        const QRect rowRect = visualRect(idx);
        // The expander box moves right with the group's level. A press within 3 pixels of it
        // toggles the group and goes no further, so the press does not change the selection.
        const QRect box = GridDelegate::expanderRect(rowRect, m_model->groupLevel(idx.row()));
        if (box.adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
            m_model->setGroupExpanded(idx.row(), !m_model->isGroupExpanded(idx.row()));
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    // A double click anywhere on a group row toggles it instead of reaching the base class.
    if (idx.isValid() && m_model->isGroupRow(idx.row())) {
        m_model->setGroupExpanded(idx.row(), !m_model->isGroupExpanded(idx.row()));
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace kvl
