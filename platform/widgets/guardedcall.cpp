/*
 * Runs a call and catches a DataSetError or std::exception, showing its message in a warning box.
 * Exceptions of any other type are not caught and still leave the function.
 */
#include "guardedcall.h"

#include "dataset.h"
#include "dialogs.h"

#include <QString>

#include <exception>

namespace kvl {

bool runGuarded(const std::function<void()> &call)
{
    QString message;
    try {
        call();
        return true;
    } catch (const DataSetError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    Dialogs::instance().message(QStringLiteral("提示"), message, Dialogs::Icon::Warning);
    return false;
}

} // namespace kvl
