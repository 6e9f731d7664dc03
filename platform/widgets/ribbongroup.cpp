/*
 * Lays out tool buttons in a row above a centred caption. Large buttons and plain widgets each
 * take one slot, while small buttons stack into columns of up to three. m_smallColumn is the
 * column still open for small buttons, and adding a large button or widget closes it. Buttons are
 * found by object name among direct children. itemIndexOf maps a button to its row slot, whether
 * it sits directly in the row or inside a column.
 */
#include "ribbongroup.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvl {

namespace {
constexpr int SmallButtonsPerColumn = 3;
constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
} // namespace

RibbonGroup::RibbonGroup(const QString &name, const QString &caption, QWidget *parent)
    : QFrame(parent), m_items(new QHBoxLayout), m_caption(new QLabel(caption, this))
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 1);
    outer->setSpacing(1);
    m_items->setSpacing(2);
    outer->addLayout(m_items, 1);
    m_caption->setObjectName(QStringLiteral("ribbonGroupCaption"));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    outer->addWidget(m_caption);
}

QString RibbonGroup::caption() const
{
    return m_caption->text();
}

void RibbonGroup::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QToolButton *RibbonGroup::makeButton(QAction *action, const QString &name)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    return b;
}

QToolButton *RibbonGroup::makeLargeButton(QAction *action, const QString &name)
{
    QToolButton *b = makeButton(action, name);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(LargeIconSize, LargeIconSize));
    b->setMinimumWidth(56);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return b;
}

QToolButton *RibbonGroup::addLargeButton(QAction *action, const QString &name)
{
    QToolButton *b = makeLargeButton(action, name);
    m_items->addWidget(b);
    m_smallColumn = nullptr;
    return b;
}

int RibbonGroup::itemIndexOf(const QWidget *widget) const
{
    // A null widget, such as an unknown name passed through button(), gives -1 at once.
    for (int i = 0; widget && i < m_items->count(); ++i) {
        QLayoutItem *item = m_items->itemAt(i);
        if (item->widget() == widget)
            return i;
        // A small button reports its whole column's slot, so inserting before it places the new
        // button before that entire column.
        if (QLayout *column = item->layout(); column && column->indexOf(widget) >= 0)
            return i;
    }
    return -1;
}

QToolButton *RibbonGroup::insertLargeButton(QAction *action, const QString &name,
                                            const QString &before)
{
    // If before names no button, this falls back to addLargeButton. Otherwise m_smallColumn is
    // kept, so later small buttons can still join that column.
    const int at = itemIndexOf(button(before));
    if (at < 0)
        return addLargeButton(action, name);
    QToolButton *b = makeLargeButton(action, name);
    m_items->insertWidget(at, b);
    return b;
}

void RibbonGroup::removeButton(const QString &name)
{
    QToolButton *b = button(name);
    const int at = itemIndexOf(b);
    if (at < 0)
        return;
    // A small button leaves its column. An emptied column is removed and deleted, and is forgotten
    // as the open column.
    if (QLayout *column = m_items->itemAt(at)->layout()) {
        column->removeWidget(b);
        if (column->count() == 0) {
            if (column == m_smallColumn)
                m_smallColumn = nullptr;
            delete m_items->takeAt(at);
        }
    }
    delete b; // a plain widget item leaves the layout with its widget
}

QStringList RibbonGroup::buttonNames() const
{
    QStringList names;
    // Names come in row order, each column top to bottom. Widgets that are not tool buttons are
    // skipped.
    for (int i = 0; i < m_items->count(); ++i) {
        QLayoutItem *item = m_items->itemAt(i);
        if (auto *b = qobject_cast<QToolButton *>(item->widget()))
            names << b->objectName();
        else if (QLayout *column = item->layout())
            for (int j = 0; j < column->count(); ++j)
                if (auto *small = qobject_cast<QToolButton *>(column->itemAt(j)->widget()))
                    names << small->objectName();
    }
    return names;
}

QToolButton *RibbonGroup::addSmallButton(QAction *action, const QString &name)
{
    QToolButton *b = makeButton(action, name);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(SmallIconSize, SmallIconSize));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With three per column, the fourth small button in a row opens a second column.
    if (!m_smallColumn || m_smallColumn->count() >= SmallButtonsPerColumn) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(0);
        m_smallColumn->setAlignment(Qt::AlignTop);
        m_items->addLayout(m_smallColumn);
    }
    m_smallColumn->addWidget(b);
    return b;
}

void RibbonGroup::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_items->addWidget(widget, 0, Qt::AlignVCenter);
    m_smallColumn = nullptr;
}

QToolButton *RibbonGroup::button(const QString &name) const
{
    // Buttons are created with the group as parent, so this finds them whichever slot or column
    // holds them.
    return findChild<QToolButton *>(name, Qt::FindDirectChildrenOnly);
}

} // namespace kvl
