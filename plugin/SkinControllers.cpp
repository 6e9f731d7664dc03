/*
 * Keeps a form and a set of controls styled: SkinController gives its form the user skin's style
 * sheet on refresh, and StyleController reapplies its skin name and font size to each of its
 * controls still alive whenever either changes.
 */
#include "SkinControllers.h"

#include "skinpackage.h"
#include "widgetlook.h"

namespace kvl::plugin {

SkinController::SkinController(QWidget *form) : QObject(form), m_form(form) {}

void SkinController::refresh()
{
    // The setters never restyle the form themselves; refresh acts only with native painting off,
    // skins on and the skin named "UserSkin".
    if (!m_form || m_nativeStyle || !m_useSkins || m_skinName != kvl::UserSkinName)
        return;
    m_form->setStyleSheet(kvl::SkinPackage::userSkinStyleSheet());
    m_form->update();
}

StyleController::StyleController(QObject *parent) : QObject(parent) {}

QList<QWidget *> StyleController::controls() const
{
    QList<QWidget *> list;
    // QPointer turns destroyed controls to null, so they are skipped here and in applyAll.
    for (const QPointer<QWidget> &control : m_controls)
        if (control)
            list.append(control);
    return list;
}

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
