/*
 * Keeps a list of guarded controls and hands the skin name and font size to applyLook() for each:
 * for a control at once when it is added, and for all live ones after every setter call, even one
 * that sets the same value.
 */
#include "stylecontroller.h"

#include "widgetlook.h"

#include <QWidget>

namespace kvl {

StyleController::StyleController(QObject *parent) : QObject(parent) {}

void StyleController::setSkinName(const QString &name)
{
    m_skinName = name;
    applyAll();
}

void StyleController::setFontSize(int points)
{
    m_fontSize = points;
    applyAll();
}

void StyleController::addControl(QWidget *control)
{
    m_controls.append(control);
    applyLook(control, m_skinName, m_fontSize);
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

void StyleController::applyAll() const
{
    for (QWidget *control : controls())
        applyLook(control, m_skinName, m_fontSize);
}

} // namespace kvl
