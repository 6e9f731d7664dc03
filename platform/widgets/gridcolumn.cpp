#include "gridcolumn.h"

namespace kvl {

GridColumn::GridColumn(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

void GridColumn::setItems(const QStringList &items)
{
    m_items = items;
    Q_EMIT itemsChanged();
}

void GridColumn::addItem(const QString &item)
{
    m_items.append(item);
    Q_EMIT itemsChanged();
}

void GridColumn::clearItems()
{
    m_items.clear();
    Q_EMIT itemsChanged();
}

} // namespace kvl
