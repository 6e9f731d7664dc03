/*
 * Sign-on entry body: stores the two service pointers in the shared plugin globals, then runs the
 * sign-on dialog modally under the host window named by `app`.
 */
#include "DllshowForm.h"

#include "F_Common.h"
#include "U_xtdl.h"

#include <QApplication>

#include <memory>

namespace kvl::signon {

std::int32_t showSignOn(std::uint32_t app, kvl::ComIF *comIF, kvl::UniDataIF *uniDataIF)
{
    kvl::plugin::G_ComIF = comIF;
    kvl::plugin::G_UniDataIF = uniDataIF;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    // A zero or unknown handle gives a dialog without an owner.
    QWidget *owner = app != 0 ? QWidget::find(static_cast<WId>(app)) : nullptr;
    auto dialog = std::make_unique<TF_xtdl>(owner);
    dialog->exec();
    return 1;
}

} // namespace kvl::signon
