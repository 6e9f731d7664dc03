#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QVBoxLayout;

namespace kvl {

class RibbonTab;

// A ribbon: a row of tabs, the bars of the active tab under it, and a quick-access toolbar
// above or below. Its context menu offers only minimising (the tabs stay, the bars fold away).
class Ribbon final : public QWidget
{
    Q_OBJECT
public:
    enum class QuickAccess
    {
        Above,
        Below
    };

    explicit Ribbon(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Ribbon)

    RibbonTab *addTab(const QString &name, const QString &caption);
    QList<RibbonTab *> tabs() const;
    RibbonTab *tab(const QString &name) const;

    // Hidden tabs keep their bars but cannot be chosen.
    void setTabVisible(RibbonTab *tab, bool visible);
    bool isTabVisible(RibbonTab *tab) const;
    RibbonTab *activeTab() const;
    void setActiveTab(RibbonTab *tab);

    QToolBar *quickAccessBar() const { return m_quick; }
    void setQuickAccessPosition(QuickAccess where);
    QuickAccess quickAccessPosition() const { return m_quickWhere; }

    bool isMinimized() const { return m_minimized; }
    void setMinimized(bool minimized);
    QAction *minimizeAction() const { return m_minimizeAction; }
    QMenu *contextMenu() const { return m_menu; }

    // The three ribbon fonts: tab captions (1), bar contents (2) and bar captions (0).
    void setRibbonFonts(const QFont &font);

signals:
    void tabChanged(kvl::RibbonTab *tab);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void placeQuickAccess();
    int indexOf(RibbonTab *tab) const;

    QVBoxLayout *m_layout;
    QToolBar *m_quick;
    QTabBar *m_tabBar;
    QStackedWidget *m_stack;
    QMenu *m_menu;
    QAction *m_minimizeAction;
    QList<RibbonTab *> m_tabs;
    QuickAccess m_quickWhere = QuickAccess::Above;
    bool m_minimized = false;
};

} // namespace kvl
