/*
 * Holds GridViews in a stacked layout that shows one at a time. m_views keeps them in order for
 * lookup by index or name.
 */
#include "datagrid.h"

#include "gridview.h"

#include <QStackedLayout>

namespace kvl {

DataGrid::DataGrid(const QString &name, QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this))
{
    setObjectName(name);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

GridView *DataGrid::addView(const QString &name)
{
    auto *view = new GridView(name, this);
    m_views.append(view);
    // A QStackedLayout shows the first widget added, so the first view is active.
    m_stack->addWidget(view);
    return view;
}

GridView *DataGrid::view(int index) const
{
    return index >= 0 && index < m_views.size() ? m_views.at(index) : nullptr;
}

GridView *DataGrid::view(const QString &name) const
{
    for (GridView *v : m_views) {
        // The first view with that name wins.
        if (v->objectName() == name)
            return v;
    }
    return nullptr;
}

void DataGrid::setActiveView(GridView *view)
{
    // A view not added to this grid is ignored.
    if (m_views.contains(view))
        m_stack->setCurrentWidget(view);
}

GridView *DataGrid::activeView() const
{
    return qobject_cast<GridView *>(m_stack->currentWidget());
}

void DataGrid::applySkinFont(const QString &skinName, int pointSize)
{
    // The skin name is stored as a dynamic property, then passed on to every view.
    setProperty("skinName", skinName);
    for (GridView *v : std::as_const(m_views))
        v->applySkinFont(skinName, pointSize);
}

} // namespace kvl
