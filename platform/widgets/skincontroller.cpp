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
    // A form docked in the window (a plug-in) carries its own sheet, which would keep the old
    // skin's colours over the new background; its controller follows the window's.
    for (SkinController *docked : m_window->findChildren<SkinController *>()) {
        if (docked != this && docked->m_window && docked->m_window != m_window)
            docked->refresh();
    }
}

} // namespace kvl
