#include "SkinControllers.h"

#include "SkinPackage.h"

#include <QStyle>

namespace kvl::plugin {

SkinController::SkinController(QWidget *form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("SkinController"));
}

void SkinController::refresh()
{
    if (!m_form || m_nativeStyle || !m_useSkins || m_skinName != QStringView(UserSkinName))
        return;
    m_form->setStyleSheet(userSkin());
}

StyleController::StyleController(QObject *parent) : QObject(parent) {}

void StyleController::addControl(QWidget *control)
{
    m_controls.append(control);
    applyTo(control);
}

void StyleController::setSkinName(const QString &name)
{
    m_skinName = name;
    for (const QPointer<QWidget> &control : std::as_const(m_controls))
        if (control)
            applyTo(control);
}

void StyleController::setFontSize(int pointSize)
{
    m_fontSize = pointSize;
    for (const QPointer<QWidget> &control : std::as_const(m_controls))
        if (control)
            applyTo(control);
}

void StyleController::applyTo(QWidget *control) const
{
    if (!m_skinName.isEmpty())
        control->setProperty(SkinNameProperty, m_skinName);
    if (m_fontSize > 0) {
        QFont font = control->font();
        font.setPointSize(m_fontSize);
        control->setFont(font);
    }
}

} // namespace kvl::plugin
