#pragma once

#include <QSet>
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

    // Editors this delegate made that still exist. Queued commits carry raw editor pointers,
    // so the view looks a pointer up here before it touches the editor.
    bool isLive(const QWidget *editor) const { return m_live.contains(editor); }
    // While an editor's value is written a hook may open a box whose event loop runs; the view
    // may release the editor meanwhile, and its destruction then waits for endCommit.
    bool isCommitting(const QWidget *editor) const { return m_committing.contains(editor); }
    void beginCommit(QWidget *editor);
    // False when the editor was released during the commit (it is destroyed later).
    bool endCommit(QWidget *editor);
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    // The cell an editor was made for; invalid once that cell's row or the model went.
    static QModelIndex indexOf(const QWidget *editor);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    GridColumn *columnOf(const QModelIndex &index) const;
    void paintGroupRow(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;
    void paintCheck(QPainter *painter, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const;

    GridView *m_view;
    mutable QSet<const QWidget *> m_live;
    QSet<const QWidget *> m_committing;
    mutable QSet<const QWidget *> m_released; // released while committing
};

} // namespace kvl
