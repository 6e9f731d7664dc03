// The splash and sign-on libraries for the program body's tests. Each call is written to the
// file named by KVL_FIXTURE_LOG. The sign-on signs on the unit named by KVL_FIXTURE_UNIT (none:
// the dialog was closed) and, with KVL_FIXTURE_CLOSE_MS, closes the main window that follows
// after that many milliseconds.

#include "CommonInterface.h"
#include "UniIterface.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdint>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void record(const QString &line)
{
    QFile log(qEnvironmentVariable("KVL_FIXTURE_LOG"));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((line + QLatin1Char('\n')).toUtf8());
}

} // namespace

#ifdef FIXTURE_SPLASH
FIXTURE_EXPORT std::int32_t KVL_STDCALL showlogo(std::uint32_t App, std::int32_t ms)
{
    record(QStringLiteral("showlogo app=%1 ms=%2").arg(App).arg(ms));
    return 1;
}
#else
FIXTURE_EXPORT std::int32_t KVL_STDCALL DllshowForm(std::uint32_t App, kvl::ComIF *com,
                                                    kvl::UniDataIF *uni)
{
    record(QStringLiteral("DllshowForm app=%1 services=%2%3")
               .arg(App)
               .arg(com ? 1 : 0)
               .arg(uni ? 1 : 0));
    com->SetIFOk(false);
    const QString unit = qEnvironmentVariable("KVL_FIXTURE_UNIT");
    if (unit.isEmpty())
        return 1;
    const auto text = reinterpret_cast<const char16_t *>(unit.utf16());
    com->Setstring(text, 6);
    com->Setstring(text, 12);
    com->SetIFOk(true);
    com->SetCSDWID(1);
    com->SetIFBM(true);
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("KVL_FIXTURE_CLOSE_MS", &ok);
    // By name: this library is unloaded before the timer fires, so none of its code may run.
    if (ok)
        QTimer::singleShot(closeAfter, qApp, SLOT(closeAllWindows()));
    return 1;
}
#endif
