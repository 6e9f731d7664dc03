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

QToolButton *RibbonGroup::addLargeButton(QAction *action, const QString &name)
{
    QToolButton *b = makeButton(action, name);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(LargeIconSize, LargeIconSize));
    b->setMinimumWidth(56);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_items->addWidget(b);
    m_smallColumn = nullptr;
    return b;
}

QToolButton *RibbonGroup::addSmallButton(QAction *action, const QString &name)
{
    QToolButton *b = makeButton(action, name);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(SmallIconSize, SmallIconSize));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    return findChild<QToolButton *>(name, Qt::FindDirectChildrenOnly);
}

} // namespace kvl
