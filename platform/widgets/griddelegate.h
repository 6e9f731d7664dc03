#pragma once

#include <QStyledItemDelegate>

namespace kvl {

class GridView;
class GridColumn;

// Paints group rows and check boxes and makes the in-cell editor of each column kind: text,
// masked text, drop-down list, fixed choice, lookup list and date. Writes go through the model,
// which runs the column's validate hook.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *view);

    static constexpr int kIndent = 18; // pixels per grouping level

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The rectangle of a group row's expand button.
    static QRect expanderRect(const QRect &rowRect, int level);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    GridColumn *columnOf(const QModelIndex &index) const;
    void paintGroupRow(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;
    void paintCheck(QPainter *painter, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const;

    GridView *m_view;
};

} // namespace kvl
