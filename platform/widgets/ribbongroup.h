#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QAction;
class QBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kvl {

// One bar of a ribbon tab: large buttons (icon above the caption), columns of up to three small
// buttons, or any widget (a combo box), with the bar's caption under them.
class RibbonGroup final : public QFrame
{
    Q_OBJECT
public:
    RibbonGroup(const QString &name, const QString &caption, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RibbonGroup)

    QString caption() const;
    void setCaption(const QString &caption);

    // The button's objectName is `name`; it runs `action` and follows its caption and state.
    QToolButton *addLargeButton(QAction *action, const QString &name);
    QToolButton *addSmallButton(QAction *action, const QString &name);
    void addWidget(QWidget *widget);
    // A large button placed in front of the bar item that holds the button `before` (at the end
    // when there is none).
    QToolButton *insertLargeButton(QAction *action, const QString &name, const QString &before);
    // Takes a button off the bar; a column of small buttons left empty goes with it.
    void removeButton(const QString &name);

    QToolButton *button(const QString &name) const;
    // The buttons' names in the order they are shown.
    QStringList buttonNames() const;

private:
    QToolButton *makeButton(QAction *action, const QString &name);
    QToolButton *makeLargeButton(QAction *action, const QString &name);
    int itemIndexOf(const QWidget *widget) const;

    QBoxLayout *m_items;
    QVBoxLayout *m_smallColumn = nullptr;
    QLabel *m_caption;
};

} // namespace kvl
