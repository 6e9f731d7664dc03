/*
 * Keeps a tab bar and a page stack in step. Each page added goes on the stack and gets the tab at
 * its index in m_pages. The bar's currentChanged handler is the single place that switches the
 * stack and emits activePageChanged.
 */
#include "pagecontrol.h"

#include "tabsheet.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kvl {

PageControl::PageControl(QWidget *parent)
    : QWidget(parent), m_tabBar(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar->setObjectName(QStringLiteral("pageTabBar"));
    layout->addWidget(m_tabBar);
    layout->addWidget(m_stack, 1);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // Ignores an index the list does not hold, such as -1 when no tab is left.
        if (index < 0 || index >= m_pages.size())
            return;
        m_stack->setCurrentWidget(m_pages.at(index));
        emit activePageChanged(m_pages.at(index));
    });
}

TabSheet *PageControl::addPage(const QString &name, const QString &caption)
{
    auto *p = new TabSheet(name, caption, m_stack);
    m_pages.append(p);
    m_stack->addWidget(p);
    const QSignalBlocker block(m_tabBar); // the first page becomes active without a change
    m_tabBar->addTab(caption);
    return p;
}

TabSheet *PageControl::page(const QString &name) const
{
    for (TabSheet *p : m_pages) {
        if (p->objectName() == name)
            return p;
    }
    return nullptr;
}

TabSheet *PageControl::activePage() const
{
    const int i = m_tabBar->currentIndex();
    return i >= 0 && i < m_pages.size() ? m_pages.at(i) : nullptr;
}

void PageControl::setActivePage(TabSheet *page)
{
    const int i = static_cast<int>(m_pages.indexOf(page));
    // A page not added here gives -1 and is ignored. Choosing the page that is already current
    // emits nothing.
    if (i >= 0)
        m_tabBar->setCurrentIndex(i);
}

void PageControl::setTabsVisible(bool visible)
{
    m_tabBar->setVisible(visible);
}

bool PageControl::tabsVisible() const
{
    // Uses isHidden, so a bar set visible reads true even before the control itself is shown.
    return !m_tabBar->isHidden();
}

void PageControl::setTabWidth(int width)
{
    // Replaces the bar's whole style sheet with a single rule. A width of 80 sets min-width: 80px
    // on each tab.
    m_tabBar->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(width));
}

} // namespace kvl
