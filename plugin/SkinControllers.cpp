#include "SkinControllers.h"

#include "widgetlook.h"

namespace kvl::plugin {

StyleController::StyleController(QObject *parent) : QObject(parent) {}

void StyleController::addControl(QWidget *control)
{
    m_controls.append(control);
    kvl::applyLook(control, m_skinName, m_fontSize);
}

void StyleController::setSkinName(const QString &name)
{
    m_skinName = name;
    applyAll();
}

void StyleController::setFontSize(int pointSize)
{
    m_fontSize = pointSize;
    applyAll();
}

void StyleController::applyAll() const
{
    for (const QPointer<QWidget> &control : m_controls)
        if (control)
            kvl::applyLook(control, m_skinName, m_fontSize);
}

} // namespace kvl::plugin
