/*
 * Shows an exception's text in a critical box captioned with the application's display name. Wraps
 * handlers so that an escaping exception becomes that box and a false result.
 */
#include "ErrorBox.h"

#include "dialogs.h"

#include <QGuiApplication>

namespace kvl::plugin {

void showException(const std::exception &error)
{
    QString caption = QGuiApplication::applicationDisplayName();
    if (caption.isEmpty())
        caption = QStringLiteral("kvlhost");
    kvl::Dialogs::instance().message(caption, QString::fromUtf8(error.what()),
                                     kvl::Dialogs::Icon::Critical);
}

bool guarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        showException(error);
        return false;
    }
}

} // namespace kvl::plugin
