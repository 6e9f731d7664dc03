#include "showlogo.h"

#include "U_logo.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace kvl::splash {

std::int32_t showLogo(std::uint32_t app, std::int32_t displayMs, const TickClock &clock)
{
    // Widgets need the host's application object; without one there is no window to show.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    QWidget *owner = app != 0 ? QWidget::find(static_cast<WId>(app)) : nullptr;
    auto logo = std::make_unique<TF_logo>(owner);
    logo->show();
    const std::int32_t start = clock();
    std::int32_t now = start;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        now = clock();
    } while (!displayOver(start, now, displayMs));
    return 1;
}

} // namespace kvl::splash
