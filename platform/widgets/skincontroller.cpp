#include "skincontroller.h"

#include "skinpackage.h"

#include <QWidget>

namespace kvl {

SkinController::SkinController(QWidget *window, QObject *parent)
    : QObject(parent ? parent : window), m_window(window)
{}

void SkinController::refresh()
{
    if (!m_window || !m_useSkins || m_nativeStyle || m_skinName != UserSkinName)
        return;
    m_applied = SkinPackage::userSkinStyleSheet();
    m_window->setStyleSheet(m_applied);
    m_window->update();
}

} // namespace kvl
