/*
 * A named page with a styled background whose resized() fires after the base class has handled
 * each resize.
 */
#include "tabsheet.h"

namespace kvl {

TabSheet::TabSheet(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
}

void TabSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace kvl
