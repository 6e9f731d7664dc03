#pragma once

#include <QLayout>
#include <QList>

namespace kvl {

// A bar of boxes and buttons (a form's filter or tool strip): one row while the form is wide
// enough, wrapping onto further rows when it is not, each widget at its own size and centred
// on its row's height. A label goes to the next row with what follows it. Hidden widgets take
// no room.
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent);
    ~FlowLayout() override;
    Q_DISABLE_COPY_MOVE(FlowLayout)

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The items shown, a label together with the item after it.
    QList<QList<QLayoutItem *>> units() const;
    int gap() const; // between widgets and between rows
    int unitWidth(const QList<QLayoutItem *> &unit) const;
    // Lays the units out within `rect` (only measures unless `apply`); the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};

} // namespace kvl
