/*
 * Lays a tab's bars out left to right in one horizontal row that ends in a stretch, so the bars
 * pack to the left. Bars are found in two ways: groups() walks the layout and skips bars taken
 * off, while group() searches the tab's direct children and still finds a removed bar.
 */
#include "ribbontab.h"

#include "ribbongroup.h"

#include <QHBoxLayout>

namespace kvl {

RibbonTab::RibbonTab(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_layout(new QHBoxLayout(this))
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(3);
    m_layout->addStretch(1);
}

RibbonGroup *RibbonTab::addGroup(const QString &name, const QString &caption)
{
    auto *g = new RibbonGroup(name, caption, this);
    // count() - 1 is the stretch's slot, so each new bar lands after the bars already there and
    // before the stretch.
    m_layout->insertWidget(m_layout->count() - 1, g);
    return g;
}

void RibbonTab::removeGroup(RibbonGroup *group)
{
    m_layout->removeWidget(group);
    group->hide();
}

QList<RibbonGroup *> RibbonTab::groups() const
{
    QList<RibbonGroup *> list;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto *g = qobject_cast<RibbonGroup *>(m_layout->itemAt(i)->widget()))
            list.append(g);
    }
    return list;
}

RibbonGroup *RibbonTab::group(const QString &name) const
{
    return findChild<RibbonGroup *>(name, Qt::FindDirectChildrenOnly);
}

} // namespace kvl
