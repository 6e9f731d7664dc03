#include "stylecontroller.h"

#include <QWidget>

namespace kvl {

StyleController::StyleController(QObject *parent) : QObject(parent) {}

void StyleController::setFontSize(int points)
{
    m_fontSize = points;
    for (const QPointer<QWidget> &c : m_controls) {
        if (c)
            applyTo(c);
    }
}

void StyleController::addControl(QWidget *control)
{
    m_controls.append(control);
    applyTo(control);
}

QList<QWidget *> StyleController::controls() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &c : m_controls) {
        if (c)
            list.append(c);
    }
    return list;
}

void StyleController::applyTo(QWidget *control) const
{
    if (m_fontSize <= 0)
        return;
    QFont f = control->font();
    f.setPointSize(m_fontSize);
    control->setFont(f);
}

} // namespace kvl
