/*
 * Stacks a quick-access toolbar, a tab bar and a fixed-height stack of tab bars in one vertical
 * layout. Tab i in the bar, m_tabs[i] and its stack page stay aligned, so every lookup goes
 * through indexOf. Only the bar's currentChanged handler switches the stack and emits tabChanged.
 * Minimising hides the stack and is kept in step with a checkable context-menu action and with
 * double-clicks on the tab bar.
 */
#include "ribbon.h"

#include "ribbongroup.h"
#include "ribbontab.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace kvl {

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_quick(new QToolBar(this)),
      m_tabBar(new QTabBar(this)), m_stack(new QStackedWidget(this)), m_menu(new QMenu(this)),
      m_minimizeAction(new QAction(QStringLiteral("最小化功能区"), this))
{
    setAttribute(Qt::WA_StyledBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_quick->setObjectName(QStringLiteral("ribbonQuickAccess"));
    m_quick->setIconSize(QSize(16, 16));
    m_quick->setMovable(false);
    m_tabBar->setObjectName(QStringLiteral("ribbonTabBar"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_stack->setObjectName(QStringLiteral("ribbonBars"));
    // With a fixed 96-pixel bar area and a fixed vertical policy, hiding the stack shrinks the
    // ribbon to its toolbar and tabs.
    m_stack->setFixedHeight(96);
    m_layout->addWidget(m_quick);
    m_layout->addWidget(m_tabBar);
    m_layout->addWidget(m_stack);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_minimizeAction->setObjectName(QStringLiteral("ribbonMinimize"));
    m_minimizeAction->setCheckable(true);
    m_menu->addAction(m_minimizeAction);
    connect(m_minimizeAction, &QAction::toggled, this, &Ribbon::setMinimized);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || index >= m_tabs.size())
            return;
        m_stack->setCurrentWidget(m_tabs.at(index));
        emit tabChanged(m_tabs.at(index));
    });
    connect(m_tabBar, &QTabBar::tabBarDoubleClicked, this,
            [this](int) { setMinimized(!m_minimized); });
}

RibbonTab *Ribbon::addTab(const QString &name, const QString &caption)
{
    auto *t = new RibbonTab(name, caption, m_stack);
    m_tabs.append(t);
    m_stack->addWidget(t);
    const QSignalBlocker block(m_tabBar); // the first tab becomes current without a change
    m_tabBar->addTab(caption);
    return t;
}

QList<RibbonTab *> Ribbon::tabs() const
{
    return m_tabs;
}

RibbonTab *Ribbon::tab(const QString &name) const
{
    for (RibbonTab *t : m_tabs) {
        if (t->objectName() == name)
            return t;
    }
    return nullptr;
}

int Ribbon::indexOf(RibbonTab *tab) const
{
    return static_cast<int>(m_tabs.indexOf(tab));
}

void Ribbon::setTabVisible(RibbonTab *tab, bool visible)
{
    const int i = indexOf(tab);
    if (i >= 0)
        m_tabBar->setTabVisible(i, visible);
}

bool Ribbon::isTabVisible(RibbonTab *tab) const
{
    const int i = indexOf(tab);
    return i >= 0 && m_tabBar->isTabVisible(i);
}

RibbonTab *Ribbon::activeTab() const
{
    const int i = m_tabBar->currentIndex();
    return i >= 0 && i < m_tabs.size() ? m_tabs.at(i) : nullptr;
}

void Ribbon::setActiveTab(RibbonTab *tab)
{
    const int i = indexOf(tab);
    if (i >= 0)
        m_tabBar->setCurrentIndex(i);
}

void Ribbon::setQuickAccessPosition(QuickAccess where)
{
    m_quickWhere = where;
    placeQuickAccess();
}

void Ribbon::placeQuickAccess()
{
    // The toolbar is taken out first, then reinserted. Below: two items remain, so it goes in at
    // index 2, after the stack.
    m_layout->removeWidget(m_quick);
    m_layout->insertWidget(m_quickWhere == QuickAccess::Above ? 0 : m_layout->count(), m_quick);
}

void Ribbon::setMinimized(bool minimized)
{
    m_minimized = minimized;
    m_stack->setVisible(!minimized);
    // Blocks the action's toggled signal, so setting its check state does not call back into this
    // method.
    const QSignalBlocker block(m_minimizeAction);
    m_minimizeAction->setChecked(minimized);
}

void Ribbon::setRibbonFonts(const QFont &font)
{
    m_tabBar->setFont(font);
    for (RibbonTab *t : m_tabs) {
        for (RibbonGroup *g : t->groups()) {
            for (QWidget *w : g->findChildren<QWidget *>())
                w->setFont(font);
        }
    }
}

void Ribbon::contextMenuEvent(QContextMenuEvent *event)
{
    // exec runs its own event loop until the menu closes.
    m_menu->exec(event->globalPos());
}

} // namespace kvl
