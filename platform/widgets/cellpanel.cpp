/*
 * Places child widgets by hand on a fixed grid of equal cells. Each added widget is recorded as a
 * Cell with its row, column and spans. place turns a cell into geometry through cellRect, and
 * resizeEvent places every cell again. paintEvent draws one rectangle per grid cell, and a merged
 * area is drawn only from its top-left cell, so lines do not cross spans.
 */
#include "cellpanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

namespace kvl {

// Counts are at least 1, so columnWidth and rowHeight never divide by zero.
CellPanel::CellPanel(const QString &name, int columns, int rows, QWidget *parent)
    : QWidget(parent), m_columns(qMax(1, columns)), m_rows(qMax(1, rows))
{
    setObjectName(name);
    // At least 40 px per column and 20 px per row.
    setMinimumSize(m_columns * 40, m_rows * 20);
}

QLabel *CellPanel::addLabel(const QString &name, const QString &text, int row, int column,
                            int rowSpan, int columnSpan)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    addWidget(label, row, column, rowSpan, columnSpan);
    return label;
}

void CellPanel::addWidget(QWidget *widget, int row, int column, int rowSpan, int columnSpan)
{
    if (!widget)
        return;
    // Re-adding a widget moves it instead of listing it twice.
    removeWidget(widget);
    widget->setParent(this);
    // Spans are at least 1; row and column are not range-checked.
    Cell cell{widget, row, column, qMax(1, rowSpan), qMax(1, columnSpan)};
    m_cells.append(cell);
    place(cell);
    widget->show();
}

void CellPanel::removeWidget(QWidget *widget)
{
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).widget == widget) {
            m_cells.removeAt(i);
            // Hidden, not deleted; its parent stays this panel.
            widget->hide();
            return;
        }
    }
}

// The first cell in insertion order that covers the point wins; cells whose widget is gone are
// skipped.
QWidget *CellPanel::widgetAt(int row, int column) const
{
    for (const Cell &c : m_cells) {
        if (c.widget && row >= c.row && row < c.row + c.rowSpan && column >= c.column &&
            column < c.column + c.columnSpan)
            return c.widget;
    }
    return nullptr;
}

int CellPanel::columnWidth() const
{
    // Integer division; for example, width 203 with 4 columns gives 50 - 1 = 49.
    return width() / m_columns - 1;
}

int CellPanel::rowHeight() const
{
    return height() / m_rows - 1;
}

QRect CellPanel::cellRect(int row, int column, int rowSpan, int columnSpan) const
{
    const int w = columnWidth() + 1; // a cell and its grid line
    const int h = rowHeight() + 1;
    // For example, with w = 50, row 0, column 1 and column span 2 give x = 50 and a width of 99.
    return QRect(column * w, row * h, columnSpan * w - 1, rowSpan * h - 1);
}

void CellPanel::place(const Cell &cell) const
{
    if (!cell.widget)
        return;
    const QRect r = cellRect(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    if (qobject_cast<QLabel *>(cell.widget)) {
        cell.widget->setGeometry(r);
        return;
    }
    // Editors keep their own height and sit in the middle of their cells; text editors take
    // the cells' width, check boxes and buttons only their own.
    const int margin = 3;
    const QSize hint = cell.widget->sizeHint();
    // Editors keep their hinted height, capped at the cell height minus 2.
    const int h = qMin(r.height() - 2, hint.height());
    // Buttons keep their hinted width, capped at the cell; any other editor takes the cell width
    // minus 6 px.
    const int w = qobject_cast<QAbstractButton *>(cell.widget) ? qMin(hint.width(), r.width())
                                                               : r.width() - 2 * margin;
    cell.widget->setGeometry(r.left() + (r.width() - w) / 2, r.top() + (r.height() - h) / 2, w, h);
}

void CellPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Cell &c : std::as_const(m_cells))
        place(c);
}

void CellPanel::paintEvent(QPaintEvent *)
{
    // Grid lines between the cells, none across merged cells.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    const int w = columnWidth() + 1;
    const int h = rowHeight() + 1;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            QRect rect(c * w, r * h, w - 1, h - 1);
            // A cell anchored here replaces the one-cell rectangle with its merged extent.
            for (const Cell &cell : m_cells) {
                if (cell.widget && cell.row == r && cell.column == c)
                    rect = cellRect(r, c, cell.rowSpan, cell.columnSpan);
            }
            if (widgetAt(r, c) && !(rect.topLeft() == QPoint(c * w, r * h)))
                continue;
            // A grid cell inside a span but not at its anchor is left undrawn.
            bool covered = false;
            for (const Cell &cell : m_cells) {
                if (cell.widget && r >= cell.row && r < cell.row + cell.rowSpan &&
                    c >= cell.column && c < cell.column + cell.columnSpan &&
                    !(cell.row == r && cell.column == c))
                    covered = true;
            }
            if (!covered)
                p.drawRect(rect);
        }
    }
}

} // namespace kvl
