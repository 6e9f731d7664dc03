/*
 * Adapts the application object to the program. The constructor installs Qt's Chinese translation
 * of its own texts when it is found. notify wraps every event delivery so that an escaping
 * exception is turned into a message by messageOf and passed to report, which uses the installed
 * handler or otherwise a critical box.
 */
#include "hostapplication.h"

#include "dialogs.h"

#include <QLibraryInfo>
#include <QLocale>

#include <exception>

namespace kvl {

HostApplication::HostApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Without them the standard boxes would say "OK" and "Cancel" among Chinese texts.
    m_hasStandardTexts = m_standardTexts.load(QLocale(QLocale::Chinese, QLocale::China),
                                              QStringLiteral("qtbase"), QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // When the translation file is missing, Qt's default texts stay in place.
    if (m_hasStandardTexts)
        installTranslator(&m_standardTexts);
}

QString HostApplication::messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Anything that is not a std::exception has no text and gets this fixed message.
        return QStringLiteral("未知错误");
    }
}

bool HostApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report(messageOf(std::current_exception()));
        // False tells Qt that the event was not handled; the program goes on with the next event.
        return false;
    }
}

void HostApplication::report(const QString &message) const
{
    if (m_handler)
        m_handler(message);
    else
        Dialogs::instance().message(applicationName(), message, Dialogs::Icon::Critical);
}

void HostApplication::setExceptionHandler(ExceptionHandler handler)
{
    // If the running application is not a HostApplication, or none exists yet, the handler is
    // dropped.
    if (auto *app = qobject_cast<HostApplication *>(QCoreApplication::instance()))
        app->m_handler = std::move(handler);
}

} // namespace kvl
