#include "widgetlook.h"

#include <QStyle>
#include <QWidget>

namespace kvl {

void applyLook(QWidget *widget, const QString &skinName, int pointSize)
{
    if (!widget)
        return;
    if (widget->property("skinName").toString() != skinName) {
        widget->setProperty("skinName", skinName);
        // Style sheets that select on the property must see the new value.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    if (pointSize > 0) {
        QFont font = widget->font();
        font.setPointSize(pointSize);
        widget->setFont(font);
    }
}

} // namespace kvl
