#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;

namespace kvl {

// A panel of equal cells in columns and rows holding labels and editors, a control spanning
// merged cells; every cell's content is centred. Resizing gives each column the width
// (width / columns) - 1 and each row the height (height / rows) - 1.
class CellPanel : public QWidget
{
    Q_OBJECT
public:
    CellPanel(const QString &name, int columns, int rows, QWidget *parent = nullptr);

    QLabel *addLabel(const QString &name, const QString &text, int row, int column, int rowSpan = 1,
                     int columnSpan = 1);
    void addWidget(QWidget *widget, int row, int column, int rowSpan = 1, int columnSpan = 1);
    void removeWidget(QWidget *widget); // the widget stays the caller's, hidden
    QWidget *widgetAt(int row, int column) const;

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows; }
    int columnWidth() const;
    int rowHeight() const;
    QRect cellRect(int row, int column, int rowSpan = 1, int columnSpan = 1) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Cell
    {
        QPointer<QWidget> widget;
        int row, column, rowSpan, columnSpan;
    };
    void place(const Cell &cell) const;

    int m_columns;
    int m_rows;
    QList<Cell> m_cells;
};

} // namespace kvl
