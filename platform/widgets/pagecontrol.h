#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace kvl {

class TabSheet;

// Pages on a stack with an optional tab row; with the tabs hidden the pages are switched by
// code only.
class PageControl final : public QWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(PageControl)

    TabSheet *addPage(const QString &name, const QString &caption);
    QList<TabSheet *> pages() const { return m_pages; }
    TabSheet *page(const QString &name) const;

    TabSheet *activePage() const;
    void setActivePage(TabSheet *page); // emits activePageChanged when the page changes

    void setTabsVisible(bool visible);
    bool tabsVisible() const;
    void setTabWidth(int width);

signals:
    void activePageChanged(kvl::TabSheet *page);

private:
    QTabBar *m_tabBar;
    QStackedWidget *m_stack;
    QList<TabSheet *> m_pages;
};

} // namespace kvl
