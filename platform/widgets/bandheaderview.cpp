/*
 * A horizontal header that draws band rows above the column headers of a GridView. Bands sit in a
 * flat list, each naming its parent by index. A band's level comes from walking its parents. A
 * band's rectangle is the span of the visible sections whose GridColumn, taken from the view's
 * grid model, lies in that band or below it. sizeHint and paintEvent count band rows only while
 * bands are visible, so the height and the drawing agree. With no band rows, the base QHeaderView
 * paints.
 */
#include "bandheaderview.h"

#include "gridmodel.h"
#include "gridview.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace kvl {

BandHeaderView::BandHeaderView(GridView *view) : QHeaderView(Qt::Horizontal, view), m_view(view)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

int BandHeaderView::addBand(const QString &caption, int parent)
{
    // A parent index outside the existing bands makes a top-level band. Because a parent must
    // already exist, every parent index is lower than its child's, so parent chains always end.
    m_bands.append({caption, parent >= 0 && parent < m_bands.size() ? parent : -1});
    // The height from sizeHint depends on the number of band levels.
    updateGeometry();
    viewport()->update();
    return int(m_bands.size()) - 1;
}

QString BandHeaderView::bandCaption(int band) const
{
    return band >= 0 && band < m_bands.size() ? m_bands.at(band).caption : QString();
}

int BandHeaderView::bandParent(int band) const
{
    return band >= 0 && band < m_bands.size() ? m_bands.at(band).parent : -1;
}

// Counts ancestors; for example, band 2 under 1 under top-level 0 is at level 2. An invalid index
// gives 0.
int BandHeaderView::bandLevel(int band) const
{
    int level = 0;
    for (int p = bandParent(band); p >= 0; p = bandParent(p))
        ++level;
    return level;
}

int BandHeaderView::bandLevels() const
{
    // The deepest level plus one; no bands gives 0.
    int levels = 0;
    for (int b = 0; b < m_bands.size(); ++b)
        levels = qMax(levels, bandLevel(b) + 1);
    return levels;
}

void BandHeaderView::setBandsVisible(bool visible)
{
    m_bandsVisible = visible;
    updateGeometry();
    viewport()->update();
}

void BandHeaderView::setColumnHeadersVisible(bool visible)
{
    m_columnsVisible = visible;
    updateGeometry();
    viewport()->update();
}

int BandHeaderView::rowHeight() const
{
    return fontMetrics().height() + 8;
}

bool BandHeaderView::hasSubBands(int band) const
{
    for (const Band &b : m_bands) {
        if (b.parent == band)
            return true;
    }
    return false;
}

// A column belongs to its own band and to every ancestor of it.
bool BandHeaderView::inBand(int columnBand, int band) const
{
    for (int b = columnBand; b >= 0; b = bandParent(b)) {
        if (b == band)
            return true;
    }
    return false;
}

QRect BandHeaderView::bandRect(int band) const
{
    GridModel *model = m_view->gridModel();
    int left = INT_MAX, right = INT_MIN;
    for (int s = 0; s < count(); ++s) {
        GridColumn *column = model->columnAt(s);
        if (!column || isSectionHidden(s) || !inBand(column->band(), band))
            continue;
        const int x = sectionViewportPosition(s);
        left = qMin(left, x);
        right = qMax(right, x + sectionSize(s));
    }
    // With no visible column in the band, the rectangle is empty and paintEvent skips it.
    if (left > right)
        return {};
    const int h = rowHeight();
    const int top = bandLevel(band) * h;
    // A band with sub-bands takes one row; a leaf reaches down to the column headers. For example,
    // with 3 levels and h = 20, a top-level leaf spans y 0 to 60.
    const int bottom = hasSubBands(band) ? top + h : bandLevels() * h;
    return QRect(left, top, right - left, bottom - top);
}

QSize BandHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const int bandRows = m_bandsVisible ? bandLevels() : 0;
    // The column row is kept when there are no band rows, even if column headers are hidden, so
    // the height never drops to zero.
    const int rows = bandRows + (m_columnsVisible || bandRows == 0 ? 1 : 0);
    s.setHeight(rows * rowHeight());
    return s;
}

void BandHeaderView::paintEvent(QPaintEvent *event)
{
    const int bandRows = m_bandsVisible ? bandLevels() : 0;
    // Without band rows the base class draws the ordinary headers, whether or not column headers
    // were hidden.
    if (bandRows == 0) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const int h = rowHeight();
    const int columnsTop = bandRows * h;
    if (m_columnsVisible) {
        for (int s = 0; s < count(); ++s) {
            if (isSectionHidden(s))
                continue;
            const QRect r(sectionViewportPosition(s), columnsTop, sectionSize(s), h);
            painter.save();
            // The rectangle puts the section in the bottom row; save and restore keep
            // paintSection's painter changes from leaking.
            paintSection(&painter, r, s);
            painter.restore();
        }
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    // The indent before grouped rows and columns outside every band get a blank cell.
    for (int s = 0; s < count(); ++s) {
        GridColumn *column = m_view->gridModel()->columnAt(s);
        if (isSectionHidden(s) || (column && column->band() >= 0))
            continue;
        // The blank cell fills the whole band area, from y 0 down to the column row.
        opt.rect = QRect(sectionViewportPosition(s), 0, sectionSize(s), columnsTop);
        opt.text.clear();
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }
    for (int b = 0; b < m_bands.size(); ++b) {
        const QRect r = bandRect(b);
        if (r.isEmpty())
            continue;
        opt.rect = r;
        opt.text = m_bands.at(b).caption;
        opt.textAlignment = Qt::AlignCenter;
        // Every band is drawn with the Middle position, wherever it sits.
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }
}

} // namespace kvl
