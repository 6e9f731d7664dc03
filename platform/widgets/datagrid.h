#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QStackedLayout;

namespace kvl {

class GridView;

// A grid control: one or more views ("levels"), of which one is shown at a time.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(const QString &name, QWidget *parent = nullptr);

    GridView *addView(const QString &name); // the first view added is the active one
    GridView *view(int index = 0) const;
    GridView *view(const QString &name) const;
    QList<GridView *> views() const { return m_views; }

    void setActiveView(GridView *view);
    GridView *activeView() const;

    // Skin and font size for every view of the grid.
    void applySkinFont(const QString &skinName, int pointSize);

private:
    QStackedLayout *m_stack;
    QList<GridView *> m_views;
};

} // namespace kvl
