/*
 * Lays items out left to right and wraps to a new row when the width runs out. Each label is kept
 * together with the item after it as one unit that is never split across rows. units builds those
 * groups, and arrange places them row by row and returns the height used. heightForWidth runs
 * arrange without moving anything, so a parent can size itself for a given width. Items do not
 * stretch: each gets its size hint, centred vertically in its row.
 */
#include "flowlayout.h"

#include <QLabel>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kvl {

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // The layout owns every item added and deletes them.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives nullptr out of range, as QLayout expects of itemAt.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QList<QList<QLayoutItem *>> FlowLayout::units() const
{
    QList<QList<QLayoutItem *>> list;
    bool joinNext = false;
    for (QLayoutItem *item : m_items) {
        // An empty item, such as a hidden widget, is skipped and leaves joinNext as it was, so a
        // label still joins the next shown item.
        if (item->isEmpty())
            continue;
        if (joinNext)
            list.last().append(item);
        else
            list.append(QList<QLayoutItem *>{item});
        // Example: label, edit, label, edit make two units of two items each; a trailing label
        // ends up as a unit alone.
        joinNext = qobject_cast<QLabel *>(item->widget()) != nullptr;
    }
    return list;
}

int FlowLayout::gap() const
{
    // No spacing set: the style's, as the box layouts take it.
    if (spacing() >= 0)
        return spacing();
    const QWidget *widget = parentWidget();
    // Without a parent widget there is no style to ask, and 6 pixels is used.
    return widget
               ? widget->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, widget)
               : 6;
}

int FlowLayout::unitWidth(const QList<QLayoutItem *> &unit) const
{
    int width = 0;
    for (const QLayoutItem *item : unit)
        width += item->sizeHint().width();
    // Example: items 60 and 120 wide with a gap of 6 make a unit 186 wide.
    return width + gap() * int(unit.size() - 1);
}

QSize FlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (const QList<QLayoutItem *> &unit : units()) {
        // The least width is the widest unit, since units may wrap one per row; the height is that
        // of the tallest item.
        size.setWidth(std::max(size.width(), unitWidth(unit)));
        for (const QLayoutItem *item : unit)
            size.setHeight(std::max(size.height(), item->sizeHint().height()));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    QSize size(0, 0);
    for (const QList<QLayoutItem *> &unit : units()) {
        // The preferred size puts every unit on one row, with a gap between units.
        size.rwidth() += unitWidth(unit) + (size.width() > 0 ? gap() : 0);
        for (const QLayoutItem *item : unit)
            size.setHeight(std::max(size.height(), item->sizeHint().height()));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = this->gap();
    // Units in rows as they fit; each row's items centred on its height.
    QList<QList<QList<QLayoutItem *>>> rows;
    int x = 0;
    for (const QList<QLayoutItem *> &unit : units()) {
        const int width = unitWidth(unit);
        // A new row starts for the first unit, or when a unit does not fit behind others; a unit
        // wider than the area still gets a row to itself. Example: area 300, units 186 and 150,
        // gap 6: x is 192 after the first, and 192 + 150 > 300 starts a second row.
        if (rows.isEmpty() || (x > 0 && x + width > area.width())) {
            rows.append(QList<QList<QLayoutItem *>>());
            x = 0;
        }
        rows.last().append(unit);
        x += width + gap;
    }
    int y = area.top();
    for (const auto &row : rows) {
        int height = 0;
        for (const auto &unit : row)
            for (const QLayoutItem *item : unit)
                height = std::max(height, item->sizeHint().height());
        int left = area.left();
        for (const auto &unit : row) {
            for (QLayoutItem *item : unit) {
                const QSize size = item->sizeHint();
                if (apply)
                    item->setGeometry(QRect(QPoint(left, y + (height - size.height()) / 2), size));
                left += size.width() + gap;
            }
        }
        y += height + gap;
    }
    const QMargins m = contentsMargins();
    // The gap after the last row is taken back: rows 24 and 20 high with gap 6 give 50, plus the
    // margins.
    return (rows.isEmpty() ? 0 : y - gap - area.top()) + m.top() + m.bottom();
}

} // namespace kvl
