#pragma once

#include <QFrame>
#include <QString>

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

    QToolButton *button(const QString &name) const;

private:
    QToolButton *makeButton(QAction *action, const QString &name);

    QBoxLayout *m_items;
    QVBoxLayout *m_smallColumn = nullptr;
    QLabel *m_caption;
};

} // namespace kvl
